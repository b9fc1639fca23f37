/*
 * Runs the sort, repeat-removal and reversal passes over string arrays and checks the resulting
 * items, the return values and the progress display. Make builds a pass's input and Items turns
 * the result into a vector that can be compared with ==. Fixed tables cover the small cases, and
 * random lists are held against the slow passes of ArrayPassReference.h. The progress test sets
 * the thread's main window, the tick source and the progress sink around each run, and LabelSink
 * stands in for the status bar and records what is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <random>

#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "system/ArrayPasses.h"
#include "system/Message.h"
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

// The list in only refers to an array that lives as long as the table the row is written in, so a
// row copied out of that table must not outlive it.
struct Row {
    Pass pass;
    std::initializer_list<const wchar_t*> in;
    std::vector<std::wstring> out;
};

TEST(ArrayPasses, SmallCases)
{
    // The sort rows pin the collation: A comes before a although the input has it later. Repeat
    // removal keeps the first of equal items in its place and takes x and X, or a with and without
    // a trailing space, as different.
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
    // Lengths 0 to 3 over six characters allow just 1 + 6 + 36 + 216 = 259 texts, so a longer list
    // must hold repeats. pick stops at 5, the space, to leave out the terminating zero.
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
        // Sizes run from 1 to 1 + 39 * 37 = 1444. Round 27 has exactly 1000 items, the size from
        // which sorting and repeat removal show their count label.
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

// Keeps the labels and bar colours the passes draw in the status bar.
class LabelSink : public ProgressSink {
public:
    // A non-null token: none of the overrides here looks at the window it is given.
    CWnd* FindStatusBar(CWnd*) override { return reinterpret_cast<CWnd*>(this); }
    bool IsWindow(CWnd*) override { return true; }
    CRect GetItemRect(CWnd*, int) override { return CRect(0, 0, 200, 20); }
    CRect GetClientRect(CWnd*) override { return CRect(0, 0, 400, 24); }
    std::wstring GetWindowText(CWnd*) override { return L""; }
    void SetWindowText(CWnd*, const std::wstring& text) override { labels.push_back(text); }
    void FillArea(CWnd*, const CRect&, COLORREF c, const GradientStyle& s) override
    {
        if (!s.plain)
            bars.push_back(c);
    }
    void DrawLabel(CWnd*, const CRect&, const std::wstring&, COLORREF, COLORREF) override {}
    void Invalidate(CWnd*) override {}
    COLORREF ButtonFaceColor() override { return 0xC0C0C0; }
    void PeekQueue() override {}
    int PumpOne() override { return 0; }
    void MessageBeep(UINT) override {}

    std::vector<std::wstring> labels;
    std::vector<COLORREF> bars;
};

DWORD g_tick = 1000000;
DWORD FakeTick() { return g_tick += 1000; } // every draw is due

CStringArray Numbered(int n)
{
    CStringArray a;
    // Counts down, so Numbered(3) is 3, 2, 1, with no repeats.
    for (int i = 0; i < n; ++i)
        a.Add(CString(std::to_wstring(n - i)));
    return a;
}

// The count label appears from the pass's threshold on, with the green bar.
TEST(ArrayPasses, ProgressLabels)
{
    struct Case {
        Pass pass;
        int items;
        const wchar_t* label;
    } const cases[] = {
        {SortArrayCS, 999, nullptr},         {SortArrayCS, 1000, L"1000 個をソート中..."},
        {UniqueArrayCS, 999, nullptr},       {UniqueArrayCS, 1000, L"1000 個をチェック中..."},
        {ReverseArrayCS, 9999, nullptr},     {ReverseArrayCS, 10000, L"10000 個を反転中..."},
    };
    CWnd window; // no window behind it
    SetTickSource(FakeTick);
    SetThreadMainWnd(&window);
    for (const Case& c : cases) {
        LabelSink sink;
        SetProgressSink(&sink);
        CStringArray a = Numbered(c.items);
        c.pass(a);
        // Unset before the checks, since a failing ASSERT leaves the function and sink is a local
        // of this round.
        SetProgressSink(nullptr);
        SCOPED_TRACE(c.items);
        const auto counted = std::find_if(sink.labels.begin(), sink.labels.end(),
                                          [](const std::wstring& l) { return l.find(L"個") != std::wstring::npos; });
        if (!c.label) {
            EXPECT_TRUE(counted == sink.labels.end());
            continue;
        }
        ASSERT_TRUE(counted != sink.labels.end());
        // Just the start is compared, so text that follows the count label does not matter.
        EXPECT_EQ(counted->substr(0, std::wcslen(c.label)), c.label);
        ASSERT_FALSE(sink.bars.empty());
        // COLORREF holds red in its lowest byte, so 0x008000 is green at 128.
        EXPECT_EQ(sink.bars.front(), COLORREF(0x008000));
    }
    SetThreadMainWnd(nullptr);
    SetTickSource(nullptr);
}

} // namespace
