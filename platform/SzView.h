// Null-safe C strings, where a null pointer reads as the empty text, and the
// one "not found" position of string searches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t npos = std::wstring_view::npos;

inline std::wstring_view ViewSz(const wchar_t* s) { return s ? std::wstring_view(s) : std::wstring_view(); }
inline std::string_view ViewSz(const char* s) { return s ? std::string_view(s) : std::string_view(); }
inline std::wstring FromSz(const wchar_t* s) { return std::wstring(ViewSz(s)); }
