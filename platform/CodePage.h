// Code-page conversions between wide text and byte strings.
// Code pages: 932 (Shift-JIS through iconv "CP932"), 65001 (UTF-8), 0 (CP_ACP,
// the program's ANSI code page: 932 unless QUELT_ACP=65001).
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
// cannot decode becomes one U+FFFD and decoding goes on after it.
std::wstring CodePageToWide(UINT codePage, std::string_view bytes);

// Wide text -> bytes in the code page. A character the code page cannot hold
// becomes defaultChar ('?' when null), and *usedDefault (when given) is set.
std::string WideToCodePage(UINT codePage, std::wstring_view text,
                           const char* defaultChar = nullptr, bool* usedDefault = nullptr);

// The ANSI code page shorthands.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);

// True when the byte starts a two-byte character in the code page (CP932:
// 0x81-0x9F and 0xE0-0xFC; UTF-8: never).
bool IsDBCSLeadByteEx(UINT codePage, BYTE b);
bool IsDBCSLeadByte(BYTE b);
