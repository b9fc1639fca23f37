/*
 * Forwards progress drawing to the window calls and makes a draw's queue check the point where
 * events run and a cancel takes effect. BeginWork opens that gate and EndWork closes it. A
 * RequestCancel made by an event handler only sets a flag, which the PeekQueue that ran the
 * handler reads once it has returned.
 */
#include "app/WorkProgress.h"

#include <exception>
#include <omp.h>

#include "draw2d/UseGdiPlus.h"
#include "platform/Beep.h"
#include "platform/CDC.h"
#include "platform/Gdi.h"
#include "platform/GuiApp.h"
#include "platform/SysColors.h"
#include "platform/Wnd.h"

CWnd* WindowProgressSink::FindStatusBar(CWnd* mainWnd)
{
    return mainWnd ? mainWnd->GetDlgItem(int(kStatusBarId)) : nullptr;
}

bool WindowProgressSink::IsWindow(CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd();
}

CRect WindowProgressSink::GetItemRect(CWnd*, int)
{
    return {};
}

CRect WindowProgressSink::GetClientRect(CWnd* wnd)
{
    CRect r;
    if (wnd)
        wnd->GetClientRect(&r);
    return r;
}

std::wstring WindowProgressSink::GetWindowText(CWnd* wnd)
{
    return wnd ? std::wstring(wnd->GetWindowText()) : std::wstring();
}

void WindowProgressSink::SetWindowText(CWnd* wnd, const std::wstring& text)
{
    if (wnd)
        wnd->SetWindowText(text.c_str());
}

void WindowProgressSink::FillArea(CWnd* statusBar, const CRect& rect, COLORREF color, const GradientStyle& style)
{
    FillProgressArea(statusBar, rect, color, style);
}

void WindowProgressSink::DrawLabel(CWnd* statusBar, const CRect& rect, const std::wstring& label, COLORREF textColor,
                                   COLORREF backColor)
{
    if (!IsWindow(statusBar))
        return;
    CClientDC dc(statusBar);
    // With kNoColor the DC keeps the text colour it came with.
    if (textColor != kNoColor)
        dc.SetTextColor(textColor);
    dc.SetBkColor(backColor);
    CRect r = rect;
    dc.DrawText(label.c_str(), int(label.size()), &r, DT_SINGLELINE | DT_VCENTER);
}

void WindowProgressSink::Invalidate(CWnd* wnd)
{
    if (IsWindow(wnd))
        wnd->Invalidate();
}

COLORREF WindowProgressSink::ButtonFaceColor()
{
    return GetSysColor(COLOR_BTNFACE);
}

bool WindowProgressSink::RunEvents()
{
    // An event run from here may draw progress again; inside a parallel
    // loop (even of one thread) the other threads still work on what the
    // events could change, and no exception may leave the loop's body.
    if (!m_working || m_depth > 0 || omp_get_level() > 0)
        return false;
    // Raised before the events run, so a draw made by a handler finds the depth at 1 and returns
    // false instead of running events again.
    ++m_depth;
    try {
        GuiApplication::ProcessEvents();
    } catch (...) {
        // Left at 1, the depth would make every later call return false.
        --m_depth;
        throw;
    }
    --m_depth;
    return true;
}

void WindowProgressSink::PeekQueue()
{
    // A draw nested in a handler stops at the first test, so the cancel is thrown from the outer
    // draw. During stack unwinding nothing is thrown, since a second exception leaving a
    // destructor would end the program; the request then stays set.
    if (!RunEvents() || !m_cancel || std::uncaught_exceptions() > 0)
        return;
    m_cancel = false;
    throw WorkCancelled{};
}

int WindowProgressSink::PumpOne()
{
    RunEvents();
    return 0;
}

void WindowProgressSink::MessageBeep(UINT type)
{
    ::MessageBeep(type);
}

void WindowProgressSink::BeginWork(bool cancellable)
{
    m_working = true;
    m_cancellable = cancellable;
    // A request left from before must not stop the new work at its first draw.
    m_cancel = false;
}

void WindowProgressSink::EndWork()
{
    m_working = false;
    m_cancellable = false;
    m_cancel = false;
}

void WindowProgressSink::ForbidCancel()
{
    m_cancellable = false;
    m_cancel = false;
}

bool WindowProgressSink::RequestCancel()
{
    if (!m_working || !m_cancellable)
        return false;
    m_cancel = true;
    return true;
}
