// Where the progress display draws: the main window's status bar and title,
// and the thread's message queue. The GUI registers a sink; without one the
// progress objects count and draw nothing. A sink is only ever called on a
// thread that has a main window (the user-interface thread).
#pragma once

#include <string>

#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class CWnd;

// The shading values of a painted area: shading style, horizontal and
// vertical edge inset, horizontal and vertical corner size, plain flag.
struct GradientStyle {
    int shading;
    int insetX;
    int insetY;
    int cornerX;
    int cornerY;
    int plain;
};
// An empty area in the button-face colour.
constexpr GradientStyle kPlainArea{5, 0, 0, 0, 0, 1};
// An area in a given background colour.
constexpr GradientStyle kFramedArea{5, 1, 1, 0, 0, 1};
// A filled bar.
constexpr GradientStyle kRaisedBar{5, 1, 1, 100, 100, 0};

// The framework's status-bar child id.
constexpr UINT kStatusBarId = 0xE801;

// "No colour given".
constexpr COLORREF kNoColor = 0xFFFFFFFF;

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // The descendant of the main window with the id kStatusBarId, or nullptr.
    virtual CWnd* FindStatusBar(CWnd* mainWnd) = 0;
    // The window still exists.
    virtual bool IsWindow(CWnd* wnd) = 0;
    // The rectangle of a status-bar item (client coordinates); empty when none.
    virtual CRect GetItemRect(CWnd* statusBar, int item) = 0;
    virtual CRect GetClientRect(CWnd* wnd) = 0;
    // A window's title; for a status bar, the text of item 0.
    virtual std::wstring GetWindowText(CWnd* wnd) = 0;
    virtual void SetWindowText(CWnd* wnd, const std::wstring& text) = 0;
    // Paints an area of the status bar in the colour (kNoColor: the default).
    virtual void FillArea(CWnd* statusBar, const CRect& rect, COLORREF color, const GradientStyle& style) = 0;
    // Draws a label single-line, vertically centred, in the status bar's own
    // font; textColor kNoColor keeps the current text colour.
    virtual void DrawLabel(CWnd* statusBar, const CRect& rect, const std::wstring& label, COLORREF textColor,
                           COLORREF backColor) = 0;
    // Invalidates the whole window.
    virtual void Invalidate(CWnd* wnd) = 0;
    // The system's button-face colour.
    virtual COLORREF ButtonFaceColor() = 0;
    // Looks at the message queue once without removing anything.
    virtual void PeekQueue() = 0;
    // Removes one waiting message: 0 when none waits, 1 when it was translated
    // and dispatched, 2 when it was the quit message (consumed, not dispatched).
    virtual int PumpOne() = 0;
    virtual void MessageBeep(UINT type) = 0;
};

// Registers the sink (nullptr: none); it must outlive its registration.
// Status bars found through the previous sink are forgotten.
void SetProgressSink(ProgressSink* sink);

// The sink for the calling thread: the registered one when the thread has a
// main window, else nullptr. Worker threads never get one.
ProgressSink* ProgressUi();
