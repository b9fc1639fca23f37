// Holes joined to their enclosing contour: a synthetic square with a
// square hole, real glyphs with one and two holes, glyphs left alone, and
// the grid-searched sweeps against the plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "outline/HoleBridge.h"
#include "tests/outline/GlyphFixtures.h"

namespace {

// Repeats the first point at the end, so four corners give a record of five points. The list must
// not be empty, since the first point is read without a check.
PLF_Rec Contour(std::initializer_list<std::pair<double, double>> pts)
{
    PLF_Rec r;
    r.kind = 'L';
    for (const auto& [x, y] : pts)
        r.points.push_back({x, y, 0, 1});
    r.points.push_back(r.points.front());
    return r;
}

std::vector<P2> XY(const PLF_Rec& r)
{
    std::vector<P2> out;
    for (const auto& p : r.points)
        out.emplace_back(p.x, p.y);
    return out;
}

// Counts the records of one kind that have points, or those that have none. Kind 0 without points
// is the mark of a hole that has been joined to its contour.
int Count(const PLF_List& list, uint16_t kind, bool withPoints)
{
    return int(std::count_if(list.begin(), list.end(),
                             [&](const PLF_Rec& r) { return r.kind == kind && r.points.empty() != withPoints; }));
}

// The record runs ..., P, Q, around the ring of the hole, Q, P, ... once.
void ExpectBridgeWalk(const PLF_Rec& joined, const PLF_Rec& hole)
{
    const std::vector<P2> pts = XY(joined);
    const std::vector<P2> ring = XY(hole);
    const size_t ringSize = ring.size() - 1; // without the closing point
    int walks = 0;
    // The window covers P, Q, the rest of the ring, Q again and P again. With a ring of 4 the
    // second Q is at i + 5 and the second P at i + 6, so for 11 points i runs from 0 to 4.
    for (size_t i = 0; i + ringSize + 2 < pts.size(); ++i) {
        const P2 p = pts[i], q = pts[i + 1];
        // Q must be a corner of the hole; otherwise a repeat elsewhere on the joined contour could
        // pass for a bridge.
        if (std::find_if(ring.begin(), ring.end(), [&](const P2& r) { return r.IsEqual(q); }) == ring.end())
            continue;
        if (pts[i + ringSize + 1].IsEqual(q) && pts[i + ringSize + 2].IsEqual(p))
            ++walks;
    }
    EXPECT_EQ(1, walks);
}

TEST(PLF_Check_hole, SquareWithSquareHole)
{
    const PLF_Rec outer = Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Listed clockwise, against the counter-clockwise outer square. The opposite turn is what
    // marks it as a hole.
    const PLF_Rec hole = Contour({{3, 3}, {3, 7}, {7, 7}, {7, 3}});
    const PLF_List out = PLF_Check_hole({outer, hole});
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(1, Count(out, 'L', true));
    EXPECT_EQ(1, Count(out, 0, false)); // the hole's record, emptied
    const PLF_Rec& joined = out[0].points.empty() ? out[1] : out[0];
    EXPECT_EQ(11u, joined.points.size()); // closed outer, P again, closed ring
    // The bridge is walked once each way, so its two passes cancel. What remains is the outer
    // square less the hole, doubled: 2 * (100 - 16) = 168.
    EXPECT_DOUBLE_EQ(2 * (100 - 16), SignedArea2(joined));
    ExpectBridgeWalk(joined, hole);
    // Same again with the hole listed first.
    const PLF_List swapped = PLF_Check_hole({hole, outer});
    EXPECT_EQ(1, Count(swapped, 'L', true));
    EXPECT_DOUBLE_EQ(2 * (100 - 16), TotalArea2(swapped));
}

// Letters with one and two holes: one contour per outer contour, every
// hole an emptied record, the filled area kept.
TEST(PLF_Check_hole, RealGlyphsBridgeEveryHole)
{
    struct Case {
        wchar_t ch;
        int outer, inner;
    } cases[] = {{L'O', 1, 1}, {L'B', 1, 2}, {L'8', 1, 2}, {L'A', 1, 1}, {L'回', 2, 2}};
    for (const Case& c : cases) {
        const PLF_List raw = RawGlyph(c.ch);
        // Pins the contour counts of the raw glyph first, so that a different font shows up here
        // and not as a bridging error.
        ASSERT_EQ(c.outer, OuterContours(raw)) << char(c.ch);
        ASSERT_EQ(c.inner, InnerContours(raw)) << char(c.ch);
        const PLF_List out = PLF_Check_hole(raw);
        EXPECT_EQ(raw.size(), out.size());
        EXPECT_EQ(c.outer, Count(out, 'L', true)) << int(c.ch);
        EXPECT_EQ(c.inner, Count(out, 0, false)) << int(c.ch);
        EXPECT_NEAR(TotalArea2(raw), TotalArea2(out), 1e-6 * std::fabs(TotalArea2(raw)));
        // With every hole joined, only contours that turn the outer way are left.
        EXPECT_TRUE(IsSingleOrientation(out));
    }
    const PLF_List o = RawGlyph(L'O');
    const PLF_List joined = PLF_Check_hole(o);
    // This glyph has a single hole, so the one record that still has points must contain the walk
    // around it.
    const PLF_Rec hole = SplitByOrientation(o).first[0];
    for (const PLF_Rec& r : joined)
        if (!r.points.empty())
            ExpectBridgeWalk(r, hole);
}

TEST(PLF_Check_hole, LeavesSingleOrientationAndSingleContours)
{
    // All contours of these glyphs turn the same way, so there is no hole to join, and the list
    // must come back equal, point for point.
    for (const wchar_t ch : {L'二', L'1', L'I'}) {
        const PLF_List raw = RawGlyph(ch);
        ASSERT_TRUE(IsSingleOrientation(raw));
        EXPECT_EQ(raw, PLF_Check_hole(raw));
    }
    const PLF_List one = {Contour({{0, 0}, {1, 0}, {0, 1}})};
    EXPECT_EQ(one, PLF_Check_hole(one));
    EXPECT_TRUE(PLF_Check_hole({}).empty());
}

// Degenerate contours: nothing to triangulate gives no bridge and no harm.
TEST(PLF_Check_hole, DegenerateContoursSurvive)
{
    // The second contour is one repeated point and the third lies on a line, so neither encloses
    // an area. The fourth is a points record, and the last is a proper hole. The list must keep
    // its length and the points record its place.
    PLF_List list = {Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Contour({{3, 3}, {3, 3}, {3, 3}}),
                     Contour({{4, 4}, {6, 6}, {5, 5}}), PLF_Rec('P', {{5, 5, 0, 1}}),
                     Contour({{2, 2}, {2, 8}, {8, 8}, {8, 2}})};
    const PLF_List out = PLF_Check_hole(list);
    EXPECT_EQ(list.size(), out.size());
    EXPECT_EQ('P', out[3].kind);
}

TEST(PLF_Check_hole, GridSweepsGiveThePlainResult)
{
    // The two searches must agree on the whole result, including which bridge they pick, not just
    // on the area.
    for (const wchar_t ch : std::wstring(L"鬱龍驚識翻B8@%回國")) {
        const PLF_List raw = RawGlyph(ch);
        EXPECT_EQ(PLF_Check_hole(raw, HoleSearch::Scan), PLF_Check_hole(raw, HoleSearch::Grid)) << int(ch);
    }
    // Thirty-six holes 10 wide, set 15 apart, leave equal gaps of 5 in both directions. Many
    // bridges are therefore equally long, and both searches have to settle such ties alike.
    PLF_List nested = {Contour({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double x = 5 + 15 * i, y = 5 + 15 * j;
            nested.push_back(Contour({{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}}));
        }
    const PLF_List grid = PLF_Check_hole(nested, HoleSearch::Grid);
    EXPECT_EQ(PLF_Check_hole(nested, HoleSearch::Scan), grid);
}

TEST(PLFSegments, PairsOfOutlinesAndFaces)
{
    const PLF_List list = {Contour({{0, 0}, {1, 0}, {0, 1}}), PLF_Rec('F', {{0, 0, 5, 1}, {0, 2, 5, 1}}),
                           PLF_Rec('P', {{0, 0, 0, 1}, {1, 1, 0, 1}}), PLF_Rec('L', {{9, 9, 0, 1}})};
    // The closed triangle has 4 points and gives 3 segments. The face adds its single pair only
    // when the flag is set, which makes 4. Points records and a line of one point give none.
    EXPECT_EQ(3u, PLFSegments(list, 12, false).size());
    EXPECT_EQ(4u, PLFSegments(list, 12, true).size());
}

TEST(SpliceHole, RefusesBridgesNotOnTwoContours)
{
    const PLF_List list = {Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Contour({{3, 3}, {3, 7}, {7, 7}, {7, 3}})};
    EXPECT_EQ(list, SpliceHole(list, {{0, 0}, {5, 5}}));   // Q on no contour
    EXPECT_EQ(list, SpliceHole(list, {{0, 0}, {10, 0}}));  // both on the outer one
    // Both ends are corners of different contours, so the splice goes ahead. The outer record
    // takes 5 + 1 + 5 = 11 points, and the hole's record stays in the list, emptied, so later
    // indices don't shift.
    const PLF_List joined = SpliceHole(list, {{0, 0}, {3, 3}});
    EXPECT_EQ(0, joined[1].kind);
    EXPECT_TRUE(joined[1].points.empty());
    EXPECT_EQ(11u, joined[0].points.size());
}

} // namespace
