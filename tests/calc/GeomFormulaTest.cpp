/*
 * Checks the plane geometry used by formulas: points on lines and normals, crossings of lines and
 * circles, points on arcs. The long table goes through GeomFormulaArgCount and GeomFormulaValue,
 * which take a function code, the latter with a plain array of doubles; the later tests call the
 * point routines directly and also look at their hit flags. Many cases are degenerate, such as
 * equal points or parallel lines, and there a finite substitute point is expected in place of a
 * crossing.
 */
#include "calc/GeomFormula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const double kR2 = std::sqrt(2.0);
// Height at which two unit circles cross when their centres are 1 apart: sqrt(1 - 0.5 * 0.5).
const double kR3h = std::sqrt(3.0) / 2;
// Sine and cosine of 45 degrees, met halfway along a quarter of the unit circle.
const double kC45 = std::sqrt(0.5);

// For the arc and pie codes the last argument is the share of the way from start to end: 0 is the
// start, 0.5 the middle. With a positive radius get_py_arc_r runs counter-clockwise, so from (0,0)
// to (2,0) with radius 1 it is at -1 halfway. A radius too short for the chord gives the straight
// line.
struct FormulaCase {
    const char* what;
    int code;
    // In formula order. For get_px_on_line they are two points and a distance: (1,1) to (4,5) has
    // length 5, so going 10 along it ends at x = 1 + 10 * 3/5 = 7.
    std::vector<double> args;
    // For get_r_ch_i with no rise, a rise of 1e-6 stands in: half chord 100 gives 200 * 200 / (8 *
    // 1e-6) + 1e-6 / 2.
    double expected;
};

