#include <gtest/gtest.h>

#include "geometry/P3A.h"
#include "geometry/PointOnSegment2D.h"

TEST(PlaneTestsTest, InsideTriangle2DIsStrict)
{
    const P2 a(0, 0), b(4, 0), c(0, 4);
    struct Case {
        P2 p;
        P2 a, b, c;
        bool inside;
    };
    const Case cases[] = {
        {{1, 1}, a, b, c, true},
        {{1, 1}, a, c, b, true}, // either winding
        {{2, 0}, a, b, c, false}, // on a side
        {{2, 2}, a, b, c, false}, // on the hypotenuse
        {{0, 0}, a, b, c, false}, // a corner
        {{5, 1}, a, b, c, false},
        {{1, 1}, a, a, c, false},             // two corners equal
        {{1, 1}, a, {2, 2}, {4, 4}, false},   // no area
        {{1e-300, 1e-300}, a, b, c, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(InsideTriangle2D(k.p, k.a, k.b, k.c), k.inside) << k.p.x << "," << k.p.y;
    EXPECT_TRUE(OnSegment2D(a, a, b));
    EXPECT_TRUE(OnSegment2D(b, a, b));
}

TEST(PlaneTestsTest, IndexInBoxFindsTheFirstPointStrictlyInside)
{
    P2A pts;
    for (const P2& p : {P2(0, 0), P2(1, 5), P2(2, 2), P2(3, 3)})
        pts.Add(p);
    EXPECT_EQ(pts.IndexInBox(Box2{1, 1, 4, 4}), 2); // (1, 5) lies on the edge x = 1 and above
    EXPECT_EQ(pts.IndexInBox(Box2{0, 0, 2, 2}), -1); // on the border only
    EXPECT_EQ(pts.IndexInBox(Box2{-1, -1, 9, 9}), 0);
    EXPECT_EQ(P2A().IndexInBox(Box2{-1, -1, 9, 9}), -1);
}
