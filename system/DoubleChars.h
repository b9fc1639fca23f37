// Number texts appended to a wide buffer, for writers that build whole
// lines without a string per number.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string>

// The text of DoubleToCStr (NumberText.h).
void AppendDoubleText(std::wstring& out, double value, int precision);
// The text of DoubleToWStr(value, 0, precision) (NumberText.h).
void AppendDoubleWStr(std::wstring& out, double value, int precision);

// ASCII characters widened in place: append of a narrow range would build a
// temporary wide string first (an allocation beyond three characters).
inline void AppendAscii(std::wstring& out, const char* begin, const char* end)
{
    const size_t at = out.size();
    out.resize(at + size_t(end - begin));
    std::copy(begin, end, out.begin() + std::ptrdiff_t(at));
}

// The decimal text of value (a minus sign when negative).
inline void AppendInt(std::wstring& out, long long value)
{
    char digits[24];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), value);
    AppendAscii(out, digits, r.ptr);
}
