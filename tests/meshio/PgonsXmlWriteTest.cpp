// The drawing-side X3D and dqv writers: golden documents, the element
// builders' index and geometry texts, hostile names through expat, and the
// files read back by the project's readers and by assimp.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdlib>

#include "meshio/DQV.h"
#include "meshio/DQVWrite.h"
#include "meshio/X3D.h"
#include "meshio/X3DWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Paths.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/PgonsSetFixture.h"

using namespace pgonstest;

namespace {

// A textured triangle with the corners (0, -1, 4), (1, -1, 5), (2, -1, 6)
// and a face of two corners; an untextured set of the same name with the
// edge (3, 7); a set textured elsewhere with a corner without texture
// coordinate; a set without faces, name or colour.
d3D_PgonsA Fixture()
{
    d3D_PgonsA model;
    model.SetName(L"in.3ds");
    model.Add(PgSet(L"Stone", 0x0000FF, L"\\out\\stone.png", {{1500, 0, 0}, {0, 1500, 0}, {0, 0, 1500}},
                    {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {0, 1}, {1, 0}, {1, 1}},
                    {{{0, -1, 4}, {1, -1, 5}, {2, -1, 6}}, {{0, -1, 4}, {1, -1, 5}}}));
    model.Add(PgSet(L"Stone", 0xC0C0C0, L"",
                    {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {2, 2, 2}},
                    {}, {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}, {{3, 7}}));
    model.Add(PgSet(L"Far", 0x00FF00, L"\\maps\\far.png", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                    {{0, 0}, {1, 0}, {1, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}, {{0, -1, 0}, {2, -1, -1}, {3, -1, 2}}}));
    model.Add(PgSet(L"", -1, L"", {{5, 5, 5}}, {}, {}));
    return model;
}

// Names that break markup or lines where they are written as they stand.
d3D_PgonsA Hostile()
{
    d3D_PgonsA model;
    model.SetName(L"in<&>\".3ds");
    model.Add(PgSet(L"a\"b<c>&d'e", 0x102030, L"\\out\\q\"uote&<.png", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                    {{0, 0}, {1, 0}, {0, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
    model.Add(PgSet(L"]]>--\r\n\x01\U0001F600", 0, L"", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    return model;
}

struct Writer {
    const char* ext;
    void (*write)(Xml_Sink&, const d3D_PgonsA&, const std::wstring&, const ExportStamps&);
    bool (*save)(const d3D_PgonsA&, const std::wstring&, const ExportStamps&);
};
const Writer kWriters[] = {{"x3d", PgonsA_WriteX3D, PgonsA_ToX3D}, {"dqv", PgonsA_WriteDQV, PgonsA_ToDQV}};

Xml_E Tree(const Writer& w, const d3D_PgonsA& model, const std::wstring& path)
{
    Xml_TreeSink tree;
    w.write(tree, model, path, kFixedStamps);
    return tree.Result();
}

class PgonsXmlWrite : public ::testing::Test {
protected:
    TempFolder m_dir;
};

// The golden documents of the fixture and of an empty array (clock, program
// and build fixed); the streamed file holds the tree form's bytes and expat
// reads it. QUELT_UPDATE_GOLDEN=1 rewrites the golden files.
TEST_F(PgonsXmlWrite, GoldenDocumentsAndStreamedBytes)
{
    const struct {
        const char* name;
        d3D_PgonsA model;
    } models[] = {{"pgons", Fixture()}, {"pgons_empty", d3D_PgonsA()}};
    for (const Writer& w : kWriters)
        for (const auto& m : models) {
            SCOPED_TRACE(std::string(m.name) + "." + w.ext);
            const std::string golden = std::string(QUELT_TEST_DATA) + "/meshio/written/" + m.name + "." + w.ext;
            const std::string bytes =
                Xml_Out::DocumentUtf8(Tree(w, m.model, L"\\out\\" + Utf8ToWide(m.name) + L"." + Utf8ToWide(w.ext)));
            if (std::getenv("QUELT_UPDATE_GOLDEN"))
                WriteSysFile(golden, bytes);
            EXPECT_EQ(ReadSysFile(golden), bytes);

            const std::wstring path = m_dir / (Utf8ToWide(m.name) + L"." + Utf8ToWide(w.ext));
            ASSERT_TRUE(w.save(m.model, path, kFixedStamps));
            const std::string written = ReadSysFile(ToSysPath(path));
            KeepAsSeed(written, std::string(w.ext) == "x3d" ? "x3d_read" : "dqv_read",
                       std::string(m.name) + "." + w.ext);
            EXPECT_EQ(Xml_Out::DocumentUtf8(Tree(w, m.model, path)), written);
            const ExpatRead read = ParseWithExpat(written);
            EXPECT_TRUE(read.ok) << read.error;
        }
}

// The face and line sets: one line per face of three corners or more, the
// texture indices of a corner without one as 0, edges as pairs; an element
// also without faces or edges.
TEST(PgA_X3D, IndexAndPointTexts)
{
    P3A points;
    for (int i = 0; i < 8; ++i)
        points.Add(P3(i * 1.5, 0, -0.001));
    P2A uvs;
    for (int i = 0; i < 7; ++i)
        uvs.Add(P2(i * 0.125, 1));
    const auto faces = [](std::initializer_list<std::initializer_list<Pi3>> list) {
        Pi3AArray out;
        for (const auto& corners : list) {
            Pi3A face;
            for (const Pi3& c : corners)
                face.Add(c);
            out.Add(face);
        }
        return out;
    };
    const struct {
        const char* what;
        Xml_E element;
        const wchar_t* attribute;
        std::wstring value;
    } cases[] = {
        {"triangle", PgA_X3D::FaceSet(points, faces({{{0, -1, 4}, {1, -1, 5}, {2, -1, 6}}}), uvs), L"coordIndex",
         L"\r\n0\t1\t2\t-1\t\r\n"},
        {"triangle uv", PgA_X3D::FaceSet(points, faces({{{0, -1, 4}, {1, -1, 5}, {2, -1, 6}}}), uvs),
         L"texCoordIndex", L"\r\n4\t5\t6\t-1\t\r\n"},
        {"two corners left out", PgA_X3D::FaceSet(points, faces({{{0, -1, 4}, {1, -1, 5}}, {{3, -1, 1}, {4, -1, 2}, {5, -1, 3}}}), uvs),
         L"coordIndex", L"\r\n3\t4\t5\t-1\t\r\n"},
        {"corner without uv", PgA_X3D::FaceSet(points, faces({{{0, -1, 4}, {1, -1, -1}, {2, -1, 6}}}), uvs),
         L"texCoordIndex", L"\r\n4\t0\t6\t-1\t\r\n"},
        {"no faces", PgA_X3D::FaceSet(points, faces({})), L"coordIndex", L"\r\n"},
        {"no uv list", PgA_X3D::FaceSet(points, faces({{{0, -1, 4}, {1, -1, 5}, {2, -1, 6}}})), L"texCoordIndex", L""},
        {"edge", PgA_X3D::LineSet(points, [] { Pi2A e; e.Add(Pi2(3, 7)); return e; }()), L"coordIndex",
         L"\r\n3\t7\t-1\t\r\n"},
        {"no edges", PgA_X3D::LineSet(points, Pi2A()), L"coordIndex", L"\r\n"},
        {"points", PgA_X3D::Coordinate({{1.5, 0, -0.001}, {12, 0.25, 0}}), L"point", L"\r\n1.5\t0\t-0.001\r\n12\t0.25\t0\r\n"},
        {"no points", PgA_X3D::Coordinate({}), L"point", L"\r\n\r\n"},
        {"uvs", PgA_X3D::TextureCoordinate({{0.125, 1}}), L"point", L"\r\n0.125\t1\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.element.GetAttributeValue(c.attribute), c.value) << c.what;
    EXPECT_EQ(PgA_X3D::FaceSet(points, faces({})).GetElement(L"Coordinate").GetAttributeValue(L"point").substr(0, 6),
              L"\r\n0\t0\t");
}

// The drawing-side dqv geometry texts take a corner's normal and texture
// coordinate at its vertex index; the polygon-set form keeps each corner's
// own indices. Short lists give a zero normal and 0 0; a face of fewer than
// three corners adds no line.
TEST(DQV_GeometryTexts, TakenAtTheVertexIndexWithinBounds)
{
    const Vector3List points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vector3List normals = {{0, 0, 1}, {0, 1, 0}};
    const Vector2List uvs = {{0.5, 0.25}};
    const GonsFaceList faces({GonsFace({{0, 1, 0}, {1, 0, 0}, {2, 0, 0}}), GonsFace({{0, 0, 0}, {1, 0, 0}})});
    const auto texts = DQV_GeometryTexts(points, normals, uvs, faces);
    EXPECT_EQ(texts[0], L"\r\n\t1\t0\t0\t0\t1\t0\t0\t0\t1\r\n");
    EXPECT_EQ(texts[1], L"\r\n\t0\t0\t1\t0\t1\t0\t0\t0\t0\r\n");
    EXPECT_EQ(texts[2], L"\r\n\t0.5\t0.25\t0\t0\t0\t0\r\n");
    EXPECT_EQ(texts[3], L"\r\n\t1\t\t2\t\t3\t\r\n");
    const auto own = GonsA_DQV_GeometryTexts(points, normals, uvs, faces);
    EXPECT_EQ(own[1], L"\r\n\t0\t1\t0\t0\t0\t1\t0\t0\t1\r\n");
    EXPECT_EQ(own[2], L"\r\n\t0.5\t0.25\t0.5\t0.25\t0.5\t0.25\r\n");
}

Xml_E DqvOf(const d3D_PgonsA& model)
{
    Xml_TreeSink tree;
    PgonsA_WriteDQV(tree, model, L"\\out\\m.dqv", kFixedStamps);
    return tree.Result();
}

// One triangle gives indices 1 to 3, a second continues with 4 to 6, a
// quad becomes two lines; names and references follow the set's name; a
// textured set's diffuse is 0.8 whatever its colour; a set without faces
// leaves no trace.
TEST_F(PgonsXmlWrite, DqvTrianglesNamesAndMaterials)
{
    d3D_PgonsA model;
    model.Add(PgSet(L"Stone", 0xC0C0C0, L"", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{1, -1, -1}, {3, -1, -1}, {2, -1, -1}}}));
    model.Add(PgSet(L"Wood", 0x0000FF, L"\\out\\wood.png", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {3, -1, 3}}}));
    model.Add(PgSet(L"Bare", 0, L"", {{0, 0, 0}}, {}, {}));
    const Xml_E root = DqvOf(model);
    const Xml_E geometries = root.GetElement(L"geometries");
    ASSERT_EQ(geometries.GetChildCount(), 2);
    EXPECT_EQ(geometries.GetChild(0).GetAttributeValue(L"name"), L"G_Stone");
    EXPECT_EQ(geometries.GetChild(0).GetElement(L"indices").GetText(),
              L"\r\n\t1\t\t2\t\t3\t\r\n\t4\t\t5\t\t6\t\r\n");
    EXPECT_EQ(geometries.GetChild(1).GetElement(L"indices").GetText(),
              L"\r\n\t1\t\t2\t\t3\t\r\n\t4\t\t5\t\t6\t\r\n");
    const Xml_E materials = root.GetElement(L"materials");
    ASSERT_EQ(materials.GetChildCount(), 2);
    EXPECT_EQ(materials.GetChild(0).GetElement(L"diffuse").GetText(), L"0.7529412 0.7529412 0.7529412");
    EXPECT_EQ(materials.GetChild(1).GetAttributeValue(L"name"), L"M_Wood");
    EXPECT_EQ(materials.GetChild(1).GetElement(L"diffuse").GetText(), L"0.8 0.8 0.8");
    EXPECT_EQ(materials.GetChild(1).GetElement(L"texture").GetAttributeValue(L"url"), L"wood.png");
    const Xml_E scene = root.GetElement(L"scene");
    ASSERT_EQ(scene.GetChildCount(), 2);
    EXPECT_EQ(scene.GetChild(0).GetAttributeValue(L"name"), L"Group_Stone");
    EXPECT_EQ(scene.GetChild(0).GetElement(L"model").GetAttributeValue(L"name"), L"Model_Stone");
    EXPECT_EQ(scene.GetChild(0).GetElement(L"geometry").GetAttributeValue(L"ref"), L"/geometry/G_Stone");
    EXPECT_EQ(scene.GetChild(0).GetElement(L"material").GetAttributeValue(L"ref"), L"/material/M_Stone");
}

// Hostile names and texture references: expat reads every document and
// gives the names back as they were.
TEST_F(PgonsXmlWrite, HostileNamesStayWellFormed)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.ext);
        const std::wstring path = m_dir / (L"hostile." + Utf8ToWide(w.ext));
        ASSERT_TRUE(w.save(Hostile(), path, kFixedStamps));
        const std::string bytes = ReadSysFile(ToSysPath(path));
        KeepAsSeed(bytes, std::string(w.ext) == "x3d" ? "x3d_read" : "dqv_read", std::string("pgons_hostile.") + w.ext);
        ExpatRead read = ParseWithExpat(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        const std::string key = std::string(w.ext) == "x3d" ? "Shape@DEF" : "group@name";
        ASSERT_FALSE(read.values[key].empty());
        // An X3D DEF is an XML id: the name's other characters become "_".
        EXPECT_EQ(read.values[key][0], std::string(w.ext) == "x3d" ? "a_b_c__d_e" : "Group_a\"b<c>&d'e");
    }
}

// A file that cannot be made is reported and nothing is left.
TEST_F(PgonsXmlWrite, UnwritableFileIsReported)
{
    for (const Writer& w : kWriters)
        EXPECT_FALSE(w.save(Fixture(), m_dir / (L"missing\\a." + Utf8ToWide(w.ext)), kFixedStamps)) << w.ext;
}

// The files read back by the project's readers give the corners written
// (the readers undo the writers' turn and scale); the X3D file's edges, in
// a Shape of their own, come back to their set as lines. The caller's sets
// stay.
TEST_F(PgonsXmlWrite, ReadBackIntoEqualGeometry)
{
    d3D_PgonsA model;
    model.SetName(L"in.3ds");
    model.Add(PgSet(L"A", 0x0000FF, L"", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 250}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{0, -1, -1}, {2, -1, -1}, {3, -1, -1}}}, {{1, 3}}));
    model.Add(PgSet(L"B", 0x00FF00, L"", {{0, 0, 500}, {10, 0, 500}, {0, 10, 512.5}}, {{0, 0}, {1, 0}, {0, 1}},
                    {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
    const d3D_PgonsA before = model;
    const struct {
        const char* ext;
        bool (*save)(const d3D_PgonsA&, const std::wstring&, const ExportStamps&);
        GonsA (*read)(const wchar_t*);
        double tol;
    } cases[] = {{"x3d", PgonsA_ToX3D, GonsA_FromX3D, 1e-9}, {"dqv", PgonsA_ToDQV, GonsA_FromDQV, 1e-6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::wstring path = m_dir / (L"back." + Utf8ToWide(c.ext));
        ASSERT_TRUE(c.save(model, path, kFixedStamps));
        const GonsA back = c.read(path.c_str());
        EXPECT_TRUE(SamePoints(CornerPoints(back), CornerPoints(model, AsIs()), c.tol));
        if (std::string(c.ext) != "x3d")
            continue;
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].GetName(), L"A");
        ASSERT_EQ(back[0].Lines().size(), 1u);
        ASSERT_EQ(back[0].Lines()[0].size(), 2u);
        std::vector<Vector3<double>> ends;
        for (int i : back[0].Lines()[0])
            ends.push_back(back[0].Points()[size_t(i)]);
        EXPECT_TRUE(SamePoints(ends, {{1000, 0, 0}, {0, 1000, 250}}, c.tol));
        EXPECT_TRUE(back[1].Lines().empty());
    }
    EXPECT_TRUE(SamePoints(CornerPoints(model, AsIs()), CornerPoints(before, AsIs()), 0));
    EXPECT_EQ(model.ElementAt(1).GetName(), L"B");
}

// assimp reads the X3D file of a textured set and an untextured one with
// an edge (its line set in a Shape of its own, which assimp takes; two
// geometry nodes in one Shape it refuses): both triangles and the line.
TEST_F(PgonsXmlWrite, AssimpReadsTheX3D)
{
    d3D_PgonsA model;
    model.Add(PgSet(L"A", 0x0000FF, L"\\out\\a.png", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}},
                    {{0, 0}, {1, 0}, {1, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
    model.Add(PgSet(L"B", 0x00FF00, L"", {{0, 0, 500}, {10, 0, 500}, {0, 10, 500}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}, {{0, 2}}));
    const std::wstring path = m_dir / L"assimp.x3d";
    ASSERT_TRUE(PgonsA_ToX3D(model, path, kFixedStamps));
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    unsigned faces = 0, points = 0, lines = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        if (scene->mMeshes[i]->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) {
            faces += scene->mMeshes[i]->mNumFaces;
            points += scene->mMeshes[i]->mNumVertices;
        } else if (scene->mMeshes[i]->mPrimitiveTypes & aiPrimitiveType_LINE) {
            lines += scene->mMeshes[i]->mNumFaces;
        }
    EXPECT_EQ(faces, 2u);
    EXPECT_GE(points, 6u);
    EXPECT_EQ(lines, 1u);
    aiReleaseImport(scene);
}

} // namespace
