// UTF-8 <-> wide text (UTF-32 code points in std::wstring).
#pragma once

#include <string>
#include <string_view>

// Whether c is a Unicode scalar value: a code point that is no surrogate.
constexpr bool IsUnicodeScalar(char32_t c)
{
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Encodes every code point; lone surrogates and values past U+10FFFF become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Decodes; every malformed, overlong or truncated sequence becomes one U+FFFD
// and decoding goes on with the next byte.
std::wstring Utf8ToWide(std::string_view bytes);

// The sequence at bytes[i] (i < size): its length and code point as
// Utf8ToWide reads it; 0 when malformed (Utf8ToWide then gives U+FFFD for
// the one byte).
size_t Utf8DecodeOne(std::string_view bytes, size_t i, char32_t& cp);

// True when the bytes are well-formed UTF-8 (empty counts as valid).
bool IsValidUtf8(std::string_view bytes);
