// Short status texts that go away by themselves: shown in the progress area
// of the main window and replaced by the next one, never waited for. Without
// a main window (tests, batch runs) nothing is shown.
#pragma once

#include "platform/WinTypes.h"

// Shows the text in the colours; ms is how long it is meant to stay (the
// caller never waits for it). 1.
int ShowStatusText(const wchar_t* text, COLORREF textColor, COLORREF backColor, DWORD ms);
// How many status texts were asked for so far (tests).
int StatusTextCount();
