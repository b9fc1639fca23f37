// A progress sink that records what the progress objects draw, and counts
// calls that come from another thread than the one that made it.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/ProgressSink.h"

// Stands in for the progress objects' sink by answering their queries with fixed values and
// storing what they draw or set in public members that a test reads afterwards. All overrides go
// through one private template, which compares the calling thread with the constructing one. Only
// the foreign-call counter is atomic, while the other records are plain members.
struct SinkFill {
    CRect rect;
    COLORREF color;
    int plain;
};

// Records what the progress objects draw; counts calls from other threads.
class FakeSink : public ProgressSink {
public:
    explicit FakeSink(bool withStatusBar) : m_withBar(withStatusBar) {}

    CWnd* FindStatusBar(CWnd*) override { return Note(m_withBar ? Bar() : nullptr); }
    bool IsWindow(CWnd*) override { return Note(true); }
    CRect GetItemRect(CWnd*, int) override { return Note(CRect(0, 0, 200, 20)); }
    CRect GetClientRect(CWnd*) override { return Note(CRect(0, 0, 400, 24)); }
    std::wstring GetWindowText(CWnd*) override { return Note(title); }
    // Text for the Bar() pointer goes to statusText and text for any other window, null included,
    // to title, which GetWindowText returns whatever window is asked.
    void SetWindowText(CWnd* w, const std::wstring& text) override
    {
        Note(0);
        (w == Bar() ? statusText : title) = text;
        ++textWrites;
    }
    void FillArea(CWnd*, const CRect& r, COLORREF c, const GradientStyle& s) override { Note(0), fills.push_back({r, c, s.plain}); }
    void DrawLabel(CWnd*, const CRect&, const std::wstring& label, COLORREF text, COLORREF back) override
    {
        Note(0);
        labels.push_back(label);
        // Overwritten on each call, so it holds the colours of the last label only, while labels
        // keeps them all.
        labelColors = {text, back};
    }
    void Invalidate(CWnd*) override { Note(0), ++invalidates; }
    COLORREF ButtonFaceColor() override { return Note(COLORREF(0xC0C0C0)); }
    void PeekQueue() override { Note(0), ++peeks; }
    // Takes the front entry off the queue: with 1 and 2 queued, three calls return 1, 2 and 0.
    int PumpOne() override
    {
        Note(0);
        if (queue.empty())
            return 0;
        const int m = queue.front();
        queue.pop_front();
        return m;
    }
    void MessageBeep(UINT type) override { Note(0), beeps.push_back(type); }

    // A made-up non-null address that is compared here but never dereferenced.
    static CWnd* Bar() { return reinterpret_cast<CWnd*>(0x5B); }

    std::wstring title = L"Main";
    std::wstring statusText;
    int textWrites = 0;
    int invalidates = 0;
    int peeks = 0;
    std::vector<SinkFill> fills;
    std::vector<std::wstring> labels;
    std::pair<COLORREF, COLORREF> labelColors{0, 0};
    std::vector<UINT> beeps;
    std::deque<int> queue; // 1 an ordinary message, 2 the quit message
    std::atomic<int> foreignCalls{0};

private:
    // Hands its argument back so that a query can count and answer in one expression; void
    // overrides pass a dummy 0.
    template <class T> T Note(T v)
    {
        if (std::this_thread::get_id() != m_owner)
            ++foreignCalls;
        return v;
    }
    bool m_withBar;
    std::thread::id m_owner = std::this_thread::get_id();
};

