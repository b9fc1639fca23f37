/*
 * Checks the two readers of MQO model files, GonsA_FromMQO and PgonsA_FromMQO, and the helpers
 * that read face attributes and materials. Fixture files cover full models; small models written
 * to a scratch folder and texts passed straight to the helpers cover the edge cases. The readers
 * split each object by material, and the checks follow that split through names, colours, points
 * and corner indices.
 */
#include <gtest/gtest.h>

#include "meshio/MQO.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

// The file name is fixed, so a second call with the same folder writes to the same path: read one
// model before writing the next.
std::wstring WriteMqo(const TempFolder& dir, const std::string& text)
{
    const std::wstring path = dir / L"model.mqo";
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

std::vector<int> TexIndices(const GonsFace& face)
{
    std::vector<int> t;
    for (const GonsCorner& c : face)
        t.push_back(c.z);
    return t;
}

std::vector<std::wstring> Names(const GonsA& model)
{
    std::vector<std::wstring> names;
    for (const Gons1& g : model)
        names.push_back(g.GetName());
    return names;
}

const char* const kTwoMaterials = "Metasequoia Document\nMaterial 2 {\n\ta col(1 0 0 1)\n\tb col(0 1 0 1)\n}\n";

} // namespace

TEST(MQOTest, BoxFixtureInBothForms)
{
    const std::wstring path = Fixture("box.mqo");
    const GonsA model = GonsA_FromMQO(path.c_str());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(Names(model), (std::vector<std::wstring>{L"box_a", L"box_b", L"Undefined"}));
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    // Alpha is the top byte and red the lowest, so this is opaque red; col(0 0 1 1) gives
    // 0xFFFF0000 in the last test.
    EXPECT_EQ(uint32_t(model[0].GetColor()), 0xFF0000FFu);
    EXPECT_EQ(uint32_t(model[1].GetColor()), 0xFF7F7F7Fu);
    EXPECT_EQ(model[1].GetTexture(), GetFolder(path) + L"\\stone.png"); // resolved beside the model
    EXPECT_EQ(model[2].GetColor(), 0x0000FFFF);      // yellow
    // The first set has one face of four corners and still 8 points, so points its face does not
    // use stay in the list.
    for (const Gons1& g : model)
        EXPECT_EQ(g.GetCountPoint(), 8);
    // Corners reversed; texture coordinates (u, 1 - v) in corner order.
    ASSERT_EQ(model[0].Faces().size(), 1u);
    EXPECT_EQ(Vertices(model[0].Faces()[0]), (std::vector<int>{3, 2, 1, 0}));
    // The indices are reversed with the vertices while the coordinate list keeps its order, so
    // vertex 3 still takes coordinate 3.
    EXPECT_EQ(TexIndices(model[0].Faces()[0]), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(SameList2(model[0].TexCoordList(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(Vertices(model[2].Faces()[0]), (std::vector<int>{-1, 4, 0}));
    EXPECT_GT(model[0].GetCountNormal(), 0);
    EXPECT_EQ(model[2].GetCountNormal(), 0);
    // Y-up turned to Z-up: vertex 3, (0, 1, 0), ends at (0, 0, 1).
    EXPECT_TRUE(Near(model[0].Points()[3], {0, 0, 1}));

    const d3D_PgonsA pgons = PgonsA_FromMQO(path.c_str());
    ASSERT_EQ(pgons.GetCount(), 3);
    EXPECT_EQ(pgons.GetAt(0).GetName(), L"box_a");
    EXPECT_EQ(pgons.GetAt(2).GetName(), L"Undefined");
    // The second reader differs here: its Undefined set is red, where GonsA_FromMQO gives yellow.
    EXPECT_EQ(pgons.GetAt(2).GetColor(), 0x000000FF); // red
    EXPECT_EQ(pgons.GetAt(1).GetColor(), model[1].GetColor());
    EXPECT_EQ(pgons.GetAt(0).GetVertexCount(), 8);
    EXPECT_GT(pgons.GetAt(0).GetNormalCount(), 0);
    EXPECT_EQ(pgons.GetName(), path);
}

TEST(MQOTest, QuotedNamesKeepBlanksAndBrackets)
{
    const std::wstring path = Fixture("quoted.mqo");
    const GonsA model = GonsA_FromMQO(path.c_str());
    EXPECT_EQ(Names(model),
              (std::vector<std::wstring>{L"my {box} 1_white stone", L"my {box} 1_dark {gran} (b)"}));
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].GetColor(), -1); // col(1 1 1 1) stays 0xFFFFFFFF
    EXPECT_EQ(uint32_t(model[1].GetColor()), 0xFF191919u);
    EXPECT_EQ(model[1].GetTexture(), GetFolder(path) + L"\\a (1).png");
    EXPECT_EQ(PgonsA_FromMQO(path.c_str()).GetAt(1).GetName(), L"my {box} 1_dark {gran} (b)");
}

TEST(MQOTest, FaceAttributes)
{
    // M may come before or after V, and missing attributes leave material -1 and empty lists. UV
    // numbers are taken in pairs: eight give 4 coordinates, and the three of UV(0 0 1) give 1, the
    // last being left over.
    struct Case {
        const wchar_t* text;
        int material;
        std::vector<int> vertices;
        size_t texCoords;
    } cases[] = {
        {L"V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)", 0, {0, 1, 2, 3}, 4},
        {L"V(2 1 0) COL(4294967295)", -1, {2, 1, 0}, 0},
        {L"M(-3) V(5)", -3, {5}, 0},
        {L"UV(0 0 1) V(1 2", -1, {}, 1}, // an unclosed block is empty
        {L"", -1, {}, 0},
    };
    for (const Case& c : cases) {
        // Vertices come in the order of the text here; the reversal seen in the box test is not
        // part of this step.
        const MQO_Face f = MQO_ReadFaceAttributes(c.text);
        EXPECT_EQ(f.material, c.material) << c.text;
        EXPECT_EQ(f.vertices, c.vertices) << c.text;
        EXPECT_EQ(f.texCoords.size(), c.texCoords) << c.text;
    }
}

TEST(MQOTest, MaterialsAndObjectsEdgeCases)
{
    TempFolder dir;
    // No material block: every face goes to "Undefined".
    const std::wstring noMaterials =
        WriteMqo(dir, "Metasequoia Document\nObject \"o\" {\n vertex 3 {\n 0 0 0\n 1 0 0\n 0 1 0\n }\n face 1 {\n"
                   " 3 V(0 1 2) M(0)\n }\n}\n");
    EXPECT_EQ(Names(GonsA_FromMQO(noMaterials.c_str())), (std::vector<std::wstring>{L"Undefined"}));

    // An object named like its material keeps the material's name; a later
    // vertex block replaces the points.
    const std::wstring named = WriteMqo(dir, std::string(kTwoMaterials) +
                                              "Object \"a\" {\n vertex 1 {\n 9 9 9\n }\n vertex 3 {\n 0 0 0\n 1 0 0\n"
                                              " 0 1 0\n }\n face 2 {\n 3 V(0 1 2) M(0)\n 3 V(0 2 1) M(1)\n }\n}\n"
                                              "Object \"b\" {\n vertex 3 {\n 0 0 0\n 1 0 0\n 0 1 0\n }\n face 1 {\n"
                                              " 3 V(0 1 2) M(1)\n }\n}\n");
    const GonsA model = GonsA_FromMQO(named.c_str());
    // Object a has faces of both materials and splits into two sets: material a matches the
    // object's name and gives a, material b gives a_b. Object b uses its namesake material and
    // gives b.
    EXPECT_EQ(Names(model), (std::vector<std::wstring>{L"a", L"a_b", L"b"}));
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetCountPoint(), 3);

    // A count beyond the material lines reads the lines there are.
    const Nst_E root = Nst_E_FromText(L"Material 5 {\r\n\"x y\" col(0 0 1 1)\r\n\r\nz\r\n}", L"{");
    const std::vector<Material> materials = MQO_ReadMaterial(root);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].GetName(), L"x y");
    EXPECT_EQ(uint32_t(materials[0].GetColor()), 0xFFFF0000u);
    EXPECT_EQ(materials[1].GetName(), L"z");
    EXPECT_EQ(materials[1].GetColor(), -1);

    const GonsA missing = GonsA_FromMQO((dir / L"missing.mqo").c_str());
    // The flag is set even when the file does not exist, so it cannot tell a failed read; empty()
    // does.
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(missing.GetFlag());
}