// Every geometric code through the evaluator, with hand-computed values.
TEST(GeomFormulaTest, ValuesByCode)
{
    // Half chord 100 and rise 20 give the radius (100 * 100 + 20 * 20) / (2 * 20) = 260, also when
    // swapped or negative. Offsets count to the left: on (1,1)-(4,5), 10 along and 5 sideways give
    // (7,9) + (-4,3) = (3,12). The lx and ly forms take one point fewer, which lies at the origin.
    // Parallel lines give the mean of their four ends, x = (0 + 10 + 0 + 10) / 4 = 5. Circles
    // apart give their nearest points, and a line that misses its circle gives the foot of the
    // perpendicular.
    const FormulaCase cases[] = {
        {"get_r_ch", 0x112, {100, 20}, 260},
        {"get_r_ch swapped", 0x112, {20, 100}, 260},
        {"get_r_ch negative", 0x112, {-100, 20}, 260},
        {"get_r_ch no rise", 0x112, {100, 0}, 100},
        {"get_r_ch_0 no rise", 0x110, {100, 0}, 0},
        {"get_r_ch_0", 0x110, {100, 20}, 260},
        {"get_r_ch_i no rise", 0x111, {100, 0}, 200.0 * 200.0 / 8e-6 + 5e-7},
        {"get_r_ch_i zero", 0x111, {0, 0}, 0},
        {"get_r_ch_i short chord", 0x111, {5e-7, 0}, 1e-12 / 8e-6 + 5e-7},
        {"get_c_pythg", 0x113, {3, 4}, 5},
        {"get_a_pythg", 0x114, {3, 5}, 4},
        {"get_a_pythg swapped", 0x114, {5, 3}, 4},
        {"get_a_pythg large", 0x114, {5e200, -3e200}, 4e200},
        {"get_c_pythg large", 0x113, {3e200, -4e200}, 5e200},
        {"get_px_on_line same points", 0x118, {0, 0, 0, 0, 5}, 0},
        {"get_px_on_line", 0x118, {1, 1, 4, 5, 10}, 7},
        {"get_py_on_line", 0x119, {1, 1, 4, 5, 10}, 9},
        {"get_px_on_normal", 0x11B, {1, 1, 4, 5, 5}, -3},
        {"get_py_on_normal", 0x11C, {1, 1, 4, 5, 5}, 4},
        {"get_py_on_normal left of +x", 0x11C, {0, 0, 10, 0, 2}, 2},
        {"get_px_on_ln", 0x123, {1, 1, 4, 5, 10, 5}, 3},
        {"get_py_on_ln", 0x124, {1, 1, 4, 5, 10, 5}, 12},
        {"get_px_on_ln same points", 0x123, {2, 3, 2, 3, 10, 5}, 2},
        {"get_lx_on_ln", 0x121, {3, 4, 5, 5}, -1},
        {"get_ly_on_ln", 0x122, {3, 4, 5, 5}, 7},
        {"get_px_crs_n", 0x137, {0, 0, 4, 4, 4, 0}, 2},
        {"get_py_crs_n", 0x138, {0, 0, 10, 0, 3, 7}, 0},
        {"get_px_crs_n same points", 0x137, {1, 1, 1, 1, 5, 5}, 1},
        {"get_px_crs_l", 0x135, {0, 0, 4, 4, 0, 4, 4, 0}, 2},
        {"get_px_crs_l beyond the ends", 0x135, {0, 0, 1, 0, 3, 1, 3, 2}, 3},
        {"get_py_crs_l beyond the ends", 0x136, {0, 0, 1, 0, 3, 1, 3, 2}, 0},
        {"get_py_crs_l vertical first", 0x136, {2, -1, 2, 1, 0, 0, 1, 0}, 0},
        {"get_px_crs_l parallel: mean", 0x135, {0, 0, 10, 0, 0, 1, 10, 1}, 5},
        {"get_py_crs_l parallel: mean", 0x136, {0, 0, 10, 0, 0, 1, 10, 1}, 0.5},
        {"get_px_crs_l same segment: mean", 0x135, {0, 0, 1, 1, 1, 1, 0, 0}, 0.5},
        {"get_px_crs_d", 0x133, {0, 0, 10, 0, 10, 10, 1, 1}, 9},
        {"get_py_crs_d", 0x134, {0, 0, 10, 0, 10, 10, 1, 1}, 1},
        {"get_py_crs_d straight, equal offsets", 0x134, {0, 0, 5, 0, 10, 0, 1, 1}, 1},
        {"get_py_crs_d straight, other offsets: mean", 0x134, {0, 0, 5, 0, 10, 0, 1, 2}, 1.5},
        {"get_px_crs_d first leg a point: mean", 0x133, {0, 0, 0, 0, 10, 0, 1, 1}, 2.5},
        {"get_py_crs_d first leg a point: mean", 0x134, {0, 0, 0, 0, 10, 0, 1, 1}, 0.5},
        {"get_px_crs_d closed", 0x133, {3, 4, 5, 5, 3, 4, 1, 1}, 3},
        {"get_lx_crs_d", 0x131, {-10, 0, 0, 10, 1, 1}, -1},
        {"get_ly_crs_d", 0x132, {-10, 0, 0, 10, 1, 1}, 1},
        {"get_p1x_crs_c", 0x140, {0, 0, 1, 0, 1, 1}, 0.5},
        {"get_p1y_crs_c left", 0x141, {0, 0, 1, 0, 1, 1}, kR3h},
        {"get_p2y_crs_c right", 0x143, {0, 0, 1, 0, -1, -1}, -kR3h},
        {"get_p1x_crs_c above", 0x140, {0, 0, 0, 2, kR2, kR2}, -1},
        {"get_p2x_crs_c above", 0x142, {0, 0, 0, 2, kR2, kR2}, 1},
        {"get_p1x_crs_c apart: nearest", 0x140, {0, 0, 3, 0, 1, 1}, 1},
        {"get_p2x_crs_c apart: nearest", 0x142, {0, 0, 3, 0, 1, 1}, 2},
        {"get_p1x_crs_c inside", 0x140, {0, 0, 1, 0, 5, 1}, 5},
        {"get_p1x_crs_c same centre", 0x140, {1, 1, 1, 1, 2, 3}, 1},
        {"get_p2x_crs_c zero radius", 0x142, {0, 0, 1, 0, 0, 1}, 0},
        {"get_l1y_crs_c", 0x145, {1, 0, 1, 1}, kR3h},
        {"get_l2x_crs_c", 0x146, {1, 0, 1, 1}, 0.5},
        {"get_p1x_crs_lc", 0x148, {-5, 0, 5, 0, 0, 0, 2}, -2},
        {"get_p2x_crs_lc", 0x14A, {-5, 0, 5, 0, 0, 0, 2}, 2},
        {"get_p1x_crs_lc reversed", 0x148, {5, 0, -5, 0, 0, 0, 2}, 2},
        {"get_p1y_crs_lc vertical", 0x149, {1, -5, 1, 5, 0, 0, kR2}, -1},
        {"get_p2y_crs_lc vertical", 0x14B, {1, -5, 1, 5, 0, 0, kR2}, 1},
        {"get_p1y_crs_lc tangent: foot", 0x149, {-5, 1, 5, 1, 0, 0, 1}, 1},
        {"get_p1x_crs_lc tangent: foot", 0x148, {-5, 1, 5, 1, 0, 0, 1}, 0},
        {"get_p2y_crs_lc miss: foot", 0x14B, {-5, 3, 5, 3, 0, 0, 1}, 3},
        {"get_p1x_crs_lc zero radius", 0x148, {-5, 0, 5, 0, 0, 0, 0}, -5},
        {"get_p1x_crs_lc one point", 0x148, {1, 1, 1, 1, 0, 0, 1}, 1 - kC45},
        {"get_p2x_crs_lc one point", 0x14A, {1, 1, 1, 1, 0, 0, 1}, kC45},
        {"get_p1x_crs_lc tie keeps larger x", 0x148, {0, 0, 1, 1, 0, 0, kR2}, 1},
        {"get_l1x_crs_lc", 0x14C, {1, 1, 0, 0, kR2}, 1},
        {"get_px_arc_f quarter", 0x162, {0, 0, 1, 1, 1, 0.5}, kC45},
        {"get_py_arc_f quarter", 0x163, {0, 0, 1, 1, 1, 0.5}, 1 - kC45},
        {"get_px_arc_f other side", 0x162, {0, 0, 1, 1, -1, 0.5}, 1 - kC45},
        {"get_py_arc_f other side", 0x163, {0, 0, 1, 1, -1, 0.5}, kC45},
        {"get_px_arc_f dir 0", 0x162, {0, 0, 1, 1, 0, 0.25}, 0.25},
        {"get_px_arc_f dir 0.7", 0x162, {0, 0, 1, 1, 0.7, 0.25}, 0.25},
        {"get_py_arc_f flat box", 0x163, {0, 0, 0, 5, 1, 0.5}, 2.5},
        {"get_px_arc_f start", 0x162, {0, 0, 2, 1, 1, 0}, 0},
        {"get_py_arc_f end", 0x163, {0, 0, 2, 1, 1, 1}, 1},
        {"get_lx_arc_f", 0x160, {1, 1, 1, 0.5}, kC45},
        {"get_py_arc_r semicircle", 0x167, {0, 0, 2, 0, 1, 0.5}, -1},
        {"get_py_arc_r negative radius", 0x167, {0, 0, 2, 0, -1, 0.5}, 1},
        {"get_px_arc_r short radius", 0x166, {0, 0, 2, 0, 0.5, 0.25}, 0.5},
        {"get_py_arc_r short radius", 0x167, {0, 0, 2, 0, 0.5, 0.25}, 0},
        {"get_ly_arc_r", 0x165, {1, 1, 1, 0.5}, 1 - kC45},
        {"get_px_pie_r", 0x16A, {0, 0, 2, 0, kR2, 0.5}, 1},
        {"get_py_pie_r", 0x16B, {0, 0, 2, 0, kR2, 0.5}, 1 - kR2},
        {"get_py_pie_r negative radius", 0x16B, {0, 0, 2, 0, -kR2, 0.5}, 1 + kR2},
        {"get_py_pie_r half chord", 0x16B, {0, 0, 2, 0, 1, 0.5}, -1},
        {"get_px_pie_r short radius", 0x16A, {0, 0, 2, 0, 0.5, 0.25}, 0.5},
        {"get_ly_pie_r", 0x169, {2, 0, kR2, 0.5}, 1 - kR2},
        {"get_px_pie_c", 0x16E, {0, 0, 1, 0, 0, 2, 0.5}, kR2},
        {"get_px_pie_c radius of P2", 0x16E, {0, 0, 1, 0, 0, 2, 0}, 2},
        {"get_px_pie_c all equal", 0x16E, {3, 3, 3, 3, 3, 3, 0.5}, 3},
        {"get_px_pie_c P2 at centre", 0x16E, {0, 0, 1, 0, 0, 0, 0.7}, 1},
        {"get_px_pie_c P1 equals P2", 0x16E, {0, 0, 0, 3, 0, 3, 0.5}, 3},
        {"get_ly_pie_c", 0x16D, {1, 0, 0, 2, 0.5}, kR2},
        {"get_px_3_arc", 0x173, {1, 0, 0, 1, -1, 0, 0.5}, 0},
        {"get_py_3_arc", 0x174, {1, 0, 0, 1, -1, 0, 0.5}, 1},
        {"get_px_3_arc in a line", 0x173, {0, 0, 1, 1, 2, 2, 0.25}, 0.5},
        {"get_py_3_arc equal points", 0x174, {1, 1, 1, 1, 2, 3, 0.5}, 2},
        // Clockwise points: the arc still runs counter-clockwise from P1 to P3.
        {"get_py_3_arc clockwise", 0x174, {-1, 0, 0, 1, 1, 0, 0.5}, -1},
        {"get_lx_3_arc", 0x171, {1, -1, -1, -1, 0.5}, 0},
        {"get_ly_3_arc through origin", 0x172, {1, -1, -1, -1, 0.5}, 0},
        {"get_ly_3_arc quarter", 0x172, {1, -1, -1, -1, 0.25}, kC45 - 1},
    };
    for (const FormulaCase& c : cases) {
        // Asserted before the call, since GeomFormulaValue gets a bare pointer and cannot tell how
        // many values stand behind it.
        ASSERT_EQ(GeomFormulaArgCount(c.code), static_cast<int>(c.args.size())) << c.what;
        const double v = GeomFormulaValue(c.code, c.args.data());
        // The tolerance grows with the result: 4e200 may be off by 4e191, while values below 1 are
        // held to 1e-9 outright.
        EXPECT_NEAR(v, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.what;
    }
}

TEST(GeomFormulaTest, ArgumentCountsAndUnknownCodes)
{
    const int counts[][2] = {{0x110, 2}, {0x114, 2}, {0x118, 5}, {0x11C, 5}, {0x121, 4}, {0x124, 6},
                             {0x131, 6}, {0x134, 8}, {0x136, 8}, {0x138, 6}, {0x143, 6}, {0x147, 4},
                             {0x14B, 7}, {0x14F, 5}, {0x160, 4}, {0x163, 6}, {0x167, 6}, {0x16B, 6},
                             {0x16C, 5}, {0x16F, 7}, {0x171, 5}, {0x174, 7}};
    for (const auto& c : counts)
        EXPECT_EQ(GeomFormulaArgCount(c[0]), c[1]) << std::hex << c[0];
    // None of the inputs is zero, so a result of 0 comes from the code being unknown.
    const double args[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int code : {0x81, 0x115, 0x117, 0x11A, 0x120, 0x130, 0x150, 0x170, 0x175}) {
        EXPECT_EQ(GeomFormulaArgCount(code), 0) << std::hex << code;
        EXPECT_EQ(GeomFormulaValue(code, args), 0) << std::hex << code;
    }
}

struct CrossCase {
    const char* what;
    P2 p1, p2, q1, q2;
    // Not bounded by the segments: in the case beyond the ends, the crossing (3,0) lies outside
    // both and still counts.
    bool hit;
    P2 point;
};

TEST(GeomFormulaTest, SegCross2DCases)
{
    // When two real lines miss, the point is the mean of the four ends: with slopes 1e-8 apart, y
    // = (0 + 1 + 1 + 2 + 1e-8) / 4 = 1 + 2.5e-9. If one pair is a single point, that point is
    // returned, hit or not. Points 5e-8 apart count as equal.
    const CrossCase cases[] = {
        {"all four equal", {1, 1}, {1, 1}, {1, 1}, {1, 1}, true, {1, 1}},
        {"point on the other", {2, 2}, {2, 2}, {0, 0}, {4, 4}, true, {2, 2}},
        {"point off the other", {2, 2}, {2, 2}, {0, 1}, {4, 5}, false, {2, 2}},
        {"two near points", {1, 1}, {1, 1}, {1 + 5e-8, 1}, {1 + 5e-8, 1}, true, {1, 1}},
        {"two points apart", {1, 1}, {1, 1}, {2, 1}, {2, 1}, false, {1, 1}},
        {"second a point on the first", {0, 0}, {4, 4}, {3, 3}, {3, 3}, true, {3, 3}},
        {"same ends reversed", {0, 0}, {1, 1}, {1, 1}, {0, 0}, false, {0.5, 0.5}},
        {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 5}, true, {1, 0}},
        {"end on the middle", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true, {2, 0}},
        {"both horizontal", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {0.5, 0.5}},
        {"both vertical", {0, 0}, {0, 1}, {1, 0}, {1, 1}, false, {0.5, 0.5}},
        {"slopes 1e-8 apart", {0, 0}, {1, 1}, {0, 1}, {1, 2 + 1e-8}, false, {0.5, 1 + 2.5e-9}},
        {"crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
        {"beyond the ends", {0, 0}, {1, 0}, {3, 1}, {3, 2}, true, {3, 0}},
        // Near-vertical first line against an exactly vertical second one:
        // y comes from the first line, not from the second's infinite slope.
        {"near-vertical and vertical", {0, 0}, {1e-8, 1}, {1, 0}, {1, 1}, true, {1, 1e8}},
    };
    for (const CrossCase& c : cases) {
        // A value no case expects, so a routine that leaves its output alone on a miss is caught.
        P2 out(-99, -99);
        EXPECT_EQ(SegCross2D(c.p1, c.p2, c.q1, c.q2, &out), c.hit) << c.what;
        EXPECT_NEAR(out.x, c.point.x, 1e-9) << c.what;
        EXPECT_NEAR(out.y, c.point.y, 1e-9 * std::max(1.0, std::fabs(c.point.y))) << c.what;
        // The output may be null, and the answer must not depend on it.
        EXPECT_EQ(SegCross2D(c.p1, c.p2, c.q1, c.q2, nullptr), c.hit) << c.what;
    }
}

// Overflowing coordinates are no crossing; outputs stay finite.
TEST(GeomFormulaTest, NoNonFiniteHit)
{
    P2 out;
    // Products of such coordinates exceed the range of a double, about 1.8e308, so these diagonals
    // are reported as a miss although they meet.
    EXPECT_FALSE(SegCross2D({0, 0}, {1e300, 1e300}, {0, 1e300}, {1e300, 0}, &out));
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    const double crsl[8] = {0, 0, 1e300, 1e300, 0, 1e300, 1e300, 0};
    // The formula falls back to the mean of the ends, (0 + 1e300 + 0 + 1e300) / 4.
    EXPECT_DOUBLE_EQ(GeomFormulaValue(0x135, crsl), 5e299);

    P2 q1, q2;
    // The radii fit a double but their squares do not. The nearest points are given instead: the
    // first centre plus 1e200 and the second centre minus 1e200.
    EXPECT_FALSE(CircleCircleCross2D({0, 0}, {1, 0}, 1e200, 1e200, q1, q2));
    EXPECT_DOUBLE_EQ(q1.x, 1e200);
    EXPECT_DOUBLE_EQ(q2.x, 1 - 1e200);
    EXPECT_FALSE(LineCircleCross2D({-1, 2}, {1, 2}, {0, 0}, 1e200, q1, q2));
    // The foot of the perpendicular from the centre is (0,2), and both outputs get its y.
    EXPECT_DOUBLE_EQ(q1.y, 2);
    EXPECT_DOUBLE_EQ(q2.y, 2);
}

TEST(GeomFormulaTest, CrossingFlags)
{
    P2 q1, q2;
    // Touching is treated differently by the two routines: circles that meet in one point are a
    // hit, a tangent line is not. The zero radius, the equal centres and the negative radius with
    // a line are misses too.
    EXPECT_TRUE(CircleCircleCross2D({0, 0}, {2, 0}, 1, 1, q1, q2)) << "touching circles";
    EXPECT_DOUBLE_EQ(q1.x, 1);
    EXPECT_FALSE(CircleCircleCross2D({0, 0}, {3, 0}, 1, 1, q1, q2));
    EXPECT_FALSE(CircleCircleCross2D({0, 0}, {1, 0}, 0, 1, q1, q2));
    EXPECT_FALSE(CircleCircleCross2D({1, 1}, {1, 1}, 1, 1, q1, q2));
    EXPECT_TRUE(LineCircleCross2D({-5, 0}, {5, 0}, {0, 0}, 2, q1, q2));
    EXPECT_FALSE(LineCircleCross2D({-5, 1}, {5, 1}, {0, 0}, 1, q1, q2)) << "tangent";
    EXPECT_FALSE(LineCircleCross2D({-5, 0}, {5, 0}, {0, 0}, -2, q1, q2));
}

TEST(GeomFormulaTest, PointRoutines)
{
    // The direction is (3,4)/5 and its left normal (-4,3)/5; five times that from (1,1) gives
    // (-3,4).
    const P2 n = PerpPoint2D({1, 1}, {4, 5}, 5);
    EXPECT_NEAR(n.x, -3, 1e-12);
    EXPECT_NEAR(n.y, 4, 1e-12);
    // Equal points have no direction, so the first one comes back unmoved.
    const P2 same = PerpPoint2D({2, 3}, {2, 3}, 5);
    EXPECT_EQ(same.x, 2);
    EXPECT_EQ(same.y, 3);
    EXPECT_DOUBLE_EQ(RadiusFromChord(1, 1), 1) << "a square box is a quarter circle";
}

TEST(GeomFormulaTest, MakeArc2D)
{
    // The arguments are centre, start, end and radius. The negative radius is stored as it is and
    // does not turn the sweep, which stays counter-clockwise.
    const ArcRecord2D a = MakeArc2D({0, 0}, {0, 1}, {1, 0}, -2);
    EXPECT_EQ(a.r, -2);
    EXPECT_NEAR(a.start, M_PI / 2, 1e-12);
    EXPECT_NEAR(a.sweep, 1.5 * M_PI, 1e-12) << "start above end: 2 pi added to the end";
    const ArcRecord2D b = MakeArc2D({1, 2}, {1, 0}, {1, 4}, 2);
    EXPECT_EQ(b.cx, 1);
    EXPECT_EQ(b.cy, 2);
    EXPECT_NEAR(b.start, -M_PI / 2, 1e-12);
    EXPECT_NEAR(b.sweep, M_PI, 1e-12);
    // Seen from the centre both points lie at 45 degrees, yet the start is 0: equal points give an
    // empty arc.
    const ArcRecord2D c = MakeArc2D({0, 0}, {3, 3}, {3, 3}, 1);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.sweep, 0);
    EXPECT_EQ(c.r, 1);
}

} // namespace
