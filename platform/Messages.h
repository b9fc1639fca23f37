// Window messages of the layer: the message codes and key flags, a handler
// per window that receives MSG records built from the toolkit's mouse,
// wheel and timer events and from posted messages, the message being
// handled, timers, mouse capture, the cursor position (a virtual cursor
// that the platform's own cursor follows where it can be moved) and the key
// state of the message being handled.
#pragma once

#include <functional>

#include "platform/CmdUI.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Key flags of a mouse message's wParam.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// The hit-test code of WM_SETCURSOR's lParam low word over the client area.
constexpr int HTCLIENT = 1;

constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// One notch of a wheel.
constexpr int WHEEL_DELTA = 120;

constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(int32_t(MAKELONG(lo, hi))); }
// The signed wheel delta of WM_MOUSEWHEEL.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return short(HIWORD(DWORD(w))); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(DWORD(w)); }
constexpr int GET_X_LPARAM(LPARAM l) { return short(LOWORD(DWORD(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return short(HIWORD(DWORD(l))); }

// What a window does with a message; the result is the message's answer.
using WindowMessageHandler = std::function<LRESULT(const MSG& msg)>;

// Sends the window's messages to handler from now on (empty: none). The
// toolkit events become: mouse move -> WM_SETCURSOR (lParam HTCLIENT and
// WM_MOUSEMOVE) then WM_MOUSEMOVE; left and middle button press, release
// and double click; vertical wheel movement -> WM_MOUSEWHEEL with the
// toolkit's angle delta (eighths of a degree: 120 a notch) as the delta and
// the screen point as lParam; timer ticks -> WM_TIMER; posted messages as
// posted. Mouse messages carry MK_ flags in wParam and the client point in
// lParam. FALSE for a handle that names no window of this process.
BOOL SetWindowMessageHandler(HWND hwnd, WindowMessageHandler handler);
// Gives the message to the window's handler at once, as the message being
// handled (with the Alt state); 0 without a handler.
LRESULT SendMessageRecord(const MSG& msg, bool altDown = false);
// The message being handled on this thread, null outside a handler.
const MSG* GetCurrentMessage();

// While it lives, msg is the message being handled and altDown the Alt
// state that GetAsyncKeyState reports (for handlers called directly).
class MessageScope {
public:
    MessageScope(const MSG& msg, bool altDown);
    ~MessageScope();
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

private:
    const MSG* m_prevMsg;
    int m_prevKeys;
};

// Queues the message for the window's handler (pt and time of now); a
// peer window of another process gets it through its channel
// (WindowChannel.h). FALSE for a handle that names no live window or
// without an application object.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A timer of the window: WM_TIMER with wParam id every ms milliseconds (at
// least 1); setting it again restarts it. The id, 0 for a dead window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms);
// Stops it; no tick is delivered afterwards, not even one already due.
// FALSE when the window has no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Ticks are never queued (a late timer ticks once), so there is never a
// message to take: FALSE.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);

// Mouse capture: the window gets the mouse messages while it holds it.
// The previous holder (null when none).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// The virtual cursor in screen coordinates: follows the mouse messages and
// SetCursorPos, which also moves the platform's cursor where it can.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// VK_MENU, VK_SHIFT, VK_CONTROL: negative (0x8000) while the key is down in
// the message being handled; outside a handler the keyboard's state now.
SHORT GetAsyncKeyState(int key);
