#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "image/i_DIB.h"
#include "meshio/CalcNormal.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"
#include "tests/common/Scratch.h"
#include "xmlformats/AMF.h"

namespace {

bool Same(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Vector2<double>& a, const Vector2<double>& b) { return a.x == b.x && a.y == b.y; }
template <typename V> bool Same(const std::vector<V>& a, const std::vector<V>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i]))
            return false;
    return true;
}

std::string ReadFixture(const std::string& name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/amf/" + name);
}

// One triangle over three vertices (mesh units) under the root's attributes.
std::string OneTriangle(const std::string& rootAttributes)
{
    return "<?xml version=\"1.0\"?>\n<amf" + rootAttributes +
           "><object><mesh><vertices>"
           "<vertex><coordinates><x>1</x><y>2</y><z>3</z></coordinates></vertex>"
           "<vertex><coordinates><x>4</x><y>0</y><z>0</z></coordinates></vertex>"
           "<vertex><coordinates><x>0</x><y>4</y><z>0</z></coordinates></vertex>"
           "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object></amf>\n";
}

// One volume on the whole vertex list of its mesh, numbered as in the
// document (triangles outside the list dropped): the reader's form before it
// drops the vertices no face uses.
Gons1 WholeListVolume(const Xml_E& volume, const AMF_Vertices& vertices)
{
    return AMF_volume_To(volume, vertices, true);
}

// The set without the vertices (and their normals) no face uses, the rest in
// their order, corners renumbered; normals computed again when the mesh had
// none, as the reader computes them on its own lists.
Gons1 DropUnused(Gons1 set, bool meshNormals)
{
    const Vector3List& points = set.Points();
    std::vector<int> newIndex(points.size(), -1);
    for (const GonsCorner& c : set.Faces().Corners())
        newIndex[size_t(c.x)] = 0;
    Vector3List kept, keptNormals;
    for (size_t i = 0; i < points.size(); ++i) {
        if (newIndex[i] < 0)
            continue;
        newIndex[i] = int(kept.size());
        kept.push_back(points[i]);
        if (meshNormals && i < set.NormalList().size())
            keptNormals.push_back(set.NormalList()[i]);
    }
    GonsFaceList faces;
    for (const GonsFaceCRef f : set.Faces()) {
        GonsFace face = f;
        for (GonsCorner& c : face) {
            if (meshNormals)
                c.y = c.y >= 0 ? newIndex[size_t(c.x)] : -1;
            c.x = newIndex[size_t(c.x)];
        }
        faces.push_back(face);
    }
    set.SetPoints(kept);
    set.SetFaces(faces);
    set.SetNormals(meshNormals ? keptNormals : Vector3List());
    return set;
}

void ExpectSameSet(const Gons1& a, const Gons1& b, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_EQ(a.GetTexture(), b.GetTexture());
    ASSERT_EQ(a.Points().size(), b.Points().size());
    for (size_t i = 0; i < a.Points().size(); ++i)
        EXPECT_TRUE(Same(a.Points()[i], b.Points()[i])) << "point " << i;
    ASSERT_EQ(a.NormalList().size(), b.NormalList().size());
    for (size_t i = 0; i < a.NormalList().size(); ++i) {
        const Vector3<double> &p = a.NormalList()[i], &q = b.NormalList()[i];
        EXPECT_NEAR(p.x, q.x, 1e-12);
        EXPECT_NEAR(p.y, q.y, 1e-12);
        EXPECT_NEAR(p.z, q.z, 1e-12);
    }
    ASSERT_EQ(a.TexCoordList().size(), b.TexCoordList().size());
    for (size_t i = 0; i < a.TexCoordList().size(); ++i)
        EXPECT_TRUE(Same(a.TexCoordList()[i], b.TexCoordList()[i]));
    ASSERT_EQ(a.Faces().size(), b.Faces().size());
    for (size_t f = 0; f < a.Faces().size(); ++f)
        EXPECT_TRUE(a.Faces()[f] == GonsFace(b.Faces()[f])) << "face " << f;
}

void ExpectSameModel(const GonsA& a, const GonsA& b, const std::string& where)
{
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i)
        ExpectSameSet(a[i], b[i], where + " set " + std::to_string(i));
}

class AMFTest : public testing::Test {
protected:
    ScratchFolder m_scratch;
    EnvOverride m_tmp{"TMP", m_scratch.Path()};

    std::wstring Put(const std::string& rel, const std::string& bytes)
    {
        const std::wstring path = m_scratch.WidePath("/" + rel);
        WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
        return path;
    }

