#include <gtest/gtest.h>

#include <omp.h>

#include <utility>
#include <vector>

#include "system/TeamLoop.h"

namespace {

// Each item runs once; a lone item runs outside any parallel region (where
// a progress draw may run the window's events), several share a team.
TEST(TeamLoopTest, LoneItemRunsOutsideAnyParallelRegion)
{
    for (const int n : {0, 1, 2, 7}) {
        SCOPED_TRACE(n);
        std::vector<int> runs(size_t(n), 0), levels(size_t(n), -1);
        ForEachOnTeam(n, [&](int i) {
            ++runs[size_t(i)];
            levels[size_t(i)] = omp_get_level();
        });
        EXPECT_EQ(runs, std::vector<int>(size_t(n), 1));
        for (const int level : levels)
            EXPECT_EQ(level, n == 1 ? 0 : 1);
    }
}

// Below its threshold a list runs on the calling thread outside any region
// (with one scratch); from it on, on a team with a scratch a thread. Every
// index runs once either way.
TEST(TeamLoopTest, ShortListsRunWithoutARegion)
{
    struct Scratch {
        int uses = 0;
    };
    for (const auto& [n, from] : {std::pair{0, 4}, {3, 4}, {4, 4}, {9, 4}, {9, 100}}) {
        SCOPED_TRACE(testing::Message() << n << " from " << from);
        const int wanted = n >= from ? 1 : 0;
        std::vector<int> runs(size_t(n), 0), levels(size_t(n), -1);
        ForEachIndex(n, from, [&](int i) {
            ++runs[size_t(i)];
            levels[size_t(i)] = omp_get_level();
        });
        EXPECT_EQ(runs, std::vector<int>(size_t(n), 1));
        for (const int level : levels)
            EXPECT_EQ(level, wanted);
        std::vector<int> uses(size_t(n), 0);
        ForEachIndexWith<Scratch>(n, from, [&](int i, Scratch& s) {
            uses[size_t(i)] = ++s.uses;
            levels[size_t(i)] = omp_get_level();
        });
        for (const int level : levels)
            EXPECT_EQ(level, wanted);
        if (n > 0 && n < from) {
            // One scratch, in index order.
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(uses[size_t(i)], i + 1);
        }
    }
}

} // namespace
