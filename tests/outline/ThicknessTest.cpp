// Thickness of flat polyline sets: caps and walls of squares either way
// round, holes, bridges, heights, sets off the z = 0 plane, and the hashed
// reverse-segment search against the scan.
#include <gtest/gtest.h>

#include <cstring>

#include "outline/HoleBridge.h"
#include "outline/Thickness.h"
#include "tests/outline/GlyphFixtures.h"
#include "tests/outline/SolidCheck.h"

namespace {

PLF_Rec Rec(uint16_t kind, std::initializer_list<std::tuple<double, double, double>> pts)
{
    PLF_Rec r;
    r.kind = kind;
    for (const auto& [x, y, z] : pts)
        r.points.push_back({x, y, z, 1});
    return r;
}

// Both orders start at the same corner and repeat it at the end, so the outline is closed either
// way.
PLF_Rec Square(double z, bool ccw)
{
    return ccw ? Rec('L', {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}, {0, 0, z}})
               : Rec('L', {{0, 0, z}, {0, 1, z}, {1, 1, z}, {1, 0, z}, {0, 0, z}});
}

// A set drops the closing repeat, the starting corner and the direction, so direction has to be
// checked apart from this, through SignedArea2.
std::set<Vertex> Corners(const PLF_Rec& r)
{
    std::set<Vertex> out;
    for (const auto& p : r.points)
        out.insert(VertexOf(p));
    return out;
}

TEST(ThickenOutlineSets, SquareEitherWayRound)
{
    for (const bool ccw : {true, false}) {
        // The result holds the top cap, the bottom cap and the walls, in that order.
        const PLF_Sets out = ThickenOutlineSets({{Square(0, ccw)}}, 1);
        ASSERT_EQ(3u, out.size()) << ccw;
        ASSERT_EQ(1u, out[0].size());
        EXPECT_EQ('F', out[0][0].kind);
        EXPECT_EQ((std::set<Vertex>{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}), Corners(out[0][0]));
        EXPECT_GT(SignedArea2(out[0][0]), 0); // top faces +z
        EXPECT_EQ((std::set<Vertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), Corners(out[1][0]));
        EXPECT_LT(SignedArea2(out[1][0]), 0); // bottom faces -z
        EXPECT_EQ(4u, out[2].size());
        const SolidCount c = CountSolid(out);
        EXPECT_EQ(0, c.openEdges);
        // A box has 8 vertices, 12 edges and 6 faces: 8 - 12 + 6 = 2.
        EXPECT_EQ(2, c.Euler());
    }
}

TEST(ThickenOutlineSets, SeparateHoleGivesWallsOnly)
{
    const PLF_Rec outer = Rec('L', {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}, {0, 0, 0}});
    // Runs opposite to the outer square. With the two outlines left separate no caps come out,
    // just one list of 4 + 4 walls.
    const PLF_Rec hole = Rec('L', {{3, 3, 0}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}, {3, 3, 0}});
    const PLF_Sets out = ThickenOutlineSets({{outer, hole}}, 2);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(8u, out[0].size());
}

TEST(SideWallsOfPLFList, RecordKindsAndClosing)
{
    // A segment whose reverse also occurs gives no wall: in A, B, C, B, A the four cancel in
    // pairs. Passing 'F' closes the open A, B, C with C to A, so 2 + 1 = 3 walls, but leaves two
    // points at a single wall.
    struct Case {
        const char* name;
        PLF_Rec rec;
        size_t walls;
    } cases[] = {
        {"two distinct points", Rec('L', {{0, 0, 0}, {1, 0, 0}}), 1},
        {"two equal points", Rec('L', {{1, 1, 0}, {1, 1, 0}}), 0},
        {"points record", Rec('P', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0},
        {"one point", Rec('L', {{0, 0, 0}}), 0},
        {"open A, B, C", Rec('L', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 3},
        {"A, B, C, B, A", Rec('L', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}), 0},
        {"face kind", Rec('F', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.walls, SideWallsOfPLFList({c.rec}, 1, 'F').size()) << c.name;
    // Only the face kind closes an open record.
    EXPECT_EQ(2u, SideWallsOfPLFList({cases[4].rec}, 1, 'L').size());
}

TEST(SegmentWallQuad, HeightZeroTakesTheSegmentLength)
{
    // The length of (3, 4) is 5, and corners 2 and 3 are the upper ones. A height other than 0 is
    // added to the base instead: 2 + 1.5 = 3.5.
    const WallQuad q = SegmentWallQuad({0, 0, 0}, {3, 4, 0}, 0);
    EXPECT_EQ(5, q[2].z);
    EXPECT_EQ(5, q[3].z);
    const WallQuad r = SegmentWallQuad({0, 0, 2}, {1, 0, 2}, 1.5);
    EXPECT_EQ(3.5, r[2].z);
    EXPECT_EQ(0, r[1].y);
}

// A set lying in z = c is thickened in its own plane: the bottom cap lies
// at c, not at -c, and the solid is closed.
TEST(ThickenOutlineSets, SetInPlaneZcStaysThere)
{
    for (const bool ccw : {true, false}) {
        const PLF_Sets out = ThickenOutlineSets({{Square(5, ccw)}}, 1);
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ((std::set<Vertex>{{0, 0, 6}, {1, 0, 6}, {1, 1, 6}, {0, 1, 6}}), Corners(out[0][0]));
        EXPECT_EQ((std::set<Vertex>{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}), Corners(out[1][0]));
        EXPECT_EQ(0, CountSolid(out).openEdges) << ccw;
    }
}

TEST(SegmentWalls, HashGivesTheScanWalls)
{
    std::vector<Vector3List> cases;
    for (const wchar_t ch : std::wstring(L"B8回鬱龍")) {
        for (const PLF_Rec& r : PLF_Check_hole(RawGlyph(ch)))
            if (!r.points.empty())
                cases.push_back(Vector3ListFromDouble4(r.points));
    }
    // The segment and its reverse occur twice each, so both searches must also treat duplicates
    // alike.
    cases.push_back({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}); // repeated segments
    cases.push_back({{0, 0, -0.0}, {1, 0, 0}, {0, 0, 0}});                     // -0 and +0 are one point
    // A NaN equals nothing under ==, so the segment to it and the one back are no reverse pair by
    // value, though their bits match. The hash has to decide this as the scan does.
    cases.push_back({{0, 0, 0}, {NAN, 0, 0}, {0, 0, 0}});
    for (const Vector3List& pts : cases) {
        const auto a = SegmentWalls(pts, 2), b = SegmentWallsByScan(pts, 2);
        ASSERT_EQ(b.size(), a.size());
        // Bit for bit: the same walls of the same points, NaN included.
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(WallQuad))) << i;
    }
}

TEST(CloseOutline3, AppendsTheFirstWhenOpen)
{
    // Three open points gain a fourth; a list already ending on its first point stays at three,
    // and an empty one has no first point to append.
    EXPECT_EQ(4u, CloseOutline3({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}).size());
    EXPECT_EQ(3u, CloseOutline3({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}).size());
    EXPECT_TRUE(CloseOutline3({}).empty());
}

} // namespace
