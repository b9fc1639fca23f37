/*
 * Checks the COLLADA output for drawing-side polygon sets from three directions: the texts of an
 * element tree, the bytes of a streamed file, and what two readers make of that file. PgonsModel
 * builds the two-set model that the tests vary by texture and first name. Tree sends it through
 * the writer into memory, while PgonsA_ToDAE writes it to disk; both get the same stamps, so their
 * results can be compared. Output goes to the fixture's folder, which gtest makes anew for each
 * test.
 */
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <vector>

#include "platform/SysPath.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "xmlformats/DAEToGons.h"
#include "xmlformats/DAEWriteCS.h"

namespace {

// A corner's three numbers index the points, the normals and the texture coordinates, in that
// order; -1 stands for no index, as in the untextured triangle's {2, 0, -1}.
struct PgonsFace {
    std::vector<Pi3> corners;
};

d3D_Pgons1 PgonsSet(const std::wstring& name, int color, const std::wstring& texture, const std::vector<P3>& points,
                    const std::vector<P3>& normals, const std::vector<P2>& uvs, const std::vector<PgonsFace>& faces,
                    const std::vector<Pi2>& edges = {})
{
    d3D_Pgons1 set;
    // The order of adding matters: faces and edges refer to points, normals and texture
    // coordinates by position.
    for (const P3& p : points)
        set.Vertices().Add(p);
    for (const P3& n : normals)
        set.Normals().Add(n);
    for (const P2& t : uvs)
        set.TexCoords().Add(t);
    for (const PgonsFace& f : faces) {
        Pi3A face;
        for (const Pi3& c : f.corners)
            face.Add(c);
        set.Faces().Add(face);
    }
    for (const Pi2& e : edges)
        set.Edges().Add(e);
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// A textured triangle with an edge (3, 7) over eight points, and an
// untextured one of grey 0xC0C0C0 without edges whose normals hold 1e16 and
// 1e-20.
d3D_PgonsA PgonsModel(const std::wstring& texture, const std::wstring& firstName = L"tex")
{
    d3D_PgonsA model;
    model.SetName(L"model.ew7");
    // The first point is the one behind the "vector" text: millimetres with Z up become metres
    // with Y up, (x, y, z) to (x, z, -y) / 1000, so (1000, 250, 500) is written as 1 0.5 -0.25.
    std::vector<P3> eight{{1000, 250, 500}, {2000, 0, 0}, {0, 2000, 0}};
    // Points 3 to 7 belong to no face; they are there so that both ends of the edge (3, 7) exist.
    for (int i = 3; i < 8; ++i)
        eight.push_back({double(i), 0, 0});
    model.Add(PgonsSet(firstName, 0x0000FF, texture, eight, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}, {0, 1}},
                       {{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}}, {{3, 7}}));
    model.Add(PgonsSet(L"grey", 0xC0C0C0, L"", {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{1e16, 0, 0}, {1e-20, 0, 0}},
                       {}, {{{{0, 0, -1}, {1, 1, -1}, {2, 0, -1}}}}));
    return model;
}

Xml_E Tree(const d3D_PgonsA& model, const std::wstring& path)
{
    Xml_TreeSink tree;
    // The streamed-file test compares this tree with a file written from the same path, header
    // text and stamps; a change to one call's arguments must be made in the other too.
    PgonsA_WriteDAE(tree, model, path, L"", kFixedStamps);
    return tree.Result();
}

class DAEWriteCSTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

} // namespace

