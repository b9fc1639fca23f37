#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include "meshio/DQV.h"
#include "meshio/DQVWrite.h"
#include "meshio/GonsOps.h"
#include "meshio/X3D.h"
#include "meshio/X3DWrite.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"

namespace {

Gons1 Set(const wchar_t* name, int color, const std::wstring& texture, Vector3List points, Vector3List normals,
          Vector2List uvs, GonsFaceList faces, GonsLineList lines = {})
{
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    set.SetTexCoords(std::move(uvs));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// A textured quad with uvs (and a triangle with a corner without uv, and a
// face of two corners), an untextured triangle with lines (one of a single
// index) in 0x00FF8000, and a face of 300 corners.
GonsA FixtureModel()
{
    GonsA model;
    model.SetName(L"in.3ds");
    const Vector3<double> up{0, 0, 1};
    model.push_back(Set(L"quad", 0xC0C0C0, L"\\out\\maps\\quad.png",
                        {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {500, 1500, 0}}, {up},
                        {{0, 0}, {1, 0}, {1, 1}, {0.25, 0.75}},
                        {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}},
                         {{3, 0, 3}, {2, 0, 2}, {4, 0, -1}},
                         {{0, 0, 0}, {1, 0, 1}}}));
    model.push_back(Set(L"tri", 0x00FF8000, L"", {{1000, 2000, 3000}, {0, 0, 0}, {0, 0, 1000}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}, {{0, 1, 2}, {1}}));
    Vector3List ring;
    GonsFace big;
    for (int i = 0; i < 300; ++i) {
        ring.push_back({100 * std::cos(i * 2 * M_PI / 300), 100 * std::sin(i * 2 * M_PI / 300), 0});
        big.push_back({i, -1, -1});
    }
    model.push_back(Set(L"", -1, L"", ring, {}, {}, {big}));
    return model;
}

// The writers: the document into a sink, and the streamed file.
struct Writer {
    const char* ext;
    void (*write)(Xml_Sink&, const GonsA&, const std::wstring&, const ExportStamps&);
    bool (*save)(const GonsA&, const std::wstring&, const ExportStamps&);
};
const Writer kWriters[] = {{"x3d", GonsA_WriteX3D, GonsA_ToX3D}, {"dqv", GonsA_WriteDQV, GonsA_ToDQV}};

Xml_E Tree(const Writer& w, const GonsA& model, const std::wstring& path)
{
    Xml_TreeSink tree;
    w.write(tree, model, path, kFixedStamps);
    return tree.Result();
}

std::string TreeBytes(const Writer& w, const GonsA& model, const std::wstring& path)
{
    return Xml_Out::DocumentUtf8(Tree(w, model, path));
}

class XmlWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

// The fixture model in both writers: the golden file (clock, program and
// build fixed), the streamed file in the tree form's bytes, and expat reads
// it. QUELT_UPDATE_GOLDEN=1 rewrites the golden files.
TEST_F(XmlWriteTest, GoldenFilesAndStreamedBytes)
{
    const GonsA model = FixtureModel();
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.ext);
        const std::string golden = std::string(QUELT_TEST_DATA) + "/meshio/written/fixture." + w.ext;
        const std::string bytes = TreeBytes(w, model, L"\\out\\fixture." + Utf8ToWide(w.ext));
        if (std::getenv("QUELT_UPDATE_GOLDEN"))
            WriteSysFile(golden, bytes);
        EXPECT_EQ(ReadSysFile(golden), bytes);

        const std::wstring path = m_dir / (L"fixture." + Utf8ToWide(w.ext));
        ASSERT_TRUE(w.save(model, path, kFixedStamps));
        const std::string written = ReadSysFile(ToSysPath(path));
        EXPECT_EQ(TreeBytes(w, model, path), written);
        const ExpatRead read = ParseWithExpat(written);
        EXPECT_TRUE(read.ok) << read.error;
    }
}

