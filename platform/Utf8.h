// UTF-8 <-> wide text (UTF-32 code points in std::wstring).
#pragma once

#include <string>
#include <string_view>

// Encodes every code point; lone surrogates and values past U+10FFFF become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Decodes; every malformed, overlong or truncated sequence becomes one U+FFFD
// and decoding goes on with the next byte.
std::wstring Utf8ToWide(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (empty counts as valid).
bool IsValidUtf8(std::string_view bytes);
