/*
 * Loads small .eud and .efk text files as models and checks what the loaders build, along with the
 * cardinal splines and the clean-up of solid models. Grid produces the text of a point group, and
 * Written stores it in the test's scratch folder and returns the wide path that the loaders take.
 * That folder object has to outlive the load. Where the clean-up may join triangles, the face
 * counts are checked as upper bounds, not exact numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "outline/PLFFileParts.h"
#include "parts/Parts1.h"
#include "tests/common/PointLists.h"
#include "tests/common/Scratch.h"

namespace {

using V3 = Vector3<double>;

// The name is given without a leading slash, since both paths add it. The path returned names the
// file just written.
std::wstring Written(const ScratchFolder& scratch, const std::string& name, const std::string& text)
{
    WriteSysFile(scratch.Path() + "/" + name, text);
    return scratch.WidePath("/" + name);
}

// One group: a header with the rows and columns, then a line per point with x running fastest. The
// heights (r * c) % 3 vary between 0 and 2, so the surface is not flat and its triangles can't all
// merge into one face.
std::string Grid(int rows, int columns)
{
    std::string text = "C," + std::to_string(rows) + "," + std::to_string(columns) + "\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            text += std::to_string(c) + "," + std::to_string(r) + "," + std::to_string((r * c) % 3) + "\n";
    return text;
}

} // namespace

TEST(CardinalSplineTest, PiecesAndRepeats)
{
    const Vector3List three = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // Each of the two spans gives 2 + 1 = 3 points with both ends included, 6 in all. The inner
    // point therefore stands at index 2 as the end of the first span and at 3 as the start of the
    // second.
    const Vector3List out = CardinalSpline(three, 2, 0.5);
    ASSERT_EQ(6u, out.size());
    EXPECT_TRUE(V3::IsNear(three[0], out[0]));
    EXPECT_TRUE(V3::IsNear(three[1], out[2]));
    EXPECT_TRUE(V3::IsNear(three[1], out[3])) << "inner points repeat";
    EXPECT_TRUE(V3::IsNear(three[2], out[5]));
    EXPECT_FALSE(V3::IsNear(out[1], V3{0.5, 0.5, 0})) << "a curve, not the chord";
    // Two points have no bend to smooth and come back as two, whatever the count asked for.
    const Vector3List two = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(two.size(), CardinalSpline(two, 8, 0.5).size());
    // A count below 2 is raised to 2.
    EXPECT_EQ(6u, CardinalSpline(three, 0, 0.5).size());
    // A span of no length still gives its 4 + 1 points, all on the same spot.
    const Vector3List same = CardinalSegment({0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, 4, 0.5);
    ASSERT_EQ(5u, same.size());
    for (const V3& p : same)
        EXPECT_TRUE(V3::IsNear(p, V3{1, 1, 1}));
    // Catmull-Rom through equally spaced collinear points stays on the line.
    const Vector3List line = CardinalSegment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 4, 0.5);
    EXPECT_NEAR(1.5, line[2].x, 1e-12);
    // A closed outline takes its neighbour across the seam.
    const Vector3List closed = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    // Differs from the closed list only in its last point, which is moved by 0.001 so that the
    // ends no longer meet. The first span doesn't otherwise depend on that point, so any
    // difference at index 1 comes from the neighbour across the seam.
    const Vector3List open = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.001, 0}};
    EXPECT_FALSE(V3::IsNear(CardinalSpline(closed, 4, 0.5)[1], CardinalSpline(open, 4, 0.5)[1]));
}

TEST(CardinalSplineTest, SurfaceSmoothsBothWays)
{
    const Vector3Lists rows = {{{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}, {{0, 1, 0}, {1, 1, 2}, {2, 1, 0}},
                               {{0, 2, 0}, {1, 2, 1}, {2, 2, 0}}};
    // Three points have two spans of 2 + 1 points each, so rows and columns both grow to 6.
    const Vector3Lists out = CardinalSurface(rows, 2);
    // Three points a way become six each way.
    ASSERT_EQ(6u, out.size());
    for (const Vector3List& r : out)
        EXPECT_EQ(6u, r.size());
}

TEST(PLFFilePartsTest, EudSmallGroupBecomesBSplineFace)
{
    ScratchFolder scratch;
    // The first line gives the number of points in the group.
    const std::wstring path = Written(scratch, "five.eud", "5\n0,0,0\n1,2,0\n2,0,1\n3,2,0\n4,0,0\n");
    const PartsA model = eud_To_PartsA(path, -1, -1);
    ASSERT_EQ(1, model.GetSize());
    const Parts1 part = model.GetAt(0);
    EXPECT_EQ(5, part.GetPointCount());
    EXPECT_EQ(1, part.GetFace0Count());
    EXPECT_EQ(0, part.GetFaceCount());
    EXPECT_EQ(0, part.GetPenStyle());
    // Mode 0 keeps the five points as the outline: the smoothed one has more.
    const PartsA raw = eud_To_PartsA(path, 0, -1);
    EXPECT_GT(model.GetVertexCount(), raw.GetVertexCount());
}

TEST(PLFFilePartsTest, EudLargeFirstGroupFixesModeZero)
{
    ScratchFolder scratch;
    // Two groups in one file: 100 points first, then 6. The size of the first one settles the mode
    // for both.
    const std::wstring big = Written(scratch, "big.eud", Grid(10, 10) + Grid(2, 3));
    const PartsA model = eud_To_PartsA(big, -1, -1);
    ASSERT_EQ(2, model.GetSize());
    EXPECT_EQ(100, model.GetAt(0).GetPointCount());
    // Raw 10 x 10 grid lofted: 9 x 9 quads as two triangles each (before
    // the clean-up joins coplanar ones), never more.
    EXPECT_LE(model.GetAt(0).GetFaceCount(), 2 * 81);
    EXPECT_GT(model.GetAt(0).GetFaceCount(), 0);
    // The second group, small, is not smoothed either: its 2 x 3 grid keeps
    // its 6 points and at most 4 triangles.
    EXPECT_LE(model.GetAt(1).GetFaceCount(), 4);
    EXPECT_NE(model.GetAt(0).GetPenColor(), model.GetAt(1).GetPenColor());
}

TEST(PLFFilePartsTest, EfkFlatModelGetsNoEdges)
{
    ScratchFolder scratch;
    const std::wstring path = Written(scratch, "flat.efk", "F\n0,0,0\n10,0,0\n10,10,0\n0,10,0\n");
    const PartsA model = efk_To_PartsA(path);
    ASSERT_EQ(1, model.GetSize());
    // The model is named after the whole path, not just the file name.
    EXPECT_EQ(path, std::wstring(model.GetName().GetString()));
    EXPECT_EQ(0, model.GetEdgeCount());
}

TEST(PLFFilePartsTest, CleanUpSolidPartsA)
{
    PartsA flat;
    Parts1 face;
    face.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0);
    flat.Add(face);
    // The result is 1 even though nothing changes. The value 0 is returned when the model has no
    // 3D faces at all, as in the next case.
    EXPECT_EQ(1, CleanUpSolidPartsA(flat, false));
    EXPECT_EQ(0, flat.GetEdgeCount()) << "a flat model is left alone";

    PartsA solid;
    Parts1 points;
    points.AddPoints(P3AOf({{0, 0, 0}, {1, 1, 1}}));
    solid.Add(points);
    EXPECT_EQ(0, CleanUpSolidPartsA(solid, false)) << "no 3D faces";

    PartsA cube;
    Parts1 box;
    box.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    cube.Add(box);
    const int faces = cube.GetFaceCount();
    ASSERT_GT(faces, 0);
    // Edges can be shown to come from the clean-up only if the box had none to begin with.
    if (cube.GetEdgeCount() == 0) {
        EXPECT_EQ(1, CleanUpSolidPartsA(cube, false));
        EXPECT_GT(cube.GetEdgeCount(), 0);
    }
    EXPECT_EQ(1, CleanUpSolidPartsA(cube, true));
}