// A file that cannot be written is reported (the old file stays whole).
TEST_F(XmlWriteTest, UnwritableFileIsReported)
{
    for (const Writer& w : kWriters) {
        EXPECT_FALSE(w.save(FixtureModel(), m_dir / (L"missing\\a." + Utf8ToWide(w.ext)), kFixedStamps)) << w.ext;
        const std::wstring folder = m_dir / (L"folder." + Utf8ToWide(w.ext));
        RunSh("mkdir \"$0\"", {ToSysPath(folder)});
        EXPECT_FALSE(w.save(FixtureModel(), folder, kFixedStamps)) << w.ext;
    }
}

// The point (1000, 2000, 3000): Y-up in metres in X3D, Y-up in model units
// in dqv.
TEST_F(XmlWriteTest, AxisTable)
{
    GonsA model;
    model.push_back(Set(L"p", 0, L"", {{1000, 2000, 3000}, {0, 0, 0}, {0, 0, 1}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    const struct {
        const Writer& writer;
        const wchar_t* element;
        std::wstring text;
    } cases[] = {
        {kWriters[0], L"Coordinate", L"\r\n1\t3\t-2\r\n"},
        {kWriters[1], L"coords", L"\r\n\t1000\t3000\t-2000\t"},
    };
    for (const auto& c : cases) {
        const Xml_E e = Tree(c.writer, model, L"\\out\\a").FindElement(c.element);
        const std::wstring text = e.GetText().empty() ? e.GetAttributeValue(L"point") : e.GetText();
        EXPECT_EQ(0u, text.find(c.text)) << c.writer.ext;
    }
}

// X3D: faces of fewer than three corners are left out of the index lists
// and the count; a corner without a texture coordinate in a textured set
// has index 0, so both lists hold the same faces.
TEST_F(XmlWriteTest, X3DFacesAndTextureIndices)
{
    const Xml_E tree = Tree(kWriters[0], FixtureModel(), L"\\out\\a.x3d");
    const Xml_E quad = tree.FindElement(L"Shape");
    const Xml_E faces = quad.FindElement(L"IndexedFaceSet");
    EXPECT_EQ(L"\r\n0\t1\t2\t3\t-1\t\r\n3\t2\t4\t-1\t\r\n", faces.GetAttributeValue(L"coordIndex"));
    EXPECT_EQ(L"\r\n0\t1\t2\t3\t-1\t\r\n3\t2\t0\t-1\t\r\n", faces.GetAttributeValue(L"texCoordIndex"));
    EXPECT_EQ(L"maps/quad.png", quad.FindElement(L"ImageTexture").GetAttributeValue(L"url"));
    EXPECT_TRUE(quad.FindElement(L"IndexedLineSet").IsEmpty());
    EXPECT_EQ(L"\tFace:2\tLine:0\tpoints:5\t", quad.GetChild(1).GetText());
}

// X3D: a set is packed first (equal points once, counts after packing); a
// line of one index is left out but its line set stays, in a Shape of its
// own after the set's (one geometry node a Shape), with the set's colour
// and the face set's points by USE.
TEST_F(XmlWriteTest, X3DPackedSetAndShortLines)
{
    GonsA model;
    model.push_back(Set(L"s", 0x0000FF, L"", {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 0}}, {}, {},
                        {{{3, -1, -1}, {1, -1, -1}, {2, -1, -1}}}, {{1}}));
    const Xml_E scene = Tree(kWriters[0], model, L"\\out\\a.x3d").FindElement(L"Scene");
    ASSERT_EQ(3, scene.GetChildCount());
    const Xml_E shape = scene.GetChild(1), lineShape = scene.GetChild(2);
    EXPECT_EQ(L"\tFace:1\tLine:1\tpoints:3\t", shape.GetChild(1).GetText());
    EXPECT_EQ(L"\r\n0\t1\t2\t-1\t\r\n", shape.FindElement(L"IndexedFaceSet").GetAttributeValue(L"coordIndex"));
    EXPECT_TRUE(shape.FindElement(L"IndexedLineSet").IsEmpty());
    const Xml_E points = shape.FindElement(L"Coordinate");
    EXPECT_EQ(L"s_points", points.GetAttributeValue(L"DEF"));
    EXPECT_EQ(L"\r\n0\t0\t0\r\n1\t0\t0\r\n0\t0\t-1\r\n", points.GetAttributeValue(L"point"));
    EXPECT_EQ(L"Shape", lineShape.Name());
    EXPECT_EQ(L"", lineShape.GetAttributeValue(L"DEF"));
    EXPECT_TRUE(lineShape.FindElement(L"IndexedFaceSet").IsEmpty());
    const Xml_E lines = lineShape.FindElement(L"IndexedLineSet");
    EXPECT_EQ(L"\r\n", lines.GetAttributeValue(L"coordIndex"));
    EXPECT_EQ(L"s_points", lines.FindElement(L"Coordinate").GetAttributeValue(L"USE"));
    EXPECT_EQ(L"", lines.FindElement(L"Coordinate").GetAttributeValue(L"point"));
    for (const Xml_E* e : {&shape, &lineShape})
        EXPECT_EQ(L"1 0 0", e->FindElement(L"Material").GetAttributeValue(L"diffuseColor"));
}

// dqv: corners unshared and counted from 1 over the triangles written (a
// face of two corners is left out); a textured set's diffuse is 0.8; a set
// without points is left out of all three lists.
TEST_F(XmlWriteTest, DqvGeometryMaterialsAndScene)
{
    GonsA model;
    model.push_back(Set(L"a", 0xC0C0C0, L"", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}}, {{0.5, 0.25}},
                        {{{0, 0, 0}, {1, 0, 5}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}, {0, 9, 0}}}));
    model.push_back(Set(L"empty", 0, L"", {}, {}, {}, {}));
    model.push_back(Set(L"b", 0, L"\\out\\b.png", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    const Xml_E tree = Tree(kWriters[1], model, L"\\out\\m.dqv");
    const Xml_E geometries = tree.FindElement(L"geometries");
    ASSERT_EQ(2, geometries.GetChildCount());
    const Xml_E a = geometries.GetChild(0);
    EXPECT_EQ(L"G_a", a.GetAttributeValue(L"name"));
    EXPECT_EQ(L"\r\n\t1\t\t2\t\t3\t\r\n\t4\t\t5\t\t6\t\r\n", a.FindElement(L"indices").GetText());
    // Each corner by its own indices; out of range reads zero.
    EXPECT_EQ(L"\r\n\t0\t1\t0\t0\t1\t0\t0\t1\t0\r\n\t0\t1\t0\t0\t1\t0\t0\t0\t0\r\n",
              a.FindElement(L"normals").GetText());
    EXPECT_EQ(L"\r\n\t0.5\t0.25\t0\t0\t0.5\t0.25\r\n\t0.5\t0.25\t0.5\t0.25\t0.5\t0.25\r\n",
              a.FindElement(L"texcoords").GetText());
    const Xml_E materials = tree.FindElement(L"materials");
    ASSERT_EQ(2, materials.GetChildCount());
    EXPECT_EQ(L"0.7529412 0.7529412 0.7529412", materials.GetChild(0).FindElement(L"diffuse").GetText());
    EXPECT_EQ(L"0.8 0.8 0.8", materials.GetChild(1).FindElement(L"diffuse").GetText());
    EXPECT_EQ(L"b.png", materials.GetChild(1).FindElement(L"texture").GetAttributeValue(L"url"));
    const Xml_E scene = tree.FindElement(L"scene");
    ASSERT_EQ(2, scene.GetChildCount());
    EXPECT_EQ(L"/geometry/G_b", scene.GetChild(1).FindElement(L"geometry").GetAttributeValue(L"ref"));
}

// Texture paths and set names with & < and a double quote: expat reads
// every output, and the reference as written.
TEST_F(XmlWriteTest, ExpatReadsMarkupCharacters)
{
    GonsA model = FixtureModel();
    const std::wstring texture = L"C:\\t&x<\"y'.png";
    model[0].SetTexture(texture);
    model[1].SetName(L"a&b<c\"d");
    for (const Writer& w : kWriters) {
        const std::wstring path = m_dir / (L"marks." + Utf8ToWide(w.ext));
        ASSERT_TRUE(w.save(model, path, kFixedStamps)) << w.ext;
        const ExpatRead read = ParseWithExpat(ReadSysFile(ToSysPath(path)));
        ASSERT_TRUE(read.ok) << w.ext << ": " << read.error;
        const char* key = std::string(w.ext) == "x3d" ? "ImageTexture@url" : "texture@url";
        ASSERT_EQ(1u, read.values.count(key)) << w.ext;
        // A drive that maps to no folder leaves the file name; X3D writes it as a URL.
        EXPECT_EQ(std::string(w.ext) == "x3d" ? "t%26x%3C%22y%27.png" : "t&x<\"y'.png", read.values.at(key)[0]) << w.ext;
    }
}

// The corners of the faces of at least three corners, as points.
std::vector<std::vector<Vector3<double>>> CornerPoints(const Gons1& set)
{
    std::vector<std::vector<Vector3<double>>> faces;
    for (const GonsFaceCRef face : set.Faces()) {
        if (face.size() < 3)
            continue;
        faces.emplace_back();
        for (const GonsCorner& c : face)
            faces.back().push_back(Vector3At(set.Points(), c.x));
    }
    return faces;
}

// The points of each line of two indices or more.
std::vector<std::vector<Vector3<double>>> LinePoints(const Gons1& set)
{
    std::vector<std::vector<Vector3<double>>> lines;
    for (const GonsLine& line : set.Lines()) {
        if (line.size() < 2)
            continue;
        lines.emplace_back();
        for (int i : line)
            lines.back().push_back(Vector3At(set.Points(), i));
    }
    return lines;
}

void ExpectSamePoints(const std::vector<std::vector<Vector3<double>>>& fa,
                      const std::vector<std::vector<Vector3<double>>>& fb, double tolerance)
{
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t f = 0; f < fa.size(); ++f) {
        ASSERT_EQ(fa[f].size(), fb[f].size());
        for (size_t c = 0; c < fa[f].size(); ++c) {
            EXPECT_NEAR(fa[f][c].x, fb[f][c].x, tolerance);
            EXPECT_NEAR(fa[f][c].y, fb[f][c].y, tolerance);
            EXPECT_NEAR(fa[f][c].z, fb[f][c].z, tolerance);
        }
    }
}

