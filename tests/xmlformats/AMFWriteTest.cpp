#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <QImage>

#include <array>
#include <cstdlib>

#include "image/i_DIB.h"
#include "meshio/GonsOps.h"
#include "platform/SysPath.h"
#include "system/NumberText.h"
#include "system/Xml_Read.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "xmlformats/AMF.h"
#include "xmlformats/AMFWrite.h"

namespace {

Gons1 Set(const std::wstring& name, int color, const std::wstring& texture, Vector3List points,
          Vector3List normals, Vector2List uvs, GonsFaceList faces)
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

Gons1 Triangle(const std::wstring& name, int color, const std::wstring& texture, double z = 0)
{
    return Set(name, color, texture, {{0, 0, z}, {10, 0, z}, {0, 20, z}}, {{0, 0, 1}},
               {{0, 0}, {1, 0}, {0.25, 0.75}}, {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}});
}

// A 2 x 2 picture, bottom row first as the DIB holds it.
std::wstring WritePicture(const std::wstring& path, const std::array<uint32_t, 4>& pixels)
{
    i_DIB picture;
    picture.Create(2, 2);
    std::copy(pixels.begin(), pixels.end(), picture.Pixels().begin());
    EXPECT_TRUE(SaveDIB_BMP32(picture, path));
    return path;
}

constexpr std::array<uint32_t, 4> kOpaque{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
constexpr std::array<uint32_t, 4> kAlpha{0x80102030, 0xFF405060, 0x00708090, 0x40A0B0C0};

// The document's tree form, its ids drawn from 1.
std::string TreeBytes(GonsA model, const std::wstring& path)
{
    IdCounter ids;
    Xml_TreeSink tree;
    GonsA_WriteAMF(tree, GonsA_PrepareAMF(std::move(model), path, ids, kFixedStamps));
    return Xml_Out::DocumentUtf8(tree.Result());
}

class AMFWriteTest : public ::testing::Test {
protected:
    // One textured and one untextured triangle.
    GonsA TwoSets(const std::array<uint32_t, 4>& pixels)
    {
        GonsA model;
        model.SetName(L"in.3ds");
        model.push_back(Triangle(L"wood", 0xC0C0C0, WritePicture(m_dir / L"wood.bmp", pixels)));
        model.push_back(Triangle(L"plain", 0x00FF8000, L"", 5));
        return model;
    }
    TempFolder m_dir;
};

} // namespace

// The document of one textured and one untextured set, with an opaque and
// a translucent texture: ids 1 to 3 (4) for the planes, the object 5,
// vertices 0 to 5, texmaps on the textured triangle only. The streamed file
// holds the bytes of the tree form. QUELT_UPDATE_GOLDEN=1 rewrites the
// golden files.
TEST_F(AMFWriteTest, GoldenFilesAndStreamedBytes)
{
    const struct {
        const char* golden;
        std::array<uint32_t, 4> pixels;
    } cases[] = {{"opaque.amf", kOpaque}, {"alpha.amf", kAlpha}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string bytes = TreeBytes(TwoSets(c.pixels), L"\\out\\model.amf");
        const std::string golden = std::string(QUELT_TEST_DATA) + "/amf/written/" + c.golden;
        if (std::getenv("QUELT_UPDATE_GOLDEN"))
            WriteSysFile(golden, bytes);
        EXPECT_EQ(ReadSysFile(golden), bytes);
        EXPECT_TRUE(ParseWithExpat(bytes).ok);

        const std::wstring path = m_dir / L"streamed.amf";
        const std::string tree = TreeBytes(TwoSets(c.pixels), path);
        IdCounter ids;
        ASSERT_TRUE(GonsA_ToAMF(TwoSets(c.pixels), path, ids, kFixedStamps));
        EXPECT_EQ(tree, ReadSysFile(ToSysPath(path)));
    }
}

