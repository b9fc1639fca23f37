#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>

#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "xmlformats/DAEToGons.h"
#include "xmlformats/DAEWrite.h"
#include "xmlformats/ZAEManifest.h"

namespace {

Gons1 Set(const wchar_t* name, int color, const std::wstring& texture, Vector3List points, Vector3List normals,
          Vector2List uvs, GonsFaceList faces)
{
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    set.SetTexCoords(std::move(uvs));
    set.SetFaces(std::move(faces));
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// A textured triangle: corners (0 0 0), (1 1 1), (2 2 2).
Gons1 TexturedTriangle(const wchar_t* name = L"tri")
{
    return Set(name, 0x00C08040, L"tex.png", {{0, 0, 0}, {1000, 0, 0}, {0, 2000, 500}},
               {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}, {0, 1}},
               {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}});
}

// An untextured quad without normals, one corner without a vertex index.
Gons1 BareQuad(const wchar_t* name)
{
    return Set(name, 0x000000FF, L"", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {}, {},
               {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {-1, -1, -1}}});
}

GonsA Model(std::vector<Gons1> sets)
{
    GonsA model;
    model.SetName(L"in.3ds");
    for (Gons1& s : sets)
        model.push_back(std::move(s));
    return model;
}

// The clock's two texts made fixed, for golden comparisons.
std::string FixedTimes(std::string bytes)
{
    static const std::regex time("<(created|modified)\t>[^<]*<");
    return std::regex_replace(bytes, time, "<$1\t>2026-12-14T13:20:05Z<");
}

std::string TreeBytes(const GonsA& model) { return Xml_Out::DocumentUtf8(GonsA_ToDAE(model, {}, kFixedStamps)); }

class DAEWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

// Every id of the document once.
void ExpectUniqueIds(const ExpatRead& read)
{
    std::set<std::string> ids;
    for (const auto& [key, values] : read.values) {
        if (key.size() < 3 || key.substr(key.size() - 3) != "@id")
            continue;
        for (const std::string& id : values)
            EXPECT_TRUE(ids.insert(id).second) << "id twice: " << id;
    }
}

} // namespace