void ExpectSameFaces(const Gons1& a, const Gons1& b, double tolerance)
{
    ExpectSamePoints(CornerPoints(a), CornerPoints(b), tolerance);
}

// Random sets: points on a millimetre grid, faces of 3..6 corners (dqv:
// triangles), some textured with uvs, some with a degenerate face; some
// untextured ones (not for dqv) with lines.
GonsA RandomModel(std::mt19937& rng, bool triangles)
{
    GonsA model;
    const int sets = 1 + int(rng() % 4);
    for (int s = 0; s < sets; ++s) {
        Vector3List points;
        const int n = 3 + int(rng() % 20);
        for (int i = 0; i < n; ++i)
            points.push_back({double(int(rng() % 4001) - 2000), double(int(rng() % 4001) - 2000), double(rng() % 999)});
        Vector2List uvs;
        const bool textured = rng() % 2;
        if (textured)
            for (int i = 0; i < n; ++i)
                uvs.push_back({(rng() % 100) / 100.0, (rng() % 100) / 100.0});
        GonsFaceList faces;
        const int count = 1 + int(rng() % 6);
        for (int f = 0; f < count; ++f) {
            const int corners = triangles ? 3 : 2 + int(rng() % 5);
            GonsFace face;
            for (int c = 0; c < corners; ++c) {
                const int p = int(rng() % unsigned(n));
                face.push_back({p, -1, textured ? p : -1});
            }
            faces.push_back(face);
        }
        GonsLineList lines;
        if (!triangles && !textured && rng() % 2)
            for (int l = 1 + int(rng() % 3); l > 0; --l) {
                lines.emplace_back();
                for (int k = 1 + int(rng() % 4); k > 0; --k)
                    lines.back().push_back(int(rng() % unsigned(n)));
            }
        const std::wstring name = L"s" + std::to_wstring(s);
        model.push_back(Set(name.c_str(), int(rng() % 0x1000000), textured ? L"\\out\\t.png" : L"", points, {}, uvs,
                            faces, lines));
    }
    return model;
}

