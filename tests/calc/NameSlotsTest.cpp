/*
 * Compares an index from names to entry numbers with a std::map that gets the same random
 * operations; the index is handed a callback that turns an entry number back into its name.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "calc/NameSlots.h"

// Random assignments, erasures and lookups against a map, over few names
// (so names collide in slots and erased slots are reused) and over many
// (so the slots grow).
TEST(NameSlots, AnswersAsAMapOfTheSameOperations)
{
    for (const int names : {3, 40, 5000}) {
        // Seeded from the count, so a failure repeats at the same step.
        std::mt19937 random{uint32_t(names)};
        std::vector<std::wstring> entries;
        const auto nameOf = [&entries](uint32_t e) { return std::wstring_view(entries[e]); };
        NameSlots index;
        std::map<std::wstring, uint32_t> expected;
        for (int step = 0; step < 20 * names + 200; ++step) {
            const std::wstring name = L"N" + std::to_wstring(random() % uint32_t(names));
            switch (random() % 4) {
            case 0:
            case 1:
                // Appended before Assign, so that nameOf can read the new entry. Older entries of
                // the same name stay in the vector, and the index has to answer with the latest.
                entries.push_back(name);
                index.Assign(name, uint32_t(entries.size() - 1), nameOf);
                expected[name] = uint32_t(entries.size() - 1);
                break;
            case 2:
                index.Erase(name, nameOf);
                expected.erase(name);
                break;
            default: {
                const auto it = expected.find(name);
                // A missing name is -1, so the expected entry is widened to a signed 64-bit value.
                ASSERT_EQ(it == expected.end() ? -1 : int64_t(it->second), index.Find(name, nameOf))
                    << names << " names, step " << step;
            }
            }
            ASSERT_EQ(expected.size(), index.Size());
        }
        for (const auto& [name, entry] : expected)
            EXPECT_EQ(int64_t(entry), index.Find(name, nameOf));
        index.Clear();
        EXPECT_EQ(-1, index.Find(L"N0", nameOf));
    }
}