// The composed markup equals the one-line form of the element trees.
TEST(AMF_out, MarkupIsTheOneLineFormOfTheElements)
{
    auto leaf = [](const wchar_t* name, double v) { return Xml_E(name, DoubleToWStr(v, 0, 6).c_str()); };
    auto parent = [&](const wchar_t* name, const std::array<const wchar_t*, 3>& names, const Vector3<double>& v) {
        Xml_E e(name);
        e.AddChild(leaf(names[0], v.x));
        e.AddChild(leaf(names[1], v.y));
        e.AddChild(leaf(names[2], v.z));
        return e;
    };
    const Vector3<double> points[] = {{0, 0, 0}, {-1.5, 1e-7, 123456.7890123}, {1e60, -0.0, 2.0000004}};
    for (const Vector3<double>& p : points) {
        const Vector3<double> n{p.z, p.x, -p.y};
        EXPECT_EQ(L"\t" + parent(L"coordinates", {L"x", L"y", L"z"}, p).ToText() + L"\t" +
                      parent(L"normal", {L"nx", L"ny", L"nz"}, n).ToText() + L"\t",
                  AMF_out::VertexText(p, n));
    }

    AMF_Textures rgb, rgba, noGreen;
    for (AMF_Textures* t : {&rgb, &rgba, &noGreen}) {
        t->SetRId(L"7");
        t->SetGId(L"8");
        t->SetBId(L"9");
    }
    rgba.SetAId(L"10");
    noGreen.SetGId(L"");
    const Vector2<double> uvs[3] = {{0, 1}, {0.5, -2}, {1e-7, 3.25}};
    const struct {
        const AMF_Textures* table;
        const Vector2<double>* uvs;
        bool texmap;
    } cases[] = {{&rgb, uvs, true}, {&rgba, uvs, true}, {&noGreen, uvs, false}, {nullptr, uvs, false}, {&rgb, nullptr, false}};
    for (const auto& c : cases) {
        Xml_E triangle;
        triangle.AddChild(Xml_E(L"v1", L"12"));
        triangle.AddChild(Xml_E(L"v2", L"13"));
        triangle.AddChild(Xml_E(L"v3", L"14"));
        std::wstring want = L"\t" + triangle.ChildrenToText();
        if (c.texmap) {
            Xml_E texmap(L"texmap");
            const std::pair<const wchar_t*, std::wstring> ids[] = {
                {L"rtexid", c.table->GetRId()}, {L"gtexid", c.table->GetGId()},
                {L"btexid", c.table->GetBId()}, {L"atexid", c.table->GetAId()}};
            for (const auto& [name, id] : ids)
                if (!id.empty())
                    texmap.AddAttribute(name, id.c_str());
            for (int k = 0; k < 3; ++k) {
                texmap.AddChild(leaf((L"utex" + std::to_wstring(k + 1)).c_str(), uvs[k].x));
                texmap.AddChild(leaf((L"vtex" + std::to_wstring(k + 1)).c_str(), uvs[k].y));
            }
            want += L"\t\t" + texmap.ToText();
        }
        EXPECT_EQ(want, AMF_out::TriangleText(12, c.table, c.uvs));
    }
}

