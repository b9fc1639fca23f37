/*
 * Checks the AC3D reader at three levels: the parsing of single lines, the raw objects of
 * AC3D_Read, and the finished models of GonsA_FromAC3D and PgonsA_FromAC3D. The input is either a
 * fixture file or text written to a temporary folder. Raw objects keep the file's own axes and
 * material indices, while the models carry turned points, one colour or texture per set, and
 * corner indices into their lists.
 */
#include <gtest/gtest.h>

#include "meshio/AC3D.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

// The file name is fixed, so a test that needs two files at once needs two folders.
std::wstring WriteAc(const TempFolder& dir, const std::string& text)
{
    const std::wstring path = dir / L"model.ac";
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

} // namespace

TEST(AC3DTest, MaterialLines)
{
    struct Case {
        const wchar_t* line;
        // Red sits in the lowest byte and fractions are cut off: 0.5 * 255 = 127.5 gives 7F. A
        // value above 1 keeps only its low byte: 2 * 255 = 510 = 0x1FE gives FE. A line that can't
        // be read gives white.
        int color;
    } cases[] = {
        {L"MATERIAL \"m\" rgb 0.5 0.5 0.5  amb 0.2 0.2 0.2", 0x7F7F7F},
        {L"MATERIAL \"m\" rgb 0.5 0.5 0.5", 0xFFFFFF}, // ends after the numbers
        {L"MATERIAL \"m\" amb 0.5 0.5 0.5 x", 0xFFFFFF},
        {L"MATERIAL \"rgb red\" rgb 1 0.5 0 amb 0 0 0", 0x007FFF}, // "rgb" inside the name is no keyword
        {L"MATERIAL \"wrap\" rgb 2 0.25 1 amb", 0xFF3FFE},
        {L"MATERIAL \"unclosed rgb 1 1 1 amb", 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AC3D_MaterialColor(c.line), c.color) << c.line;
    // Both spaces inside the quotes must survive; splitting the line at blanks would lose one.
    EXPECT_EQ(AC3D_QuotedValue(L"name \"a  poly\" x"), L"a  poly");
    EXPECT_EQ(AC3D_QuotedValue(L"texture \"open ended"), L"open ended");
    // Without quotes the value is the second word alone.
    EXPECT_EQ(AC3D_QuotedValue(L"name plain words"), L"plain");
    EXPECT_EQ(AC3D_QuotedValue(L"name"), L"");
}

TEST(AC3DTest, PolyInsideGroupWithLocAndSurfacesAtTheEnd)
{
    const std::wstring path = Fixture("group.ac");
    const AC3D_File file = AC3D_Read(path.c_str());
    EXPECT_EQ(file.materials, (std::vector<int>{0x7F7F7F, 0xFFFFFF, 0xFF3FFE}));
    ASSERT_EQ(file.objects.size(), 1u);
    const AC3D_Object& o = file.objects[0];
    EXPECT_EQ(o.name, L"a  poly");
    EXPECT_EQ(o.texture, L"my tex.png");
    ASSERT_EQ(o.points.size(), 4u);
    EXPECT_TRUE(Near(o.points[0], {1, 2, 3}));
    // The "numsurf" block runs to the end of the file: its last surface stays.
    ASSERT_EQ(o.surfaces.size(), 2u);
    // An index into the materials above, counted from 0, so it means 0xFF3FFE.
    EXPECT_EQ(o.surfaces[1].material, 2);
    EXPECT_EQ(o.surfaces[1].refs, (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(Near({o.surfaces[1].texCoords[2].x, o.surfaces[1].texCoords[2].y, 0}, {0, 1, 0}));

    const GonsA model = GonsA_FromAC3D(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    ASSERT_EQ(model.size(), 1u);
    const Gons1& part = model[0];
    EXPECT_EQ(part.GetName(), L"a  poly");
    EXPECT_EQ(part.GetColor(), -1); // textured
    EXPECT_EQ(part.GetTexture(), GetFolder(path) + L"\\my tex.png");
    // The model turns the file's (x, y, z) into (x, -z, y), so (1, 2, 3) becomes (1, -3, 2).
    EXPECT_TRUE(Near(part.Points()[0], {1, -3, 2}));
    ASSERT_EQ(part.Faces().size(), 2u);
    EXPECT_EQ(Vertices(part.Faces()[1]), (std::vector<int>{0, 2, 3}));
    // Texture coordinates are stored per corner, not per point: the first face takes entries 0 to
    // 2, so the third corner of the second face has 3 + 2 = 5.
    EXPECT_EQ(part.Faces()[1][2].z, 5);
    EXPECT_EQ(part.TexCoordList().size(), 6u);
    EXPECT_EQ(part.NormalList().size(), 6u);

    const d3D_PgonsA sets = PgonsA_FromAC3D(path.c_str());
    ASSERT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(sets.GetAt(0).GetColor(), -1);
    EXPECT_EQ(sets.GetAt(0).GetName(), L"a  poly");
    EXPECT_EQ(sets.GetName(), path);
}

TEST(AC3DTest, ColoursCountsAndEmptyBlocks)
{
    TempFolder dir;
    // The unreadable line among the vertices does not use up one of the three announced, and the
    // light gives no set.
    const std::wstring path = WriteAc(dir, "AC3Db\n"
                                         "MATERIAL \"a\" rgb 1 0 0 amb 0 0 0\n"
                                         "MATERIAL \"b\" rgb 0 1 0 amb 0 0 0\n"
                                         "OBJECT poly\nname first\nnumvert 3\n0 0 0\nskipped\n1 0 0\n0 1 0\n"
                                         "numsurf 3\nSURF 0\nmat 1\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
                                         "SURF 0\nmat 5\nrefs 3\n2 0 0\n1 0 0\n0 0 0\n"
                                         "SURF 0\nrefs 0\nkids 0\n"
                                         "OBJECT light\nOBJECT poly\nkids 0\n");
    const GonsA model = GonsA_FromAC3D(path.c_str());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].GetColor(), 0x00FF00); // material 5 does not exist
    EXPECT_EQ(model[0].Points().size(), 3u);
    ASSERT_EQ(model[0].Faces().size(), 2u); // a surface without refs is dropped
    EXPECT_EQ(model[0].Faces()[0][2].x, 2);
    EXPECT_EQ(model[0].Faces()[0][2].z, 2);
    // A poly without points or surfaces still gives a set, in white.
    EXPECT_EQ(model[1].GetColor(), 0xFFFFFF);
    EXPECT_TRUE(model[1].Points().empty());
    EXPECT_EQ(PgonsA_FromAC3D(path.c_str()).GetCount(), 2);
}

TEST(AC3DTest, RefsBeyondThePointsAndMissingFiles)
{
    TempFolder dir;
    const std::wstring path = WriteAc(dir, "AC3Db\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nSURF 0\nrefs 3\n0 0 0\n7 0 0\n-2 0 0\n");
    const GonsA model = GonsA_FromAC3D(path.c_str());
    ASSERT_EQ(model.size(), 1u);
    // Refs outside the points are dropped from their face.
    EXPECT_EQ(Vertices(model[0].Faces()[0]), (std::vector<int>{0}));
    // The face cut down to one corner is still counted here.
    EXPECT_EQ(PgonsA_FromAC3D(path.c_str()).GetAt(0).GetCount(), 1);
    EXPECT_TRUE(GonsA_FromAC3D((dir / L"missing.ac").c_str()).empty());
}