    // An archive of the named members (name, bytes), packed in that order.
    std::wstring Zip(const std::string& rel, const std::vector<std::pair<std::string, std::string>>& members)
    {
        RunSh("mkdir -p \"$0\"", {m_scratch.Path() + "/members"});
        ZipWriter zip;
        const std::wstring archive = m_scratch.WidePath("/" + rel);
        EXPECT_TRUE(zip.Open(archive));
        for (const auto& m : members)
            EXPECT_TRUE(zip.Add(Put("members/" + m.first, m.second)));
        EXPECT_TRUE(zip.Commit());
        return archive;
    }
};

// The unit scales every coordinate; only the exact lower-case words count,
// and "micron" is a thousandth of a millimetre.
TEST_F(AMFTest, UnitWords)
{
    const struct {
        const char* attributes;
        double factor;
    } cases[] = {{"", 1},
                 {" unit=\"millimeter\"", 1},
                 {" unit=\"meter\"", 1000},
                 {" unit=\"Meter\"", 1},
                 {" unit=\"micron\"", 0.001},
                 {" unit=\"inch\"", 25.4},
                 {" unit=\"feet\"", 304.8},
                 {" unit='meter' note=\"a>b\"", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const GonsA model = GonsA_FromAMF(Put("u.amf", OneTriangle(c.attributes)).c_str());
        ASSERT_EQ(model.size(), 1u);
        EXPECT_TRUE(model.GetFlag());
        const Vector3<double> p = model[0].Points()[0];
        EXPECT_DOUBLE_EQ(p.x, 1 * c.factor);
        EXPECT_DOUBLE_EQ(p.z, 3 * c.factor);
    }
}

// The unit is read however the document is stored: with a mark, in UTF-16,
// padded past the size from which the walk reads a file into a buffer of
// its own, or as an archive's member.
TEST_F(AMFTest, UnitOfEveryStoredForm)
{
    const std::string doc = OneTriangle(" unit=\"inch\"");
    std::string utf16 = "\xFF\xFE";
    for (char c : doc)
        utf16 += std::string{c, '\0'};
    const std::pair<std::string, std::wstring> cases[] = {
        {"marked", Put("marked.amf", "\xEF\xBB\xBF" + doc)},
        {"utf16", Put("utf16.amf", utf16)},
        {"padded", Put("padded.amf", doc + std::string(size_t(9) << 20, ' '))},
        {"packed", Zip("packed.amf", {{"a.amf", doc}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const GonsA model = GonsA_FromAMF(c.second.c_str());
        ASSERT_EQ(model.size(), 1u);
        EXPECT_EQ(model.GetName(), c.second);
        EXPECT_DOUBLE_EQ(model[0].Points()[0].z, 3 * 25.4);
    }
}

// Two objects of two volumes each: four sets in document order, each with
// the vertices its triangles use in document order, the last metadata as
// name, colours rounded, triangles outside the list dropped.
TEST_F(AMFTest, TwoObjectsOfTwoVolumes)
{
    const std::wstring path = Put("two.amf", ReadFixture("two_objects.amf"));
    const GonsA model = GonsA_FromAMF(path.c_str());
    ASSERT_EQ(model.size(), 4u);
    EXPECT_EQ(model.GetName(), path);
    const struct {
        const wchar_t* name;
        int color;
        Vector3List points;
        GonsFace face;
        size_t faces;
    } expected[] = {
        {L"A", 0x0000FF, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 1, -1}, {2, 2, -1}}, 1},
        {L"B", 0xC0C0C0, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{2, 2, -1}, {1, 1, -1}, {0, 0, -1}}, 1},
        {L"C", 0xC0C0C0, {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}}, {{0, 0, -1}, {2, 2, -1}, {1, 1, -1}}, 1},
        {L"", 0x4080C0, {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}}, {{2, 2, -1}, {1, 1, -1}, {0, 0, -1}}, 1},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Gons1& s = model[i];
        EXPECT_EQ(s.GetName(), expected[i].name);
        EXPECT_EQ(s.GetColor(), expected[i].color);
        EXPECT_TRUE(Same(s.Points(), expected[i].points));
        ASSERT_EQ(s.Faces().size(), expected[i].faces);
        if (i < 2) {
            // Computed normals: one per corner, the corners' normal indices
            // are the computer's own.
            EXPECT_FALSE(s.NormalList().empty());
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(s.Faces()[0][k].x, expected[i].face[k].x);
        } else {
            EXPECT_TRUE(s.Faces()[0] == expected[i].face);
            EXPECT_EQ(s.NormalList().size(), 3u);
        }
    }
    // The file's normals travel with their vertices.
    EXPECT_TRUE(Same(model[2].NormalList()[1], Vector3<double>{0, 1, 0}));
    EXPECT_TRUE(Same(model[2].NormalList()[2], Vector3<double>{1, 0, 0}));
}