// The textured triangle and the empty model: golden files (clock, program
// and build fixed), the streamed file in the tree form's bytes, and expat
// reads it. QUELT_UPDATE_GOLDEN=1 rewrites the golden files.
TEST_F(DAEWriteTest, GoldenFilesAndStreamedBytes)
{
    const struct {
        const char* name;
        GonsA model;
    } cases[] = {{"triangle", Model({TexturedTriangle()})}, {"empty", Model({})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string golden = std::string(QUELT_TEST_DATA) + "/xmlformats/written/" + c.name + ".dae";
        const std::string bytes = FixedTimes(TreeBytes(c.model));
        if (std::getenv("QUELT_UPDATE_GOLDEN"))
            WriteSysFile(golden, bytes);
        EXPECT_EQ(ReadSysFile(golden), bytes);

        const std::wstring path = m_dir / (Utf8ToWide(c.name) + L".dae");
        ASSERT_TRUE(GonsA_SaveDAEFile(c.model, {}, path, kFixedStamps));
        const std::string written = ReadSysFile(ToSysPath(path));
        EXPECT_EQ(bytes, FixedTimes(written));
        const ExpatRead read = ParseWithExpat(written);
        EXPECT_TRUE(read.ok) << read.error;
    }
}

TEST_F(DAEWriteTest, TriangleTextsAndEmptyModel)
{
    const Xml_E tri = GonsA_ToDAE(Model({TexturedTriangle()}), {}, kFixedStamps);
    const Xml_E polylist = tri.FindElement(L"polylist");
    EXPECT_EQ(L"3 ", polylist.FindElement(L"vcount").GetText());
    EXPECT_EQ(L"\r\n0 0 0\t1 1 1\t2 2 2\t\r\n", polylist.FindElement(L"p").GetText());
    // Y up in metres: (0, 2000, 500) becomes (0, 0.5, -2).
    EXPECT_EQ(L"0\t0\t0\t\t1\t0\t0\t\t0\t0.5\t-2\t\t", tri.FindElement(L"float_array").GetText());
    // Alpha 1: a colour effect of an untextured set.
    const Xml_E quad = GonsA_ToDAE(Model({BareQuad(L"q")}), {}, kFixedStamps);
    EXPECT_EQ(L"1 0 0 1", quad.FindElement(L"color").GetText());

    const Xml_E empty = GonsA_ToDAE(Model({}), {}, kFixedStamps);
    EXPECT_TRUE(empty.FindElement(L"library_images").IsEmpty());
    EXPECT_EQ(0, empty.FindElement(L"library_geometries").GetChildCount());
    EXPECT_EQ(L"0.000000", empty.FindElement(L"xfov").GetText());
    EXPECT_EQ(L"0 0 0\t0 0 0\t0 1 0", empty.FindElement(L"lookat").GetText());
}

// The validity rules: no input without its source, no negative index in
// p, ids distinct when names and affixes meet.
TEST_F(DAEWriteTest, InputsIndicesAndIds)
{
    const GonsA model = Model({BareQuad(L"A"), BareQuad(L"A_P"), BareQuad(L"I_A"), TexturedTriangle(L"ID_visual_scene")});
    const std::string bytes = TreeBytes(model);
    const ExpatRead read = ParseWithExpat(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    ExpectUniqueIds(read);
    // Every url and source points at an id of the document.
    std::set<std::string> ids;
    for (const auto& [key, values] : read.values)
        if (key.ends_with("@id"))
            ids.insert(values.begin(), values.end());
    for (const char* ref : {"input@source", "accessor@source", "instance_geometry@url", "instance_effect@url",
                            "instance_material@target"})
        for (const std::string& url : read.values.at(ref))
            EXPECT_TRUE(ids.contains(url.substr(1))) << ref << " " << url;

    const Xml_E tree = GonsA_ToDAE(model, {}, kFixedStamps);
    const Xml_E quad = tree.FindElement(L"polylist");
    EXPECT_EQ(3, quad.GetChildCount()) << "the VERTEX input, vcount and p";
    EXPECT_EQ(L"\r\n0\t1\t2\t0\t\r\n", quad.FindElement(L"p").GetText());
    const Xml_E geometries = tree.FindElement(L"library_geometries");
    EXPECT_EQ(L"A", geometries.GetChild(0).GetAttributeValue(L"id"));
    EXPECT_EQ(L"A_P_002", geometries.GetChild(1).GetAttributeValue(L"id"));
}

// A textured set without texture coordinates and a set with a normal of
// -1 index: the texture-coordinate source is a comment and has no input;
// the missing normal reads index 0.
TEST_F(DAEWriteTest, MissingIndicesAndSources)
{
    Gons1 set = TexturedTriangle();
    set.SetTexCoords({});
    GonsFaceList faces;
    faces.StartFace();
    for (const GonsCorner c : {GonsCorner{0, 2, -1}, GonsCorner{1, -1, -1}, GonsCorner{2, 1, 0}})
        faces.AddCorner(c);
    set.SetFaces(std::move(faces));
    const Xml_E tree = GonsA_ToDAE(Model({set}), {}, kFixedStamps);
    const Xml_E polylist = tree.FindElement(L"polylist");
    EXPECT_EQ(L"\r\n0 2\t1 0\t2 1\t\r\n", polylist.FindElement(L"p").GetText());
    for (const Xml_E& input : polylist.Children())
        EXPECT_NE(L"TEXCOORD", input.GetAttributeValue(L"semantic"));
    EXPECT_EQ(L"\tsource - count == 0\t", tree.FindElement(L"mesh").GetChild(2).GetText());
    EXPECT_FALSE(tree.FindElement(L"library_images").IsEmpty());
}

// Back through the program's reader: Z up in millimetres again, names,
// colour bytes exact; and through assimp's importer.
TEST_F(DAEWriteTest, ReadersReadItBack)
{
    Gons1 quad = BareQuad(L"q");
    quad.SetColor(0x00C08040);
    quad.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}});
    // Names go 7-bit; the texture path keeps its markup characters.
    Gons1 tri = TexturedTriangle(L"T&<\"x");
    tri.SetTexture(L"a&b<c\"d.png");
    const GonsA model = Model({tri, quad});
    const std::wstring path = m_dir / L"back.dae";
    ASSERT_TRUE(GonsA_SaveDAEFile(model, {}, path, kFixedStamps));
    EXPECT_TRUE(ParseWithExpat(ReadSysFile(ToSysPath(path))).ok);
    const GonsA back = GonsA_FromDAE(path.c_str());
    ASSERT_EQ(2u, back.size());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(model[i].Points().size(), back[i].Points().size());
        for (size_t k = 0; k < model[i].Points().size(); ++k) {
            EXPECT_NEAR(model[i].Points()[k].x, back[i].Points()[k].x, 1e-9);
            EXPECT_NEAR(model[i].Points()[k].y, back[i].Points()[k].y, 1e-9);
            EXPECT_NEAR(model[i].Points()[k].z, back[i].Points()[k].z, 1e-9);
        }
    }
    EXPECT_EQ(NameTo7Bit(L"T&<\"x"), back[0].GetName());
    EXPECT_EQ(L"q", back[1].GetName());
    EXPECT_EQ(0x00C08040, back[1].GetColor() & 0xFFFFFF);
    EXPECT_EQ(L"a&b<c\"d.png", GetFileNameSz(back[0].GetTexture().c_str()));

    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), aiProcess_Triangulate);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    EXPECT_EQ(2u, scene->mNumMeshes);
    unsigned faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    EXPECT_EQ(3u, faces);
    EXPECT_EQ(2u, scene->mNumCameras);
    aiReleaseImport(scene);
}