// Back through the program's reader: points, normals, texture coordinates,
// the colour bytes exact and the picture assembled from the planes.
TEST_F(AMFWriteTest, ReadsBackThroughTheOwnReader)
{
    for (const auto& pixels : {kOpaque, kAlpha}) {
        GonsA model = TwoSets(pixels);
        const int colors[] = {0xC0C0C0, 0x00010203, 0x00FEFDFC, 0x007F8081, 0x00FFFFFF, -1};
        for (size_t i = 0; i < std::size(colors); ++i)
            model.push_back(Triangle(L"c" + std::to_wstring(i), colors[i], L"", 10.0 + i));
        const std::wstring path = m_dir / L"back.amf";
        ASSERT_TRUE(GonsA_ToAMF(model, path, AMF_RunIds(), kFixedStamps));
        const GonsA back = GonsA_FromAMF(path.c_str());
        ASSERT_EQ(model.size(), back.size());
        for (size_t i = 0; i < model.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(model[i].GetColor() & 0xFFFFFF, back[i].GetColor());
            EXPECT_EQ(model[i].GetName(), back[i].GetName());
            ASSERT_EQ(1u, back[i].Faces().size());
            for (int k = 0; k < 3; ++k) {
                const auto corner = back[i].Faces()[0][k];
                const Vector3<double> p = back[i].Points()[corner.x];
                EXPECT_EQ(model[i].Points()[k].x, p.x);
                EXPECT_EQ(model[i].Points()[k].y, p.y);
                EXPECT_EQ(model[i].Points()[k].z, p.z);
            }
        }
        // The textured set's picture: the texture's pixels, top row on top.
        const Gons1& wood = back[0];
        ASSERT_EQ(3u, wood.TexCoordList().size());
        EXPECT_EQ(0.25, wood.TexCoordList()[2].x);
        EXPECT_EQ(0.75, wood.TexCoordList()[2].y);
        const i_DIB picture = i_DIB::FromBMP(wood.GetTexture());
        ASSERT_EQ(4, picture.PixelCount());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pixels[k] & 0xFFFFFF, picture.Pixels()[k] & 0xFFFFFF) << k;
        EXPECT_TRUE(back[1].GetTexture().empty());
    }
}

// Shapes of the volume pass: a set without points leaves its name as a
// comment, a set without faces a volume of name and colour, a face of four
// corners whose fourth repeats the first four vertex elements and no
// texmap; a shared texture two tables, both volumes naming the first.
TEST_F(AMFWriteTest, VolumeShapesAndSharedTextures)
{
    const std::wstring wood = WritePicture(m_dir / L"wood.bmp", kOpaque);
    GonsA model;
    model.push_back(Set(L"ghost", 0, L"", {}, {}, {}, {}));
    model.push_back(Set(L"bare", 0, L"", {{1, 2, 3}}, {}, {}, {}));
    model.push_back(Set(L"quad", 0, wood, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 0}, {1, 0}, {0, 1}},
                        {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {0, -1, 0}}}));
    model.push_back(Triangle(L"tri", 0, wood));
    IdCounter ids;
    Xml_TreeSink tree;
    GonsA_WriteAMF(tree, GonsA_PrepareAMF(model, m_dir / L"shapes.amf", ids, kFixedStamps));
    const Xml_E root = tree.Result();
    const Xml_E mesh = root.GetElement(L"mesh");
    std::vector<std::wstring> kinds;
    for (const Xml_E& child : mesh.Children())
        kinds.push_back(child.IsComment() ? L"#" + child.GetText() : child.GetName());
    EXPECT_EQ((std::vector<std::wstring>{L"#\tghost\t", L"volume", L"volume", L"volume", L"vertices"}), kinds);
    EXPECT_EQ(2, mesh.GetChild(1).GetChildCount());
    EXPECT_EQ(7, mesh.GetElement(L"vertices").GetChildCount());
    const Xml_E quad = mesh.GetChild(2).GetChild(1);
    EXPECT_EQ(std::wstring::npos, quad.GetText().find(L"texmap"));
    const std::wstring tri = mesh.GetChild(3).GetChild(1).GetText();
    EXPECT_NE(std::wstring::npos, tri.find(L"<v1\t>4</v1>")) << tri;
    EXPECT_NE(std::wstring::npos, tri.find(L"rtexid=\"1\"\tgtexid=\"2\"\tbtexid=\"3\"\t>")) << tri;
    EXPECT_EQ(L"9", root.GetElement(L"object").GetAttributeValue(L"id"));
    int textures = 0;
    for (const Xml_E& child : root.Children())
        textures += child.GetName() == L"texture";
    EXPECT_EQ(6, textures);
}

