// System colours: the window background, the selection highlight and the
// face of buttons, from the application's palette (Base, Highlight,
// Button), else Windows' defaults. SetSysColors overrides them for the
// process (tests, a program that follows a theme of its own).
#pragma once

#include "platform/WinTypes.h"

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_BTNFACE = 15;

// The colour as COLORREF; an override set by SetSysColors wins. Without an
// application object: 0xFFFFFF, 0xD77800 and 0xF0F0F0. 0 for other indices.
DWORD GetSysColor(int index);
// Overrides count colours (elements[i] gets values[i]); indices other than
// the three above are refused. TRUE when every element was taken.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);
// Drops every override.
void ResetSysColors();