// The triangles dropped for vertex numbers outside the list (9 and -1 of a
// list of 4) are told in one log line for the file.
TEST_F(AMFTest, DroppedTrianglesLoggedOnce)
{
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/docs");
    ASSERT_EQ(GonsA_FromAMF(Put("two.amf", ReadFixture("two_objects.amf")).c_str()).size(), 4u);
    const std::string bytes = RunShOutput("cat \"$0\"/Temp/Temp/DbgDump/WC/*.txt", {m_scratch.Path() + "/docs"});
    ASSERT_GT(bytes.size(), 2u);
    const std::wstring log = Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    const size_t at = log.find(L"AMF: ");
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_EQ(log.find(L"AMF: ", at + 1), std::wstring::npos);
    EXPECT_NE(log.find(L"triangles dropped (vertex outside its list): 2 "), std::wstring::npos);
}

// Each volume equals the copy-per-volume form with its unused vertices
// dropped; a mesh of one volume keeps its whole list.
TEST_F(AMFTest, VolumesEqualWholeListFormPacked)
{
    const Xml_E root = Xml_ParseDocument(Utf8ToWide(ReadFixture("two_objects.amf")));
    std::vector<const Xml_E*> meshes;
    for (const Xml_E& object : root.Children())
        meshes.push_back(object.FindElementRef(L"mesh"));
    ASSERT_EQ(meshes.size(), 2u);
    for (const Xml_E* mesh : meshes) {
        const AMF_Vertices vertices = AMF_vertices_To(*mesh);
        for (const Xml_E& volume : mesh->Children()) {
            if (volume.Name() != L"volume")
                continue;
            const bool normals = !vertices.GetNormals().empty();
            Gons1 expected = DropUnused(WholeListVolume(volume, vertices), normals);
            if (!normals)
                CalcNormal(expected, 30);
            ExpectSameSet(AMF_volume_To(volume, vertices, false), expected, "volume");
        }
    }
    const GonsA one = AMF_ToGonsA(Xml_ParseDocument(Utf8ToWide(OneTriangle(""))));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Points().size(), 3u);
}