// Names and texture paths holding "&", "<" and a double quote: the
// document stays well-formed and the texture still converts and maps;
// a PNG of 1024 x 512 becomes planes of 256 x 128.
TEST_F(AMFWriteTest, OddNamesAndConvertedTextures)
{
    const std::wstring odd = m_dir / L"a&b<c\"d.png";
    QImage big(1024, 512, QImage::Format_RGB32);
    big.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(big.save(QString::fromStdString(ToSysPath(odd)), "PNG"));
    GonsA model;
    model.SetName(L"in&<\".3ds");
    model.push_back(Triangle(L"x&y<z\"w", 0, odd));
    model.push_back(Set(L"q&<\"", 0, L"", {}, {}, {}, {}));
    const std::wstring path = m_dir / L"odd.amf";
    ASSERT_TRUE(GonsA_ToAMF(model, path, AMF_RunIds(), kFixedStamps));
    const std::string bytes = ReadSysFile(ToSysPath(path));
    const ExpatRead read = ParseWithExpat(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ((std::vector<std::string>(3, "256")), read.values.at("texture@width"));
    EXPECT_EQ((std::vector<std::string>(3, "128")), read.values.at("texture@height"));
    EXPECT_EQ(1u, read.values.at("texmap@rtexid").size());
}

TEST_F(AMFWriteTest, AnEmptyModelAndAnUnwritableFile)
{
    const std::string empty = TreeBytes(GonsA(), L"\\out\\empty.amf");
    EXPECT_NE(std::string::npos, empty.find("<mesh\t>\r\n\t\t\t<vertices\t/>\r\n\t\t\t</mesh>")) << empty;
    EXPECT_EQ(std::string::npos, empty.find("<texture"));
    EXPECT_FALSE(GonsA_ToAMF(TwoSets(kOpaque), m_dir / L"missing\\x.amf"));
    EXPECT_FALSE(GonsA_ToAMF(TwoSets(kOpaque), m_dir.Path()));
}

// assimp's importer reads the document: the triangles of the volume and
// their points. It reads only the first volume of a mesh and refuses
// "texture" elements without a "type" attribute, which this layout does not
// write, so the model here is one untextured set.
TEST_F(AMFWriteTest, AssimpReadsTheDocument)
{
    const std::wstring path = m_dir / L"peer.amf";
    GonsA model;
    model.push_back(Set(L"a&<\"", 0xC0C0C0, L"", {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
    ASSERT_TRUE(GonsA_ToAMF(model, path, AMF_RunIds(), kFixedStamps));
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    ASSERT_EQ(1u, scene->mNumMeshes);
    const aiMesh* mesh = scene->mMeshes[0];
    ASSERT_EQ(2u, mesh->mNumFaces);
    float maxX = 0, maxY = 0;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        maxX = std::max(maxX, mesh->mVertices[v].x);
        maxY = std::max(maxY, mesh->mVertices[v].y);
    }
    EXPECT_EQ(10, maxX);
    EXPECT_EQ(20, maxY);
    aiReleaseImport(scene);
}

namespace {

// A drawing-side set of the faces (point lists) with their flat normals.
d3D_Pgons1 PgonsSet(const std::wstring& name, int color, const std::wstring& texture,
                    const std::vector<std::vector<P3>>& faces)
{
    d3D_Polygons polygons;
    for (const auto& face : faces) {
        P3A points;
        for (const P3& p : face)
            points.Add(p);
        polygons.AddFacePoints(points);
    }
    return d3D_Pgons1::d3D_Pgons1_Set(polygons, color, texture, name);
}

class PgonsAMFTest : public AMFWriteTest {
protected:
    // A textured quad without texture coordinates, an untextured triangle
    // named like the quad, a set without faces, a set of another texture
    // that is no BMP.
    d3D_PgonsA Model()
    {
        d3D_PgonsA model;
        model.SetName(L"in.3ds");
        const std::wstring wood = WritePicture(m_dir / L"wood.bmp", kAlpha);
        WriteSysFile(ToSysPath(m_dir / L"photo.png"), "\x89PNG");
        model.Add(PgonsSet(L"wood", 0xC0C0C0, wood, {{{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}}));
        model.Add(PgonsSet(L"wood", 0x00FF8000, L"", {{{0, 0, 10}, {10, 0, 10}, {0, 20, 10}}}));
        d3D_Pgons1 bare;
        bare.SetName(L"bare");
        bare.Vertices().Add(P3(1, 2, 3));
        model.Add(bare);
        model.Add(PgonsSet(L"", 0x102030, m_dir / L"photo.png", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
        return model;
    }
};

} // namespace

// The drawing-side document: generated texture coordinates in the texmaps
// of the textured quad, unique names, the unused texture without table or
// texmap, the set without faces as a comment. Streamed bytes equal the tree
// form. QUELT_UPDATE_GOLDEN=1 rewrites the golden file.
TEST_F(PgonsAMFTest, GoldenFileAndStreamedBytes)
{
    const d3D_PgonsA model = Model();
    IdCounter ids;
    Xml_TreeSink tree;
    PgonsA_WriteAMF(tree, model, L"\\out\\model.amf", ids, kFixedStamps);
    const std::string bytes = Xml_Out::DocumentUtf8(tree.Result());
    const std::string golden = std::string(QUELT_TEST_DATA) + "/amf/written/pgons.amf";
    if (std::getenv("QUELT_UPDATE_GOLDEN"))
        WriteSysFile(golden, bytes);
    EXPECT_EQ(ReadSysFile(golden), bytes);

    const std::wstring path = m_dir / L"streamed.amf";
    for (bool streamed : {false, true}) {
        IdCounter fresh;
        if (streamed) {
            ASSERT_TRUE(PgonsA_ToAMF(model, path, fresh, kFixedStamps));
        } else {
            Xml_TreeSink again;
            PgonsA_WriteAMF(again, model, path, fresh, kFixedStamps);
            WriteSysFile(ToSysPath(path) + ".tree", Xml_Out::DocumentUtf8(again.Result()));
        }
    }
    EXPECT_EQ(ReadSysFile(ToSysPath(path) + ".tree"), ReadSysFile(ToSysPath(path)));
}

// Back through the program's reader and assimp's importer; names holding
// "&", "<", a double quote and non-ASCII letters stay well-formed.
TEST_F(PgonsAMFTest, ReadsBackAndStaysWellFormed)
{
    d3D_PgonsA model = Model();
    model.At(1).SetName(L"a&b<c\"d\u6728");
    const std::wstring path = m_dir / L"back.amf";
    ASSERT_TRUE(PgonsA_ToAMF(model, path, AMF_RunIds(), kFixedStamps));
    EXPECT_TRUE(ParseWithExpat(ReadSysFile(ToSysPath(path))).ok);
    const GonsA back = GonsA_FromAMF(path.c_str());
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ(L"wood", back[0].GetName());
    EXPECT_EQ(L"a&b<c\"d\u6728", back[1].GetName());
    EXPECT_EQ(L"Pgons1_004", back[2].GetName());
    const int colors[] = {0xC0C0C0, 0x00FF8000, 0x102030};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i], back[i].GetColor()) << i;
    EXPECT_EQ(2u, back[0].Faces().size());
    EXPECT_EQ(6u, back[0].TexCoordList().size());
    EXPECT_FALSE(back[0].GetTexture().empty());
    EXPECT_TRUE(back[2].GetTexture().empty());

    // assimp refuses texture elements without "type" (and leaks then): an
    // untextured model is its to judge.
    d3D_PgonsA plain;
    plain.Add(PgonsSet(L"x&<\"", 0xC0C0C0, L"", {{{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}}}));
    ASSERT_TRUE(PgonsA_ToAMF(plain, path, AMF_RunIds(), kFixedStamps));
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    ASSERT_EQ(1u, scene->mNumMeshes);
    EXPECT_EQ(2u, scene->mMeshes[0]->mNumFaces);
    aiReleaseImport(scene);
    EXPECT_FALSE(PgonsA_ToAMF(plain, m_dir / L"missing\\x.amf"));
}
