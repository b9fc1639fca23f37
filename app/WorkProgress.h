// The progress display on screen: the sink the progress objects draw
// through, on the main window's status bar or, without one, its title. While
// a long work runs, each draw also lets the window's events run, so that the
// window repaints and takes input; a cancelled work is stopped there.
#pragma once

#include "system/ProgressSink.h"

// Thrown out of a progress draw of a work whose cancel was asked for; the
// one who started the work catches it.
struct WorkCancelled {};

class WindowProgressSink : public ProgressSink {
public:
    CWnd* FindStatusBar(CWnd* mainWnd) override;
    bool IsWindow(CWnd* wnd) override;
    // Empty: the status bar has no items of its own.
    CRect GetItemRect(CWnd* statusBar, int item) override;
    CRect GetClientRect(CWnd* wnd) override;
    std::wstring GetWindowText(CWnd* wnd) override;
    void SetWindowText(CWnd* wnd, const std::wstring& text) override;
    void FillArea(CWnd* statusBar, const CRect& rect, COLORREF color, const GradientStyle& style) override;
    void DrawLabel(CWnd* statusBar, const CRect& rect, const std::wstring& label, COLORREF textColor,
                   COLORREF backColor) override;
    void Invalidate(CWnd* wnd) override;
    COLORREF ButtonFaceColor() override;
    // While a work runs: the waiting events run once (not from inside an
    // event they run, nor inside a parallel loop), then a cancel asked for
    // throws WorkCancelled, once. Outside a work: nothing.
    void PeekQueue() override;
    // The waiting events run as in PeekQueue, without the cancel; 0.
    int PumpOne() override;
    void MessageBeep(UINT type) override;

    // From now until EndWork the draws let events run; a cancellable work
    // can be stopped by RequestCancel.
    void BeginWork(bool cancellable);
    // Forgets the work and any cancel asked for.
    void EndWork();
    bool Working() const { return m_working; }
    // The running work can no longer be cancelled (it has begun to change
    // what it cannot take back); a cancel asked for is forgotten.
    void ForbidCancel();
    // Asks the running work to stop at its next draw; false (nothing
    // asked) when no cancellable work runs.
    bool RequestCancel();

private:
    // Runs the waiting events; false when it may not here.
    bool RunEvents();

    bool m_working = false;
    bool m_cancellable = false;
    bool m_cancel = false;
    int m_depth = 0;
};
