// The window channel: messages posted to a window of another process of the
// same user. Each registered peer window (PeerWindows.h) gets a Unix-domain
// datagram socket beside its record in the user's 0700 record folder. A
// datagram carries one request; the receiver takes it only from a sender of
// the same user (the credentials the kernel attaches) and, for messages,
// only WM_COMMAND, WM_CLOSE and WM_SYSCOMMAND, which it posts to its window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"
#include "platform/Wnd.h"

// What a datagram asks of the window.
enum class ChannelKind : uint32_t { Message = 1, Restore = 2, Activate = 3 };

struct ChannelRequest {
    ChannelKind kind = ChannelKind::Message;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// "QWC1", then kind and message (32-bit) and wParam and lParam (64-bit),
// little-endian: kChannelDatagramSize bytes.
constexpr size_t kChannelDatagramSize = 28;
std::string FormatChannelDatagram(const ChannelRequest& request);
// False for anything but a whole datagram of a known kind whose message (for
// the message kind) the channel accepts.
bool ParseChannelDatagram(const char* data, size_t size, ChannelRequest& out);
// WM_COMMAND, WM_CLOSE, WM_SYSCOMMAND.
bool IsChannelMessage(UINT message);

// Opens the socket of an own window (its record's name with ".sock") and
// delivers what arrives on the user-interface thread; false without an
// application object or when the socket cannot be made.
bool OpenWindowChannel(HWND hwnd);
// Closes and removes it; true when it was open.
bool CloseWindowChannel(HWND hwnd);
// Sends the request to a live peer window; false for any other handle or
// when the datagram cannot be sent.
bool SendToPeerWindow(HWND hwnd, const ChannelRequest& request);

// The first window (own top-level windows, then verified peer windows)
// whose class name and title equal the given ones (null: any).
HWND FindWindowW(const wchar_t* className, const wchar_t* title);
HWND FindWindow(const wchar_t* className, const wchar_t* title);
// Own windows: their placement; peer windows: a normal show state (their
// rectangle is not known here); FALSE for a dead handle.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Own windows: CWnd::SetWindowPlacement; peer windows: SW_RESTORE sends a
// restore request, other states are not sent (FALSE).
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// Raises and activates an own window; asks a peer window to do so.
BOOL SetForegroundWindow(HWND hwnd);
