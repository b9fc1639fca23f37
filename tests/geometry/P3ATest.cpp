/*
 * Checks the point lists P2A and P3A and the growing arrays under them: indexing inside and
 * outside the range, arc sampling, containment and crossing queries, transforms, sorting and
 * conversion. Shapes are small enough to verify by hand, and Square supplies the one used by
 * several tests. The sort is also held against ExchangeSortUnique, a plain quadratic version that
 * defines the expected result. Many tests change one list step by step, so an expectation depends
 * on the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "geometry/P3A.h"

namespace {

// Corners run counterclockwise from the origin with side 2. Tests address them by index: 1 is (2,
// 0), 2 is (2, 2) and 3 is (0, 2), so the order must stay.
P2A Square()
{
    P2A sq;
    for (const P2& p : {P2(0, 0), P2(2, 0), P2(2, 2), P2(0, 2)})
        sq.Add(p);
    return sq;
}

// Element with distinct grown and default values, as the element arrays have.
struct Tagged {
    int kind = '-';
};
// Makes out-of-range access throw and gives the element asked for by At a kind of 0, while the gap
// before it is filled with default elements of kind '-'.
struct TaggedTraits : AutoGrowTraits<Tagged> {
    static constexpr bool kNegativeThrows = true;
    static constexpr bool kGetAtThrows = true;
    static Tagged Grown() { return Tagged{0}; }
};

// The quadratic exchange sort and the removal of values within 1e-7 of the
// last value kept, step by step.
std::vector<double> ExchangeSortUnique(std::vector<double> a, int flag)
{
    // A comparison with NaN is false, so a NaN keeps its position and the other values are sorted
    // around it: {3, NaN, 1} becomes {1, NaN, 3}.
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = i; j < a.size(); ++j)
            if (a[j] < a[i])
                std::swap(a[i], a[j]);
    // After an erase the next value slides into position j, so j moves on only when a value is
    // kept. With flag 0 the pass is skipped.
    for (size_t j = 1; flag && j < a.size();) {
        if (std::fabs(a[j] - a[j - 1]) < 1e-7)
            a.erase(a.begin() + long(j));
        else
            ++j;
    }
    return a;
}

} // namespace

TEST(P3ATest, AccessRulesGrowAndDefaults)
{
    P2A a;
    a.Add(P2(1, 1));
    a.Add(P2(2, 2));
    // Writing index 5 of a two-element list grows it to six; indices 2 to 4 become default points.
    a.At(5) = P2(9, 9);
    ASSERT_EQ(a.GetSize(), 6);
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(a.GetAt(i).IsEqual(P2()));
    // Reading past the end yields the default and does not grow the list; the size is still 6
    // further down.
    EXPECT_TRUE(a.GetAt(7).IsEqual(P2()));
    EXPECT_TRUE(a.GetAt(-3).IsEqual(P2()));

    // A write through a negative index is not seen by the next such access.
    a.At(-1) = P2(4, 4);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_TRUE(a.At(-1).IsEqual(P2()));
    // A second list in the same thread must not see the earlier write either.
    P2A other;
    EXPECT_TRUE(other.At(-1).IsEqual(P2()));
    // Copies and moves of a list written through a negative index: each
    // reads the default there, and the elements come along.
    a.At(-1) = P2(5, 5);
    P2A copied(a), assigned;
    assigned = a;
    P2A moved(std::move(a));
    for (P2A* list : {&copied, &assigned, &moved}) {
        EXPECT_TRUE(list->At(-1).IsEqual(P2()));
        EXPECT_EQ(list->GetSize(), 6);
    }

    // With growth off, index 2 of a two-element list is already out of range and throws, while
    // index 1 still works.
    P2A fixed(2, 0);
    EXPECT_EQ(fixed.GetAutoGrow(), 0);
    EXPECT_THROW(fixed.At(2), CInvalidArgException);
    EXPECT_NO_THROW(fixed.At(1));
    EXPECT_EQ(fixed.Add(P2(1, 0)), 2); // Add ignores the flag
    EXPECT_THROW(P3A(-1, 10), CInvalidArgException);
    // A flag of 5 is reported as 1.
    P3A copy(3, 5);
    EXPECT_EQ(copy.GetAutoGrow(), 1);
    EXPECT_EQ(P3A(copy).GetSize(), 3);

    // Per-class values: grown element differs from filler, errors where asked.
    AutoGrowArray<Tagged, TaggedTraits> e;
    e.At(2);
    ASSERT_EQ(e.GetSize(), 3);
    EXPECT_EQ(e.GetAt(0).kind, '-');
    EXPECT_EQ(e.GetAt(2).kind, 0);
    EXPECT_THROW(e.At(-1), CInvalidArgException);
    EXPECT_THROW(e.GetAt(3), CInvalidArgException);
}

// The two threads use different lists, so the only thing they could share is the default handed
// out for index -1. If it were common to all threads, b could read the (1, 1, 1) written through
// a.
TEST(P3ATest, NegativeIndexDefaultIsPrivateToEachThread)
{
    P3A a, b;
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i)
            a.At(-1) = P3(1, 1, 1);
    });
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(b.At(-1), P3());
    t.join();
}

TEST(P3ATest, AddArcQuarterAndFullCircle)
{
    P2A arc;
    // A step of -1 gives points 5 degrees apart: 90 / 5 = 18 steps, hence 19 points.
    arc.AddArc(P2(0, 0), P2(1, 0), P2(0, 1), -1);
    ASSERT_EQ(arc.GetSize(), 19); // 0, 5, ..., 90 once each
    // Compared exactly on purpose: a cosine computed at 90 degrees leaves a tiny remainder, so the
    // end point must come out as a true 0 and 1.
    EXPECT_EQ(arc.GetAt(18).x, 0);
    EXPECT_EQ(arc.GetAt(18).y, 1);
    EXPECT_TRUE(arc.GetAt(17).IsDifferent(arc.GetAt(18)));
    EXPECT_NEAR(arc.GetAt(1).x, std::cos(5 * M_PI / 180), 1e-15);

    P2A odd; // step 7 does not land on 90: the end point is added once
    // Multiples of 7 up to 84 give 13 points, and the end makes 14. The end argument lies 5 from
    // the centre but only sets the direction; the radius 2 comes from the start.
    odd.AddArc(P2(0, 0), P2(2, 0), P2(0, 5), 7);
    ASSERT_EQ(odd.GetSize(), 14);
    EXPECT_EQ(odd.GetAt(13).y, 2);

    P2A full;
    // Equal start and end mean a full circle: 0, 90, 180, 270 and 360 degrees, so the first point
    // is repeated at the end.
    full.AddArc(P2(1, 1), P2(1, 3), P2(1, 3), 90);
    ASSERT_EQ(full.GetSize(), 5);
    EXPECT_TRUE(full.GetAt(0).IsEqual(P2(3, 1))); // starts at 0 degrees whatever the start
    EXPECT_TRUE(full.GetAt(4).IsEqual(P2(3, 1)));

    P2A zeroStep; // a zero step must not loop for ever
    zeroStep.AddArc(P2(0, 0), P2(1, 0), P2(0, 1), 0);
    EXPECT_EQ(zeroStep.GetSize(), 19);
}

TEST(P3ATest, ContainsSimplePolygonsConcaveIncluded)
{
    const P2A sq = Square();
    struct Case {
        P2 p;
        int in;
    } squareCases[] = {{{1, 1}, 1}, {{2, 1}, 1}, {{0, 0}, 1}, {{3, 1}, 0}, {{1, 2}, 1}, {{0.5, 1.5}, 1}};
    // Points on an edge, such as (2, 1), and on a corner, such as (0, 0), count as inside.
    for (const auto& c : squareCases)
        EXPECT_EQ(sq.Contains(c.p), c.in) << c.p.x << "," << c.p.y;

    // A U shape whose notch is not visible from the first point.
    P2A u;
    for (const P2& p : {P2(0, 0), P2(3, 0), P2(3, 3), P2(2, 3), P2(2, 1), P2(1, 1), P2(1, 3), P2(0, 3)})
        u.Add(p);
    struct Case2 {
        P2 p;
        int in;
    } uCases[] = {{{1.5, 2}, 0}, {{1.5, 0.5}, 1}, {{2.5, 2.5}, 1}, {{0.5, 2.5}, 1}, {{1.5, 1}, 1}, {{2, 2}, 1}};
    // (1.5, 2) lies in the notch and is outside, while (1.5, 1) on its floor and (2, 2) on its
    // wall are boundary points and count as inside.
    for (const auto& c : uCases)
        EXPECT_EQ(u.Contains(c.p), c.in) << c.p.x << "," << c.p.y;

    P2A two;
    two.Add(P2(0, 0));
    two.Add(P2(1, 1));
    // Fewer than three points enclose nothing, so even a point on the segment between them is not
    // contained.
    EXPECT_EQ(two.Contains(P2(0.5, 0.5)), 0);
}

TEST(P3ATest, NearestCrossingAndTransforms)
{
    const P2A sq = Square();
    P2 out;
    EXPECT_EQ(sq.NearestCrossing(P2(1, 1), P2(5, 1), out), 1);
    EXPECT_TRUE(out.IsEqual(P2(2, 1)));
    // The segment stops before reaching an edge: the result is 0 and out receives the segment's
    // end point.
    EXPECT_EQ(sq.NearestCrossing(P2(1, 1), P2(1.5, 1), out), 0);
    EXPECT_TRUE(out.IsEqual(P2(1.5, 1)));
    // This segment crosses both x = 0 and x = 2; the crossing closer to its start is returned.
    EXPECT_EQ(sq.NearestCrossing(P2(-1, 1), P2(5, 1), out), 1);
    EXPECT_TRUE(out.IsEqual(P2(0, 1)));

    P2A m = Square();
    // Mirroring one axis here also reverses the list, so index 0 holds the former last corner.
    // Mirroring both axes below keeps the order: index 1 is still the old (2, 0), now at (-2, 0).
    m.Mirror(1, 0, 1);
    EXPECT_TRUE(m.GetAt(0).IsEqual(P2(0, 2)));
    EXPECT_TRUE(m.GetAt(3).IsEqual(P2(0, 0)));
    P2A m2 = Square();
    m2.Mirror(1, 1, 1);
    EXPECT_TRUE(m2.GetAt(1).IsEqual(P2(-2, 0)));

    P2A r = Square();
    r.Rotate(M_PI / 2);
    EXPECT_TRUE(r.GetAt(1).IsEqual(P2(0, 2)));
    // Corner 1 goes from (0, 2) to (1, 3) by the move, then to (2, 9) by scaling x by 2 and y by
    // 3.
    r.Move(P2(1, 1));
    r.Transform(P2(2, 3));
    EXPECT_TRUE(r.GetAt(1).IsEqual(P2(2, 9)));
    const Box2 ext = Square().GetExtent();
    EXPECT_EQ(ext.maxX, 2);
    EXPECT_EQ(P2A().GetExtent().maxX, 0);
}

TEST(P3ATest, P3ListOperations)
{
    P2A src;
    // Only repeats of the directly preceding point are dropped. The return to (0, 0) at index 3
    // survives, leaving four of six points.
    for (const P2& p : {P2(0, 0), P2(0, 0), P2(1, 0), P2(0, 0), P2(1, 1), P2(1, 1)})
        src.Add(p);
    const P3A fromP2 = P3A::P3A_FromP2A(src);
    ASSERT_EQ(fromP2.GetSize(), 4);
    EXPECT_EQ(fromP2.GetAt(2), P3(0, 0, 0));
    EXPECT_EQ(P3A::P3A_FromP3List(fromP2).GetSize(), 4);

    P3A tri;
    tri.Add(P3(0, 0, 0));
    tri.Add(P3(2, 0, 0));
    tri.Add(P3(0, 2, 0));
    // The vector's length is twice the area: the triangle covers 2 and the result is 4, pointing
    // along +z for counterclockwise corners.
    EXPECT_EQ(tri.GetAreaVector(), P3(0, 0, 4));
    EXPECT_TRUE(CloseP3A(tri));
    EXPECT_EQ(tri.GetSize(), 4);
    // The list already ends at its first point, so closing it again adds nothing and still
    // succeeds.
    EXPECT_TRUE(CloseP3A(tri));
    EXPECT_EQ(tri.GetSize(), 4);
    P3A one;
    one.Add(P3(1, 1, 1));
    EXPECT_FALSE(CloseP3A(one));

    P3A target(0, 0);
    // The points are taken over but the target keeps its own growth flag of 0; the returned list
    // reports 1.
    const P3A copy = target.AssignPoints(tri);
    EXPECT_EQ(target.GetSize(), 4);
    EXPECT_EQ(target.GetAutoGrow(), 0);
    EXPECT_EQ(copy.GetAutoGrow(), 1);
    EXPECT_EQ(copy.GetAt(1), P3(2, 0, 0));

    // The points lie in z = 0, so only the reversed order shows: index 1 now holds the former
    // index 2.
    tri.Mirror(0, 0, 1, 1);
    EXPECT_EQ(tri.GetAt(1), P3(0, 2, 0));
    tri.Move(P3(0, 0, 1));
    EXPECT_EQ(tri.GetExtent().max, P3(2, 2, 1));
    tri.Rotate(P3(M_PI / 2, 0, 0)); // (x, y, z) -> (x, -z, y)
    EXPECT_EQ(tri.GetAt(1), P3(0, -1, 2));
    tri.Rotate(P3(0, 0, M_PI / 2)); // (x, y) -> (-y, x)
    EXPECT_EQ(tri.GetAt(1), P3(1, 0, 2));
}

TEST(P3ATest, SortUniqueAndConversions)
{
    DoubleArray d;
    for (double v : {3.0, 1.0, 1 + 5e-8, 2.0})
        d.Add(v);
    EXPECT_EQ(d.SortUnique(1), 1);
    EXPECT_EQ(d.Vector(), (std::vector<double>{1, 2, 3}));

    DoubleArray run; // a run closer than 1e-7 step by step keeps what drifts 1e-7 above the last kept
    // Sorted, 0.6e-7 is dropped against 0, 1.2e-7 is kept because 0 is still the last kept value,
    // and 1.8e-7 is dropped against 1.2e-7.
    for (double v : {0.0, 0.6e-7, 1.2e-7, 1.8e-7, 5.0, -1.0})
        run.Add(v);
    run.SortUnique(1);
    EXPECT_EQ(run.Vector(), (std::vector<double>{-1.0, 0.0, 1.2e-7, 5.0}));
    DoubleArray keep;
    for (double v : {2.0, 1.0, 1.0})
        keep.Add(v);
    keep.SortUnique(0);
    EXPECT_EQ(keep.Vector(), (std::vector<double>{1, 1, 2}));

    // Against the exchange sort and removal pass it stands for, NaNs included.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 40);
    for (int round = 0; round < 200; ++round) {
        std::vector<double> values;
        // Between 0 and 24 values are drawn, so empty lists are covered; the few distinct values
        // make duplicates common.
        for (int i = pick(rng) % 25; i > 0; --i) {
            const int r = pick(rng);
            values.push_back(r == 0 ? NAN : (r % 9) + (r % 3) * 4e-8);
        }
        for (int flag : {0, 1}) {
            DoubleArray d2;
            for (double v : values)
                d2.Add(v);
            d2.SortUnique(flag);
            const std::vector<double> expected = ExchangeSortUnique(values, flag);
            ASSERT_EQ(expected.size(), d2.Vector().size());
            // NaN is unequal to itself, so a pair of NaNs has to be accepted separately.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(expected[i] == d2.Vector()[i] || (std::isnan(expected[i]) && std::isnan(d2.Vector()[i])));
        }
    }

    Pi3A corners;
    corners.Add(Pi3(1, -1, 2));
    const auto ints = Int3ListFromPi3A(corners);
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints[0].y, -1);
    Pi2A edges;
    // Writing index 1 grows the empty list to two elements, and the conversion returns the filler
    // as well.
    edges.At(1) = Pi2(3, 4);
    const auto pairs = Int2ListFromPi2A(edges);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].x, 3);
    EXPECT_EQ(Vector2ListFromP2A(Square())[2].y, 2);
}
