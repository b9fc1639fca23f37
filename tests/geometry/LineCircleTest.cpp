/*
 * Checks plane and space geometry on small cases that can be worked out by hand: lines, segments,
 * rectangles, circles, arcs, and a line against a plane. Points come back through out-pointers
 * beside a return value, so the tests also fix what those pointers hold after a refusal. Many
 * cases are degenerate, such as lines that are a single point, parallel lines, equal arc ends and
 * circles that do not meet.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/LineCircle.h"

TEST(LineCircleTest, LineCrossCases)
{
    struct Case {
        P2 p1, p2, q1, q2;
        bool ok;
        P2 out;
    } cases[] = {
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, true, {2, 0}},           // x axis and a vertical line
        {{2, -1}, {2, 1}, {0, 0}, {1, 0}, true, {2, 0}},           // the same, swapped
        {{0, 0}, {1, 1}, {0, 1}, {1, 2 + 1e-8}, false, {0, 0}},    // slopes differ by 1e-8
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {0, 0}},           // both horizontal
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, false, {0, 0}},           // both vertical
        {{3, 4}, {3, 4}, {0, 0}, {5, 5}, true, {3, 4}},            // first line a point in the box
        {{6, 4}, {6, 4}, {0, 0}, {5, 5}, false, {6, 4}},           // ... outside the box
        {{0, 0}, {5, 5}, {1, 9}, {1, 9}, false, {1, 9}},           // second line a point outside
        {{0, 0}, {4, 2}, {0, 2}, {4, 0}, true, {2, 1}},            // crossing diagonals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " " << c.q1.x << "," << c.q1.y);
        // A start value no case expects, so a point that was never written shows up.
        P2 out(99, 99);
        EXPECT_EQ(P2::LineCross(c.p1, c.p2, c.q1, c.q2, &out), c.ok);
        // A line that is a single point returns that point even when the result is false. For
        // parallel lines the point is not compared, only required to be finite.
        if (c.ok || c.p1.IsEqual(c.p2) || c.q1.IsEqual(c.q2)) {
            EXPECT_NEAR(out.x, c.out.x, 1e-12);
            EXPECT_NEAR(out.y, c.out.y, 1e-12);
        }
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    }
    // A near-vertical first line against an exactly vertical second never gives NaN.
    P2 out;
    // The first line has x = 1e-9 * y, so at x = 5e-10 it is at y = 0.5.
    EXPECT_TRUE(P2::LineCross({0, 0}, {1e-9, 1}, {5e-10, -3}, {5e-10, 3}, &out));
    EXPECT_TRUE(std::isfinite(out.y));
    EXPECT_NEAR(out.y, 0.5, 1e-6);
    // The output is optional: with null only the answer is returned.
    EXPECT_TRUE(P2::LineCross({0, 0}, {1, 0}, {0, 0}, {0, 1}, nullptr));

    P2 foot;
    EXPECT_TRUE(P2::PerpFoot({0, 0}, {4, 4}, {0, 4}, &foot));
    EXPECT_NEAR(foot.x, 2, 1e-12);
    EXPECT_NEAR(foot.y, 2, 1e-12);
}

TEST(LineCircleTest, SegmentsAndRectangles)
{
    const P2 a[2] = {{0, 0}, {2, 0}}, b[2] = {{1, -1}, {1, 1}}, c[2] = {{0, 0}, {1, 0}}, d[2] = {{2, 0}, {3, 0}},
             e[2] = {{1, 0.5}, {1, 1}};
    EXPECT_TRUE(SegmentsCross2D(a, b));
    EXPECT_TRUE(SegmentsCross2D(c, d)); // collinear, apart
    EXPECT_FALSE(SegmentsCross2D(a, e));
    // Touching at an end point counts as crossing.
    const P2 touch[2] = {{2, 0}, {2, 5}};
    EXPECT_TRUE(SegmentsCross2D(a, touch));

    P2 out(7, 7);
    EXPECT_FALSE(SegmentCrossesRect(5, 5, 6, 6, 0, 0, 1, 1, &out));
    // A miss leaves the output untouched.
    EXPECT_EQ(out.x, 7);
    EXPECT_TRUE(SegmentCrossesRect(-1, 0.5, 2, 0.5, 0, 0, 1, 1, &out));
    // The reported point lies inside the rectangle, not on its border at x = 0 or x = 1.
    EXPECT_NEAR(out.x, 0.5, 1e-12);
    EXPECT_NEAR(out.y, 0.5, 1e-12);
    const P2 dot[2] = {{0.5, 0.5}, {0.5, 0.5}}, far[2] = {{3, 3}, {3, 3}};
    EXPECT_TRUE(SegmentInRect(dot, 0, 0, 1, 1));
    EXPECT_FALSE(SegmentInRect(far, 0, 0, 1, 1));
}

TEST(LineCircleTest, ArcBy3PointsOrientation)
{
    P2 c, s, e;
    // The arguments are the two ends and then a point between them, and the result is the radius,
    // or 0 when there is no arc.
    EXPECT_DOUBLE_EQ(ArcBy3Points({1, 0}, {-1, 0}, {0, 1}, &c, &s, &e), 1);
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_TRUE(s.IsEqual(P2(1, 0)));
    EXPECT_TRUE(e.IsEqual(P2(-1, 0)));
    EXPECT_DOUBLE_EQ(ArcBy3Points({1, 0}, {-1, 0}, {0, -1}, &c, &s, &e), 1);
    // The arc is always handed back counter-clockwise. Passing through (0, -1) that means starting
    // at (-1, 0), so the ends are swapped.
    EXPECT_TRUE(s.IsEqual(P2(-1, 0)));
    EXPECT_TRUE(e.IsEqual(P2(1, 0)));
    // Degenerate: equal ends make a circle on the chord to the middle point.
    EXPECT_DOUBLE_EQ(ArcBy3Points({0, 0}, {0, 0}, {2, 0}, &c, &s, &e), 1);
    EXPECT_TRUE(c.IsEqual(P2(1, 0)));
    EXPECT_EQ(ArcBy3Points({0, 0}, {2, 0}, {1, 0}, &c, &s, &e), 0); // collinear
    EXPECT_EQ(ArcBy3Points({1, 0}, {-1, 0}, {0, 1}, nullptr, &s, &e), 0);
}

TEST(LineCircleTest, CircleCrossings)
{
    P2 o1, o2;
    EXPECT_FALSE(CircleCross2D({0, 0}, 1, {3, 0}, 1, &o1, &o2));
    // When the circles do not meet, the outputs hold the two centres.
    EXPECT_TRUE(o1.IsEqual(P2(0, 0)) && o2.IsEqual(P2(3, 0)));
    ASSERT_TRUE(CircleCross2D({0, 0}, 1, {1, 0}, 1, &o1, &o2));
    EXPECT_DOUBLE_EQ(o1.x, 0.5);
    EXPECT_DOUBLE_EQ(o2.x, 0.5);
    // Half the distance is 0.5, so the height is sqrt(1 - 0.25). The order of the two points is
    // left open, hence the absolute value and the opposite signs.
    EXPECT_NEAR(std::fabs(o1.y), std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(o1.y, -o2.y, 1e-12);
    // Both centres have the same x, which a formula dividing by the difference in x could not
    // handle.
    ASSERT_TRUE(CircleCross2D({0, 0}, 1, {0, 1}, 1, &o1, &o2));
    EXPECT_NEAR(o1.y, 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(o1.x), std::sqrt(0.75), 1e-12);
    EXPECT_FALSE(CircleCross2D({0, 0}, 3, {0, 1}, 1, &o1, &o2)); // one inside the other

    EXPECT_FALSE(LineCircleCross({-2, 1}, {2, 1}, {0, 0}, 1, &o1, &o2)); // tangent
    ASSERT_TRUE(LineCircleCross({5, 0}, {-5, 0}, {0, 0}, 1, &o1, &o2));
    EXPECT_DOUBLE_EQ(o1.x, 1); // nearer to the first point
    EXPECT_DOUBLE_EQ(o2.x, -1);
    // The order follows the first line point again: from (0, -5) the crossing at y = -2 is 3 away,
    // the other 7.
    ASSERT_TRUE(LineCircleCross({0, -5}, {0, 5}, {0, 0}, 2, &o1, &o2));
    EXPECT_DOUBLE_EQ(o1.y, -2);
    EXPECT_FALSE(LineCircleCross({1, 1}, {1, 1}, {0, 0}, 2, &o1, &o2));
}

TEST(LineCircleTest, ArcsInSpaceAndPlaneCrossing)
{
    double angle;
    P3 c, u, v;
    EXPECT_TRUE(ArcByRadius(1, P3(-1, 0, 0), P3(1, 0, 0), P3(0, 0, 1), &angle, &c, &u, &v));
    // The chord equals the diameter, so half the chord over the radius is 1. It is held at 1 -
    // 1e-10, which keeps the angle just below half a turn.
    EXPECT_DOUBLE_EQ(angle, 2 * std::asin(1 - 1e-10));
    EXPECT_LT(angle, M_PI);
    EXPECT_TRUE(ArcByRadius(1, P3(-3, 0, 0), P3(3, 0, 0), P3(0, 0, 1), &angle, &c, &u, &v));
    // A chord of 6 cannot fit a circle of radius 1. The call still returns true, so a caller has
    // to look at the angle to notice.
    EXPECT_EQ(angle, 0);
    // Quarter circle of radius 1 from (1,0,0) to (0,1,0) about the Z normal.
    const double r = 1;
    ArcByRadius(r, P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1), &angle, &c, &u, &v);
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    // The full angle leads to the end point, and angle 0 below to the start point.
    const P3 end = ArcPointByRadius(r, P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1), angle);
    EXPECT_NEAR(end.Distance(P3(0, 1, 0)), 0, 1e-9);
    EXPECT_NEAR(ArcPoint(c, u, v, r, 0).Distance(P3(1, 0, 0)), 0, 1e-9);

    double t = 5;
    EXPECT_FALSE(LinePlaneParam(P3(0, 0, 1), P3(1, 0, 1), P3(0, 0, 1), P3(), &t));
    // The line runs parallel to the plane, and the old value 5 has to be replaced by 0.
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(LinePlaneParam(P3(0, 0, 4), P3(0, 0, 2), P3(0, 0, 1), P3(0, 0, 1), &t));
    // Along the line z = 4 - 2t, which is 1 at t = 1.5. The parameter may pass 1, so the line is
    // not cut off at its second point.
    EXPECT_DOUBLE_EQ(t, 1.5);
}
