// The windows EnumWindows lists: this process's top-level windows and the
// windows that cooperating programs register. A program registers a window
// by a record file (process id, class name, title) in a folder private to
// the user; another program takes the record only when the file belongs to
// the user, is a plain file and its process is alive, so no window is ever
// taken on its title alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct PeerWindow {
    int pid = 0;
    std::wstring className;
    std::wstring title;
};

// The record's bytes: "QueltWindow 1", the process id, the class name and
// the title, each line UTF-8 and ended by LF (a line feed inside the class
// name or title becomes a blank).
std::string FormatPeerRecord(const PeerWindow& window);
// False for anything but a complete record of at most kMaxPeerRecord bytes
// with a positive decimal process id and texts of well-formed UTF-8 without
// LF.
bool ParsePeerRecord(const char* data, size_t size, PeerWindow& out);
constexpr size_t kMaxPeerRecord = 8192;

// The record folder <private temporary folder>\Windows\ (mode 0700, made when
// missing); empty when it cannot be made.
std::wstring PeerWindowFolder();
// Opens the window's channel (WindowChannel.h), then writes the record of
// one of this process's windows (its class name and title as they are now);
// false when the handle is dead or the file cannot be written.
bool RegisterPeerWindow(HWND hwnd);
// Removes the record; true when there was one.
bool UnregisterPeerWindow(HWND hwnd);
// The verified windows of other processes, each under a handle of the layer
// (IsWindow stays true while the record and its process live).
std::vector<HWND> ListPeerWindows();

// The 64-bit handle a record stands for: the window handle in the process
// that registered it (the number in the record's file name). Another
// program stores it to name that window.
int64_t RecordHandleOf(HWND ownWindow);
// The live peer window whose record stands for that handle; null when no
// verified record does.
HWND PeerWindowOfRecordHandle(int64_t handle);
// True for a handle of a live verified peer window.
bool IsPeerWindow(HWND hwnd);

using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM param);
// Calls proc for each of this process's top-level windows, then for each
// verified peer window, until proc answers FALSE; TRUE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
