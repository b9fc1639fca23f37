// The system sounds of the message-box types. The GUI registers a player;
// without one (tests, batch runs) nothing sounds.
#pragma once

#include "platform/WinTypes.h"

// Hands the type (MB_ICONASTERISK...) to the player; TRUE.
BOOL MessageBeep(UINT type);

using BeepPlayer = void (*)(UINT type);
// Registers the player (nullptr: none).
void SetBeepPlayer(BeepPlayer player);
