// The vertex search of a part's table (P3A::Search) and its plain scan.
#include "geometry/P3A.h"
#include "geometry/P3ASearch.h"
#include "platform/SettingsSnapshot.h"
#include "system/ProductIntWatch.h"
#include "system/Profile.h"

P3ASearchState& CurrentP3ASearchState()
{
    // Per thread: parallel loops elsewhere in the program fill different
    // parts at once; the state only steers the search, so each thread keeps
    // its own.
    thread_local P3ASearchState state;
    return state;
}

namespace {

constexpr int kWindowMinCount = 100;
constexpr int kWindowReadEvery = 1000;

int WindowSetting()
{
    // Per thread, as the rest of the state; the full settings read only
    // when the settings may have changed.
    thread_local ProductIntWatch setting(L"Parts", L"P3A::Search__MaxSearch", -1);
    return setting.Get();
}

// The first index the search may answer, after the window's count and
// read (readWindow answers the setting).
template <typename ReadWindow> int SearchStart(int n, P3ASearchState& state, ReadWindow readWindow)
{
    if (n <= kWindowMinCount)
        return 0;
    if (state.count == 0)
        state.window = readWindow();
    state.count = (state.count + 1) % kWindowReadEvery;
    return state.window >= 0 && state.window < n ? n - state.window : 0;
}

int SearchStart(int n, P3ASearchState& state)
{
    return SearchStart(n, state, WindowSetting);
}

void TurnDirection(int found, int n, P3ASearchState& state)
{
    if (found < 0)
        return;
    if (state.direction == 1) {
        if (found < n / 2)
            state.direction = 0;
    } else if (found > n / 2) {
        state.direction = 1;
    }
}

} // namespace

int P3A::Search(const P3A& table, const P3& p)
{
    P3ASearchState& state = CurrentP3ASearchState();
    const int n = table.GetSize();
    const int start = SearchStart(n, state);
    if (n == 0)
        return -1;
    const AscendingIndex<P3>& index = table.m_searchIndex.Get(table);
    const int found = state.direction == 1 ? index.HighestFrom(p, start) : index.LowestFrom(p, start);
    TurnDirection(found, n, state);
    return found;
}

namespace {

template <typename ReadWindow> void Follow(int count, int found, ReadWindow readWindow)
{
    P3ASearchState& state = CurrentP3ASearchState();
    SearchStart(count, state, readWindow);
    if (count > 0)
        TurnDirection(found, count, state);
}

} // namespace

int P3ASearchWindowSetting()
{
    // Asked part by part: inside a settings snapshot it is read once.
    static SnapshotMemo<int, int> window;
    return window.Get(0, WindowSetting);
}

void FollowP3ASearch(int count, int found)
{
    Follow(count, found, WindowSetting);
}

void FollowP3ASearch(int count, int found, int window)
{
    Follow(count, found, [window] { return window; });
}

void P3A::PrefetchSearch(const P3A& table, const P3& p)
{
    if (table.GetSize() > 0)
        table.m_searchIndex.Get(table).Prefetch(p);
}

int P3A::SearchByScan(const P3A& table, const P3& p)
{
    P3ASearchState& state = CurrentP3ASearchState();
    const int n = table.GetSize();
    const int start = SearchStart(n, state);
    const P3* points = table.GetData();
    int found = -1;
    if (state.direction == 1) {
        for (int i = n - 1; i >= start && found < 0; --i)
            if (points[i] == p)
                found = i;
    } else {
        for (int i = start; i < n && found < 0; ++i)
            if (points[i] == p)
                found = i;
    }
    TurnDirection(found, n, state);
    return found;
}
