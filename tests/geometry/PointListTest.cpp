/*
 * Checks the point-list helpers on short lists worked out by hand: searching, adding without
 * repeats, access by index, closing, scaling, mirroring, rotating, projecting and bounds. Results
 * are compared exactly except at one odd angle, so a helper that only comes close fails. One test
 * feeds the same random points to the plain and the indexed insertion and demands equal answers at
 * each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/PointList.h"

namespace {

// Exact on purpose: -0 equals 0 here and a NaN equals nothing, so the sign of a zero has to be
// checked with signbit instead.
bool Eq(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

TEST(PointListTest, FindSearchesFromBothEndsWithinTheLimit)
{
    // The limit counts entries from each end. With five points, limit 2 still misses (3, 0) at
    // index 2, and limit 3 reaches it; 0 looks at nothing and -1 searches the whole list.
    const Vector2List list = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    struct Case {
        Vector2<double> p;
        int limit, expected;
    } cases[] = {
        {{1, 0}, 1, 0}, {{5, 0}, 1, 4}, {{2, 0}, 1, -1}, {{4, 0}, 1, -1},
        {{4, 0}, 2, 3}, {{3, 0}, 2, -1}, {{3, 0}, 3, 2}, {{3, 0}, -1, 2}, {{9, 0}, -1, -1}, {{1, 0}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " limit " << c.limit);
        EXPECT_EQ(FindVector2(list, c.p, c.limit), c.expected);
    }
    // Duplicates: the front copy wins over a later one, the back one over the middle.
    const Vector3List dup = {{0, 0, 1}, {7, 7, 7}, {7, 7, 7}, {0, 0, 2}, {7, 7, 7}};
    EXPECT_EQ(FindVector3(dup, {7, 7, 7}), 4);
    EXPECT_EQ(FindVector3Fwd(dup, {7, 7, 7}), 1);
    // Limit 1 lets the forward search see index 0 alone, so the copy at index 1 is missed.
    EXPECT_EQ(FindVector3Fwd(dup, {7, 7, 7}, 1), -1);

    Vector3List l;
    // The return value is the index of the point, whether it was just appended or already there.
    EXPECT_EQ(AddUniqueVector3(l, {1, 2, 3}), 0);
    EXPECT_EQ(AddUniqueVector3(l, {1, 2, 4}), 1);
    EXPECT_EQ(AddUniqueVector3(l, {1, 2, 3}), 0);
    EXPECT_EQ(l.size(), 2u);
}

TEST(PointListTest, IndexedAddUniqueAnswersAsTheSearch)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-3, 3), pickLimit(0, 6);
    const int limits[] = {-1, 0, 1, 2, 5, 40, -7};
    Vector3List plain3, indexed3;
    // An index describes one list, so it stays paired with that list through all the calls that
    // may grow it.
    EndsIndex<Vector3<double>> index3;
    Vector2List plain2, indexed2;
    EndsIndex<Vector2<double>> index2;
    for (int step = 0; step < 3000; ++step) {
        const int limit = limits[pickLimit(rng)];
        // -0 is 0 to the exact comparison; a NaN point is never found.
        const double x = step % 7 == 0 ? -0.0 : (step % 101 == 0 ? NAN : double(coord(rng)));
        // The last coordinate is -1, 0 or 1, so there are at most 7 * 7 * 3 = 147 different finite
        // points and 3,000 steps bring many repeats.
        const Vector3<double> p{x, double(coord(rng)), double(coord(rng) % 2)};
        ASSERT_EQ(AddUniqueVector3(plain3, p, limit), AddUniqueVector3(indexed3, p, limit, index3)) << step;
        const Vector2<double> q{p.x, p.y};
        ASSERT_EQ(AddUniqueVector2(plain2, q, limit), AddUniqueVector2(indexed2, q, limit, index2)) << step;
    }
    EXPECT_EQ(plain3.size(), indexed3.size());
    EXPECT_EQ(plain2.size(), indexed2.size());
    EXPECT_GT(plain3.size(), 100u); // the limits let repeats in
}

TEST(PointListTest, SafeAccessAndClosing)
{
    const Vector3List l = {{1, 2, 3}};
    EXPECT_TRUE(Eq(Vector3At(l, 0), {1, 2, 3}));
    EXPECT_TRUE(Eq(Vector3At(l, 1), {}));
    EXPECT_TRUE(Eq(Vector3At_Out(l, -1), {}));

    EXPECT_EQ(ClosePolyline3(l).size(), 1u);
    const Vector3List pq = {{0, 0, 0}, {1, 0, 0}};
    const Vector3List closed = ClosePolyline3(pq);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_TRUE(Eq(closed[2], pq[0]));
    EXPECT_EQ(ClosePolyline3(closed).size(), 3u);
    EXPECT_EQ(CloseIndexList({4, 5}), (std::vector<int>{4, 5, 4}));

    const Vector4<double> p{1, 2, 3, 1}, q{1, 2, 3, 0.5};
    EXPECT_FALSE(IsClosedDouble4List({p}));
    // Equal ends are not enough: a closed list needs at least three entries. Below, q differs from
    // p in w alone, and that already leaves {p, q} open.
    EXPECT_FALSE(IsClosedDouble4List({p, p}));
    EXPECT_TRUE(IsClosedDouble4List({p, q, p}));
    EXPECT_FALSE(IsClosedDouble4List({p, q}));
}

TEST(PointListTest, ScaleMirrorKeepOrientation)
{
    // With the flag set, an odd number of negative factors reverses the list, so the first result
    // comes from (3, 0, 0). Two negative factors cancel out and the order stays.
    const Vector3List l = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_TRUE(Eq(ScaleVector3List(l, {-1, 1, 1}, true)[0], {-3, 0, 0}));
    EXPECT_TRUE(Eq(ScaleVector3List(l, {-1, -1, 1}, true)[0], {-1, 0, 0}));
    EXPECT_TRUE(Eq(ScaleVector3List(l, {-1, 1, 1}, false)[0], {-1, 0, 0}));
    EXPECT_TRUE(Eq(Vector3ListOffset(l, {1, 2, 3})[2], {4, 2, 3}));
    EXPECT_EQ(Vector2ListOffset({{1, 1}}, {0.5, -1})[0].y, 0);
    // A zero offset gives the copy unchanged, -0 included.
    EXPECT_TRUE(std::signbit(Vector3ListOffset({{-0.0, 1, 1}}, {0, 0, 0})[0].x));
    EXPECT_TRUE(std::signbit(Vector2ListOffset({{-0.0, 1}}, {0, 0})[0].x));

    P3 pts[3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    EXPECT_FALSE(MirrorP3Array(pts, 0, {1, 0, 0}, true));
    EXPECT_TRUE(MirrorP3Array(pts, 3, {1, 0, 0}, true));
    EXPECT_EQ(pts[0], P3(-3, 3, 3));
    // Here 1 marks an axis to negate. Two marked axes keep the order, so (-3, 3, 3) stays first
    // and becomes (3, -3, 3).
    EXPECT_TRUE(MirrorP3Array(pts, 3, {1, 1, 0}, true));
    EXPECT_EQ(pts[0], P3(3, -3, 3));
    EXPECT_TRUE(TranslateP3Array(pts, 3, P3(1, 1, 1)));
    EXPECT_EQ(pts[2], P3(2, 0, 2));
}

TEST(PointListTest, RotationIsExactAtQuarterTurns)
{
    // cos(M_PI / 2) is about 6e-17 in doubles, not 0, so the exact comparisons below hold only if
    // quarter turns are treated specially.
    const Vector3List l = {{0, 1, 0}, {1, 0, 0}};
    const Vector3List rx = RotateVector3List(l, {M_PI / 2, 0, 0});
    EXPECT_TRUE(Eq(rx[0], {0, 0, 1}));
    // About X first, then Z: (1,0,0) stays on X, then turns to Y.
    const Vector3List rxz = RotateVector3List(l, {M_PI / 2, 0, M_PI / 2});
    EXPECT_TRUE(Eq(rxz[1], {0, 1, 0}));
    EXPECT_TRUE(Eq(rxz[0], {0, 0, 1}));
    const Vector3List ry = RotateVector3List(l, {0, M_PI, 0});
    EXPECT_TRUE(Eq(ry[1], {-1, 0, 0}));
    const Vector3List odd = RotateVector3List(l, {0, 0, 0.3});
    EXPECT_NEAR(odd[1].x, std::cos(0.3), 1e-15);
    EXPECT_NEAR(odd[1].y, std::sin(0.3), 1e-15);
}

TEST(PointListTest, PlanesPicksAndConversions)
{
    const Double4List l4 = {{1, 2, 3, 1}};
    // The two digits name the axes in order: 13 takes x and z, 31 takes z and x. The value 0 falls
    // back to x and y.
    struct Case {
        int plane;
        double x, y;
    } cases[] = {{13, 1, 3}, {23, 2, 3}, {31, 3, 1}, {12, 1, 2}, {0, 1, 2}};
    for (const auto& c : cases) {
        const Vector2List r = Vector2ListByPlane(l4, c.plane);
        EXPECT_EQ(r[0].x, c.x);
        EXPECT_EQ(r[0].y, c.y);
    }
    // An index outside the list yields the origin instead of being dropped, so the result keeps
    // one entry per index.
    const Vector2List picked = Vector2ListPick({{1, 1}, {2, 2}}, {1, 5, 0, -1});
    ASSERT_EQ(picked.size(), 4u);
    EXPECT_EQ(picked[0].x, 2);
    EXPECT_EQ(picked[1].x, 0);
    EXPECT_EQ(picked[2].x, 1);
    EXPECT_EQ(Double4ListFromVector3({{1, 2, 3}})[0].w, 1);

    const Box3 b = BoundsOfVector3({{1, -1, 0}, {-2, 4, 1}});
    EXPECT_EQ(b.min, P3(-2, -1, 0));
    EXPECT_EQ(b.max, P3(1, 4, 1));
    EXPECT_EQ(BoundsOfVector3({}).max, P3());
    EXPECT_TRUE(Eq(PolygonNormal3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), {0, 0, 1}));
}
