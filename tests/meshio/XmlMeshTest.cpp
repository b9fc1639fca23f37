#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "meshio/DQV.h"
#include "meshio/X3D.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

std::wstring Fixture(const char* name) { return FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/" + name); }

std::wstring Write(const TempFolder& dir, const wchar_t* name, const std::string& text)
{
    const std::wstring path = dir / name;
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

std::vector<int> NormalIndices(const GonsFace& face)
{
    std::vector<int> n;
    for (const GonsCorner& c : face)
        n.push_back(c.y);
    return n;
}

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
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 2u);
    const Gons1& tri = model[0];
    EXPECT_EQ(tri.GetName(), L"tri");
    EXPECT_EQ(tri.GetColor(), kPgonsDefaultColor);
    // Seven indices: two triangles, index 0 is no point.
    ASSERT_EQ(tri.Faces().size(), 2u);
    EXPECT_EQ(Vertices(tri.Faces()[1]), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(TexIndices(tri.Faces()[0]), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(tri.NormalList().size(), 6u); // computed
    EXPECT_TRUE(Near(tri.Points()[2], {0, 0, 1})); // 0 1 0 turned

    const Gons1& flat = model[1];
    EXPECT_EQ(flat.GetName(), L"flat");
    EXPECT_EQ(flat.NormalList().size(), 3u);
    EXPECT_EQ(NormalIndices(flat.Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TexIndices(flat.Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Near(flat.NormalList()[0], {0, -1, 0}));
}

TEST(DQVTest, RootNameAndGeometryWithoutCoords)
{
    TempFolder dir;
    const GonsA upper = GonsA_FromDQV(Write(dir, L"a.dqv", "<DQV><geometry><coords>0 0 0</coords></geometry></DQV>").c_str());
    EXPECT_TRUE(upper.empty());
    EXPECT_EQ(upper.GetName(), L"");
    EXPECT_FALSE(upper.GetFlag());
    const GonsA bare = GonsA_FromDQV(Write(dir, L"b.dqv", "<dqv><geometry name=\"n\"><indices>1 2 3</indices></geometry></dqv>").c_str());
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].GetName(), L"");
    EXPECT_TRUE(bare[0].Faces().empty());
    const GonsA huge = GonsA_FromDQV(
        Write(dir, L"c.dqv", "<dqv><geometry><coords>0 0 0</coords><indices>-2147483648 2147483647 1</indices></geometry></dqv>").c_str());
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(Vertices(huge[0].Faces()[0]), (std::vector<int>{INT_MIN, 2147483646, 0}));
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
    const char* shape = "<Shape DEF=\"%s\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
                        "<IndexedFaceSet coordIndex=\"0 1 2 -1\"/>%s</Shape>";
    auto make = [&](const char* name, const std::string& inner) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, shape, name, inner.c_str());
        return std::string(buffer);
    };
    const std::string text = "<X3D><Scene>" + make("early", "") + "</Scene></X3D><!-- note -->\n<X3D><Scene>" +
                             make("outer", make("inner", "")) + "<Transform>" + make("last", "") +
                             "</Transform></Scene></X3D>";
    const GonsA model = GonsA_FromX3D(Write(dir, L"two.x3d", text).c_str());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetName(), L"outer");
    EXPECT_EQ(model[1].GetName(), L"inner");
    EXPECT_EQ(model[2].GetName(), L"last");
    EXPECT_EQ(model[0].Faces().size(), 1u);
}

TEST(X3DTest, NormalRulesTable)
{
    struct Case {
        const char* faceSet;
        const char* normals;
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
    ASSERT_EQ(computed.size(), 2u);
    EXPECT_EQ(computed[0].NormalList().size(), 3u);
    EXPECT_TRUE(Near(computed[0].NormalList()[0], {0, -1, 0}));
    EXPECT_TRUE(computed[1].Points().empty());
    EXPECT_TRUE(GonsA_FromX3D(Write(dir, L"r.x3d", "<x3d><Scene/></x3d>").c_str()).empty());
    // Texture indices without texture coordinates, or beyond them, are none.
    const GonsA textured = GonsA_FromX3D(
        Write(dir, L"t.x3d", "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2 -1 2 1 0\" texCoordIndex=\"0 1 2 -1 "
                             "5 1 0\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/><TextureCoordinate point=\"0 0 1 0\"/>"
                             "</IndexedFaceSet></Shape><Shape><IndexedFaceSet coordIndex=\"0 1 2\" texCoordIndex=\"0 1 2\">"
                             "<Coordinate point=\"0 0 0 1 0 0 0 1 0\"/></IndexedFaceSet></Shape></Scene></X3D>")
            .c_str());
    ASSERT_EQ(textured.size(), 2u);
    EXPECT_EQ(TexIndices(textured[0].Faces()[0]), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(TexIndices(textured[0].Faces()[1]), (std::vector<int>{-1, 1, 0}));
    EXPECT_EQ(TexIndices(textured[1].Faces()[0]), (std::vector<int>{-1, -1, -1}));
}
