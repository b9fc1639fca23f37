// Kana and character-width mappings of the Japanese locale (LCMapStringW's
// LCMAP_HIRAGANA, LCMAP_KATAKANA, LCMAP_HALFWIDTH and LCMAP_FULLWIDTH), from
// the program's own tables, independent of the process locale.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

constexpr DWORD LCMAP_HIRAGANA = 0x00100000;
constexpr DWORD LCMAP_KATAKANA = 0x00200000;
constexpr DWORD LCMAP_HALFWIDTH = 0x00400000;
constexpr DWORD LCMAP_FULLWIDTH = 0x00800000;

// The text mapped by the flags: first hiragana <-> katakana, then the width.
// Half-width: full-width ASCII forms, the ideographic space, Japanese
// punctuation and katakana become their half-width forms; a voiced katakana
// becomes its base followed by the separate voiced or semi-voiced mark.
// Full-width: the reverse, with a half-width base and a following mark joined
// into one voiced katakana. Characters without a mapping stay.
std::wstring LCMapText(DWORD flags, std::wstring_view text);