// A file that cannot be written is reported.
TEST_F(DAEWriteTest, UnwritableFileIsReported)
{
    EXPECT_FALSE(GonsA_SaveDAEFile(Model({TexturedTriangle()}), {}, m_dir / L"missing\\a.dae"));
    EXPECT_FALSE(ZAE_WriteManifest(m_dir / L"missing\\a.dae"));
}

// The header lines as given become the asset's comments; without them the
// size is the model's before the turn, in metres.
TEST_F(DAEWriteTest, HeaderComments)
{
    GonsA model = Model({Set(L"b", 0, L"", {{0, 0, 0}, {1000, 2000, 3000}, {0, 0, 3000}}, {}, {},
                             {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}})});
    const Xml_E given = GonsA_ToDAE(model, {L"one", L"two"}, kFixedStamps).FindElement(L"asset");
    EXPECT_EQ(6, given.GetChildCount());
    EXPECT_EQ(L"\ttwo\t", given.GetChild(5).GetText());
    const Xml_E made = GonsA_ToDAE(model, {}, kFixedStamps).FindElement(L"asset");
    std::wstring size;
    for (const Xml_E& c : made.Children())
        if (c.GetText().find(L"W = ") != std::wstring::npos)
            size = c.GetText();
    EXPECT_NE(std::wstring::npos, size.find(L"W = 1\tD = 2\tH = 3\tm")) << size;
    EXPECT_EQ(L"0\t0\t0\t\t1\t3\t-2\t\t0\t3\t0\t\t",
              GonsA_ToDAE(model, {}, kFixedStamps).FindElement(L"float_array").GetText());
}

TEST_F(DAEWriteTest, ManifestBytes)
{
    const struct {
        const wchar_t* name;
        const char* root;
    } cases[] = {
        {L"model.dae", "model.dae"},
        {L"a&b<c>d.dae", "a&amp;b&lt;c&gt;d.dae"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ZAE_WriteManifest(m_dir / c.name));
        const std::string bytes = ReadSysFile(ToSysPath(m_dir / L"manifest.xml"));
        EXPECT_EQ(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<dae_root>") + c.root +
                      "</dae_root>\r\n",
                  bytes);
        EXPECT_TRUE(ParseWithExpat(bytes).ok);
    }
}

// Names become XML identifiers; those whose ids meet ids given before take
// "_" and their set number; names apart stay.
TEST(DAEUniqueIdNamesTest, Table)
{
    const struct {
        std::vector<std::wstring> in;
        std::vector<std::wstring> out;
    } cases[] = {
        {{L"A", L"B"}, {L"A", L"B"}},
        {{L"A", L"A_P"}, {L"A", L"A_P_002"}},
        {{L"A_P", L"A"}, {L"A_P", L"A_002"}},
        {{L"x", L"E_x", L"M_S_x"}, {L"x", L"E_x_002", L"M_S_x_003"}},
        {{L"ID_visual_scene"}, {L"ID_visual_scene_001"}},
        {{L"A", L"A_002", L"A"}, {L"A", L"A_002", L"A_003"}},
        // Made XML identifiers first, then distinct.
        {{L"blue&<part>\"q", L"blue__part__q"}, {L"blue__part__q", L"blue__part__q_002"}},
        {{L"2 words", L"-x", L"", L"\u7dd1\u306e\u90e8\u54c1"}, {L"_2_words", L"_-x", L"_", L"\u7dd1\u306e\u90e8\u54c1"}},
        {{L"ID_visual_scene_node"}, {L"ID_visual_scene_node_001"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, DAE_UniqueIdNames(c.in));
}
