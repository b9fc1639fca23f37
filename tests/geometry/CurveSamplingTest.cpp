/*
 * Checks the curve sampling from the bottom up: knot vectors, basis values, single curve points,
 * polylines, surface grids and finally the faces lofted between polylines. Basis values are
 * measured against the plain recursion, and curve points against a sum over all control points,
 * both from BSplineReference.h. Control points carry their weight in w, and a computed point comes
 * back already divided by it. Unusable input is reported through the result, as -1, a zero point
 * or an empty list, so the tests check those values too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/CurveSampling.h"
#include "tests/geometry/BSplineReference.h"

namespace {

Double4List Points(std::initializer_list<Vector4<double>> p)
{
    return Double4List(p);
}

// Compares exactly, without tolerance, for results that must agree to the last bit.
bool Same(const Vector4<double>& a, const Vector4<double>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

const Double4List kFour = Points({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}});

TEST(CurveSampling, KnotBuilders)
{
    // Four points of order 3 need 4 + 3 = 7 knots. The clamped form repeats each end value three
    // times, which makes the curve start and end on its outer control points.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 2, 2, 2}), ClampedKnots(kFour, 3));
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4, 5, 6}), PeriodicKnots(kFour, 3));
    // An order above the point count is cut to it.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), ClampedKnots(kFour, 9));
    EXPECT_EQ(8u, PeriodicKnots(kFour, 9).size());
    EXPECT_TRUE(ClampedKnots(kFour, 0).empty());
    EXPECT_TRUE(PeriodicKnots(kFour, -3).empty());
    EXPECT_TRUE(ClampedKnots({}, 3).empty());
}

TEST(CurveSampling, BasisMatchesTheRecursion)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(0, 2);
    for (int k = 1; k <= 9; ++k) {
        // Knots with repeats and a span shorter than the tolerance.
        std::vector<double> u{0};
        // The step at j == 5 is the short one, 5e-8; the others are 0, 1 or 2, and a 0 repeats the
        // knot.
        for (int j = 0; j < 14; ++j)
            u.push_back(u.back() + (j == 5 ? 5e-8 : step(rng)));
        // Fifteen knots carry 15 - k basis functions of order k.
        const int n = static_cast<int>(u.size()) - k;
        for (double t = u.front(); t <= u.back(); t += 0.25)
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(ReferenceBasis(t, u, k, i), BSplineBasis(t, u, k, i), 1e-12) << k << " " << t << " " << i;
        // The loop above moves in quarters and misses the last knot, which is a whole number plus
        // 5e-8, so it is checked on its own.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(ReferenceBasis(u.back(), u, k, i), BSplineBasis(u.back(), u, k, i), 1e-12);
    }
    const std::vector<double> u = ClampedKnots(kFour, 3);
    EXPECT_EQ(-1, BSplineBasis(1, u, 3, 4));  // needs 8 knots
    EXPECT_EQ(-1, BSplineBasis(1, u, 3, -1));
    EXPECT_EQ(-1, BSplineBasis(1, {}, 3, 0));
    // Order 0 gives 0, unlike a bad index or missing knots, which give -1.
    EXPECT_EQ(0, BSplineBasis(1, u, 0, 0));
    // Order 1 at the last knot: the last non-empty span holds it.
    EXPECT_EQ(1, BSplineBasis(2, u, 1, 3));
    // Span 4 runs from 2 to 2 and is empty, so it holds no parameter.
    EXPECT_EQ(0, BSplineBasis(1.5, u, 1, 4));
}

TEST(CurveSampling, NurbsPointAndBadKnots)
{
    const std::vector<double> u = ClampedKnots(kFour, 3);
    EXPECT_TRUE(Same(kFour.front(), NurbsPoint(kFour, u, 3, 0)));
    EXPECT_TRUE(Same(kFour.back(), NurbsPoint(kFour, u, 3, 2)));
    // Parameters outside the knot range are clamped.
    EXPECT_TRUE(Same(kFour.back(), NurbsPoint(kFour, u, 3, 50)));

    const Vector4<double> zero{};
    EXPECT_TRUE(Same(zero, NurbsPoint(kFour, {}, 3, 1)));
    // The knots run downwards, so the range has its start above its end and gives no point.
    EXPECT_TRUE(Same(zero, NurbsPoint(kFour, {2, 2, 2, 1, 0, 0, 0}, 3, 1)));
    EXPECT_TRUE(Same(zero, NurbsPoint(kFour, u, 0, 1)));
    EXPECT_TRUE(Same(zero, NurbsPoint(kFour, u, -2, 1)));
    // Fewer knots than points plus order: no garbage point.
    EXPECT_TRUE(Same(zero, NurbsPoint(kFour, {0, 0, 0, 1, 2, 2}, 3, 1)));
    EXPECT_TRUE(KnotCurveToPolyline(kFour, {0, 0, 0, 1, 2, 2}, 3, -1).empty());
    // Rows with too few knots along them sample to nothing.
    const Double4Grid grid = KnotCurvesToPolylines({kFour, kFour, kFour}, {0, 0, 0, 1, 2}, {0, 0, 0, 1, 1, 1}, 3, 3, 2);
    for (const auto& row : grid)
        EXPECT_TRUE(row.empty());
}

TEST(CurveSampling, NurbsPointVisitsOnlyTheSpanButSumsAsAll)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> step(0, 2);
    std::uniform_real_distribution<double> coord(-5, 5);
    for (int k = 1; k <= 7; ++k) {
        Double4List points;
        // The weights cycle through 0.5, 0.75 and 1, so the division by w really matters.
        for (int i = 0; i < 40; ++i)
            points.push_back({coord(rng), coord(rng), coord(rng), 0.5 + (i % 3) * 0.25});
        // Repeated knots inside and a run of equal knots at either end.
        std::vector<double> u(3, 0.0);
        while (u.size() < points.size() + k + 2)
            u.push_back(u.back() + step(rng));
        // With these three there are k + 45 knots, five more than 40 points need; surplus knots
        // must not disturb the result.
        u.insert(u.end(), 3, u.back());
        // Every knot is a parameter too, since the choice of span is most delicate exactly there.
        // The steps added below begin one before the range and run past its end to cover the
        // clamping.
        std::vector<double> ts = u;
        for (double t = u.front() - 1; t <= u.back() + 1; t += 0.37)
            ts.push_back(t);
        // Captures the knots by reference, so the second call sees them after the swap. The
        // comparison is exact: leaving out points whose basis value is 0 must not change the sum.
        const auto check = [&] {
            for (double t : ts)
                EXPECT_TRUE(Same(EveryPointCurvePoint(points, u, k, t, BSplineBasis), NurbsPoint(points, u, k, t)))
                    << k << " " << t;
        };
        check();
        // Decreasing knots inside the range take the full sum as well.
        std::swap(u[10], u[20]);
        check();
    }
}

TEST(CurveSampling, RationalQuarterCircle)
{
    // This middle weight, the cosine of 45 degrees, turns the quadratic curve into a true circular
    // arc, so each sample has distance 1 from the origin.
    const double w = std::sqrt(0.5);
    const Double4List arc = Points({{1, 0, 0, 1}, {1, 1, 0, w}, {0, 1, 0, 1}});
    const Double4List line = KnotCurveToPolyline(arc, ClampedKnots(arc, 3), 3, 6);
    ASSERT_EQ(7u, line.size());  // min(12, max(6, 2)) pieces
    for (const auto& p : line)
        EXPECT_NEAR(1, std::hypot(p.x, p.y), 1e-12);
    EXPECT_EQ(1, line.front().w);
    // Halfway along, the basis values are 1/4, 1/2 and 1/4, so the weight is 1/4 + w/2 + 1/4.
    EXPECT_NEAR(0.5 * (1 + w), line[3].w, 1e-12);
}

TEST(CurveSampling, PolylineCounts)
{
    const Double4List open = KnotCurveToPolyline(kFour, ClampedKnots(kFour, 3), 3, -1);
    ASSERT_EQ(7u, open.size());
    EXPECT_TRUE(Same(kFour.front(), open.front()));
    EXPECT_TRUE(Same(kFour.back(), open.back()));
    const Double4List viaCurve = CurveToPolyline(kFour, 3, -1);
    ASSERT_EQ(open.size(), viaCurve.size());
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_TRUE(Same(open[i], viaCurve[i]));
    // The request for 100 is cut to 18 pieces for four points, where the three points of the arc
    // allow 12.
    EXPECT_EQ(19u, KnotCurveToPolyline(kFour, ClampedKnots(kFour, 3), 3, 100).size());

    // The first point is repeated at the end, which makes CurveToPolyline treat the list as
    // closed. Its four spans at 4 samples each give 16 pieces and 17 points.
    const Double4List square = Points({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}});
    const Double4List closed = CurveToPolyline(square, 3, 4);
    ASSERT_EQ(17u, closed.size());
    EXPECT_TRUE(Same(closed.front(), closed.back()));
    EXPECT_EQ(41u, CurveToPolyline(square, 3, 50).size());  // 10 samples a span at most
    EXPECT_EQ(9u, CurveToPolyline(square, 4, 1).size());    // 2 at least

    const Double4List two = Points({{0, 0, 0, 1}, {1, 1, 1, 1}});
    // Two points are too few for order 3, so just two points come back.
    EXPECT_EQ(2u, CurveToPolyline(two, 3, 4).size());
    EXPECT_EQ(4u, CurveToPolyline(kFour, 1, 4).size());
    // With no knots at all the control points are returned, whereas too few knots give an empty
    // list, as tested above.
    EXPECT_TRUE(Same(kFour[1], KnotCurveToPolyline(kFour, {}, 3, 4)[1]));
}

TEST(CurveSampling, GridsTransposeAndSample)
{
    const Double4Grid grid = {Points({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}),
                              Points({{0, 1, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}})};
    const Double4Grid t = TransposeGrid(grid);
    ASSERT_EQ(3u, t.size());
    for (const auto& c : t)
        EXPECT_EQ(2u, c.size());
    EXPECT_EQ(2, t[2][0].x);
    EXPECT_EQ(1, t[2][1].y);
    EXPECT_TRUE(TransposeGrid({}).empty());
    // A column ends at the first row that lacks it. The middle row has one point, so columns 1 and
    // 2 keep only the entry of the first row, although the third row reaches them.
    const Double4Grid ragged = TransposeGrid({grid[0], Points({{5, 5, 5, 1}}), grid[1]});
    ASSERT_EQ(3u, ragged.size());
    EXPECT_EQ(3u, ragged[0].size());
    EXPECT_EQ(1u, ragged[1].size());
    EXPECT_EQ(1u, ragged[2].size());

    Double4Grid surface;
    for (int r = 0; r < 4; ++r) {
        Double4List row;
        for (int c = 0; c < 3; ++c)
            row.push_back({double(c), double(r), double((r * c) % 2), 1});
        surface.push_back(row);
    }
    const Double4Grid sampled = CurvesToPolylines(surface, 3, 3, -1);
    // 4 points across sample to 7 rows; 3 points along sample to 7 points.
    ASSERT_EQ(7u, sampled.size());
    for (const auto& row : sampled)
        EXPECT_EQ(7u, row.size());
    EXPECT_TRUE(Same(surface[0][0], sampled[0][0]));
    EXPECT_TRUE(Same(surface[3][2], sampled[6][6]));
    // The first knots belong to the 3 points along a row, the second to the 4 points across the
    // rows, taken from a column of the transposed grid.
    const Double4Grid viaKnots = KnotCurvesToPolylines(surface, ClampedKnots(surface[0], 3),
                                                       ClampedKnots(TransposeGrid(surface)[0], 3), 3, 3, -1);
    ASSERT_EQ(sampled.size(), viaKnots.size());
    EXPECT_TRUE(Same(sampled[3][4], viaKnots[3][4]));
}

TEST(CurveSampling, LoftPolylines)
{
    const Vector3List apex{{0, 0, 1}};
    const Vector3List four{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // A single point against four gives one triangle for each of the three segments. The second
    // argument sets the corner order: 1 puts B1 before B0, and 0 reverses that.
    const Vector3Lists fan = LoftPolylines({apex, four}, 1, 0);
    ASSERT_EQ(3u, fan.size());
    EXPECT_EQ(1, fan[0][1].x);  // (A0, B1, B0)
    EXPECT_EQ(0, fan[0][2].x);
    EXPECT_EQ(0, LoftPolylines({apex, four}, 0, 0)[0][1].x);  // (A0, B0, B1)
    const Vector3Lists back = LoftPolylines({four, apex}, 1, 0);
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ(1, back[0][0].z);

    const Vector3List a{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const Vector3List flat{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const Vector3List twisted{{0, 1, 1}, {1, 1, 0}, {2, 1, 1}};
    const struct {
        Vector3List b;
        int split;
        size_t faces, corners;
    } cases[] = {{flat, 0, 2, 4}, {flat, 1, 2, 4}, {twisted, 0, 2, 4}, {twisted, 1, 8, 3}};
    for (const auto& c : cases) {
        const Vector3Lists faces = LoftPolylines({a, c.b}, 1, c.split);
        ASSERT_EQ(c.faces, faces.size());
        EXPECT_EQ(c.corners, faces[0].size());
    }
    const Vector3Lists quads = LoftPolylines({a, flat}, 0, 0);
    EXPECT_EQ(1, quads[0][0].y);  // (B0, B1, A1, A0)

    // Lists of 3 and 4 points cannot be paired. Two single points, an empty list in between and a
    // lone list give no faces either.
    EXPECT_TRUE(LoftPolylines({a, four}, 1, 1).empty());
    EXPECT_TRUE(LoftPolylines({apex, apex}, 1, 1).empty());
    EXPECT_TRUE(LoftPolylines({a, {}, a}, 1, 1).empty());
    EXPECT_TRUE(LoftPolylines({a}, 1, 1).empty());
    // Three lists form two strips of two quads each.
    EXPECT_EQ(4u, LoftPolylines({a, flat, a}, 1, 0).size());
}

} // namespace
