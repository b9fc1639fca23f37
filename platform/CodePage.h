// Code-page conversions between wide text and byte strings.
// Code pages: 932 (Shift-JIS as Windows maps it, through iconv "CP932"),
// 65001 (UTF-8), 0 (CP_ACP, the program's ANSI code page: 932 unless
// QUELT_ACP=65001). Any other number is taken as 932.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_SJIS = 932;

// The ANSI code page of the process: 932 by default, or the value of
// QUELT_ACP (932 or 65001), read once.
UINT GetACP();

// Bytes in the code page -> wide text. Every byte sequence the code page
// cannot decode (an unmapped byte or pair, a lead byte without a valid trail
// byte) becomes one U+FFFD and decoding goes on after it. In 932 the lone
// bytes 0x80, 0xA0 and 0xFD decode as Windows decodes them: U+0080, U+F8F0
// and U+F8F1 (and WideToCodePage turns those back into the bytes).
std::wstring CodePageToWide(UINT codePage, std::string_view bytes);

// Wide text -> bytes in the code page. In 932 a character without a Shift-JIS
// form (also one that Windows would only map by best fit, such as U+00A5 to
// 0x5C, counts as converted when iconv maps it) becomes the single byte
// defaultChar, and *usedDefault (when given) tells whether that happened.
// UTF-8 has no default: a lone surrogate becomes U+FFFD.
std::string WideToCodePage(UINT codePage, std::wstring_view text, char defaultChar = '?',
                           bool* usedDefault = nullptr);

// Wide text -> code page 932 when that loses nothing: every character has a
// form of its own that decodes back to it (no default, no best fit such as
// U+00A5 to 0x5C). False otherwise, and bytes then holds no useful text.
bool WideToCp932Lossless(std::wstring_view text, std::string& bytes);

// WideToCodePage's bytes in 932, worked out one character at a time: the
// plain form the run-wise encoder must match.
std::string WideToCp932ByChar(std::wstring_view text, char defaultChar = '?', bool* usedDefault = nullptr);

// The ANSI code page shorthands.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);

// True when the byte starts a two-byte character in the code page (CP932:
// 0x81-0x9F and 0xE0-0xFC; UTF-8: never).
bool IsDBCSLeadByteEx(UINT codePage, BYTE b);
bool IsDBCSLeadByte(BYTE b);
