#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "geometry/PointList.h"
#include "geometry/WindowedMerge.h"
#include "tests/common/ThreadCount.h"

using namespace windowed_merge;

namespace {

// A run of points with the cuts between lists.
struct PointRun {
    std::vector<Vector3<double>> points;
    std::vector<size_t> cuts; // ascending, each a point index where a list starts
};

// Points from a small pool (repeats within any window), from a long stream
// of new values (which pushes early entries out of the window) and repeats of
// values far back (with nearOnly, only of the last few); -0.0 beside 0.0,
// NaN, and lists cut at random places.
PointRun RandomPointRun(uint32_t seed, size_t n, size_t lists, bool nearOnly = false)
{
    std::mt19937 rng(seed);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PointRun run;
    double fresh = 1;
    for (size_t i = 0; i < n; ++i) {
        const int kind = int(rng() % 10);
        if (kind < 4 || run.points.empty()) {
            run.points.push_back({fresh++, 0.5, 1});
        } else if (kind < 6) {
            const double z = rng() % 2 ? 0.0 : -0.0;
            run.points.push_back({double(rng() % 5), z, rng() % 3 ? 1.0 : -0.0});
        } else if (kind == 6) {
            run.points.push_back({double(rng() % 3), nan, 1});
        } else {
            // Some earlier point again, near or far.
            const size_t back = kind == 7 || nearOnly ? rng() % 8 : rng() % run.points.size();
            run.points.push_back(run.points[run.points.size() - 1 - std::min(back, run.points.size() - 1)]);
        }
    }
    for (size_t l = 1; l < lists; ++l)
        run.cuts.push_back(rng() % n);
    std::sort(run.cuts.begin(), run.cuts.end());
    return run;
}

// Each point's index with the linear search and append, a new list at each cut.
std::vector<int> PlainIndices(const PointRun& run, int limit)
{
    std::vector<int> out;
    Vector3List list;
    size_t cut = 0;
    for (size_t i = 0; i < run.points.size(); ++i) {
        for (; cut < run.cuts.size() && run.cuts[cut] == i; ++cut)
            list.clear();
        out.push_back(AddUniqueVector3(list, run.points[i], limit));
    }
    return out;
}

// Each point's index from the walk: point by point, or each list's run at
// once on the threads of a team.
std::vector<int> WalkIndices(const PointRun& run, int limit, bool runs = false)
{
    const auto key = [&run](uint32_t i, DoubleKey& k) { return DoubleKeyOf(run.points[i], k); };
    const uint32_t n = uint32_t(run.points.size());
    WindowedWalk walk(EqualGroups<DoubleKey>(n, key), limit);
    std::vector<int> out(n, -2);
    size_t cut = 0;
    for (uint32_t i = 0; i < n;) {
        for (; cut < run.cuts.size() && run.cuts[cut] == i; ++cut)
            walk.StartList();
        const uint32_t end = runs ? (cut < run.cuts.size() ? uint32_t(run.cuts[cut]) : n) : i + 1;
#pragma omp parallel if (runs)
        walk.AddRun(i, end, [&out](uint32_t p, int index) { out[p] = index; });
        i = end;
    }
    return out;
}

// Each point's group by a plain ordered map of keys: the first index seen.
std::vector<uint32_t> PlainGroups(const std::vector<Vector3<double>>& points)
{
    std::map<DoubleKey, uint32_t> first;
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < points.size(); ++i) {
        DoubleKey k;
        out.push_back(DoubleKeyOf(points[i], k) ? first.emplace(k, i).first->second : i);
    }
    return out;
}

// Point sets that stress the grouping: runs of one value (long ones that
// cross every thread's share, NaN runs that must stay apart, runs that mix
// -0.0 and 0.0), every value equal, every value distinct, two values
// taking turns, values drawn from a pool that overfills the recent keys
// (a key pushed out and met again is a head twice), and a cycle of more
// values than they hold (every repeat is a head); the last two differ in
// their later coordinates.
std::vector<Vector3<double>> GroupingInput(int kind, size_t n)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(uint32_t(kind) + 11);
    std::vector<Vector3<double>> points;
    while (points.size() < n) {
        switch (kind) {
        case 0: { // runs of random length from a small pool, some NaN
            const size_t run = 1 + rng() % (rng() % 8 ? 5 : n / 3);
            const int v = int(rng() % 50);
            const Vector3<double> p = v == 0 ? Vector3<double>{nan, 1, 1} : Vector3<double>{double(v), 2, v % 3 ? 0.0 : -0.0};
            points.insert(points.end(), std::min(run, n - points.size()), p);
            break;
        }
        case 1:
            points.push_back({1, 2, 3});
            break;
        case 2:
            points.push_back({double(points.size()), -1, 0.5});
            break;
        case 3:
            points.push_back({double(points.size() % 2), 0, 0});
            break;
        case 5:
            points.push_back({double(rng() % 30), double(rng() % 10), rng() % 10 ? double(rng() % 10) : -0.0});
            break;
        case 6:
            points.push_back({5, 5, double(points.size() % 20000)});
            break;
        default: // -0.0 and 0.0 in turn, NaN runs, and repeats from far back
            points.push_back(points.size() % 3 == 0 ? Vector3<double>{0.0, -0.0, 0} : points.size() % 3 == 1 ? Vector3<double>{-0.0, 0, -0.0} : Vector3<double>{nan, 0, 0});
            if (rng() % 4 == 0)
                points.push_back({double(rng() % 1000), 9, 9});
            break;
        }
    }
    points.resize(n);
    return points;
}

} // namespace

