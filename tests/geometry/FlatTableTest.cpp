#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "geometry/FlatTable.h"

namespace {

struct KeySlot {
    int key = 0;
    int value = 0;
    bool used = false;
    bool Used() const { return used; }
};

// Keys as a map from key to value, the hash chosen by the case; lookups of
// every key added and of absent ones agree with std::map after each growth.
struct HashCase {
    const char* name;
    std::function<uint64_t(int)> hash;
};

TEST(FlatTable, AgreesWithAMapUnderAnyHash)
{
    const HashCase cases[] = {
        {"spread", [](int k) { return uint64_t(k) * 0x9E3779B97F4A7C15ull; }},
        // Every key in one cluster that wraps round the end of the slots.
        {"constant", [](int) { return ~uint64_t(0); }},
        // Only high bits differ: the low bits the table takes are equal.
        {"high bits", [](int k) { return uint64_t(k) << 40; }},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlatTable<KeySlot> table;
        std::map<int, int> reference;
        std::mt19937 rng(7);
        const auto matches = [](int key) { return [key](const KeySlot& s) { return s.key == key; }; };
        EXPECT_EQ(table.Find(c.hash(1), matches(1)), nullptr);
        for (int n = 0; n < 600; ++n) {
            const int key = int(rng() % 400) - 200;
            table.Reserve(table.Size() + 1, [&](const KeySlot& s) { return c.hash(s.key); });
            KeySlot& slot = table.Probe(c.hash(key), matches(key));
            if (!slot.Used()) {
                slot = KeySlot{key, n, true};
                table.Added();
                reference[key] = n;
            }
        }
        ASSERT_EQ(table.Size(), reference.size());
        for (int key = -210; key < 210; ++key) {
            const KeySlot* slot = table.Find(c.hash(key), matches(key));
            const auto it = reference.find(key);
            ASSERT_EQ(slot != nullptr, it != reference.end()) << key;
            if (slot) {
                EXPECT_EQ(slot->value, it->second) << key;
            }
        }
    }
}

// Positions placed without a search, equal keys among them: a search finds
// the first placed, also after a rebuild; Reset empties the table.
TEST(FlatTable, PlacedDuplicatesAreFoundInPlacingOrder)
{
    const std::vector<int> keys = {5, 9, 5, 21, 9, 5};
    const auto hash = [&keys](uint32_t at) { return uint64_t(keys[at] % 3); };
    const auto at = [&keys](int key) { return [&keys, key](const IndexSlot& s) { return keys[s.at] == key; }; };
    FlatTable<IndexSlot> table;
    for (int round = 0; round < 2; ++round) {
        table.Reset(round == 0 ? keys.size() : 40);
        for (uint32_t i = 0; i < keys.size(); ++i)
            table.Place(hash(i), IndexSlot{i});
        EXPECT_EQ(table.Size(), keys.size());
        EXPECT_EQ(table.Find(uint64_t(5 % 3), at(5))->at, 0u);
        EXPECT_EQ(table.Find(uint64_t(9 % 3), at(9))->at, 1u);
        EXPECT_EQ(table.Find(uint64_t(21 % 3), at(21))->at, 3u);
        EXPECT_EQ(table.Find(uint64_t(4 % 3), at(4)), nullptr);
    }
    table.Reset(3);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(uint64_t(5 % 3), at(5)), nullptr);
}

} // namespace
