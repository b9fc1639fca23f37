// UTF-16 <-> wide text (UTF-32 code points in std::wstring).
#pragma once

#include <string>
#include <string_view>

// Characters above U+FFFF become surrogate pairs; values past U+10FFFF become
// U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);

// Surrogate pairs join into one character; a lone surrogate is kept as its
// own value so that text read and written again keeps its units.
std::wstring Utf16ToWide(std::u16string_view units);

// Little-endian bytes of UTF-16 units and back (an odd last byte is dropped).
std::string Utf16ToBytesLE(std::u16string_view units);
std::u16string BytesLEToUtf16(std::string_view bytes);
