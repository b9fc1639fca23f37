/*
 * Checks natural and periodic cubic splines, first as bare functions and then through
 * P3A::SplineToP2A. A table is computed from knots and values and then handed, together with both,
 * to the matching value function. SplineToP2A turns a point list into a sampled curve in the
 * plane, closed when the first and last points coincide. For N points and s steps the sampled
 * lists here hold (N - 1) * s + 2 points: the start point, then the samples from the start to the
 * end. The random knots come from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/CubicSpline.h"
#include "geometry/P3A.h"
#include "tests/common/PointLists.h"

namespace {

// Slope of f left and right of u.
template <typename F> std::pair<double, double> OneSidedSlopes(F f, double u)
{
    // The quotients only approximate the slopes, which is why the callers compare them with the
    // wide tolerance of 1e-4.
    const double e = 1e-7;
    return {(f(u) - f(u - e)) / e, (f(u + e) - f(u)) / e};
}

struct RandomKnots {
    SplineKnots t, y;
};

RandomKnots MakeKnots(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> step(0.1, 1.0), value(-5, 5);
    RandomKnots k;
    for (int i = 0; i < n; ++i) {
        // Each step is at least 0.1, so the knots increase strictly and no interval has length
        // zero.
        k.t.push_back(i == 0 ? 0 : k.t.back() + step(rng));
        k.y.push_back(value(rng));
    }
    return k;
}

} // namespace

TEST(CubicSplineTest, NaturalSplineInterpolatesSmoothlyWithStraightEnds)
{
    std::mt19937 rng(7);
    // Two knots are the smallest valid case; they have no inner knot, so the slope loop below does
    // not run for them.
    for (int n : {2, 3, 4, 9}) {
        const RandomKnots k = MakeKnots(rng, n);
        const SplineKnots z = SplineNaturalTable(k.t, k.y);
        ASSERT_EQ(z.size(), k.t.size());
        EXPECT_EQ(z.front(), 0);
        EXPECT_EQ(z.back(), 0);
        auto f = [&](double u) { return SplineNaturalValue(k.t, k.y, z, u); };
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(f(k.t[i]), k.y[i], 1e-12) << n << " knots, knot " << i;
        // The end knots are left out because the curve has a neighbouring piece on one side only.
        for (int i = 1; i + 1 < n; ++i) {
            const auto [left, right] = OneSidedSlopes(f, k.t[i]);
            EXPECT_NEAR(left, right, 1e-4) << n << " knots, knot " << i;
        }
    }
    // Values on a line give the line itself.
    const SplineKnots t{0, 0.2, 0.7, 1}, y{1, 1.4, 2.4, 3};
    // The values follow 1 + 2t, so 0.5 gives 2.
    EXPECT_NEAR(SplineNaturalValue(t, y, SplineNaturalTable(t, y), 0.5), 2, 1e-12);
}

TEST(CubicSplineTest, PeriodicSplineJoinsItsEndsSmoothly)
{
    std::mt19937 rng(11);
    for (int n : {2, 3, 4, 5, 12}) {
        RandomKnots k = MakeKnots(rng, n);
        // A periodic curve needs the same value at both ends, and the random values do not provide
        // that.
        k.y.back() = k.y.front();
        const SplineKnots z = SplinePeriodicTable(k.t, k.y);
        ASSERT_EQ(z.size(), k.t.size());
        EXPECT_EQ(z.front(), z.back());
        auto f = [&](double u) { return SplinePeriodicValue(k.t, k.y, z, u); };
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(f(k.t[i]), k.y[i], 1e-12) << n << " knots, knot " << i;
        // Knot 0 is included here: the point just before it wraps round to the last piece, so this
        // also tests the join.
        for (int i = 0; i + 1 < n; ++i) {
            const auto [left, right] = OneSidedSlopes(f, k.t[i]);
            EXPECT_NEAR(left, right, 1e-4) << n << " knots, knot " << i;
        }
        const double period = k.t.back() - k.t.front();
        // 2.3 and -0.7 lie whole periods away from 0.3, one to the right by two and the other to
        // the left by one.
        EXPECT_NEAR(f(0.3 * period), f(2.3 * period), 1e-9);
        EXPECT_NEAR(f(0.3 * period), f(-0.7 * period), 1e-9);
    }
}

TEST(CubicSplineTest, TablesRefuseKnotsThatDoNotFit)
{
    // One knot spans no interval, and in the next line the lists differ in length. Both give an
    // empty table.
    EXPECT_TRUE(SplineNaturalTable({0}, {1}).empty());
    EXPECT_TRUE(SplinePeriodicTable({0, 1}, {1}).empty());
    // A table shorter than the knots yields 0 instead of being read past its end.
    EXPECT_EQ(SplineNaturalValue({0, 1}, {1, 2}, {0}, 0.5), 0);
}

TEST(CubicSplineTest, SplineToP2AOfAClosedTriangle)
{
    const double h = std::sqrt(3.0) / 2;
    // The height 5 of the second point must not count, or the sides would no longer be equal and
    // the corners would move to other parameters.
    const P3A closed = P3AOf({{0, 0, 0}, {1, 0, 5}, {0.5, h, 0}, {0, 0, 0}});
    P2A out;
    out.Add(P2(9, 9)); // emptied first
    ASSERT_TRUE(closed.SplineToP2A(out, 10));
    // Three sides of 10 steps give 31 samples, and the start point stands once more before them.
    ASSERT_EQ(out.GetSize(), 32);
    EXPECT_TRUE(out.GetAt(0).IsEqual(P2(0, 0)));
    // Equal sides: the corners lie at parameters 0, 1/3, 2/3 and 1, samples 0, 10, 20, 30.
    const P2 corners[] = {{0, 0}, {1, 0}, {0.5, h}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(out.GetAt(1 + 10 * c).x, corners[c].x, 1e-12) << c;
        EXPECT_NEAR(out.GetAt(1 + 10 * c).y, corners[c].y, 1e-12) << c;
    }
    // The join at the start is as smooth as any other corner: the step into
    // sample 1 and the step out of it turn by the same angle as at sample 11.
    auto turn = [&](int i) {
        const P2 a = out.GetAt(i - 1), b = out.GetAt(i), c = out.GetAt(i + 1);
        // Samples 0 and 1 are the same point, so the step into sample 1 has to come from sample
        // 30, the last one before the loop closes.
        const P2 p = i == 1 ? out.GetAt(30) : a; // before the start lies the end of the loop
        return std::atan2((c - b).y, (c - b).x) - std::atan2((b - p).y, (b - p).x);
    };
    // Differences of two atan2 angles may be a full turn apart; the remainder removes that.
    EXPECT_NEAR(std::remainder(turn(1), 2 * M_PI), std::remainder(turn(11), 2 * M_PI), 1e-9);
}

TEST(CubicSplineTest, SplineToP2AOpenAndDegenerateLists)
{
    P2A out;
    EXPECT_FALSE(P3A().SplineToP2A(out, 10));

    struct Case {
        const char* name;
        P3A in;
        int steps;
        int expectedCount;
    };
    // Three points at 4 steps give 2 * 4 + 2 = 10. Points that differ only in height share a
    // position in the plane but still count, so four points give 14.
    const Case cases[] = {
        {"two points are copied", P3AOf({{1, 2, 3}, {4, 5, 6}}), 10, 2},
        {"no steps copies", P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0, 3},
        {"open curve", P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 4, 10},
        {"repeated points count in N", P3AOf({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}}), 4, 14},
        {"one position only", P3AOf({{2, 2, 0}, {2, 2, 1}, {2, 2, 0}}), 3, 8},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.in.SplineToP2A(out, c.steps)) << c.name;
        ASSERT_EQ(out.GetSize(), c.expectedCount) << c.name;
        const P3 first = c.in.GetAt(0), last = c.in.GetAt(c.in.GetSize() - 1);
        EXPECT_NEAR(out.GetAt(0).x, first.x, 1e-12) << c.name;
        EXPECT_NEAR(out.GetAt(c.expectedCount - 1).x, last.x, 1e-12) << c.name;
        EXPECT_NEAR(out.GetAt(c.expectedCount - 1).y, last.y, 1e-12) << c.name;
    }
    // An open curve runs through its middle point.
    ASSERT_TRUE(P3AOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).SplineToP2A(out, 2));
    // Sample 3 is index 1 + 2 * 1, the end of the first of two equal stretches.
    EXPECT_NEAR(out.GetAt(3).x, 1, 1e-12);
}

TEST(CubicSplineTest, SplineToP2ASurvivesBadNumbersAndHugeStepCounts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    P2A out;
    // Numbers that are not finite must not change the count: 3 * 3 + 2 = 11 here and 8 below.
    EXPECT_TRUE(P3AOf({{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}, {0, 0, 0}}).SplineToP2A(out, 3));
    EXPECT_EQ(out.GetSize(), 11);
    EXPECT_TRUE(P3AOf({{0, 0, 0}, {inf, 1, 0}, {2, 0, 0}}).SplineToP2A(out, 3));
    EXPECT_EQ(out.GetSize(), 8);
    // 2 * INT_MAX + 2 points do not fit into an int, so the call refuses.
    EXPECT_FALSE(P3AOf({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}).SplineToP2A(out, INT_MAX));
}
