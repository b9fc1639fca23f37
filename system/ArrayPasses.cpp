#include "system/ArrayPasses.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "system/Message.h"
#include "system/NumberText.h"

namespace {

// Starts the display of a pass: the item count and what the pass does as
// the label from labelFrom items on (else no label), the pass's total, the
// minimum total below which nothing is drawn, and the green bar.
void StartPass(Message& display, INT_PTR items, const wchar_t* doing, INT_PTR labelFrom, int total, int minTotal)
{
    const CString label = items >= labelFrom ? IntToCStr(int(items)) + doing : CString();
    display.SetTextRangeMin(label, total, minTotal, 0x008000);
}

// Keeps the first of equal items, in its place; step is called once per
// item.
template <class Step>
void KeepFirstOfEach(CStringArray& array, Step step)
{
    const INT_PTR n = array.GetSize();
    std::unordered_set<std::wstring_view> seen;
    seen.reserve(size_t(n));
    CStringArray unique;
    for (INT_PTR i = 0; i < n; ++i) {
        if (seen.insert(array[i].Std()).second)
            unique.Add(array[i]);
        step();
    }
    array = std::move(unique);
}

} // namespace

int SortArrayCS(CStringArray& array)
{
    const INT_PTR n = array.GetSize();
    Message progress;
    StartPass(progress, n, L" 個をソート中...", 1000, int(n), 1000);
    // A stable sort places each item after every item it does not collate
    // before: the order of inserting each item before the first greater one.
    std::vector<INT_PTR> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), INT_PTR(0));
    const CString* items = array.GetData();
    std::stable_sort(order.begin(), order.end(),
                     [items](INT_PTR a, INT_PTR b) { return items[a].Collate(items[b]) < 0; });
    CStringArray sorted;
    sorted.SetSize(n);
    for (INT_PTR k = 0; k < n; ++k) {
        sorted[k] = std::move(array[order[size_t(k)]]);
        progress.Step();
    }
    array = std::move(sorted);
    return 1;
}

int UniqueArrayCS(CStringArray& array)
{
    Message progress;
    StartPass(progress, array.GetSize(), L" 個をチェック中...", 1000, int(array.GetSize()), 1000);
    KeepFirstOfEach(array, [&progress] { progress.Step(); });
    return 1;
}

void UniqueArrayQuiet(CStringArray& array)
{
    KeepFirstOfEach(array, [] {});
}

int ReverseArrayCS(CStringArray& array)
{
    const INT_PTR n = array.GetSize();
    Message progress;
    StartPass(progress, n, L" 個を反転中...", 10000, int(n / 2), 5000);
    for (INT_PTR j = 0; j < n / 2; ++j) {
        std::swap(array[j], array[n - 1 - j]);
        progress.Step();
    }
    return 1;
}
