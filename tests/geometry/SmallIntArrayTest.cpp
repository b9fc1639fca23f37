/*
 * Tests SmallIntArray by running it beside CArray<int, int>, which serves as the reference. Random
 * operations go to both through one generic callable, and after each one the values, the size and
 * whether it threw must match. A second test takes lists of many lengths through copying, moving
 * and self-assignment.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "geometry/SmallIntArray.h"
#include "platform/Collections.h"

namespace {

template <typename List> std::vector<int> Values(const List& a) { return std::vector<int>(a.begin(), a.end()); }

// Runs op on both lists: the same values after it, and an exception from
// both or from neither.
template <typename Op> void Both(SmallIntArray& small, CArray<int, int>& plain, Op op, const char* what)
{
    bool smallThrew = false, plainThrew = false;
    // Only CInvalidArgException counts as a refusal; another exception leaves this helper and
    // fails the test.
    try {
        op(small);
    } catch (const CInvalidArgException&) {
        smallThrew = true;
    }
    try {
        op(plain);
    } catch (const CInvalidArgException&) {
        plainThrew = true;
    }
    // A failed assertion leaves only this helper, so the caller goes on with the same two lists
    // and more failures may follow.
    ASSERT_EQ(smallThrew, plainThrew) << what;
    ASSERT_EQ(Values(small), Values(plain)) << what;
    ASSERT_EQ(small.GetSize(), plain.GetSize()) << what;
}

} // namespace

// Random runs of every operation, across the inline room and the heap, with
// indices in and out of range, against the framework's array.
TEST(SmallIntArrayTest, FollowsTheFrameworkArray)
{
    std::mt19937 rng(5);
    for (int run = 0; run < 300; ++run) {
        SmallIntArray small;
        CArray<int, int> plain;
        for (int step = 0; step < 40; ++step) {
            const int n = int(plain.GetSize());
            // Indices run from -2 to 11 and counts from -1 to 2, so negative, past-the-end and
            // empty requests all occur.
            const int i = int(rng() % 14) - 2, v = int(rng() % 100) - 50, count = int(rng() % 4) - 1;
            switch (rng() % 11) {
            case 0:
            case 1:
                Both(small, plain, [&](auto& a) { a.Add(v); }, "Add");
                break;
            case 2:
                Both(small, plain, [&](auto& a) { a.SetSize(i); }, "SetSize");
                break;
            case 3:
                Both(small, plain, [&](auto& a) { a.SetAtGrow(i, v); }, "SetAtGrow");
                break;
            case 4:
                Both(small, plain, [&](auto& a) { a.SetAt(i, v); }, "SetAt");
                break;
            case 5:
                Both(small, plain, [&](auto& a) { a.InsertAt(i, v, count); }, "InsertAt");
                break;
            case 6:
                Both(small, plain, [&](auto& a) { a.RemoveAt(i, count); }, "RemoveAt");
                break;
            case 7:
                // Source and target are one list, so growing must not lose values still to be
                // copied: three values become six.
                Both(small, plain, [&](auto& a) { a.Append(a); }, "Append itself");
                break;
            case 8:
                Both(small, plain, [&](auto& a) { a.InsertAt(i, &a); }, "InsertAt itself");
                break;
            case 9:
                // On an empty list the fallback index 0 is itself out of range.
                Both(small, plain, [&](auto& a) { a[i] += a.GetAt(n > 0 ? n - 1 : 0); }, "operator[]");
                break;
            default:
                // RemoveAll runs in about one of 44 steps, which gives the lists time to grow.
                if (rng() % 4 == 0)
                    Both(small, plain, [](auto& a) { a.RemoveAll(); }, "RemoveAll");
                break;
            }
            // Inserting a list into itself doubles it, so sizes are cut back here; this also
            // exercises shrinking from a long list.
            if (plain.GetSize() > 64)
                Both(small, plain, [](auto& a) { a.SetSize(3); }, "shrink");
        }
    }
}

// Copies and moves between lists held inline and on the heap keep every
// value and leave the source as C++ lists leave it (copy: unchanged; move:
// empty and usable).
TEST(SmallIntArrayTest, CopiesAndMovesKeepValues)
{
    // The pairs go both ways: 40 into 2 makes the target grow, 0 into 60 must empty it.
    for (int from : {0, 3, 4, 5, 40})
        for (int to : {0, 2, 4, 9, 60}) {
            SmallIntArray a, b;
            std::vector<int> expected;
            for (int k = 0; k < from; ++k) {
                a.Add(k * 3 + 1);
                expected.push_back(k * 3 + 1);
            }
            // These values are zero or negative and those of a are positive, so a leftover in b
            // would show.
            for (int k = 0; k < to; ++k)
                b.Add(-k);
            SmallIntArray copy(a);
            b = copy;
            EXPECT_EQ(Values(b), expected) << from << " " << to;
            EXPECT_EQ(Values(copy), expected);
            SmallIntArray moved(std::move(copy));
            EXPECT_EQ(Values(moved), expected);
            EXPECT_TRUE(copy.IsEmpty());
            copy.Add(7);
            EXPECT_EQ(Values(copy), std::vector<int>{7});
            b = std::move(moved);
            EXPECT_EQ(Values(b), expected);
            EXPECT_TRUE(moved.IsEmpty());
            // Self-assignment must not clear the values before they are read.
            b = b;
            EXPECT_EQ(Values(b), expected);
        }
}
