/*
 * Checks the arc found through three points, and the test of whether a point lies on a segment,
 * against answers worked out by hand. The tables put each row's name into the failure message.
 * Ordinary arcs are compared field by field; a nearly flat one is checked by the distance of its
 * points from the centre.
 */
#include "calc/ArcRecord.h"
#include "geometry/PointOnSegment2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ArcCase {
    const char* what;
    P2 a, b, c;
    // Centre, radius, start angle and counter-clockwise sweep, both angles in radians.
    ArcRecord2D expected;
};

TEST(ArcRecordTest, ArcRecordBy3Points)
{
    // In "three quarters" a lies at angle 0 and c at 1.5 * M_PI, which is the sweep. The last four
    // rows have no circle: the record is then b as centre, with radius and angles 0.
    const ArcCase cases[] = {
        {"half circle", {1, 0}, {0, 1}, {-1, 0}, {0, 0, 1, 0, M_PI}},
        {"offset circle", {5, 2}, {3, 4}, {1, 2}, {3, 2, 2, 0, M_PI}},
        {"three quarters", {1, 0}, {-1, 0}, {0, -1}, {0, 0, 1, 0, 1.5 * M_PI}},
        // Turning clockwise: still counter-clockwise from a to c, away from b.
        {"clockwise", {-1, 0}, {0, 1}, {1, 0}, {0, 0, 1, M_PI, M_PI}},
        {"in a line", {0, 0}, {1, 1}, {2, 2}, {1, 1, 0, 0, 0}},
        {"a equals c", {1, 2}, {3, 4}, {1, 2}, {3, 4, 0, 0, 0}},
        {"a equals b", {3, 4}, {3, 4}, {1, 2}, {3, 4, 0, 0, 0}},
        {"c equals b", {1, 2}, {3, 4}, {3, 4}, {3, 4, 0, 0, 0}},
    };
    for (const ArcCase& c : cases) {
        const ArcRecord2D r = ArcRecordBy3Points(c.a, c.b, c.c);
        EXPECT_NEAR(r.cx, c.expected.cx, 1e-12) << c.what;
        EXPECT_NEAR(r.cy, c.expected.cy, 1e-12) << c.what;
        EXPECT_NEAR(r.r, c.expected.r, 1e-12) << c.what;
        EXPECT_NEAR(r.start, c.expected.start, 1e-12) << c.what;
        EXPECT_NEAR(r.sweep, c.expected.sweep, 1e-12) << c.what;
    }
}

// A nearly straight triple still gives its (large) circle through all three.
TEST(ArcRecordTest, FlatArcPassesThroughItsPoints)
{
    const P2 a(0, 0), b(50, 0.01), c(100, 0);
    const ArcRecord2D r = ArcRecordBy3Points(a, b, c);
    // Half the chord is 50 and the rise 0.01, so the radius is about 2500 / 0.02 = 125,000; a zero
    // radius would mean the points were taken as straight.
    ASSERT_GT(r.r, 1000);
    for (const P2& p : {a, b, c})
        EXPECT_NEAR(std::hypot(p.x - r.cx, p.y - r.cy), r.r, 1e-6 * r.r);
}

struct OnSegCase {
    const char* what;
    P2 p, a, b;
    bool on;
};

TEST(ArcRecordTest, PointOnSegment2D)
{
    // An offset of 5e-8 still counts as on the segment, and the ends may come in either order.
    const OnSegCase cases[] = {
        {"at a", {0, 0}, {0, 0}, {2, 2}, true},
        {"near b", {2 + 5e-8, 2}, {0, 0}, {2, 2}, true},
        {"horizontal inside", {5, 0}, {0, 0}, {10, 0}, true},
        {"horizontal near the line", {5, 5e-8}, {10, 0}, {0, 0}, true},
        {"horizontal beyond", {11, 0}, {0, 0}, {10, 0}, false},
        {"horizontal above", {5, 1}, {0, 0}, {10, 0}, false},
        {"vertical inside", {0, 5}, {0, 0}, {0, 10}, true},
        {"vertical beyond", {0, -1}, {0, 0}, {0, 10}, false},
        {"diagonal inside", {1, 1}, {0, 0}, {2, 2}, true},
        {"diagonal off", {1, 1.5}, {0, 0}, {2, 2}, false},
        {"diagonal beyond", {3, 3}, {0, 0}, {2, 2}, false},
        {"in the box on an axis of a", {1, 0}, {0, 0}, {2, 2}, false},
    };
    for (const OnSegCase& c : cases)
        EXPECT_EQ(PointOnSegment2D(c.p, c.a, c.b), c.on) << c.what;
}

} // namespace
