/*
 * Checks the DQV and X3D readers by writing small documents to a scratch folder, or taking
 * fixtures, and comparing the vertex, normal and texture indices of the faces read with expected
 * lists. Both readers go through whole files, so the points and normals compared are already
 * turned, and for X3D the points are scaled as well. The hand-made cases pin down single rules:
 * what happens to indices outside their lists, which normal a corner gets, which Shapes are read
 * and where lines end up. The last test generates random X3D documents from fixed seeds and
 * compares each result with the plain reader in the oracle namespace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "meshio/DQV.h"
#include "meshio/GonsOps.h"
#include "meshio/X3D.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/meshio/X3DOracle.h"

using namespace meshtest;

namespace {

// The bytes are written as given, so CR, CRLF and UTF-8 sequences in a text reach the reader
// untouched. A name used again in the same folder replaces the earlier file.
std::wstring Write(const TempFolder& dir, const wchar_t* name, const std::string& text)
{
    const std::wstring path = dir / name;
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

// One entry per corner, taken from y; -1 stands for a corner without a normal.
std::vector<int> NormalIndices(const GonsFace& face)
{
    std::vector<int> n;
    for (const GonsCorner& c : face)
        n.push_back(c.y);
    return n;
}

// The same for the texture index in z.
std::vector<int> TexIndices(const GonsFace& face)
{
    std::vector<int> n;
    for (const GonsCorner& c : face)
        n.push_back(c.z);
    return n;
}

} // namespace

TEST(DQVTest, GeometriesInDocumentOrder)
{
    const std::wstring path = Fixture("two.dqv");
    const GonsA model = GonsA_FromDQV(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    // The flag marks a DQV document that was really read; the wrong root in the next test leaves
    // it false.
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 2u);
    const Gons1& tri = model[0];
    EXPECT_EQ(tri.GetName(), L"tri");
    EXPECT_EQ(tri.GetColor(), kPgonsDefaultColor);
    // Seven indices: two triangles; the second names index 0, no point, and
    // is left out.
    ASSERT_EQ(tri.Faces().size(), 1u);
    // DQV counts from 1, so these are the file's indices less one, and its 0 would become -1.
    EXPECT_EQ(Vertices(tri.Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TexIndices(tri.Faces()[0]), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(tri.NormalList().size(), 3u); // computed
    // A DQV model is turned but not scaled: the 1 stays 1, where X3D would give 1000.
    EXPECT_TRUE(Near(tri.Points()[2], {0, 0, 1})); // 0 1 0 turned

    const Gons1& flat = model[1];
    EXPECT_EQ(flat.GetName(), L"flat");
    EXPECT_EQ(flat.NormalList().size(), 3u);
    EXPECT_EQ(NormalIndices(flat.Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TexIndices(flat.Faces()[0]), (std::vector<int>{0, 1, 2}));
    // Normals are turned along with the points: 0 0 1 comes out as 0 -1 0.
    EXPECT_TRUE(Near(flat.NormalList()[0], {0, -1, 0}));
}

TEST(DQVTest, RootNameAndGeometryWithoutCoords)
{
    TempFolder dir;
    // The root's name is compared with its case, so DQV in capitals is not read, and the model
    // gets neither name nor flag.
    const GonsA upper = GonsA_FromDQV(Write(dir, L"a.dqv", "<DQV><geometry><coords>0 0 0</coords></geometry></DQV>").c_str());
    EXPECT_TRUE(upper.empty());
    EXPECT_EQ(upper.GetName(), L"");
    EXPECT_FALSE(upper.GetFlag());
    // A geometry without coords keeps its place as an empty set, but its name is not taken and its
    // indices make no faces.
    const GonsA bare = GonsA_FromDQV(Write(dir, L"b.dqv", "<dqv><geometry name=\"n\"><indices>1 2 3</indices></geometry></dqv>").c_str());
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].GetName(), L"");
    EXPECT_TRUE(bare[0].Faces().empty());
    // The two ends of the int range: taking 1 from -2147483648 would overflow, so an index has to
    // be checked before it is shifted to count from 0. The triangle is left out although its third
    // index, 1, names the one point there is.
    const GonsA huge = GonsA_FromDQV(
        Write(dir, L"c.dqv", "<dqv><geometry><coords>0 0 0</coords><indices>-2147483648 2147483647 1</indices></geometry></dqv>").c_str());
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].Faces().empty());
}

// A corner outside the points is dropped where it is read, a normal or
// texture coordinate outside its list is none: every index of the model lies
// inside its list.
TEST(XmlMeshTest, IndicesOutsideTheirListsDropped)
{
    TempFolder dir;
    // Two points, so only 0 and 1 are valid. "0 1 2" loses its 2, "-3 0 7" keeps just the 0, and
    // "9" leaves an empty face. The lines "0 5 1" and "-2 4" are treated alike, and the last Shape
    // has a single point, which leaves one corner of three.
    const GonsA x3d = GonsA_FromX3D(
        Write(dir, L"i.x3d", "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2 -1 -3 0 7 -1 9\">"
                             "<Coordinate point=\"0 0 0 1 0 0\"/></IndexedFaceSet></Shape>"
                             "<Shape><IndexedLineSet coordIndex=\"0 5 1 -1 -2 4\"><Coordinate point=\"0 0 0 1 0 0\"/>"
                             "</IndexedLineSet></Shape><Shape><IndexedFaceSet coordIndex=\"0 1 2\">"
                             "<Coordinate point=\"0 0 0\"/></IndexedFaceSet></Shape></Scene></X3D>")
            .c_str());
    ASSERT_EQ(x3d.size(), 3u);
    // Faces keep their places, so per-face normals still count them.
    ASSERT_EQ(x3d[0].Faces().size(), 3u);
    EXPECT_EQ(Vertices(x3d[0].Faces()[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(Vertices(x3d[0].Faces()[1]), (std::vector<int>{0}));
    EXPECT_TRUE(x3d[0].Faces()[2].empty());
    EXPECT_EQ(x3d[1].Lines(), (GonsLineList{{0, 1}, {}}));
    ASSERT_EQ(x3d[2].Faces().size(), 1u);
    EXPECT_EQ(Vertices(x3d[2].Faces()[0]), (std::vector<int>{0}));

    // DQV drops whole triangles instead of corners. With three points, 1 2 3 and 2 1 3 stay, while
    // 3 4 1 and -7 1 2 go for their 4 and -7. One normal and two texture coordinates cover only
    // the first corners of 1 2 3, giving normals 0, -1, -1 and texture indices 0, 1, -1.
    const GonsA dqv = GonsA_FromDQV(
        Write(dir, L"i.dqv", "<dqv><geometry><coords>0 0 0 1 0 0 0 1 0</coords><normals>0 0 1</normals>"
                             "<texcoords>0 0 1 0</texcoords><indices>1 2 3 3 4 1 -7 1 2 2 1 3</indices></geometry></dqv>")
            .c_str());
    ASSERT_EQ(dqv.size(), 1u);
    ASSERT_EQ(dqv[0].Faces().size(), 2u);
    EXPECT_EQ(Vertices(dqv[0].Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(NormalIndices(dqv[0].Faces()[0]), (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(TexIndices(dqv[0].Faces()[0]), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(Vertices(dqv[0].Faces()[1]), (std::vector<int>{1, 0, 2}));
    // Asks the same of each index in both models, beyond those picked out above.
    for (const GonsA* model : {&x3d, &dqv})
        EXPECT_TRUE(GonsA_IndicesInside(*model));
}

TEST(X3DTest, ShapesNormalsColoursAndLines)
{
    const std::wstring path = Fixture("shapes.x3d");
    const GonsA model = GonsA_FromX3D(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    ASSERT_EQ(model.size(), 3u); // the Shape outside the Scene is not read

    // Per vertex: normalIndex at the corner's position.
    const Gons1& pv = model[0];
    EXPECT_EQ(pv.GetName(), L"perVertex");
    EXPECT_EQ(pv.GetColor(), 0xCCCCCC); // commas separate numbers
    // The url is resolved against the folder of the X3D file, joined with a backslash.
    EXPECT_EQ(pv.GetTexture(), GetFolder(path) + L"\\tex.png");
    ASSERT_EQ(pv.Faces().size(), 2u);
    EXPECT_EQ(NormalIndices(pv.Faces()[0]), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(NormalIndices(pv.Faces()[1]), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(pv.NormalList().size(), 4u);
    EXPECT_TRUE(Near(pv.NormalList()[0], {0, -1, 0}));
    EXPECT_TRUE(Near(pv.Points()[2], {1000, 0, 1000})); // transforms ignored

    // Per face: the face number; one beyond the normals is -1.
    const Gons1& pf = model[1];
    EXPECT_EQ(pf.GetColor(), 0x0000FF);
    ASSERT_EQ(pf.Faces().size(), 3u);
    EXPECT_EQ(NormalIndices(pf.Faces()[0]), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(NormalIndices(pf.Faces()[1]), (std::vector<int>{1, 1, 1}));
    // Normals are computed only for a set in which no corner has one, so this face stays without:
    // the two before it have theirs.
    EXPECT_EQ(NormalIndices(pf.Faces()[2]), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(TexIndices(pf.Faces()[1]), (std::vector<int>{2, 1, -1}));

    const Gons1& lines = model[2];
    EXPECT_TRUE(lines.Faces().empty());
    EXPECT_EQ(lines.Lines(), (GonsLineList{{0, 1}, {1, 2}}));
    EXPECT_TRUE(Near(lines.Points()[0], {0, 0, 1000}));
}

TEST(X3DTest, ShapesOfTheDocumentElementOnly)
{
    // The walk reads each Shape as it comes; those of a top-level element
    // that is not the document element are left out, as in a whole reading,
    // and a Shape nested in a Shape follows its enclosing one.
    TempFolder dir;
    // The first %s is the name, the second whatever is nested inside, placed after the Shape's own
    // elements.
    const char* shape = "<Shape DEF=\"%s\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
                        "<IndexedFaceSet coordIndex=\"0 1 2 -1\"/>%s</Shape>";
    auto make = [&](const char* name, const std::string& inner) {
        // snprintf would cut a longer text without complaint. The longest made here, one Shape
        // inside another, comes to about 210 characters.
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, shape, name, inner.c_str());
        return std::string(buffer);
    };
    // Two X3D elements stand at the top level, and the second is the document element, so "early"
    // in the first must not show up. The other three come in document order, the Transform making
    // no difference.
    const std::string text = "<X3D><Scene>" + make("early", "") + "</Scene></X3D><!-- note -->\n<X3D><Scene>" +
                             make("outer", make("inner", "")) + "<Transform>" + make("last", "") +
                             "</Transform></Scene></X3D>";
    const GonsA model = GonsA_FromX3D(Write(dir, L"two.x3d", text).c_str());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetName(), L"outer");
    EXPECT_EQ(model[1].GetName(), L"inner");
    EXPECT_EQ(model[2].GetName(), L"last");
    // The inner Shape's face is not counted in with the outer one's.
    EXPECT_EQ(model[0].Faces().size(), 1u);
}

// A Shape of lines alone on the points an earlier Shape named (as the
// writers put a set's lines beside its faces) adds them to that set; any
// other USE of points is not resolved and stays a set without points.
TEST(X3DTest, LinesOnNamedPointsJoinTheirSet)
{
    const std::string faces = "<Shape DEF=\"a\"><IndexedFaceSet coordIndex=\"0 1 2 -1\">"
                              "<Coordinate DEF=\"p\" point=\"0 0 0 1 0 0 0 1 0\"/></IndexedFaceSet></Shape>";
    // The index list has a break and a 7, so joining must split it and check it against the three
    // points of the named set: "0 2" and "1 7 0" become {0, 2} and {1, 0}. Whatever is in extra
    // lands in the same Shape, which is how the case with faces of its own is made.
    const auto lines = [](const char* use, const char* extra = "") {
        return std::string("<Shape>") + extra + "<IndexedLineSet coordIndex=\"0 2 -1 1 7 0\"><Coordinate USE=\"" +
               use + "\"/></IndexedLineSet></Shape>";
    };
    // sets: how many are read; at: the named set's place; its lines (the
    // index outside its points dropped).
    const struct {
        const char* what;
        std::string scene;
        size_t sets, at;
        GonsLineList lines;
    } cases[] = {
        {"joined", faces + lines("p"), 1, 0, {{0, 2}, {1, 0}}},
        {"joined across groups", "<Group>" + faces + "</Group><Transform>" + lines("p") + "</Transform>", 1, 0,
         {{0, 2}, {1, 0}}},
        {"unknown name", faces + lines("q"), 2, 0, {}},
        {"named later", lines("p") + faces, 2, 1, {}},
        {"beside faces", faces + lines("p", "<IndexedFaceSet coordIndex=\"0 1 2\"/>"), 2, 0, {}},
    };
    TempFolder dir;
    // Shapes are taken in order, so a name counts only once its points have been read; with the
    // lines first, two sets remain and the named one is at 1. A Shape that brings faces of its own
    // is not joined even though the name is known.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GonsA model =
            GonsA_FromX3D(Write(dir, L"j.x3d", "<X3D><Scene>" + c.scene + "</Scene></X3D>").c_str());
        ASSERT_EQ(model.size(), c.sets);
        // Joining adds lines and leaves the name and the face of the named set alone.
        EXPECT_EQ(model[c.at].GetName(), L"a");
        EXPECT_EQ(model[c.at].Faces().size(), 1u);
        EXPECT_EQ(model[c.at].Lines(), c.lines);
        // The other set has no points, so its lines keep no index.
        if (c.sets == 2) {
            // With two sets at places 0 and 1, 1 - c.at is the other one.
            EXPECT_TRUE(model[1 - c.at].Points().empty());
            for (const GonsLine& line : model[1 - c.at].Lines())
                EXPECT_TRUE(line.empty());
        }
    }
}

TEST(X3DTest, NormalRulesTable)
{
    struct Case {
        const char* faceSet;
        const char* normals;
        // Only the second face is compared, because there the possible sources differ: its corners
        // stand at positions 4 to 6 of coordIndex, its number is 1 and its vertices are 2 1 0. In
        // the first face positions and vertices are both 0 1 2. So "2 0" per face gives entry 1,
        // which is 0, and "0 0 0 -1 9 -5 1" per vertex gives 9, -5 and 1, of which two normals
        // leave -1, -1, 1.
        std::vector<int> face1;
    } cases[] = {
        // Per vertex without normalIndex: the coordIndex.
        {"coordIndex=\"0 1 2 -1 2 1 0\"", "0 0 1 0 0 1 0 0 1", {2, 1, 0}},
        // Per face with normalIndex: normalIndex at the face number.
        {"coordIndex=\"0 1 2 -1 2 1 0\" normalPerVertex=\"false\" normalIndex=\"2 0\"", "0 0 1 0 0 1 0 0 1", {0, 0, 0}},
        // An index outside the normals is none.
        {"coordIndex=\"0 1 2 -1 2 1 0\" normalIndex=\"0 0 0 -1 9 -5 1\"", "0 0 1 0 0 1", {-1, -1, 1}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const std::string text = std::string("<X3D><Scene><Shape><IndexedFaceSet ") + c.faceSet +
                                 "><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/><Normal vector=\"" + c.normals +
                                 "\"/></IndexedFaceSet></Shape></Scene></X3D>";
        const GonsA model = GonsA_FromX3D(Write(dir, L"n.x3d", text).c_str());
        ASSERT_EQ(model.size(), 1u) << c.faceSet;
        ASSERT_EQ(model[0].Faces().size(), 2u) << c.faceSet;
        EXPECT_EQ(NormalIndices(model[0].Faces()[1]), c.face1) << c.faceSet;
    }
    // No corner with a normal: computed normals, one per corner.
    const GonsA computed = GonsA_FromX3D(
        Write(dir, L"c.x3d", "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
                             "</IndexedFaceSet></Shape><Shape USE=\"x\"/></Scene></X3D>")
            .c_str());
    // The Shape that is just a USE still counts as a set, an empty one.
    ASSERT_EQ(computed.size(), 2u);
    EXPECT_EQ(computed[0].NormalList().size(), 3u);
    // The triangle lies in z = 0 and turns counter-clockwise, so its normal is 0 0 1 before the
    // turn.
    EXPECT_TRUE(Near(computed[0].NormalList()[0], {0, -1, 0}));
    EXPECT_TRUE(computed[1].Points().empty());
    // As with DQV, the root's name must match in case.
    EXPECT_TRUE(GonsA_FromX3D(Write(dir, L"r.x3d", "<x3d><Scene/></x3d>").c_str()).empty());
    // Texture indices without texture coordinates, or beyond them, are none.
    const GonsA textured = GonsA_FromX3D(
        Write(dir, L"t.x3d", "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2 -1 2 1 0\" texCoordIndex=\"0 1 2 -1 "
                             "5 1 0\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/><TextureCoordinate point=\"0 0 1 0\"/>"
                             "</IndexedFaceSet></Shape><Shape><IndexedFaceSet coordIndex=\"0 1 2\" texCoordIndex=\"0 1 2\">"
                             "<Coordinate point=\"0 0 0 1 0 0 0 1 0\"/></IndexedFaceSet></Shape></Scene></X3D>")
            .c_str());
    ASSERT_EQ(textured.size(), 2u);
    // Two texture coordinates, so 2 in this face and 5 in the next are none. The second Shape has
    // no list at all, and each of its texture indices becomes -1.
    EXPECT_EQ(TexIndices(textured[0].Faces()[0]), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(TexIndices(textured[0].Faces()[1]), (std::vector<int>{-1, 1, 0}));
    EXPECT_EQ(TexIndices(textured[1].Faces()[0]), (std::vector<int>{-1, -1, -1}));
}

namespace {

// Random X3D documents with awkward texts: number lists with malformed,
// signed-zero, non-finite, overlong and out-of-range tokens, commas, CR,
// CRLF, blank lines and character references between them; comments;
// non-ASCII names; index lists reaching outside their lists.
class RandomX3D {
public:
    // The generator is the sole state: each call draws from it in turn, so in one build a seed
    // gives the same document again, and an added or removed draw changes all that follows it.
    explicit RandomX3D(unsigned seed) : m_rng(seed) {}

    // Up to three Shapes, and now and then none, which leaves an empty Scene. About one in four
    // sits in a Transform whose translation must have no effect on the points.
    std::string Document()
    {
        std::string text = Pick({"", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"});
        text += "<!-- before -->\n<X3D><Scene>" + Gap();
        for (int s = Int(0, 3); s > 0; --s) {
            const bool nested = Int(0, 3) == 0;
            text += nested ? "<Transform translation=\"1 2 3\">" : "";
            text += Shape() + Gap();
            text += nested ? "</Transform>\r" : "";
        }
        return text + "</Scene></X3D>\n";
    }

private:
    // Both ends are included. Pick relies on that when it draws up to size - 1, and so needs a
    // list that is not empty.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::string Pick(std::initializer_list<const char*> list) { return list.begin()[Int(0, int(list.size()) - 1)]; }

    std::string Gap() { return Pick({"", "\n", "\r\n", "\r", "\n\n\n", "<!-- a -> b -->"}); }
    // The plain blank is listed three times to make it the most frequent. &#10; and &#44; turn
    // into a line feed and a comma only once the reference is resolved, so a reader working on the
    // raw bytes has to resolve them before it splits.
    std::string Separator()
    {
        return Pick({" ", " ", " ", ",", ", ", "\t", "\r\n", "\r", "\n", "\n\n  \n", "&#10;", "&#44;", ",,"});
    }

    std::string Number()
    {
        // One number in ten is an odd token, one in ten an overlong one, and the rest are ordinary
        // values between -2 and 2.
        switch (Int(0, 9)) {
        case 0:
            return Pick({"-0", "nan", "inf", "-inf", "1e400", "1e-400", "0x1p3", "1.5abc", ".", "--1", "+.5", "1e",
                         "-1e-320", "3.000000000000000444", "1\xC3\xA9", "2\xE2\x82\xAC", "&#43;4"});
        case 1:
            // A tiny value spelled out in 64 to 94 characters: 60 zeros before the 17 make
            // 1.7e-61.
            return "0." + std::string(size_t(Int(60, 90)), '0') + "17";
        default: {
            char buf[40];
            // Seventeen significant digits are enough to bring back the very same double, while
            // three decimals give short texts and sometimes "-0.000".
            std::snprintf(buf, sizeof buf, Int(0, 1) ? "%.17g" : "%.3f",
                          std::uniform_real_distribution<double>(-2, 2)(m_rng));
            return buf;
        }
        }
    }

    std::string Index(int count)
    {
        // Of thirteen draws one is an odd token, two end the face, one points at or past the end
        // of the list, and nine lie inside it. With a count of 0 those nine give "0", which is
        // outside too.
        switch (Int(0, 12)) {
        case 0:
            return Pick({"-5", "99999999999", "+2", "1.9", "0x2", "abc", "-0", "2e0", "-2147483649", "007"});
        case 1:
        case 2:
            return "-1";
        case 3:
            return std::to_string(count + Int(0, 3));
        default:
            return std::to_string(Int(0, std::max(0, count - 1)));
        }
    }

    // Separators always stand between items, but before the first and after the last only one time
    // in four, so blanks or commas at either end of an attribute are covered. For n = 0 the text
    // is empty or a lone separator.
    template <typename F> std::string List(int n, F item)
    {
        std::string text = Int(0, 3) ? "" : Separator();
        for (int i = 0; i < n; ++i)
            text += item() + (i + 1 < n || Int(0, 3) == 0 ? Separator() : "");
        return text;
    }

    std::string Shape()
    {
        // Normals and texture coordinates are absent in at least two Shapes of three. The index
        // lists below are drawn apart from these counts and from each other, so they may be
        // shorter or longer than coordIndex, or refer to a list that is not there.
        const int points = Int(0, 30), normals = Int(0, 2) ? 0 : Int(0, 10), tex = Int(0, 2) ? 0 : Int(0, 10);
        const auto numbers = [&](int n) { return List(n, [&] { return Number(); }); };
        std::string text = "<Shape" + Pick({"", " DEF=\"gr\xC3\xBCn \xE2\x82\xAC\"", " DEF='box'"}) + ">";
        if (Int(0, 1))
            text += "<Appearance><Material diffuseColor=\"" + Pick({"0.8,0.8,0.8", "1 0 0", "nan 2 -1", "0.5"}) +
                    "\"/></Appearance>";
        text += "<IndexedFaceSet coordIndex=\"" + List(Int(0, 60), [&] { return Index(points); }) + "\"";
        if (Int(0, 2) == 0)
            text += " texCoordIndex=\"" + List(Int(0, 60), [&] { return Index(tex); }) + "\"";
        if (Int(0, 2) == 0)
            text += " normalIndex=\"" + List(Int(0, 60), [&] { return Index(normals); }) + "\"";
        text += Pick({"", " normalPerVertex=\"false\"", " normalPerVertex=\"true\""}) + ">" + Gap();
        // Up to two numbers too many, which do not fill another point; the texture coordinates get
        // the same with up to one.
        text += "<Coordinate point=\"" + numbers(3 * points + Int(0, 2)) + "\"/>";
        if (normals)
            text += "<Normal vector=\"" + numbers(3 * normals) + "\"/>";
        if (tex)
            text += "<TextureCoordinate point=\"" + numbers(2 * tex + Int(0, 1)) + "\"/>";
        text += "</IndexedFaceSet>";
        // The lines stand beside the face set in the same Shape, without points of their own, and
        // use the Coordinate inside it.
        if (Int(0, 3) == 0)
            text += "<IndexedLineSet coordIndex=\"" + List(Int(0, 20), [&] { return Index(points); }) + "\"/>";
        return text + "</Shape>";
    }

    std::mt19937 m_rng;
};

} // namespace

// The reading road against the straightforward one (whole tree, wide texts,
// the text helpers' lists, split faces, straightforward normals), set by set
// and bit for bit.
TEST(X3DTest, RandomDocumentsReadAsTheStraightforwardForm)
{
    // The documents contain no USE, so the rule that joins lines to an earlier set, which the
    // oracle does not have, plays no part in the comparison.
    TempFolder dir;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        const std::string text = RandomX3D(seed).Document();
        SCOPED_TRACE(text.substr(0, 400));
        const std::wstring path = Write(dir, L"r.x3d", text);
        const GonsA got = GonsA_FromX3D(path.c_str());
        const GonsA want = oracle::PlainX3D(path);
        EXPECT_EQ(got.GetName(), want.GetName());
        // Stops here on a difference, since the loop below indexes both models by one count.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ExpectSameSet(got[i], want[i]);
            // No list keeps room to spare.
            const GonsFaceList& faces = got[i].Faces();
            // One block of corners plus one 32-bit number per face, and nothing more. With corners
            // of 12 bytes, two triangles make 6 x 12 + 2 x 4 = 80. Growing either list without
            // trimming it afterwards fails here even if the contents are right.
            EXPECT_EQ(faces.HeapBytes(), faces.CornerCount() * sizeof(GonsCorner) + faces.size() * sizeof(uint32_t));
            EXPECT_EQ(got[i].Points().capacity(), got[i].Points().size());
        }
    }
}
