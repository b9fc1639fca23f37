#include <gtest/gtest.h>

#include <random>

#include "system/ArrayPasses.h"
#include "tests/system/ArrayPassReference.h"

namespace {

CStringArray Make(std::initializer_list<const wchar_t*> items)
{
    CStringArray a;
    for (const wchar_t* s : items)
        a.Add(s);
    return a;
}

std::vector<std::wstring> Items(const CStringArray& a)
{
    std::vector<std::wstring> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].Std());
    return out;
}

using Pass = int (*)(CStringArray&);

struct Row {
    Pass pass;
    std::initializer_list<const wchar_t*> in;
    std::vector<std::wstring> out;
};

TEST(ArrayPasses, SmallCases)
{
    const Row rows[] = {
        {SortArrayCS, {L"b", L"a", L"b", L"A"}, {L"A", L"a", L"b", L"b"}},
        {SortArrayCS, {L"ab", L"a", L"", L"b", L"a\x3042", L"a\xff41"}, {L"", L"a", L"ab", L"a\x3042", L"a\xff41", L"b"}},
        {SortArrayCS, {}, {}},
        {UniqueArrayCS, {L"x", L"y", L"x", L"X"}, {L"x", L"y", L"X"}},
        {UniqueArrayCS, {L"", L"a", L"", L"a "}, {L"", L"a", L"a "}},
        {UniqueArrayCS, {}, {}},
        {ReverseArrayCS, {L"1"}, {L"1"}},
        {ReverseArrayCS, {L"1", L"2", L"3"}, {L"3", L"2", L"1"}},
        {ReverseArrayCS, {L"1", L"2", L"3", L"4"}, {L"4", L"3", L"2", L"1"}},
        {ReverseArrayCS, {}, {}},
    };
    for (const Row& r : rows) {
        CStringArray a = Make(r.in);
        EXPECT_EQ(r.pass(a), 1);
        EXPECT_EQ(Items(a), r.out);
    }
}

// Random lists with many repeats, also of items that differ only in case
// or length, so that the order among equal items is seen.
CStringArray RandomArray(std::mt19937& rng, int count)
{
    static const wchar_t kAlphabet[] = L"aAbB\x3042 ";
    std::uniform_int_distribution<int> len(0, 3), pick(0, 5);
    CStringArray a;
    for (int i = 0; i < count; ++i) {
        std::wstring s;
        for (int n = len(rng); n > 0; --n)
            s += kAlphabet[pick(rng)];
        a.Add(CString(s));
    }
    return a;
}

// Equal texts are told apart by identity: after the pass the k-th of the
// equal items must be the k-th of them before.
TEST(ArrayPasses, SameResultAsStraightforwardPasses)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 40; ++round) {
        const CStringArray input = RandomArray(rng, 1 + round * 37);
        CStringArray fast = input, slow = input;
        SortArrayCS(fast);
        InsertionSortReference(slow);
        ASSERT_EQ(Items(fast), Items(slow));
        fast = input;
        slow = input;
        UniqueArrayCS(fast);
        QuadraticUniqueReference(slow);
        ASSERT_EQ(Items(fast), Items(slow));
    }
}

} // namespace
