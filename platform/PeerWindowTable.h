// Inside the layer only: the handles of peer windows.
#pragma once

#include <string>

#include "platform/PeerWindows.h"

// True while the handle names a peer window whose record still verifies.
bool IsPeerWindowAlive(HWND hwnd);
// The peer window of a live handle.
bool PeerWindowOfHandle(HWND hwnd, PeerWindow& out);
// The channel socket of a record file (".win" becomes ".sock").
std::string ChannelFileOfRecord(const std::string& recordFile);
// The channel socket of a live peer handle; empty for any other handle.
std::string PeerChannelFile(HWND hwnd);
// The channel socket of an own window's record; empty without a folder.
std::string OwnChannelFile(HWND hwnd);
