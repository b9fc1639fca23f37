/*
 * Tests the 3MF reader on small hand-made documents first, then on random and long ones against a
 * second implementation. Small cases build text with Vertices, Triangles and Model, read it as a
 * loose model file or as a package, and compare the colours, face counts and points of the
 * resulting sets with literal values. The later tests give one document to both GonsA_From3MF and
 * threemf_oracle::Normalised and let ExpectSameModel compare the two models set by set. Many
 * expectations rest on the order of the sets, so the helpers list their values in that order. One
 * test changes the archive engine's limits and has to put them back before it ends.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "system/Files.h"
#include "system/Paths.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/xmlformats/ThreeMFFixtures.h"
#include "tests/xmlformats/ThreeMFTreeOracle.h"
#include "xmlformats/ThreeMFRead.h"

using namespace threemf_test;

namespace {

// gtest builds a new fixture object for each test, so every test starts with a scratch folder of
// its own and file names only have to differ within one test.
class ThreeMFRead : public testing::Test {
protected:
    // Reads the text as a loose part, without a package around it. A second call with the same
    // name overwrites the first file, so a test can read many documents in turn, as each model is
    // complete before the next call.
    GonsA ReadDoc(const std::string& text, const std::string& name = "m.model")
    {
        return GonsA_From3MF(m_parts.Put(name, text).c_str());
    }
    PackageParts m_parts;
};

// Vertex and texture-coordinate indices alike (normals are the normal pass's).
bool SameFace(const GonsFace& a, const GonsFace& b)
{
    // The lengths are compared first because the loop indexes b by a's size.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].z != b[i].z)
            return false;
    return true;
}

// One colour per set, in set order, so comparing the list also checks how many sets there are. The
// values hold red in the low byte: "#ff0000" is expected as 0x0000FF.
std::vector<int> Colors(const GonsA& m)
{
    std::vector<int> c;
    for (const Gons1& s : m)
        c.push_back(s.GetColor());
    return c;
}

// Triangles per set in set order; read next to Colors it shows where one run ended and the next
// began.
std::vector<int> FaceCounts(const GonsA& m)
{
    std::vector<int> c;
    for (const Gons1& s : m)
        c.push_back(s.GetCountPoly());
    return c;
}

// Every corner's point, set by set, face by face.
std::vector<Vector3<double>> PlacedCorners(const GonsA& m)
{
    // Indices are resolved to points here, so a vertex shared by two faces appears twice and the
    // result does not depend on how a set numbers its vertices.
    std::vector<Vector3<double>> out;
    for (const Gons1& s : m)
        for (size_t f = 0; f < s.Faces().size(); ++f)
            for (const GonsCorner& c : s.Faces()[f])
                out.push_back(s.Points()[size_t(c.x)]);
    return out;
}

// Id 1 is red and id 2 green, expected as 0x0000FF and 0x00FF00 in the sets.
const char* const kColors = "<color id=\"1\" value=\"#ff0000\"/><color id=\"2\" value=\"#00ff00\"/>";

// One triangle over vertices 0, 1, 2 for each entry, with the entry's text as further attributes;
// an empty entry gives a plain triangle. The vertex list beside it needs at least three vertices,
// or the triangles would be dropped.
std::string Triangles(const std::vector<std::string>& attrs)
{
    std::string t = "<triangles>";
    for (const std::string& a : attrs)
        t += "<triangle v1=\"0\" v2=\"1\" v3=\"2\" " + a + "/>";
    return t + "</triangles>";
}

// Vertex i lies at (i, i % 2, 0), so a point's x tells which vertex of the document it came from.
// The tests on units and on runs rely on this.
std::string Vertices(int n)
{
    std::string v = "<vertices>";
    for (int i = 0; i < n; ++i)
        v += "<vertex x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(i % 2) + "\" z=\"0\"/>";
    return v + "</vertices>";
}

// Runs of colour ids and the object's own colour.
TEST_F(ThreeMFRead, RunsAndObjectColours)
{
    // Object 5 has ids 1, 1, 2, 2, 2, which makes a red run of 2 and a green run of 3; object 6
    // adds a green run of 1. The last two sets have the same colour but stay apart, as a run does
    // not reach over the end of an object.
    const std::string runs = "<object id=\"5\">" "<mesh>" + Vertices(3) +
                             Triangles({"colorid=\"1\"", "colorid=\"1\"", "colorid=\"2\"", "colorid=\"2\"",
                                        "colorid=\"2\""}) +
                             "</mesh></object><object id=\"6\"><mesh>" + Vertices(3) +
                             Triangles({"colorid=\"2\""}) + "</mesh></object>";
    GonsA m = ReadDoc(Model("<resources>" + std::string(kColors) + runs + "</resources>", kOldNs));
    EXPECT_EQ((std::vector<int>{0x0000FF, 0x00FF00, 0x00FF00}), Colors(m));
    EXPECT_EQ((std::vector<int>{2, 3, 1}), FaceCounts(m));
    EXPECT_TRUE(m.GetFlag());

    // One run takes the object's colour, colorid over materialid; two runs keep theirs.
    const std::string mats = std::string(kColors) + "<color id=\"3\" value=\"#0000ff\"/>"
                                                     "<material id=\"9\" colorid=\"3\"/>";
    m = ReadDoc(Model("<resources>" + mats + "<object materialid=\"9\" colorid=\"2\"><mesh>" + Vertices(3) +
                      Triangles({"colorid=\"1\""}) + "</mesh></object><object materialid=\"9\"><mesh>" +
                      Vertices(3) + Triangles({"colorid=\"1\""}) + "</mesh></object><object colorid=\"3\"><mesh>" +
                      Vertices(3) + Triangles({"colorid=\"1\"", "colorid=\"2\""}) + "</mesh></object></resources>",
                      kOldNs));
    // In turn: colorid 2 beats material 9 and the triangle's own id 1, giving green; material 9
    // alone leads to colour 3, giving blue as 0xFF0000; the third object has two runs, so its blue
    // is ignored and red and green remain.
    EXPECT_EQ((std::vector<int>{0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00}), Colors(m));
}

// Colours a document states with alpha ff are ordinary colours; other
// alpha bytes stay; a colour group's colours are numbered from 0.
TEST_F(ThreeMFRead, ColourTexts)
{
    // The alpha byte goes to the top of the value, so "#ff000080" becomes 0x800000FF, while alpha
    // ff becomes 0 like a colour without alpha. The int cast is needed because that constant does
    // not fit an int and braces refuse a narrowing conversion.
    const struct {
        const char* value;
        int color;
    } cases[] = {{"#c0c0c0ff", 0x00C0C0C0}, {"#c0c0c0", 0x00C0C0C0}, {"#ffffffff", 0x00FFFFFF},
                 {"#ffffff", 0x00FFFFFF},   {"#c0c0c000", 0x00C0C0C0}, {"#ff000080", int(0x800000FF)}};
    for (const auto& c : cases) {
        const GonsA m = ReadDoc(Model(std::string("<resources><color id=\"1\" value=\"") + c.value +
                                          "\"/><object><mesh>" + Vertices(3) + Triangles({"colorid=\"1\""}) +
                                          "</mesh></object></resources>",
                                      kOldNs));
        ASSERT_EQ(1u, m.size()) << c.value;
        EXPECT_EQ(c.color, m[0].GetColor()) << c.value;
    }
    // Index 1 of group 7 is expected to be "#040506", the third entry: "x" is not a colour and
    // takes no number. The red colour with id 1 must not be picked either, since pid names the
    // group. Both triangles name the same colour, so they form one set.
    const GonsA m = ReadDoc(Model("<resources><color id=\"1\" value=\"#ff0000\"/><m:colorgroup id=\"7\">"
                                  "<m:color color=\"#010203\"/><m:color color=\"x\"/><m:color color=\"#040506\"/>"
                                  "</m:colorgroup><object><mesh>" +
                                      Vertices(3) + Triangles({"pid=\"7\" p1=\"1\"", "pid=\"7\" p1=\"1\""}) +
                                      "</mesh></object></resources>",
                                  kOldNs));
    EXPECT_EQ((std::vector<int>{0x060504}), Colors(m));
}

// Texture runs take the last coordinate group; a package path is found
// below the package root, one that climbs out is not taken.
TEST_F(ThreeMFRead, TexturesAndPaths)
{
    // The triangle names group 3, which leads to /other.png and has a single coordinate, while
    // group 4 comes last and leads to the path under test. A result with group 4's texture and
    // coordinates therefore shows that the last group was taken, not the one pid names.
    const auto model = [](const std::string& path) {
        return Model("<resources><m:texture2d id=\"1\" path=\"" + path +
                         "\"/><m:texture2d id=\"2\" path=\"/other.png\"/>"
                         "<m:texture2dgroup id=\"3\" texid=\"2\"><m:tex2coord u=\"0\" v=\"0\"/></m:texture2dgroup>"
                         "<m:texture2dgroup id=\"4\" texid=\"1\"><m:tex2coord u=\"0.5\" v=\"0\"/>"
                         "<m:tex2coord u=\"1\" v=\"1\"/><m:tex2coord u=\"0\" v=\"1\"/></m:texture2dgroup>"
                         "<object><mesh>" +
                         Vertices(3) + Triangles({"pid=\"3\" p1=\"2\" p2=\"1\" p3=\"0\""}) +
                         "</mesh></object></resources>",
                     kOldNs);
    };
    // The package has no relationships, so the reader has to find its start part by the "*.model"
    // name.
    const std::wstring pkg = m_parts.Package(
        "wood.3mf", {{"3D/3dmodel.model", model("/3D/Texture/wood.png")}, {"3D/Texture/wood.png", "png"}});
    GonsA m = GonsA_From3MF(pkg.c_str());
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(3, m[0].GetCountPoint());
    ASSERT_EQ(3u, m[0].TexCoordList().size());
    EXPECT_EQ(0.5, m[0].TexCoordList()[0].x);
    // p1 to p3 are 2, 1, 0, and they arrive as the corners' third numbers. The middle numbers are
    // normal indices, which SameFace passes over.
    EXPECT_TRUE(SameFace(GonsFace{{0, 0, 2}, {1, 1, 1}, {2, 2, 0}}, GonsFace(m[0].Faces()[0])));
    const std::wstring texture = m[0].GetTexture();
    EXPECT_TRUE(texture.ends_with(L"\\3D\\Texture\\wood.png")) << texture;
    // The texture has to be a file on disk that is still there after the read has returned, since
    // the model holds only its path.
    EXPECT_TRUE(FileExistsW(texture));

    int n = 0;
    // The second path goes down into 3D, back to the root and then one step above it, so looking
    // only for leading ".." would not catch it. The mesh is still read in both cases; just the
    // texture name stays empty.
    for (const char* out : {"/../../etc/passwd", "/3D/../../x.png"}) {
        const std::string name = "out" + std::to_string(n++) + ".3mf";
        const std::wstring bad = m_parts.Package(name, {{"3D/3dmodel.model", model(out)}});
        m = GonsA_From3MF(bad.c_str());
        ASSERT_EQ(1u, m.size());
        EXPECT_EQ(L"", m[0].GetTexture()) << out;
    }
}

TEST_F(ThreeMFRead, Units)
{
    // Vertex 2 has x = 2, so each expected value is twice the unit's length in millimetres, such
    // as 2 * 25.4 = 50.8 for inch. Unit names are matched with their case: "Meter" is unknown and
    // counts as millimetres. For the empty text Model writes no unit attribute, which counts as
    // millimetres too.
    const struct {
        const char* unit;
        double x;
    } cases[] = {{"millimeter", 2}, {"centimeter", 20}, {"meter", 2000}, {"inch", 50.8},
                 {"foot", 609.6},   {"micron", 0.002},  {"Millimeter", 2}, {"", 2}, {"Meter", 2}};
    for (const auto& c : cases) {
        const GonsA m = ReadDoc(Model("<resources><object><mesh>" + Vertices(3) + Triangles({""}) +
                                          "</mesh></object></resources>",
                                      kOldNs, c.unit));
        ASSERT_EQ(1u, m.size()) << c.unit;
        EXPECT_DOUBLE_EQ(c.x, m[0].Points()[2].x) << c.unit;
    }
}

// The start part is the root relationship's target; the first "*.model" in
// name order stands in for a missing, external or escaping one.
TEST_F(ThreeMFRead, StartPart)
{
    // The two parts differ in where their triangle starts, x = 10 or 20, so the first point tells
    // which part was read.
    const std::string a = Model("<resources><object>" + TriangleMesh(10) + "</object></resources>", kOldNs);
    const std::string b = Model("<resources><object>" + TriangleMesh(20) + "</object></resources>", kOldNs);
    // The relationship points at b.model, the later name, in the cases where it should win; a
    // result of 10 therefore means that the fallback to A.model was used. A target without a
    // leading slash is taken from the package root.
    const struct {
        const char* name;
        std::map<std::string, std::string> rels;
        double x;
    } cases[] = {
        {"named.3mf", {{"_rels/.rels", RootRels("/3D/b.model")}}, 20},
        {"relative.3mf", {{"_rels/.rels", RootRels("3D/b.model")}}, 20},
        {"missing.3mf", {{"_rels/.rels", RootRels("/3D/c.model")}}, 10},
        {"external.3mf", {{"_rels/.rels", RootRels("/3D/b.model", "TargetMode=\"External\"")}}, 10},
        {"escape.3mf", {{"_rels/.rels", RootRels("/../3D/b.model")}}, 10},
        {"norels.3mf", {}, 10},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> parts = c.rels;
        parts["3D/A.model"] = a;
        parts["3D/b.model"] = b;
        const GonsA m = GonsA_From3MF(m_parts.Package(c.name, parts).c_str());
        ASSERT_EQ(1u, m.size()) << c.name;
        EXPECT_EQ(c.x, m[0].Points()[0].x) << c.name;
    }
    // With no model part to fall back on, the read gives an empty model.
    EXPECT_TRUE(GonsA_From3MF(m_parts.Package("none.3mf", {{"3D/x.txt", "x"}}).c_str()).empty());
}

// A core document places each build item's object (and its components)
// by the product of the transforms; objects no item reaches are left out.
TEST_F(ThreeMFRead, BuildItemsAndComponents)
{
    // Object 3 reaches the triangle of object 1 through object 2, so three transforms are
    // multiplied on the way. Object 4 lies at x = 100 and no item names it; if it were placed, a
    // third set would show up.
    const std::string body =
        "<resources><object id=\"1\" type=\"model\">" + TriangleMesh() +
        "</object>"
        "<object id=\"2\" type=\"model\"><components><component objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>"
        "</components></object>"
        "<object id=\"3\" type=\"model\"><components><component objectid=\"2\" transform=\"0 1 0 -1 0 0 0 0 1 0 0 0\"/>"
        "</components></object>"
        "<object id=\"4\" type=\"model\">" +
        TriangleMesh(100) +
        "</object></resources>"
        "<build><item objectid=\"3\" transform=\"1 0 0 0 1 0 0 0 1 0 0 7\"/><item objectid=\"1\"/></build>";
    const GonsA m = GonsA_From3MF(m_parts.CorePackage("build.3mf", Model(body)).c_str());
    // One set for each item, in the order of the build. For vertex (1, 0, 0) the first item gives
    // (6, 0, 0), then (0, 6, 0), then (0, 6, 7): the innermost component's transform is applied
    // first and the item's last. Another order of multiplication would give different points.
    ASSERT_EQ(2u, m.size());
    // (x, y) -> (x + 5, y) -> (-y, x + 5) -> z + 7.
    const std::vector<Vector3<double>> expected = {{0, 5, 7}, {0, 6, 7}, {-1, 5, 7}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vector3<double>> placed = PlacedCorners(m);
    ASSERT_EQ(expected.size(), placed.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, placed[i].x, 1e-12) << i;
        EXPECT_NEAR(expected[i].y, placed[i].y, 1e-12) << i;
        EXPECT_NEAR(expected[i].z, placed[i].z, 1e-12) << i;
    }

    // The older namespace keeps every object where its vertices lie.
    EXPECT_EQ(2u, ReadDoc(Model(body, kOldNs)).size());

    // A cycle places what lies before it and ends.
    const std::string cycle = "<resources><object id=\"1\">" + TriangleMesh() +
                              "<components><component objectid=\"2\"/></components></object>"
                              "<object id=\"2\"><components><component objectid=\"1\"/></components></object>"
                              "</resources><build><item objectid=\"2\"/></build>";
    // The item places object 2, which leads to object 1 and its mesh, the one set expected. Object
    // 1 then names object 2 again, which is already being placed, and the descent stops there.
    EXPECT_EQ(1u, ReadDoc(Model(cycle)).size());
}

// Components that name the next object twice, 26 levels down, would ask for
// 2^26 copies: the copies stop at the bound and the read ends.
TEST_F(ThreeMFRead, ComponentFanOutIsBounded)
{
    // Object 0 is the only one with a mesh and is met first, so the result is one set however many
    // empty copies follow. Object k is asked for 2^(k-1) times, which for k = 1 to 26 adds up to
    // 2^26 - 1 visits. What the test shows is that the read comes to an end.
    std::string objects = "<object id=\"0\">" + TriangleMesh() + "<components><component objectid=\"1\"/></components></object>";
    for (int i = 1; i < 26; ++i)
        objects += "<object id=\"" + std::to_string(i) + "\"><components><component objectid=\"" +
                   std::to_string(i + 1) + "\"/><component objectid=\"" + std::to_string(i + 1) +
                   "\"/></components></object>";
    const GonsA m = ReadDoc(Model("<resources>" + objects + "<object id=\"26\"/></resources><build><item objectid=\"0\"/></build>"));
    EXPECT_EQ(1u, m.size());
}

// Literal rules kept: only the first triangles element of a mesh counts, a
// resources element inside another is read on its own after the outer one,
// and a document without a build reads as one with it.
TEST_F(ThreeMFRead, LiteralRulesKept)
{
    // The first element has two triangles and the second one, so a count of 3 would mean that both
    // were read.
    const std::string twoTriangles = "<resources><object><mesh>" + Vertices(4) + Triangles({"", ""}) +
                                     Triangles({""}) + "</mesh></object></resources>";
    // Both levels define colour id 1. The inner object comes first in the text, yet the outer set
    // with 0x010101 is expected first, and each object has to find the colour of its own resources
    // element.
    const std::string nested = "<resources><color id=\"1\" value=\"#010101\"/><resources><color id=\"1\" "
                               "value=\"#020202\"/><object><mesh>" + Vertices(3) + Triangles({"colorid=\"1\""}) +
                               "</mesh></object></resources><object><mesh>" + Vertices(3) +
                               Triangles({"colorid=\"1\""}) + "</mesh></object></resources>";
    // The first row's colour, 0xFFFFFF, is what a set gets when neither its triangles nor its
    // object names one. The last row has the core namespace but no build element, and all its
    // objects are kept.
    const struct {
        const char* what;
        std::string doc;
        std::vector<int> faces, colors;
    } cases[] = {
        {"two triangles elements", Model(twoTriangles, kOldNs), {2}, {0xFFFFFF}},
        {"nested resources", Model(nested, kOldNs), {1, 1}, {0x010101, 0x020202}},
        {"no build", Model(nested, kCoreNs), {1, 1}, {0x010101, 0x020202}},
    };
    for (const auto& c : cases) {
        const std::wstring path = m_parts.Put("literal.model", c.doc);
        const GonsA m = GonsA_From3MF(path.c_str());
        EXPECT_EQ(c.faces, FaceCounts(m)) << c.what;
        EXPECT_EQ(c.colors, Colors(m)) << c.what;
    }
}

// The materials under another prefix are read by their namespace.
TEST_F(ThreeMFRead, MaterialsUnderAnyPrefix)
{
    const std::string body = "<resources><mat:colorgroup id=\"7\"><mat:color color=\"#102030\"/></mat:colorgroup>"
                             "<object id=\"1\">" "<mesh>" + Vertices(3) + Triangles({"pid=\"7\" p1=\"0\""}) +
                             "</mesh></object></resources><build><item objectid=\"1\"/></build>";
    const std::string ns = std::string(" xmlns:mat=\"") + kMaterialNs + "\"";
    GonsA m = ReadDoc(Model(body, kCoreNs, "millimeter", ns));
    ASSERT_EQ(1u, m.size());
    // The value "#102030" with its bytes turned round, red lowest. The document binds "mat" to the
    // materials namespace, and that binding alone makes the group known.
    EXPECT_EQ(0x302010, m[0].GetColor());
    // Undeclared, the prefix names nothing known.
    m = ReadDoc(Model(body, kCoreNs));
    // The group is passed over, so pid 7 leads nowhere and the set keeps the default colour. The
    // mesh itself is in the core namespace and is still read.
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(0xFFFFFF, m[0].GetColor());
}

// The space of a name follows the bindings in scope: a bound prefix takes
// its namespace's space, or none when that namespace is foreign (the
// default prefix then stays core); an undeclared "m" is the materials
// extension. Inner scopes shadow outer ones until they are left.
TEST(ThreeMFNames, SpacesFollowTheBindingsInScope)
{
    const wchar_t core[] = L"http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
    const wchar_t core2013[] = L"http://schemas.microsoft.com/3dmanufacturing/2013/01";
    const wchar_t materials[] = L"http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
    using S = tMF_Names::Space;
    struct Row {
        const wchar_t* name;
        S space;
    };
    // Looks up each row's name in the bindings as they stand at the call; the text in where tells
    // the failing scope apart, as the same rows are checked more than once.
    const auto check = [](const tMF_Names& names, std::initializer_list<Row> rows, const char* where) {
        for (const Row& r : rows)
            EXPECT_EQ(r.space, names.SpaceOf(r.name)) << where << " " << testing::PrintToString(std::wstring(r.name));
    };
    // The state before any element is entered. Only the unprefixed name and "m" have a space of
    // their own here; the same rows are checked again at the end to show that leaving restores it.
    const std::initializer_list<Row> none = {
        {L"object", S::kCore}, {L"m:color", S::kMaterial}, {L"x:color", S::kOther}, {L"c:object", S::kOther}};
    Xml_E outer(L"model");
    outer.AddAttribute(L"xmlns", L"urn:foreign");
    outer.AddAttribute(L"xmlns:x", materials);
    outer.AddAttribute(L"xmlns:c", core2013);
    // A binding of "m" to a foreign namespace has to override the meaning that "m" has when nobody
    // declares it.
    outer.AddAttribute(L"xmlns:m", L"urn:foreign");
    // The name only starts like a declaration and has no colon, so it binds nothing. If it were
    // taken for one, "x" would change from materials to core.
    outer.AddAttribute(L"xmlnsx", core);
    const std::initializer_list<Row> inOuter = {{L"object", S::kCore},  {L"x:color", S::kMaterial},
                                                {L"c:object", S::kCore}, {L"m:color", S::kOther},
                                                {L"q:object", S::kOther}};
    // The inner element rebinds the default prefix, "x" and "m" but not "c", which has to be found
    // in the outer scope.
    Xml_E inner(L"resources");
    inner.AddAttribute(L"xmlns", materials);
    inner.AddAttribute(L"xmlns:x", core);
    inner.AddAttribute(L"xmlns:m", materials);
    const std::initializer_list<Row> inInner = {{L"object", S::kMaterial}, {L"x:object", S::kCore},
                                                {L"c:object", S::kCore},   {L"m:color", S::kMaterial}};
    tMF_Names names;
    check(names, none, "none");
    names.Enter(outer);
    check(names, inOuter, "outer");
    names.Enter(inner);
    check(names, inInner, "inner");
    // An element without bindings still opens a scope, so Enter and Leave stay paired for every
    // element. The first of the two Leave calls below closes this one, the second closes inner.
    names.Enter(Xml_E(L"mesh"));
    check(names, inInner, "no bindings of its own");
    names.Leave();
    names.Leave();
    check(names, inOuter, "outer again");
    names.Leave();
    check(names, none, "none again");
    std::wstring_view local;
    // By now "x" is unbound again. The local part is filled in even when the space is kOther.
    EXPECT_EQ(S::kOther, names.SpaceOf(L"x:tex2coord", &local));
    EXPECT_EQ(L"tex2coord", local);
}

// Triangles with a vertex outside the list are dropped, texture indices
// outside become -1.
TEST_F(ThreeMFRead, IndicesFromTheFile)
{
    // There are three vertices and one texture vertex. The first triangle is kept, with texture
    // index 1 (past the end) and -4 both turned into -1. The others are dropped for v2 = 3, for v1
    // = -1 and for having no v1 at all, which must not be read as index 0.
    const std::string body = "<resources><object><mesh>" + Vertices(3) +
                             "<texturevertices><texturevertex u=\"1\" v=\"0\"/></texturevertices><triangles>"
                             "<triangle v1=\"0\" v2=\"1\" v3=\"2\" cv1=\"0\" cv2=\"1\" cv3=\"-4\"/>"
                             "<triangle v1=\"0\" v2=\"3\" v3=\"2\"/><triangle v1=\"-1\" v2=\"1\" v3=\"2\"/>"
                             "<triangle v2=\"1\" v3=\"2\"/></triangles></mesh></object></resources>";
    const GonsA m = ReadDoc(Model(body, kOldNs));
    ASSERT_EQ(1u, m.size());
    ASSERT_EQ(1, m[0].GetCountPoly());
    EXPECT_TRUE(SameFace(GonsFace{{0, 0, 0}, {1, 1, -1}, {2, 2, -1}}, GonsFace(m[0].Faces()[0])));
    EXPECT_TRUE(GonsA_IndicesInside(m));
}

// Runs of alternating colours keep only their own vertices.
TEST_F(ThreeMFRead, RunsKeepTheirVertices)
{
    // Triangle i uses vertices i, i + 2 and i + 1, so the six triangles need eight vertices. The
    // colour ids go 1, 2, 1, 2, which makes every triangle a run of its own.
    std::string tris = "<triangles>";
    for (int i = 0; i < 6; ++i)
        tris += "<triangle v1=\"" + std::to_string(i) + "\" v2=\"" + std::to_string(i + 2) + "\" v3=\"" +
                std::to_string(i + 1) + "\" colorid=\"" + std::to_string(1 + i % 2) + "\"/>";
    const GonsA m =
        ReadDoc(Model("<resources>" + std::string(kColors) + "<object><mesh>" + Vertices(8) + tris + "</triangles>" +
                          "</mesh></object></resources>",
                      kOldNs));
    ASSERT_EQ(6u, m.size());
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(3, m[i].GetCountPoint());
        // A set numbers its vertices anew in document order: for triangle 4, vertices 4, 5, 6
        // become 0, 1, 2 and its corners 4, 6, 5 become 0, 2, 1. Numbering by first use would give
        // 0, 1, 2 instead. The -1 marks a corner without a texture coordinate.
        EXPECT_EQ(double(i), m[i].Points()[0].x);
        EXPECT_TRUE(SameFace(GonsFace{{0, 0, -1}, {2, 2, -1}, {1, 1, -1}}, GonsFace(m[i].Faces()[0])));
    }
}

TEST_F(ThreeMFRead, RefusedAndForeignFiles)
{
    // Well-formed XML with another root, text that is no XML and a path that leads to no file all
    // give an empty model.
    EXPECT_TRUE(ReadDoc("<amf><object/></amf>").empty());
    EXPECT_TRUE(ReadDoc("not xml at all").empty());
    EXPECT_TRUE(GonsA_From3MF(L"\\no\\such\\file.3mf").empty());
    // An archive past the engine's bound reads as nothing.
    const ZipLimits saved = GetZipLimits();
    // The limits belong to the archive engine and not to this test, so they outlive it unless they
    // are set back. The entry count keeps its old value, so that only the first bound can refuse
    // the archive.
    SetZipLimits({16, saved.maxEntries});
    const std::wstring big = m_parts.CorePackage("big.3mf", Model("<resources><object>" + TriangleMesh() +
                                                                  "</object></resources>", kOldNs));
    // EXPECT rather than ASSERT, because a return at this point would leave the small limit in
    // force for the tests that follow.
    EXPECT_TRUE(GonsA_From3MF(big.c_str()).empty());
    SetZipLimits(saved);
    // The same archive reads normally under the old limits, which shows that the bound was the
    // reason for the empty result.
    EXPECT_EQ(1u, GonsA_From3MF(big.c_str()).size());
}

// --- The streaming reader against the tree form -------------------------------

void ExpectSameModel(const GonsA& expected, const GonsA& actual, const std::string& what)
{
    // The loop indexes both models, so their sizes have to agree first. ASSERT leaves only this
    // helper and not the test that called it, which is why the callers look at HasFailure
    // afterwards.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    // The name has to agree as well, so both models must come from the same path or the caller
    // must set the name.
    EXPECT_EQ(expected.GetName(), actual.GetName()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Gons1 &e = expected[i], &a = actual[i];
        EXPECT_EQ(e.GetColor(), a.GetColor()) << what << " set " << i;
        EXPECT_EQ(e.GetTexture(), a.GetTexture()) << what << " set " << i;
        EXPECT_EQ(e.GetName(), a.GetName()) << what << " set " << i;
        EXPECT_TRUE(meshtest::SameList3(e.Points(), a.Points())) << what << " set " << i;
        EXPECT_TRUE(meshtest::SameList3(e.NormalList(), a.NormalList())) << what << " set " << i;
        EXPECT_TRUE(meshtest::SameList2(e.TexCoordList(), a.TexCoordList())) << what << " set " << i;
        EXPECT_TRUE(meshtest::SameFaces(e.Faces(), a.Faces())) << what << " set " << i;
    }
}

// A random document in the literal vocabulary: resources (some nested)
// with colours, materials, groups and objects whose triangles switch pid,
// colour ids and texture indices; every index inside its list.
std::string RandomDocument(std::mt19937& rng)
{
    const auto pick = [&](std::initializer_list<const char*> list) {
        return std::string(*(list.begin() + rng() % list.size()));
    };
    // A number from 0 to n - 1. The ranges used for ids are small on purpose of the cases they
    // yield: the same id defined twice, and references to ids that nothing defines.
    const auto num = [&](int n) { return std::to_string(int(rng() % unsigned(n))); };
    // The length of every coordinate list in the document, both groups and texture vertices, so
    // that an index drawn with num(kTex) lies inside whichever list it ends up in.
    const int kTex = 3;
    std::string doc;
    // A std::function, because the lambda calls itself by name for nested resources.
    std::function<void(int)> resources = [&](int depth) {
        doc += "<resources>";
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            switch (rng() % 8) {
            case 0: doc += "<m:texture2d id=\"" + num(4) + "\" path=\"t" + num(3) + ".png\"/>"; break;
            // Next to plain colours the list has one with alpha, one with alpha ff, a text that is
            // no colour and an empty one, so both readers also have to agree on what they pass
            // over.
            case 1: doc += "<color id=\"" + num(5) + "\" value=\"" + pick({"#ff0000", "#12345678", "tex(1)", "", "#ffffffff", "#c0c0c0"}) + "\"/>"; break;
            case 2: doc += "<material id=\"" + num(4) + "\" colorid=\"" + num(5) + "\"/>"; break;
            // num(99) gives one or two digits, too few for a six-digit colour, so the group mixes
            // a full colour with a short one.
            case 3: doc += "<m:colorgroup><m:color color=\"#0a0b0c\"/><m:color color=\"#" + num(99) + "\"/></m:colorgroup>"; break;
            case 4:
                doc += "<m:texture2dgroup id=\"" + num(4) + "\" texid=\"" + num(4) + "\">";
                for (int k = 0; k < kTex; ++k)
                    doc += "<m:tex2coord u=\"" + num(9) + ".5\" v=\"-" + num(3) + "\"/>";
                doc += "</m:texture2dgroup>";
                break;
            case 5:
                // Nesting ends at depth 2, three levels in all, which keeps the recursion finite.
                // At the deepest level this case writes an object instead.
                if (depth < 2) {
                    resources(depth + 1);
                    break;
                }
                [[fallthrough]];
            default: {
                // At least one vertex, so num(verts) below has a valid range and every triangle's
                // indices lie inside the list. Corners may coincide.
                const int verts = 1 + int(rng() % 7);
                doc += "<object materialid=\"" + pick({"", "1", "2"}) + "\" colorid=\"" + pick({"", "0", "3"}) +
                       "\"><mesh><vertices>";
                for (int v = 0; v < verts; ++v)
                    doc += "<vertex x=\"" + num(5) + "\" y=\"" + pick({"-0", "0", "1.25", "1e3"}) + "\" z=\"" +
                           num(3) + "\"/>";
                doc += "</vertices><texturevertices>";
                for (int k = 0; k < kTex; ++k)
                    doc += "<texturevertex u=\"0." + num(9) + "\" v=\"" + num(2) + "\"/>";
                doc += "</texturevertices><triangles>";
                const int tris = int(rng() % 9);
                for (int t = 0; t < tris; ++t) {
                    doc += "<triangle v1=\"" + num(verts) + "\" v2=\"" + num(verts) + "\" v3=\"" + num(verts) + "\"";
                    // The attributes are drawn independently, so neighbouring triangles may share
                    // a colour run or break it, and p2 and p3 can appear without p1.
                    if (rng() % 2)
                        doc += " pid=\"" + num(2) + "\"";
                    if (rng() % 2)
                        doc += std::string(rng() % 2 ? " colorid" : " p1") + "=\"" + num(kTex) + "\"";
                    if (rng() % 3 == 0)
                        doc += " p2=\"" + num(kTex) + "\" p3=\"" + num(kTex) + "\"";
                    if (rng() % 3 == 0)
                        doc += " cv1=\"" + num(kTex) + "\" cv2=\"" + num(kTex) + "\"";
                    doc += "/>";
                }
                doc += "</triangles></mesh></object>";
            }
            }
        }
        doc += "</resources>";
    };
    resources(0);
    if (rng() % 2)
        resources(0);
    // The document has the older namespace or none and never a build element, so objects stay
    // where their vertices lie. "furlong" is a unit the reader does not know.
    return Model(doc, rng() % 2 ? kOldNs : "", pick({"millimeter", "inch", "micron", "furlong"}));
}

TEST_F(ThreeMFRead, StreamingEqualsTheTreeForm)
{
    // A fixed seed and the defined sequence of mt19937 give the same numbers on every run.
    std::mt19937 rng(2026);
    for (int round = 0; round < 150; ++round) {
        const std::string doc = RandomDocument(rng);
        const std::wstring path = m_parts.Put("random" + std::to_string(round) + ".model", doc);
        // Both sides read the same file, so the names agree by themselves. The document is passed
        // as the message, so a failure prints the input that caused it.
        ExpectSameModel(threemf_oracle::Normalised(path), GonsA_From3MF(path.c_str()), doc);
        // Stops at the first document that differs, so the output shows one whole document and not
        // many.
        if (HasFailure())
            break;
    }
}

TEST_F(ThreeMFRead, LongRunsWithIndicesOutsideEqualTheTreeFormOfTheCleanDocument)
{
    // Runs of thousands of triangles (the reader gathers them in blocks of
    // 8192), some with a vertex or a texture index outside its list near the
    // block edges. The reader's model equals the tree form's model of the
    // same document with those triangles left out and those indices -1.
    const int kVerts = 300, kTex = 3;
    // The triangle numbers count through the whole document and do not start again with a run. In
    // the second case the runs start at 0, 9000 and 18000 and the document ends at 26299, so the
    // bad vertices hit the end of a block, the first and last triangle of the second run and the
    // very last triangle. No number is in both lists of a case.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> runs; // colour id, triangles
        std::vector<int> badVertex, badTex;    // triangle numbers in the document
    } cases[] = {
        {"one run over three blocks", {{1, 20000}}, {0, 8191, 8192, 16383, 16384, 19999}, {8190, 8193, 12000}},
        {"runs of two colours, each past a block", {{1, 9000}, {2, 9000}, {1, 8300}}, {8191, 9000, 17999, 26299},
         {4, 8192, 17000}},
        {"a run of exactly one block", {{2, 8192}, {1, 5}}, {8191, 8192}, {0, 8196}},
    };
    for (const auto& c : cases) {
        std::string head = "<resources><color id=\"1\" value=\"#ff0000\"/><color id=\"2\" value=\"#00ff00\"/>"
                           "<object><mesh><vertices>";
        for (int v = 0; v < kVerts; ++v)
            head += "<vertex x=\"" + std::to_string(v) + "\" y=\"" + std::to_string(v % 17) + "\" z=\"0.5\"/>";
        head += "</vertices><texturevertices>";
        for (int k = 0; k < kTex; ++k)
            head += "<texturevertex u=\"0." + std::to_string(k) + "\" v=\"1\"/>";
        head += "</texturevertices><triangles>";
        // Both documents grow from the same head: read gets every triangle, clean only what should
        // remain of them.
        std::string read = head, clean = head;
        int t = 0;
        for (const auto& [color, count] : c.runs)
            for (int i = 0; i < count; ++i, ++t) {
                const bool badV = std::count(c.badVertex.begin(), c.badVertex.end(), t) != 0;
                const bool badT = std::count(c.badTex.begin(), c.badTex.end(), t) != 0;
                // The multipliers spread the corners over all the vertices, so neighbouring
                // triangles seldom share one and a triangle put in the wrong place shows up in the
                // comparison.
                const int a = (t * 7) % kVerts, b = (t * 13 + 1) % kVerts, d = (t * 29 + 2) % kVerts;
                const auto triangle = [&](int v1, int cv2) {
                    return "<triangle v1=\"" + std::to_string(v1) + "\" v2=\"" + std::to_string(b) + "\" v3=\"" +
                           std::to_string(d) + "\" cv1=\"" + std::to_string(t % kTex) + "\" cv2=\"" +
                           std::to_string(cv2) + "\" colorid=\"" + std::to_string(color) + "\"/>";
                };
                // Odd numbers give an index past the end and even ones a negative index: triangle
                // 8191 gets 300 + 8191 = 8491 and triangle 8192 gets -8193. A bad texture index
                // lies between 3 and 7, just past the three entries; a good one is 1.
                read += triangle(badV ? (t % 2 ? kVerts + t : -1 - t) : a, badT ? kTex + t % 5 : 1);
                // A triangle with a bad vertex has no counterpart here, while one with a bad
                // texture index stays and states -1 outright.
                if (!badV)
                    clean += triangle(a, badT ? -1 : 1);
            }
        const std::string tail = "</triangles></mesh></object></resources>";
        const std::wstring readPath = m_parts.Put("long.model", Model(read + tail, kOldNs));
        const std::wstring cleanPath = m_parts.Put("clean.model", Model(clean + tail, kOldNs));
        GonsA expected = threemf_oracle::Normalised(cleanPath);
        // The expected model comes from another file, and ExpectSameModel compares names, so it
        // takes the name of the path that the reader gets.
        expected.SetName(readPath.c_str());
        ExpectSameModel(expected, GonsA_From3MF(readPath.c_str()), c.name);
        if (HasFailure())
            break;
    }
}

// The grid sizes matter only in that they give long stretches of elements of one shape. An
// inserted vertex shifts the numbers of those after it, which does no harm, as both readers get
// the same text and no literal points are expected.
TEST_F(ThreeMFRead, LongPlainRunsEqualTheTreeForm)
{
    // Long runs of plain vertices, texture vertices and triangles (taken in
    // pieces on the team), broken at random places by what the pieces leave
    // to the walk: a comment, a reference in a value, triangles with ids
    // (which end and start colour runs), spaces around "=", an attribute
    // the reader passes over. The model equals the tree form's.
    static const char* const vertexBreaks[] = {"<!-- <vertex x=\"9\" y=\"9\" z=\"9\"/> -->",
                                               "<vertex x=\"&#49;2\" y=\"1\" z=\"2\"/>", "<vertex x = \"7\" y=\"1\"/>",
                                               "<vertex x=\"1\" y=\"2\" z=\"3\" w=\"4\"/>"};
    // Each entry is a triangle or comment that differs from the plain shape in one way or more.
    // The character reference stands for "3", and one entry states v2 twice, so both readers have
    // to settle on the same value.
    static const char* const triangleBreaks[] = {
        "<triangle v1=\"0\" v2=\"1\" v3=\"2\" colorid=\"2\"/>", "<triangle v1=\"0\" v2=\"1\" v3=\"2\" p1=\"1\"/>",
        "<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"1\"/>", "<triangle v1=\"0\" v2=\"1\" v3=\"2\" p1=\"1\" p2=\"2\"/>",
        "<!--t-->", "<triangle v1=\"&#51;\" v2=\"1\" v3=\"2\"/>", "<triangle v1=\"3\" v2 = \"5\" v2=\"1\" v3=\"2\"/>",
        "<triangle v1=\"3\" v2=\"4\" v3=\"2\" cv1=\"1\" cv3=\"9\" w=\"x\"/>"};
    // A side of 120 gives 14400 vertices and 2 * 119 * 119 = 28322 grid triangles. With breakEvery
    // at 3000 that means about five breaks in the vertices and five in the triangles, so long
    // stretches remain between them; at 30 the stretches are short.
    const struct {
        const char* what;
        int side;       // a side x side grid of vertices
        int breakEvery; // about one break in so many elements, 0 for none
        bool firstColored;
    } cases[] = {
        {"plain grid", 120, 0, false},
        {"rare breaks", 120, 3000, true},
        {"frequent breaks", 70, 30, false},
    };
    std::mt19937 rng(3);
    const auto maybeBreak = [&](int every, const auto& list) {
        // For 0 the test ends before the remainder is taken, so there is no division by zero and
        // no random number is used up. The list comes by reference and so keeps its array type,
        // which std::size needs.
        return every && rng() % unsigned(every) == 0 ? std::string(list[rng() % std::size(list)]) : std::string();
    };
    for (const auto& c : cases) {
        const int n = c.side;
        std::string doc = std::string("<resources>") + kColors + "<object><mesh><vertices>\n";
        // The values mix a decimal part, a whole number and an exponent, so that number reading is
        // covered along with the structure. For k = 121 and n = 120 the vertex is (1.5, 1, 0.2).
        for (int k = 0; k < n * n; ++k)
            doc += maybeBreak(c.breakEvery, vertexBreaks) + "<vertex x=\"" + std::to_string(k % n) + ".5\" y=\"" +
                   std::to_string(k / n) + "\" z=\"" + std::to_string(k % 7) + "e-1\"/>\n";
        doc += "</vertices><texturevertices>";
        for (int k = 0; k < n * n; ++k)
            doc += "<texturevertex u=\"0." + std::to_string(k % 10) + "\" v=\"" + std::to_string(k % 3) + "\"/> ";
        doc += "</texturevertices><triangles>";
        // Puts a coloured triangle before the plain ones, so the long stretch begins while a
        // colour run is already open.
        if (c.firstColored)
            doc += "<triangle v1=\"0\" v2=\"1\" v3=\"2\" colorid=\"1\"/>";
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // The number of the cell's first corner. With n = 120, cell i = 2, j = 1 has a =
                // 122 and is split into 122, 123, 243 and 122, 243, 242. Only the first of the two
                // carries a texture index, so corners with and without one alternate.
                const int a = j * n + i;
                doc += maybeBreak(c.breakEvery, triangleBreaks);
                doc += "<triangle v1=\"" + std::to_string(a) + "\" v2=\"" + std::to_string(a + 1) + "\" v3=\"" +
                       std::to_string(a + n + 1) + "\" cv1=\"" + std::to_string(a % 5) + "\"/>\n";
                doc += "<triangle v1=\"" + std::to_string(a) + "\" v2=\"" + std::to_string(a + n + 1) + "\" v3=\"" +
                       std::to_string(a + n) + "\"/>\n";
            }
        doc += "</triangles></mesh></object></resources>";
        const std::wstring path = m_parts.Put("plain.model", Model(doc, kOldNs));
        ExpectSameModel(threemf_oracle::Normalised(path), GonsA_From3MF(path.c_str()), c.what);
        if (HasFailure())
            break;
    }
}

} // namespace
