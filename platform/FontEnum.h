// Font families as the screen device context enumerates them, over
// fontconfig. DEFAULT_CHARSET lists every family, SHIFTJIS_CHARSET the
// families whose languages include "ja"; scalable families are
// TRUETYPE_FONTTYPE, bitmap-only ones RASTER_FONTTYPE; there are no device
// fonts. Each "ja" family is offered a second time as its "@" face (the
// font engine's turned full-width glyphs). A face name in the LOGFONTW
// enumerates only the family one of whose fontconfig names equals it,
// ignoring case (no substitution: a face that is not installed gives
// nothing), under that name.
#pragma once

#include "platform/Gdi.h"

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Called per face; 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);

// Enumerates the families that lf asks for (null: every family of every
// character set), each under its first fontconfig name, in the order of
// those names (a family's "@" face right after it).
// The last value proc returned; 0 for a null dc or proc or when nothing
// was enumerated.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* lf, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);
