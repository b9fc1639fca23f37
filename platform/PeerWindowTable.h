// Inside the layer only: the handles of peer windows.
#pragma once

#include "platform/PeerWindows.h"

// True while the handle names a peer window whose record still verifies.
bool IsPeerWindowAlive(HWND hwnd);
// The peer window of a live handle.
bool PeerWindowOfHandle(HWND hwnd, PeerWindow& out);
