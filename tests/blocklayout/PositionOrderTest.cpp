/*
 * Checks the order in which PositionOrder computes slots in two ways: against hand-written
 * sequences, and against the plain pass loop in passloops, which serves as the oracle. The
 * hand-written cases run through both functions, so a wrong expectation can be told from a wrong
 * scheduler. Random graphs then compare the two directly, with and without forcing.
 */
#include <gtest/gtest.h>

#include <random>

#include "blocklayout/PositionOrder.h"
#include "tests/blocklayout/PositionPassLoop.h"

namespace {

std::vector<PositionSlot> Slots(std::initializer_list<std::array<int, 2>> refs)
{
    std::vector<PositionSlot> slots;
    for (const auto& r : refs)
        slots.push_back({r, true});
    return slots;
}

// Random reference graphs: cycles, self references, references to the
// slack slots and beyond them, negative ones and empty slots.
std::vector<PositionSlot> RandomSlots(std::mt19937& rng, int n)
{
    std::uniform_int_distribution<int> ref(-3, n + kPositionSlack + 2);
    std::uniform_int_distribution<int> coin(0, 19);
    std::vector<PositionSlot> slots(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& slot = slots[size_t(i)];
        slot.present = coin(rng) != 0;
        for (int& r : slot.refs) {
            const int kind = coin(rng);
            // Of the twenty draws, 0 to 4 give -1, 5 gives a reference to the slot itself, 6 to 13
            // give an index from 0 to n (n is the first slack index), and 14 to 19 use the wide
            // range that also reaches -3 and past the slack.
            r = kind < 5 ? -1 : kind < 6 ? i : kind < 14 ? std::uniform_int_distribution<int>(0, n)(rng) : ref(rng);
        }
    }
    return slots;
}

} // namespace

TEST(PositionOrderTest, Cases)
{
    struct Case {
        const char* name;
        std::vector<PositionSlot> slots;
        bool force;
        std::vector<int> expected;
    };
    // In the four-slot case the first pass computes nothing, a forced pass takes 0 alone, a normal
    // pass then takes 1 and 2, and slot 3, which waits for itself, needs a second forced pass.
    const std::vector<Case> cases = {
        {"chain 0 to 2 to 1: part 1, then 2 in the same pass, then 0", Slots({{2, -1}, {-1, -1}, {1, -1}}), true,
         {1, 2, 0}},
        {"reference -2 is not waited for", Slots({{-2, -1}, {0, -2}}), false, {0, 1}},
        {"mutual pair forced: both, the second freed by the first", Slots({{1, -1}, {0, -1}}), true, {0, 1}},
        {"mutual pair without forcing: none", Slots({{1, -1}, {0, -1}}), false, {}},
        {"a slack index waits and needs forcing", Slots({{-1, -1}, {2, -1}}), true, {0, 1}},
        {"a slack index without forcing: never", Slots({{-1, -1}, {2, -1}}), false, {0}},
        {"past the slack nothing waits", Slots({{13, -1}, {-1, 12}}), false, {0, 1}},
        {"second reference waits as the first", Slots({{-1, 1}, {-1, -1}}), false, {1, 0}},
        {"self reference forced", Slots({{0, -1}, {-1, -1}}), true, {1, 0}},
        {"a forced pass computes one part and normal passes follow",
         Slots({{1, -1}, {0, -1}, {1, -1}, {3, -1}}), true, {0, 1, 2, 3}},
        {"an empty slot is never computed; its dependant is forced",
         {{{-1, -1}, false}, {{0, -1}, true}, {{1, -1}, true}}, true, {1, 2}},
        {"empty list", {}, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, PositionOrder(c.slots, c.force)) << c.name;
        EXPECT_EQ(c.expected, passloops::PositionPasses(c.slots, c.force)) << "oracle: " << c.name;
    }
}

TEST(PositionOrderTest, MatchesThePassLoopOnRandomGraphs)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 400; ++round) {
        // Sizes run from 1 to 40, so 400 rounds visit each size ten times.
        const int n = 1 + round % 40;
        const auto slots = RandomSlots(rng, n);
        for (bool force : {false, true})
            ASSERT_EQ(passloops::PositionPasses(slots, force), PositionOrder(slots, force))
                << "round " << round << " force " << force;
    }
}
