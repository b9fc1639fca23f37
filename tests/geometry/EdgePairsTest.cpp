/*
 * Checks both conversions between lines of point indices and index pairs: n points give n - 1
 * pairs, and each pair comes back as its own line.
 */
#include <gtest/gtest.h>

#include "geometry/EdgePairs.h"

namespace {

std::vector<std::pair<int, int>> Plain(const std::vector<Vector2<int>>& pairs)
{
    std::vector<std::pair<int, int>> out;
    for (const Vector2<int>& p : pairs)
        out.emplace_back(p.x, p.y);
    return out;
}

} // namespace

TEST(EdgePairsTest, LinesBecomeConsecutivePairs)
{
    const std::vector<std::vector<int>> lines{{0, 1, 2, 3}, {7}, {}, {5, 5}};
    // Lines of one or no point add nothing, while the repeated index in {5, 5} is kept.
    EXPECT_EQ(Plain(LinesToEdgePairs(lines)), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {5, 5}}));
    EXPECT_TRUE(LinesToEdgePairs({}).empty());
}

TEST(EdgePairsTest, PairsBecomeTwoPointLinesUnchained)
{
    const std::vector<Vector2<int>> pairs{{0, 1}, {1, 2}, {4, 3}};
    EXPECT_EQ(EdgePairsToLines(pairs), (std::vector<std::vector<int>>{{0, 1}, {1, 2}, {4, 3}}));
}
