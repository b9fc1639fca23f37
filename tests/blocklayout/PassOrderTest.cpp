/*
 * Checks PassOrder, which turns nodes with two references and an eligible flag into a sequence of
 * indices, under two rule sets that differ in what happens after a pass that places nothing. The
 * fixed cases hold hand-made sequences against both PassOrder and the plain loops of passloops, so
 * the loops are checked themselves before the random graphs use them as the measure. The pass
 * limit is compared with a written sequence alone, since the loops take no limit.
 */
#include <gtest/gtest.h>

#include <random>

#include "blocklayout/PassOrder.h"
#include "tests/blocklayout/PassLoops.h"

namespace {

// The second value is the pass limit. With -1 the reverse chain of four gets all four passes it
// needs; with 2 it is cut short.
const PassRules kSortRules{PassRules::Fallback::PlaceAllRemaining, -1};
const PassRules kFreeRules{PassRules::Fallback::PlaceFirstEligible, -1};

std::vector<PassNode> Chain(std::initializer_list<std::array<int, 2>> refs)
{
    std::vector<PassNode> nodes;
    for (const auto& r : refs)
        nodes.push_back({r, true});
    return nodes;
}

// Random reference graphs with cycles, self references, references beyond
// the count, negative ones and entries no normal pass may place.
std::vector<PassNode> RandomGraph(std::mt19937& rng, int n)
{
    // Both ends lie outside the list, and the range stays valid when n is 0.
    std::uniform_int_distribution<int> ref(-3, n + 2);
    std::uniform_int_distribution<int> coin(0, 9);
    std::vector<PassNode> nodes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& node = nodes[size_t(i)];
        node.eligible = coin(rng) != 0;
        for (int& r : node.refs) {
            // Of ten equally likely values, 0 and 1 give no reference, 2 a self reference and the
            // other seven a random one.
            const int kind = coin(rng);
            r = kind < 2 ? -1 : kind < 3 ? i : ref(rng);
        }
    }
    return nodes;
}

} // namespace

TEST(PassOrderTest, SortCases)
{
    struct Case {
        const char* name;
        std::vector<PassNode> nodes;
        std::vector<int> expected;
    };
    // With the null entry, pass one places 2 and pass two nothing, as 1 waits for 0; the fallback
    // then places 0 and 1, although 0 is not eligible.
    const std::vector<Case> cases = {
        {"earlier references only: unchanged", Chain({{-1, -1}, {0, -1}, {0, 1}}), {0, 1, 2}},
        {"a later reference moves behind it", Chain({{2, -1}, {-1, -1}, {-1, -1}}), {1, 2, 0}},
        {"reverse chain, one part per pass", Chain({{1, -1}, {2, -1}, {3, -1}, {-1, -1}}), {3, 2, 1, 0}},
        {"mutual pair placed in index order after an empty pass", Chain({{1, -1}, {0, -1}, {-1, -1}}), {2, 0, 1}},
        {"self reference placed by the fallback", Chain({{0, -1}, {-1, -1}}), {1, 0}},
        {"references beyond the count are not waited for", Chain({{7, -9}, {-1, 2}, {-1, -1}}), {0, 2, 1}},
        {"null entries placed last by the fallback",
         {{{-1, -1}, false}, {{0, -1}, true}, {{-1, -1}, true}},
         {2, 0, 1}},
        {"empty list", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, PassOrder(c.nodes, kSortRules)) << c.name;
        EXPECT_EQ(c.expected, passloops::SortPasses(c.nodes)) << c.name << " (oracle)";
    }
}

TEST(PassOrderTest, FreeCases)
{
    struct Case {
        const char* name;
        std::vector<PassNode> nodes;
        std::vector<int> expected;
    };
    // In the four-part case pass one places 3 and pass two nothing; the relaxed pass places 0
    // alone, and the next normal pass takes 1 and 2. An ineligible node is waited for but never
    // appears in the sequence.
    const std::vector<Case> cases = {
        // Part 0 deleted; 1 waits for it and is placed by the relaxed pass,
        // then 2 follows in the next normal pass.
        {"chain behind a deleted head",
         {{{-1, -1}, false}, {{0, -1}, true}, {{1, -1}, true}},
         {1, 2}},
        {"deleted parts at the end keep the order",
         {{{-1, -1}, true}, {{0, -1}, true}, {{-1, -1}, false}},
         {0, 1}},
        {"a relaxed pass places one part only",
         {{{1, -1}, true}, {{0, -1}, true}, {{0, -1}, true}, {{-1, -1}, true}},
         {3, 0, 1, 2}},
        {"nothing valid", {{{-1, -1}, false}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, PassOrder(c.nodes, kFreeRules)) << c.name;
        EXPECT_EQ(c.expected, passloops::FreePasses(c.nodes)) << c.name << " (oracle)";
    }
}

TEST(PassOrderTest, MatchesThePassLoopsOnRandomGraphs)
{
    // The constant seed brings a failing round back on the next run.
    std::mt19937 rng(20061216);
    for (int round = 0; round < 3000; ++round) {
        const int n = int(rng() % 24);
        const auto nodes = RandomGraph(rng, n);
        ASSERT_EQ(passloops::SortPasses(nodes), PassOrder(nodes, kSortRules)) << "sort, round " << round;
        ASSERT_EQ(passloops::FreePasses(nodes), PassOrder(nodes, kFreeRules)) << "free, round " << round;
    }
}

TEST(PassOrderTest, PassLimitStopsPlacing)
{
    // A reverse chain needs one pass per part.
    const auto nodes = Chain({{1, -1}, {2, -1}, {3, -1}, {-1, -1}});
    // Pass one places 3, pass two places 2, and the limit leaves 1 and 0 out. Both passes placed
    // something, so the fallback never comes into play.
    EXPECT_EQ((std::vector<int>{3, 2}), PassOrder(nodes, {PassRules::Fallback::PlaceAllRemaining, 2}));
}
