// printf-style formatting with MSVC's semantics, the same under any user
// locale (the decimal point is always '.').
//
// In a wide format %s and %c take wide arguments and %S, %hs, %C, %hc narrow
// ones (ANSI code page); in a narrow format the other way round. %ls/%ws are
// always wide. Sizes: h, hh, l (32-bit, as LONG), ll, I64, I32, I (pointer
// width), z, j, t; L is ignored (long double is double). %p prints the
// address as upper-case hex of pointer width; %n writes nothing. A null
// string prints "(null)". In %s, a '0' flag pads with zeros as MSVC does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <type_traits>

template <typename Ch> class CStringT;

namespace msvc_format {

std::wstring FormatV(const wchar_t* format, va_list args);
std::string FormatV(const char* format, va_list args);
std::wstring Format(const wchar_t* format, ...);
std::string Format(const char* format, ...);

// Turns one argument of a variadic formatting template into what the C
// variadic formatter reads: string objects become their character pointers,
// enums their values; any other class type is refused at compile time.
template <typename T>
    requires std::is_scalar_v<T>
inline auto Pass(const T& v)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(v);
    else if constexpr (std::is_same_v<T, long double>)
        return static_cast<double>(v); // MSVC's long double is a double: read as one
    else
        return v;
}
template <typename Ch, size_t N> inline const Ch* Pass(const Ch (&a)[N]) { return a; }
inline const wchar_t* Pass(const std::wstring& s) { return s.c_str(); }
inline const char* Pass(const std::string& s) { return s.c_str(); }
template <typename Ch> const Ch* Pass(const CStringT<Ch>& s);

// Writes at most count characters; returns the length, or -1 when the text
// did not fit (then the buffer holds count characters and no terminator).
// A null buffer with count 0 returns the length the text needs.
int SnPrintfV(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
int SnPrintfV(char* buffer, size_t count, const char* format, va_list args);
int SnPrintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int SnPrintf(char* buffer, size_t count, const char* format, ...);
// Returns the length; when the text does not fit (with its terminator) the
// buffer becomes empty and the result is -1.
int SPrintfS(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int SPrintfS(char* buffer, size_t count, const char* format, ...);

} // namespace msvc_format

// The text of a format with its arguments (string objects may be passed).
template <typename... Args> std::wstring FormatText(const wchar_t* format, const Args&... args)
{
    return msvc_format::Format(format, msvc_format::Pass(args)...);
}
template <typename... Args> std::string FormatText(const char* format, const Args&... args)
{
    return msvc_format::Format(format, msvc_format::Pass(args)...);
}

template <typename... Args> int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, const Args&... args)
{
    return msvc_format::SnPrintf(buffer, count, format, msvc_format::Pass(args)...);
}
template <typename... Args> int _snprintf(char* buffer, size_t count, const char* format, const Args&... args)
{
    return msvc_format::SnPrintf(buffer, count, format, msvc_format::Pass(args)...);
}
template <typename... Args> int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, const Args&... args)
{
    return msvc_format::SPrintfS(buffer, count, format, msvc_format::Pass(args)...);
}
template <size_t N, typename... Args> int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    return msvc_format::SPrintfS(buffer, N, format, msvc_format::Pass(args)...);
}
template <typename... Args> int sprintf_s(char* buffer, size_t count, const char* format, const Args&... args)
{
    return msvc_format::SPrintfS(buffer, count, format, msvc_format::Pass(args)...);
}
template <size_t N, typename... Args> int sprintf_s(char (&buffer)[N], const char* format, const Args&... args)
{
    return msvc_format::SPrintfS(buffer, N, format, msvc_format::Pass(args)...);
}
