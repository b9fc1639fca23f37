// The first equal point of each point, bucket by bucket, against the one
// index the size of the list.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "geometry/EqualPoints.h"
#include "geometry/PointIndex.h"

namespace {

// The answers of a UniqueIndex fed the points in order.
std::vector<int> FirstByOneIndex(const std::vector<P3>& points)
{
    UniqueIndex<P3> index;
    std::vector<P3> seen;
    std::vector<int> positions, first;
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t before = seen.size();
        const int at = index.Add(seen, points[i]);
        if (size_t(at) == before)
            positions.push_back(int(i));
        first.push_back(positions[size_t(at)]);
    }
    return first;
}

// n points on a coarse grid, so that positions repeat far apart in the
// list, with -0 beside 0 and a NaN now and then.
std::vector<P3> GridPoints(unsigned seed, int n, int positions)
{
    std::mt19937 rng(seed);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<P3> points;
    for (int i = 0; i < n; ++i) {
        const int k = int(rng() % unsigned(positions));
        P3 p(k % 11, k / 11 % 13, k / 143);
        if (p.x == 0 && rng() % 2 == 0)
            p.x = -0.0;
        if (rng() % 101 == 0)
            p.z = nan;
        points.push_back(p);
    }
    return points;
}

// Small lists (one bucket, on the calling thread) and long ones (many
// buckets, parted by the team), every position once or repeated.
TEST(EqualPointsTest, AnswersAsOneIndexOfTheWholeList)
{
    struct Case {
        unsigned seed;
        int points;
        int positions;
    };
    for (const Case c : {Case{1, 0, 1}, Case{2, 1, 1}, Case{3, 3000, 500}, Case{4, 50000, 1000000},
                         Case{5, 120000, 9000}, Case{6, 70000, 3}, Case{13, 300000, 40000}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " points " << c.points);
        const std::vector<P3> points = GridPoints(c.seed, c.points, c.positions);
        EXPECT_EQ(FirstEqualPoints(points.data(), c.points), FirstByOneIndex(points));
    }
}

// Two lists end to end answer as their joined copy, with the split at
// either end, in one bucket or among many, an equal point across it.
TEST(EqualPointsTest, TwoListsAnswerAsTheirJoinedCopy)
{
    struct Case {
        unsigned seed;
        int points;
        int split;
    };
    for (const Case c : {Case{7, 1, 0}, Case{8, 1, 1}, Case{9, 2000, 1999}, Case{10, 90000, 1}, Case{11, 90000, 45000},
                         Case{12, 90000, 90000}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " points " << c.points << " split " << c.split);
        const std::vector<P3> points = GridPoints(c.seed, c.points, 700);
        const std::vector<P3> more(points.begin() + c.split, points.end());
        EXPECT_EQ(FirstEqualPoints(points.data(), c.split, more.data(), int(more.size())), FirstByOneIndex(points));
    }
}

} // namespace
