// CString search with a case-insensitive fallback, and fitting texts into
// display columns (characters below 128 and half-width katakana take one
// column, every other character two).
#pragma once

#include "platform/CString.h"

// Position of the pattern in the text, searched exactly and, only when that
// fails, after lower-casing both; -1 when absent both ways.
int FindNoCaseCS(const wchar_t* text, const wchar_t* pattern);
// The text cut to at most width columns without splitting a double-width
// character, then padded with fill (0: no padding) to exactly width columns.
// A width of 0 or less gives the empty text.
CString FitWidthCS(const wchar_t* text, int width, wchar_t fill);
// The text right-aligned in exactly width columns; a wider text is cut as
// FitWidthCS with a blank fill. A width of 0 or less gives the empty text.
CString PadToWidthCS(const wchar_t* text, int width);