// Colours round to the nearest byte and clamp; "a" is not read.
TEST_F(AMFTest, ColourChannels)
{
    const struct {
        const char* value;
        int byte;
    } cases[] = {{"0.752941", 192}, {"1.5", 255}, {"-0.2", 0}, {"1", 255}, {"0.5", 128},
                 {"0", 0},          {"x", 0},     {"nan", 0},  {"0.0019", 0}, {"0.002", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        const Xml_E e = Xml_ParseDocument(Utf8ToWide("<color><r>" + v + "</r><g>" + v + "</g><b>0</b><a>0</a></color>"));
        EXPECT_EQ(AMF_color_To(e), COLORREF(c.byte | c.byte << 8));
    }
    EXPECT_EQ(AMF_color_To(Xml_E(L"colour")), COLORREF(-1));
    // The last child of a name counts.
    EXPECT_EQ(AMF_color_To(Xml_ParseDocument(L"<color><r>1</r><r>0</r><b>1</b></color>")), COLORREF(0xFF0000));
}

// Texmaps: all six coordinates make one valid; the short and long names
// mix, the last child of a value counts.
TEST_F(AMFTest, TexmapValues)
{
    const AMF_Texmap full = AMF_texmap_To(Xml_ParseDocument(
        L"<map rtexid=\"1\" atexid=\"4\"><u1>0.5</u1><utex2>1</utex2><u3>0</u3><v1>0</v1>"
        L"<vtex2>0.25</vtex2><v3>2</v3><v3>1</v3></map>"));
    EXPECT_TRUE(full.IsValid());
    EXPECT_TRUE(Same(full.GetUV1(), Vector2<double>{0.5, 0}));
    EXPECT_TRUE(Same(full.GetUV2(), Vector2<double>{1, 0.25}));
    EXPECT_TRUE(Same(full.GetUV3(), Vector2<double>{0, 1}));
    EXPECT_EQ(full.ToText(), L"R=1 G= B= a=4 ");
    const AMF_Texmap short3 = AMF_texmap_To(Xml_ParseDocument(
        L"<texmap><utex1>0</utex1><utex2>1</utex2><utex3>0</utex3><vtex1>0</vtex1><vtex2>0</vtex2></texmap>"));
    EXPECT_FALSE(short3.IsValid());
    EXPECT_FALSE(AMF_texmap_To(Xml_E(L"tex")).IsValid());
}

// The pixel (row, column) of a picture read back, rows counted from the top.
uint32_t PixelFromTop(const i_DIB& image, int row, int column)
{
    return image.GetPixel(column, image.Height() - 1 - row);
}

// A texmap without "vtex3" gives no coordinates but names the texture; the
// channels fall back (only "btexid": green from blue, red from the first
// texture); short data gives white; the first data row is the top row.
TEST_F(AMFTest, TexturePictures)
{
    const GonsA model = GonsA_FromAMF(Put("tex.amf", ReadFixture("textures.amf")).c_str());
    ASSERT_EQ(model.size(), 2u);
    const Gons1& first = model[0];
    ASSERT_EQ(first.Faces().size(), 2u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(first.Faces()[0][k].z, -1);
        EXPECT_EQ(first.Faces()[1][k].z, int(k));
    }
    EXPECT_TRUE(Same(first.TexCoordList(), Vector2List{{0.5, 0}, {1, 0.25}, {0, 1}}));
    EXPECT_EQ(GetFileName(first.GetTexture()), L"R_9_G_9_B_7_a__.bmp");
    EXPECT_EQ(GetFileName(model[1].GetTexture()), L"R__G__B_7_a__.bmp");
    for (const Gons1& set : model) {
        const i_DIB picture = ReadDIB_BMP(set.GetTexture());
        ASSERT_EQ(picture.Width(), 2);
        ASSERT_EQ(picture.Height(), 2);
        EXPECT_EQ(PixelFromTop(picture, 0, 0), 0xFF001010u);
        EXPECT_EQ(PixelFromTop(picture, 0, 1), 0xFF011111u);
        EXPECT_EQ(PixelFromTop(picture, 1, 0), 0xFF021212u);
        EXPECT_EQ(PixelFromTop(picture, 1, 1), 0xFFFF1313u);
    }
}

// A picture is made only within the bound: 1,048,576 pixels, or 4 pixels a
// byte of the red data; a document with texmaps but no textures leaves its
// sets untextured.
TEST_F(AMFTest, PictureBound)
{
    const auto texture = [](int width, int height, size_t bytes) {
        AMF_Texture t;
        t.SetId(L"1");
        t.SetWidth(width);
        t.SetHeight(height);
        t.SetData(std::vector<uint8_t>(bytes, 7));
        return t;
    };
    const struct {
        int width, height;
        size_t bytes;
        bool made;
    } cases[] = {{1024, 1024, 0, true},     {1025, 1024, 0, false},   {2000, 1000, 500000, true},
                 {2000, 1000, 499999, false}, {20000, 20000, 10, false}, {0, 5, 10, false},
                 {-3, 5, 10, false},          {65536, 65536, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::wstring file = AMF_TexmapToBMP(L"R=1 G=1 B=1 a= ", {texture(c.width, c.height, c.bytes)});
        EXPECT_EQ(!file.empty(), c.made);
        if (c.made) {
            EXPECT_TRUE(FileExistsW(file));
        }
    }
    EXPECT_TRUE(AMF_TexmapToBMP(L"R=1 G=1 B=1 a= ", {}).empty());
    std::string doc = ReadFixture("textures.amf");
    doc = doc.substr(0, doc.find("  <texture")) + "</amf>\n";
    const GonsA bare = GonsA_FromAMF(Put("notex.amf", doc).c_str());
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].GetTexture(), L"");
    EXPECT_EQ(bare[0].TexCoordList().size(), 3u);
}

// A ZIP archive: the first "*.amf" in name order, matched in either case,
// is read; a refused archive or one without AMF gives nothing.
TEST_F(AMFTest, ZippedDocuments)
{
    const std::string two = ReadFixture("two_objects.amf");
    const std::wstring archive = Zip("pack.amf", {{"b.amf", two}, {"A.AMF", OneTriangle("")}, {"c.txt", "x"}});
    const GonsA model = GonsA_FromAMF(archive.c_str());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model.GetName(), archive);
    uint64_t inflated = 0;
    EXPECT_TRUE(GonsA_FromAMF(archive.c_str(), 100, &inflated).empty());
    EXPECT_GT(inflated, 0u);
    EXPECT_TRUE(GonsA_FromAMF(Zip("none.amf", {{"a.txt", two}}).c_str()).empty());
}