// Our readers read back what the writers write: the fixture and 200 random
// models give the same sets, names, colours, textures and faces, and an
// untextured set's lines (in a Shape of their own) come back to it.
TEST_F(XmlWriteTest, RoundTripsThroughOurReaders)
{
    std::mt19937 rng(11);
    for (int round = 0; round <= 200; ++round) {
        const bool fixture = round == 0;
        const GonsA x3dModel = fixture ? FixtureModel() : RandomModel(rng, false);
        const std::wstring x3d = m_dir / L"r.x3d";
        ASSERT_TRUE(GonsA_ToX3D(x3dModel, x3d, kFixedStamps));
        const GonsA x3dBack = GonsA_FromX3D(x3d.c_str());
        ASSERT_EQ(x3dModel.size(), x3dBack.size()) << round;
        const GonsA named = GonsA_UniqueName(x3dModel);
        for (size_t s = 0; s < x3dModel.size(); ++s) {
            SCOPED_TRACE(round);
            // A shape without faces of three corners or lines has no
            // Coordinate, which the reader takes for an empty set.
            if (CornerPoints(x3dModel[s]).empty() && x3dModel[s].Lines().empty()) {
                EXPECT_TRUE(x3dBack[s].Points().empty());
                continue;
            }
            EXPECT_EQ(named[s].GetName(), x3dBack[s].GetName());
            const int color = x3dModel[s].GetColor() == -1 ? 0xFFFFFF : x3dModel[s].GetColor();
            if (x3dModel[s].GetTexture().empty())
                for (int k : {0, 8, 16})
                    EXPECT_NEAR(color >> k & 0xFF, x3dBack[s].GetColor() >> k & 0xFF, 1);
            else
                EXPECT_EQ(GetFileName(x3dModel[s].GetTexture()), GetFileName(x3dBack[s].GetTexture()));
            ExpectSameFaces(x3dModel[s], x3dBack[s], 1e-9);
            if (x3dModel[s].GetTexture().empty())
                ExpectSamePoints(LinePoints(x3dModel[s]), LinePoints(x3dBack[s]), 1e-9);
        }

        const GonsA dqvModel = RandomModel(rng, true);
        const std::wstring dqv = m_dir / L"r.dqv";
        ASSERT_TRUE(GonsA_ToDQV(dqvModel, dqv, kFixedStamps));
        // The reader also makes an empty set of each scene's geometry
        // reference: only the sets with points count.
        GonsA dqvBack;
        for (Gons1& set : GonsA_FromDQV(dqv.c_str()))
            if (!set.Points().empty())
                dqvBack.push_back(std::move(set));
        ASSERT_EQ(dqvModel.size(), dqvBack.size());
        for (size_t s = 0; s < dqvModel.size(); ++s) {
            EXPECT_EQ(L"G_" + dqvModel[s].GetName(), dqvBack[s].GetName());
            ExpectSameFaces(dqvModel[s], dqvBack[s], 1e-3);
        }
    }
}

// assimp's importer reads the X3D: points, faces and diffuse colours.
TEST_F(XmlWriteTest, AssimpReadsX3D)
{
    GonsA model;
    model.push_back(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
    model.push_back(Set(L"green", 0x00FF00, L"", {{0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    const std::wstring path = m_dir / L"peer.x3d";
    ASSERT_TRUE(GonsA_ToX3D(model, path, kFixedStamps));
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    unsigned faces = 0, points = 0;
    std::vector<aiColor4D> colors;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        faces += scene->mMeshes[m]->mNumFaces;
        points += scene->mMeshes[m]->mNumVertices;
        aiColor4D color;
        if (aiGetMaterialColor(scene->mMaterials[scene->mMeshes[m]->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE,
                               &color) == AI_SUCCESS)
            colors.push_back(color);
    }
    EXPECT_EQ(2u, faces);
    EXPECT_EQ(7u, points);
    ASSERT_EQ(2u, colors.size());
    EXPECT_FLOAT_EQ(1, colors[0].r);
    EXPECT_FLOAT_EQ(0, colors[0].g);
    EXPECT_FLOAT_EQ(1, colors[1].g);
    EXPECT_FLOAT_EQ(0, colors[1].b);
    aiReleaseImport(scene);
}

} // namespace
