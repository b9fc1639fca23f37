// Times as text with wcsftime formats (such as "%Y/%m/%d %H:%M:%S"), and
// the two date texts of compilers and the C library ("%b %d %Y" and
// "%a %b %d %H:%M:%S %Y") read back into a broken-down time.
// Time values are 64-bit seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The formatted text; empty when it needs more than 254 characters, when a
// field the format reads is out of range, or the format is malformed.
std::wstring TmToText(const std::tm& t, const std::wstring& format);
// The value as local time; empty when it cannot be converted.
std::wstring TimeToText(int64_t t, const std::wstring& format);
std::wstring NowToText(const std::wstring& format);
// The value as UTC; empty when it cannot be converted.
std::wstring GmTimeToText(int64_t t, const std::wstring& format);
std::wstring NowToTextUtc(const std::wstring& format);
