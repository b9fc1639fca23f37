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

// The date texts "%b %d %Y" («Nov  1 2023») and "%a %b %d %H:%M:%S %Y"
// («Wed Jul  7 16:43:04 2021») and the time "%H:%M:%S" read into a
// broken-down time; the shape is taken from the token count (3: the first, 5:
// the second, 1: a time of up to three parts) or else from the format. Month
// and weekday names are compared exactly with "Jan".."Dec" and "Sun".."Sat"
// (no match leaves 0); numbers are cut to 16 bits. Unread fields stay 0.
std::tm ParseDateText(const std::wstring& text, const std::wstring& format);
// The same two date shapes, and the other English forms of the platform's
// date reader (VarDate.h); the format is not used. All fields 0 when the
// text cannot be read.
std::tm ParseDateTextLocale(const std::wstring& text, const std::wstring& format);
// TmToText of ParseDateText; empty for a text of no known shape or a date
// the output format cannot show (such as a missing day).
std::wstring BuildDateTextEx(const std::wstring& text, const std::wstring& outFormat, const std::wstring& textFormat);
// TmToText of ParseDateTextLocale; empty when the text cannot be read.
std::wstring BuildDateText(const std::wstring& text, const std::wstring& outFormat, const std::wstring& textFormat);

// Sets the file's access and modification times to the value (0: now);
// false when the platform refuses.
bool TouchFile(const std::wstring& path, int64_t time = 0);