// The walk over the groups gives every index the linear windowed search
// gives, for small and large windows, lists cut anywhere (twice at one
// place too), point by point and in runs on the threads, on one thread and
// on eight. The runs meet their guess failing early, late (one point
// far back planted near the end) or never.
TEST(WindowedMergeTest, WalkAnswersAsTheLinearSearch)
{
    const ScopedThreadCount restoreThreads;
    struct Case {
        uint32_t seed;
        size_t points, lists;
        int limit;
        size_t far = 0; // points far / 2 and far take a value of their own
    } cases[] = {
        {1, 0, 1, 5}, {2, 1, 1, 1}, {3, 300, 1, 1}, {4, 300, 20, 2}, {5, 2000, 3, 7},
        {6, 40000, 1, 3}, {7, 40000, 6, 64}, {8, 45000, 2, 10000}, {9, 8000, 1, -1},
        {10, 70000, 1, 10000}, {11, 70000, 3, 10000}, {12, 70000, 1, 10000, 69000}, {13, 70000, 2, 5000, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " limit " << c.limit);
        PointRun run = RandomPointRun(c.seed, c.points, c.lists, c.points > 50000);
        if (c.far)
            run.points[c.far / 2] = run.points[c.far] = {-7, -7, -7};
        const std::vector<int> plain = PlainIndices(run, c.limit);
        for (int t : {1, 8}) {
            omp_set_num_threads(t);
            for (bool runs : {false, true})
                EXPECT_EQ(WalkIndices(run, c.limit < 0 ? INT_MAX : c.limit, runs), plain) << t << " threads, runs " << runs;
        }
    }
}

// Groups name the first equal point: -0.0 equals 0.0, NaN equals nothing,
// and equal values far apart (other partitions between) still meet.
TEST(WindowedMergeTest, GroupsNameTheFirstEqualPoint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Vector3<double>> points = {{0, 0, 0}, {-0.0, 0, -0.0}, {nan, 0, 0}, {nan, 0, 0}, {1, 2, 3}};
    for (int i = 0; i < 50000; ++i)
        points.push_back({double(i), 7, 7});
    points.push_back({1, 2, 3});
    points.push_back({0, -0.0, 0});
    const auto key = [&points](uint32_t i, DoubleKey& k) { return DoubleKeyOf(points[i], k); };
    const std::vector<uint32_t> groups = EqualGroups<DoubleKey>(uint32_t(points.size()), key);
    ASSERT_EQ(groups.size(), points.size());
    const size_t n = points.size();
    EXPECT_EQ((std::vector<uint32_t>(groups.begin(), groups.begin() + 5)), (std::vector<uint32_t>{0, 0, 2, 3, 4}));
    EXPECT_EQ(groups[n - 2], 4u);
    EXPECT_EQ(groups[n - 1], 0u);
    EXPECT_EQ(groups[5 + 1234], 5u + 1234);
}

// The grouping equals a plain map's first index on inputs built to break
// it, whatever the number of threads and of copying passes (one point a
// pass, a few, all at once); so does the lean grouping.
TEST(WindowedMergeTest, GroupsEqualAPlainMapOnAnyThreadsAndPasses)
{
    const ScopedThreadCount restoreThreads;
    for (int kind = 0; kind < 7; ++kind) {
        for (size_t n : {size_t(1), size_t(5000), size_t(70001)}) {
            const std::vector<Vector3<double>> points = GroupingInput(kind, n);
            const std::vector<uint32_t> plain = PlainGroups(points);
            const auto key = [&points](uint32_t i, DoubleKey& k) { return DoubleKeyOf(points[i], k); };
            for (int t : {1, 3, 8}) {
                omp_set_num_threads(t);
                for (size_t pass : {size_t(0), size_t(1), size_t(777)}) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " n " << n << " threads " << t << " pass " << pass);
                    EXPECT_EQ(EqualGroups<DoubleKey>(uint32_t(n), key, pass), plain);
                }
                for (size_t pass : {size_t(1), size_t(777), size_t(1) << 20}) {
                    std::vector<uint32_t> lean(n);
                    EqualGroupsLean<DoubleKey>(uint32_t(n), key, lean.data(), pass);
                    EXPECT_EQ(lean, plain) << "lean, kind " << kind << " n " << n << " threads " << t << " pass " << pass;
                }
            }
        }
    }
}

// Runs walked on the threads see the list's size exactly: new values, each
// other point a value from at most the window back (found from the back),
// and one point anywhere a value just beyond it, which the walk must not
// find; on one thread and on eight.
TEST(WindowedMergeTest, RunsMeetTheWindowsEdge)
{
    const ScopedThreadCount restoreThreads;
    const int limit = 1000;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        PointRun run;
        const size_t n = 40000, beyond = rng() % n;
        double fresh = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t back = i == beyond ? limit + 1 : 1 + rng() % limit;
            if ((rng() % 2 && i != beyond) || fresh < back)
                run.points.push_back({++fresh, 1, 2});
            else
                run.points.push_back({fresh + 1 - double(back), 1, 2});
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed << " beyond " << beyond);
        const std::vector<int> plain = PlainIndices(run, limit);
        for (int t : {1, 8}) {
            omp_set_num_threads(t);
            EXPECT_EQ(WalkIndices(run, limit, true), plain) << t << " threads";
        }
    }
}
