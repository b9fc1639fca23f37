// Flattening of native glyph outlines: the step table, the Bézier samples,
// a hand-built buffer to its exact points, bounded reading of bad buffers,
// and the placing of finished outlines.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/TextOutlines.h"
#include "tests/outline/NativeBuffer.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Drops z and w, so the tables can list plain pairs. The pairs are compared exactly, which is why
// the expected samples are chosen to be exact binary fractions.
Pts XYOf(const PLF_Rec& r)
{
    Pts out;
    for (const auto& p : r.points)
        out.emplace_back(p.x, p.y);
    return out;
}

Pts XYOf(const std::vector<P2>& pts)
{
    Pts out;
    for (const P2& p : pts)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(CurveStepCount, PiecesFollowTheBend)
{
    // The middle point b is the control, and the count follows the angle at b between a and c. The
    // sharper that angle, the more pieces: 0.3 radians gives 20, a right angle 4, 2.2 radians 2.
    // Angle 0, where the curve folds back on itself, is the exception with 2, and a control that
    // coincides with an end gives 4.
    struct Case {
        P2 a, b, c;
        int n;
    } cases[] = {
        {{0, 0}, {5, 0}, {10, 0}, 2},                                      // control on the chord: straight
        {{0, 0}, {0, 0}, {10, 0}, 4},                                      // control on an end
        {{10, 0}, {10, 10}, {0, 10}, 4},                                   // right angle
        {{0, 0}, {5, 5}, {10, 0}, 4},                                      // 90 degrees at the control
        {{0, 0}, {5, 0}, {0, 0}, 2},                                       // folds back: angle 0
        {{0, 0}, {0, 0}, {0, 0}, 4},                                       // all one point
        {{0, 0}, {10, 0}, {10 - std::cos(0.3), std::sin(0.3)}, 20},        // about 17 degrees
        {{1, 0}, {0, 0}, {std::cos(1.2), std::sin(1.2)}, 4},               // about 69 degrees: 2 x 2
        {{1, 0}, {0, 0}, {std::cos(2.2), std::sin(2.2)}, 2},               // about 126 degrees
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.n, CurveStepCount(c.a, c.b, c.c)) << c.b.x << "," << c.b.y << " " << c.c.x << "," << c.c.y;
}

TEST(BezierPoints, EndsAndCounts)
{
    // A negative piece count gives an empty list, not the bare end points.
    EXPECT_TRUE(QuadBezierPoints({0, 0}, {1, 1}, {2, 0}, -1).empty());
    // Two pieces give three points, both ends included. The middle one is at t = 0.5: a quarter of
    // each end plus half the control, so y = 0.5 * 2 = 1.
    const auto q = QuadBezierPoints({0, 0}, {1, 2}, {2, 0}, 2);
    EXPECT_EQ((Pts{{0, 0}, {1, 1}, {2, 0}}), XYOf(q));
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = (3 * 4 + 4) / 8 = 2 and y = (3 * 4 + 3 *
    // 4) / 8 = 3.
    const auto c = CubicBezierPoints({0, 0}, {0, 4}, {4, 4}, {4, 0}, 2);
    EXPECT_EQ((Pts{{0, 0}, {2, 3}, {4, 0}}), XYOf(c));
}

// A cubic record of six points is two Bézier pieces; the second starts at
// the record's third point.
TEST(FlattenCubic, SixPointRecordIsTwoPieces)
{
    // The current point comes first and the record's six points follow, which makes seven. The
    // pieces use points 0 to 3 and 3 to 6, and the joint (4,0) is kept from both, so the output
    // size is the plain sum of the two sample lists.
    const std::vector<P2> pts = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {4, -4}, {8, -4}, {8, 0}};
    const auto out = FlattenCubic(pts);
    const auto first = SampleCubicAuto(pts[0], pts[1], pts[2], pts[3]);
    const auto second = SampleCubicAuto(pts[3], pts[4], pts[5], pts[6]);
    ASSERT_EQ(first.size() + second.size(), out.size());
    EXPECT_EQ(XYOf(second).front(), XYOf(out)[first.size()]);
    EXPECT_EQ((std::pair<double, double>{4, 0}), XYOf(out)[first.size()]);
    // A cubic piece needs four points and a quadratic one three, start included. Shorter lists
    // give nothing, not a partial curve.
    EXPECT_TRUE(FlattenCubic({{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_TRUE(FlattenQSpline({{0, 0}, {1, 1}}).empty());
}

TEST(ParseGlyphOutline, HandBuiltBufferGivesTheTablePoints)
{
    const NativeBuffer b = TwoContourFixture();
    const PLF_List list = ParseGlyphOutline(b.bytes.data(), DWORD(b.bytes.size()));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ('L', list[0].kind);
    // Start, line end, four curve samples and the start again to close: 7 points. The curve bends
    // at a right angle and so has 4 pieces; its first sample, t = 0.25, is x = 0.5625 * 10 + 0.375
    // * 10 = 9.375. The joint (10,0) appears once, unlike in FlattenCubic above.
    EXPECT_EQ((Pts{{-2.25, 0.5}, {10, 0}, {9.375, 4.375}, {7.5, 7.5}, {4.375, 9.375}, {0, 10}, {-2.25, 0.5}}),
              XYOf(list[0]));
    // The records add 4, 2, 4 and 8 points to the start, and the closing point makes 20. The last
    // record has two controls, so the curve passes through their midpoint (18,8) and splits into
    // two quadratics of 4 pieces each.
    EXPECT_EQ((Pts{{20, 0},       {21.25, 2.25}, {24, 3},       {26.75, 2.25},  {28, 0},      {28, 5},
                   {28, 10},      {27.5, 10},    {26, 10},      {23.5, 10},     {20, 10},     {19.125, 9.875},
                   {18.5, 9.5},   {18.125, 8.875}, {18, 8},     {18.125, 7.125}, {18.5, 6.5}, {19.125, 6.125},
                   {20, 6},       {20, 0}}),
              XYOf(list[1]));
    for (const PLF_Rec& r : list)
        for (const auto& p : r.points) {
            EXPECT_EQ(0, p.z);
            EXPECT_EQ(1, p.w);
        }
}

// Reading stays inside the buffer and ends on every kind of bad record,
// keeping the contours read before it.
TEST(ParseGlyphOutline, BadRecordsEndTheGlyph)
{
    const NativeBuffer good = TwoContourFixture();
    // Size of the first contour: a 16-byte header, a line record of 4 + 8 and a quadratic record
    // of 4 + 16, 48 bytes in all. It is also the offset of the second contour, so damage placed
    // from there on must leave the first one readable.
    const size_t firstSize = 16 + 4 + 8 + 4 + 16;
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        size_t contours;
    };
    std::vector<Case> cases;
    // Overwrites the second contour's size field, low byte first, in a copy of the good buffer.
    auto patchedCb = [&](uint32_t cb) {
        std::vector<BYTE> b = good.bytes;
        for (int i = 0; i < 4; ++i)
            b[firstSize + size_t(i)] = BYTE(cb >> (8 * i));
        return b;
    };
    // A size of 0 would never move the reader forward, and 15 is one byte short of the header
    // itself. Both must end the reading.
    cases.push_back({"cb 0", patchedCb(0), 1});
    cases.push_back({"cb 15", patchedCb(15), 1});
    cases.push_back({"cb past the end", patchedCb(100000), 1});
    {
        std::vector<BYTE> b = good.bytes;
        b[firstSize + 4] = 25; // type other than TT_POLYGON_TYPE
        cases.push_back({"header of another type", b, 1});
    }
    {
        std::vector<BYTE> b = good.bytes;
        // Behind the 16 header bytes and the two-byte record type lies the low byte of the point
        // count, 3 before the change. 200 points of 8 bytes need 1600 bytes, while the whole
        // contour has 112.
        b[firstSize + 16 + 2] = 200; // cubic record claims 200 points
        cases.push_back({"cpfx past its contour", b, 1});
    }
    {
        std::vector<BYTE> b = good.bytes;
        // The second contour still states its full size, which now reaches three bytes past the
        // end, so the whole contour is dropped.
        b.resize(b.size() - 3);
        cases.push_back({"truncated", b, 1});
    }
    {
        std::vector<BYTE> b = good.bytes;
        // Five bytes can't hold another header. They end the reading without costing either of the
        // two complete contours.
        b.insert(b.end(), {1, 2, 3, 4, 5});
        cases.push_back({"trailing bytes", b, 2});
    }
    cases.push_back({"empty", {}, 0});
    for (const Case& c : cases) {
        const PLF_List list = ParseGlyphOutline(c.bytes.data(), DWORD(c.bytes.size()));
        EXPECT_EQ(c.contours, list.size()) << c.name;
    }
    EXPECT_TRUE(ParseGlyphOutline(nullptr, 100).empty());
}

TEST(FlattenPolygons, EmptyPolygonGivesEmptyRecord)
{
    // Each polygon gives a record even when it has no points, so positions in the list still match
    // the polygons.
    const PLF_List list = FlattenPolygons({TTPolygon{}, TTPolygon{TTPiece{{{1, 1}}, 7}}});
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ('L', list[0].kind);
    EXPECT_TRUE(list[0].points.empty());
    EXPECT_TRUE(list[1].points.empty()); // unknown piece type: no points
}

TEST(ExactSinCosDegTol, SpecialAngles)
{
    // Only sines and cosines that are exactly 0, 0.5 or 1 in size are replaced, whole turns and
    // signs included. At 30 degrees the sine is replaced and the cosine kept; at 45 both are kept.
    // The tolerance takes in 720 + 1e-9 but not 30.001.
    struct Case {
        double angle, sine, cosine;
    } cases[] = {
        {0, 0, 1},          {360, 0, 1},           {-360, 0, 1},     {720 + 1e-9, 0, 1}, {90, 1, 0},
        {-270, 1, 0},       {180, 0, -1},          {-180, 0, -1},    {270, -1, 0},       {-90, -1, 0},
        {30, 0.5, -7},      {150, 0.5, -7},        {-210, 0.5, -7},  {-330, 0.5, -7},    {210, -0.5, -7},
        {330, -0.5, -7},    {-30, -0.5, -7},       {-150, -0.5, -7}, {60, -7, 0.5},      {300, -7, 0.5},
        {-60, -7, 0.5},     {-300, -7, 0.5},       {120, -7, -0.5},  {240, -7, -0.5},    {-120, -7, -0.5},
        {-240, -7, -0.5},   {45, -7, -7},          {30.001, -7, -7},
    };
    for (const Case& c : cases) {
        // -7 stands for "the computed value is kept".
        const auto [s, k] = ExactSinCosDegTol(c.angle, -7, -7);
        EXPECT_EQ(c.sine, s) << c.angle;
        EXPECT_EQ(c.cosine, k) << c.angle;
    }
}

TEST(PlaceOutlineSets, CentresAndSlants)
{
    // The points span 0 to 10 in x and 0 to 20 in y, so the centre (5,10) moves to the origin and
    // (0,0) becomes (-5,-10). The empty set in the middle checks that sets keep their places.
    const PLF_Sets sets = {{PLF_Rec('L', {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 20, 0, 1}})}, {}, {PLF_Rec('F', {{4, 2, 0, 1}})}};
    const PLF_Sets centred = PlaceOutlineSets(sets, 0, 0);
    ASSERT_EQ(3u, centred.size());
    EXPECT_TRUE(centred[1].empty());
    EXPECT_EQ('F', centred[2][0].kind);
    EXPECT_EQ((Pts{{-5, -10}, {5, -10}, {5, 10}}), XYOf(centred[0][0]));

    // 30 degrees: a point 10 above the centre line moves 5 to the left and
    // ends 10 cos 30 above it.
    const PLF_Sets slanted = PlaceOutlineSets(sets, 0, 30);
    const auto top = slanted[0][0].points[2];
    EXPECT_DOUBLE_EQ(5 - 5, top.x);
    EXPECT_DOUBLE_EQ(10 * std::cos(M_PI / 6), top.y);

    // A quarter turn counter-clockwise takes (x, y) to (-y, x), so the centred corner (-5,-10)
    // lands on (10,-5).
    const PLF_Sets turned = PlaceOutlineSets(sets, 90, 0);
    EXPECT_NEAR(10, turned[0][0].points[0].x, 1e-12);
    EXPECT_NEAR(-5, turned[0][0].points[0].y, 1e-12);
}

} // namespace