// The drawing side's texts: corners, edges, colour, vectors and the
// 15-digit forms of 1e16 and 1e-20; a texture beside the output is named
// bare; the asset has no unit and no up axis.
TEST_F(DAEWriteCSTest, Texts)
{
    const std::wstring out = m_dir / L"out.dae";
    const Xml_E tree = Tree(PgonsModel(m_dir / L"wood.png"), out);
    const Xml_E geometries = tree.FindElement(L"library_geometries");
    // Fatal on a mismatch, since both children are taken by index below.
    ASSERT_EQ(2, geometries.GetChildCount());
    const Xml_E tex = geometries.GetChild(0);
    const Xml_E grey = geometries.GetChild(1);
    // Rows using GetChild depend on the order in which the writer places a mesh's children. In the
    // colour row 0xC0 is 192, and 192 / 255 gives 0.752941.
    const struct {
        const wchar_t* what;
        std::wstring got;
        std::wstring want;
    } cases[] = {
        {L"textured corners", tex.FindElement(L"polylist").FindElement(L"p").GetText(),
         L"\r\n0  0  0  \t1  1  1  \t2  2  2  \t\r\n"},
        {L"untextured corners", grey.FindElement(L"polylist").FindElement(L"p").GetText(),
         L"\r\n0  0     \t1  1     \t2  0     \t\r\n"},
        {L"edge", tex.FindElement(L"lines").FindElement(L"p").GetText(), L"\r\n3  7  \t\r\n"},
        {L"no edges", grey.FindElement(L"mesh").GetChild(4).GetText(), L"\tlines == 0\t"},
        {L"colour", tree.FindElement(L"library_effects").GetChild(1).FindElement(L"color").GetText(),
         L"0.752941 0.752941 0.752941 1.000000"},
        {L"vector", tex.FindElement(L"float_array").GetText().substr(0, 12), L"1 0.5 -0.25 "},
        {L"normals", grey.GetChild(1).GetChild(1).FindElement(L"float_array").GetText(), L"1e+16 0 0 \t0. 0 0"},
        {L"texture", tree.FindElement(L"init_from").GetText(), L"wood.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, c.got) << c.what;
    const Xml_E asset = tree.FindElement(L"asset");
    EXPECT_TRUE(asset.FindElement(L"unit").IsEmpty());
    EXPECT_TRUE(asset.FindElement(L"up_axis").IsEmpty());
    EXPECT_EQ(L"1", tex.FindElement(L"lines").GetAttributeValue(L"count"));
}

// The file: the tree form's bytes, expat reads it (names holding markup
// characters), true when written and false when it cannot be.
TEST_F(DAEWriteCSTest, StreamedFileAndFailure)
{
    const std::wstring path = m_dir / L"s.dae";
    const d3D_PgonsA model = PgonsModel(L"a&b<c\"d.png", L"n&<\"m");
    ASSERT_TRUE(PgonsA_ToDAE(model, path, L"", kFixedStamps));
    const std::string written = ReadSysFile(ToSysPath(path));
    // Only the text from the closing modified tag onwards is compared. Should the tag be missing,
    // substr throws on npos, so the test fails instead of comparing nothing.
    const std::string tree = Xml_Out::DocumentUtf8(Tree(model, path));
    // The clock may tick between the two.
    EXPECT_EQ(tree.substr(tree.find("</modified>")), written.substr(written.find("</modified>")));
    const ExpatRead read = ParseWithExpat(written);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ("n___m", read.values.at("geometry@id")[0]); // an XML identifier
    // Nothing creates the folder "missing", so the output file cannot be opened.
    EXPECT_FALSE(PgonsA_ToDAE(model, m_dir / L"missing\\a.dae"));
}

// Back through the program's reader (names, colours, points in Z-up
// millimetres) and through assimp's importer.
TEST_F(DAEWriteCSTest, ReadersReadItBack)
{
    const std::wstring path = m_dir / L"b.dae";
    ASSERT_TRUE(PgonsA_ToDAE(PgonsModel(L""), path, L"", kFixedStamps));
    const GonsA back = GonsA_FromDAE(path.c_str());
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(L"tex", back[0].GetName());
    // The mask leaves the top byte out of the comparison; only the three colour bytes count.
    EXPECT_EQ(0x0000FF, back[0].GetColor() & 0xFFFFFF);
    EXPECT_EQ(0xC0C0C0, back[1].GetColor() & 0xFFFFFF);
    ASSERT_EQ(3u, back[1].Points().size());
    EXPECT_NEAR(1000, back[1].Points()[1].x, 1e-9);
    // This point shows that the axis turn is undone: (0, 1000, 0) is stored as (0, 0, -1) and must
    // return with its 1000 in y, not in z.
    EXPECT_NEAR(1000, back[1].Points()[2].y, 1e-9);

    // No post-processing flags, so the faces are counted as the importer makes them.
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    unsigned triangles = 0;
    // Faces with another number of indices, such as a two-index line, are passed over, which
    // leaves one triangle from each set.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
            triangles += scene->mMeshes[m]->mFaces[f].mNumIndices == 3;
    EXPECT_EQ(2u, triangles);
    // The caller owns the imported scene. The count above is checked with EXPECT, so a wrong
    // number still reaches this release.
    aiReleaseImport(scene);
}
