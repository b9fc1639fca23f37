// The window channel: messages posted to a window of another process of the
// same user. Each registered peer window (PeerWindows.h) gets a Unix-domain
// datagram socket beside its record in the user's 0700 record folder. A
// datagram carries one request; the receiver takes it only from a sender of
// the same user (the credentials the kernel attaches) and, for messages,
// only WM_COMMAND, WM_CLOSE and WM_SYSCOMMAND, which it posts to its window.
// A drop request hands a list of files to the window's drop entry, as if
// they were dropped on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/Wnd.h"

// What a datagram asks of the window.
enum class ChannelKind : uint32_t { Message = 1, Restore = 2, Activate = 3, Drop = 4 };

struct ChannelRequest {
    ChannelKind kind = ChannelKind::Message;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Drop: the files' absolute system paths (UTF-8), in drop order.
    std::vector<std::string> files = {};
};

// "QWC1", then kind and message (32-bit) and wParam and lParam (64-bit),
// little-endian: kChannelDatagramSize bytes. A drop is "QWC1", kind, the
// number of files (32-bit), then each path as its length (32-bit) and its
// bytes; at most kMaxDropDatagram bytes in all.
constexpr size_t kChannelDatagramSize = 28;
constexpr size_t kMaxDropDatagram = 16384;
// Empty for a drop that does not fit or holds a path the parser refuses.
std::string FormatChannelDatagram(const ChannelRequest& request);
// False for anything but a whole datagram of a known kind whose message (for
// the message kind) the channel accepts. A drop needs at least one path,
// each absolute, valid UTF-8 and free of NUL, and no byte after the last.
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
// Sends a drop of the files (absolute system paths) to a live peer window.
bool SendDropToPeerWindow(HWND hwnd, const std::vector<std::string>& files);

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
