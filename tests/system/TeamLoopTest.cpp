#include <gtest/gtest.h>

#include <omp.h>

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

} // namespace
