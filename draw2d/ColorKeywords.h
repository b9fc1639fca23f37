// The colour keywords of SVG 1.1 (the extended colour keywords of CSS).
#pragma once

#include "platform/WinTypes.h"

// The COLORREF (0x00BBGGRR) of the keyword, compared in lower case; an empty
// name gives black (0), a name that is no keyword white (0xFFFFFF).
COLORREF ColorByName(const wchar_t* name);