// A document of another root gives nothing, without a name.
TEST_F(AMFTest, OtherRoot)
{
    const GonsA other = GonsA_FromAMF(Put("x.amf", "<?xml version=\"1.0\"?><model><mesh/></model>").c_str());
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.GetName(), L"");
}

// --- The streaming walk against the tree form ----------------------------------

// Random documents over the reader's names, nested in ways the format does
// not expect (meshes in triangles, vertex lists in volumes), with numbers
// out of range.
class RandomDoc {
public:
    explicit RandomDoc(unsigned seed) : m_rng(seed) {}

    std::string Make()
    {
        std::ostringstream out;
        out << "<?xml version=\"1.0\"?>\n<amf>";
        const int objects = Pick(1, 3);
        for (int i = 0; i < objects; ++i)
            Element(out, Pick(0, 5) == 0 ? "volume" : "object", 0);
        out << "</amf>";
        return out.str();
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    void Number(std::ostringstream& out, const char* name, int lo, int hi)
    {
        out << "<" << name << ">" << Pick(lo, hi) << "</" << name << ">";
    }

    void Element(std::ostringstream& out, const std::string& name, int depth)
    {
        out << "<" << name << ">";
        if (name == "object" || (depth < 5 && Pick(0, 12) == 0)) {
            Element(out, "mesh", depth + 1);
        } else if (name == "mesh") {
            if (Pick(0, 6) != 0)
                Element(out, "vertices", depth + 1);
            for (int i = Pick(0, 3); i > 0; --i)
                Element(out, "volume", depth + 1);
        } else if (name == "vertices") {
            for (int i = Pick(0, 8); i > 0; --i) {
                out << (Pick(0, 9) == 0 ? "<odd>" : "<vertex>");
                if (Pick(0, 9) != 0) {
                    out << "<coordinates>";
                    Number(out, "x", -9, 9), Number(out, "y", -9, 9), Number(out, "z", -9, 9);
                    out << "</coordinates>";
                }
                if (Pick(0, 2) == 0) {
                    out << "<normal>";
                    Number(out, "nx", -1, 1), Number(out, "nz", -1, 1);
                    out << "</normal>";
                }
                out << "</vertex>";
            }
            if (Pick(0, 9) == 0)
                out << "<coordinates><x>7</x></coordinates>";
        } else if (name == "volume") {
            for (int i = Pick(0, 6); i > 0; --i) {
                switch (Pick(0, 5)) {
                case 0:
                    out << "<color><r>0." << Pick(0, 99) << "</r><b>" << Pick(0, 2) << "</b></color>";
                    break;
                case 1:
                    out << "<metadata type=\"name\">m" << Pick(0, 9) << "</metadata>";
                    break;
                case 2:
                    if (depth < 5)
                        Element(out, "triangle", depth + 1);
                    break;
                default:
                    out << "<triangle>";
                    Number(out, "v1", -1, 8), Number(out, "v2", 0, 8), Number(out, "v3", 0, 6);
                    if (Pick(0, 3) == 0)
                        out << "<texmap rtexid=\"1\"><u1>0</u1><u2>1</u2><u3>0</u3><v1>0</v1><v2>0</v2>"
                            << (Pick(0, 1) ? "<v3>1</v3>" : "") << "</texmap>";
                    out << "</triangle>";
                }
            }
            if (depth < 5 && Pick(0, 15) == 0)
                Element(out, "vertices", depth + 1);
        } else if (name == "triangle") {
            Number(out, "v1", 0, 3), Number(out, "v2", 0, 3), Number(out, "v3", 0, 3);
        }
        out << "</" << name << ">";
    }

    std::mt19937 m_rng;
};

TEST_F(AMFTest, WalkEqualsTreeForm)
{
    const std::vector<std::string> fixed = {ReadFixture("two_objects.amf"), ReadFixture("textures.amf")};
    for (unsigned seed = 0; seed < 300; ++seed) {
        const std::string doc = seed < fixed.size() ? fixed[seed] : RandomDoc(seed).Make();
        const std::wstring path = Put("r.amf", doc);
        const Xml_E root = Xml_ReadFile(path);
        GonsA expected;
        for (const Xml_E& child : root.Children())
            for (Gons1& set : AMF_ToGonsA(child))
                expected.push_back(std::move(set));
        GonsA got = GonsA_FromAMF(path.c_str());
        // Pictures are the one step the walk adds.
        for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
            if (!expected[i].GetTexture().empty())
                expected[i].SetTexture(got[i].GetTexture());
        ExpectSameModel(got, expected, "seed " + std::to_string(seed));
        if (HasFailure())
            break;
    }
}

} // namespace
