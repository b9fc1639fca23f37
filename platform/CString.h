// CString (wide) and CStringA (bytes): value strings with the framework's
// members, over std::wstring / std::string. Lengths and indices count code
// points (CString) or bytes (CStringA). Case folding (MakeLower,
// CompareNoCase...) maps the ASCII letters only, as the C run time does in
// the "C" locale.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Exceptions.h"
#include "platform/MsvcFormat.h"
#include "platform/WinTypes.h"

template <typename Ch> class CStringT;
using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

namespace cstring_detail {
// ANSI code page <-> wide, for the conversions between CStringA and CString.
std::wstring Widen(std::string_view ansi);
std::string Narrow(std::wstring_view wide);

template <typename Ch> constexpr Ch AsciiLower(Ch c) { return (c >= 'A' && c <= 'Z') ? Ch(c + 32) : c; }
template <typename Ch> constexpr Ch AsciiUpper(Ch c) { return (c >= 'a' && c <= 'z') ? Ch(c - 32) : c; }
bool IsSpace(wchar_t c);
bool IsSpace(char c);

template <typename Ch> size_t Length(const Ch* s) { return s ? std::char_traits<Ch>::length(s) : 0; }
} // namespace cstring_detail

template <typename Ch>
class CStringT {
public:
    using Str = std::basic_string<Ch>;
    using View = std::basic_string_view<Ch>;
    using XCh = std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t>;

    CStringT() = default;
    CStringT(const Ch* s) : m_str(s ? s : EmptyText()) {}
    CStringT(const Ch* s, int count) : m_str(s ? Str(s, count < 0 ? 0 : size_t(count)) : Str()) {}
    CStringT(Ch c, int repeat = 1) : m_str(repeat > 0 ? size_t(repeat) : 0, c) {}
    CStringT(const Str& s) : m_str(s) {}
    CStringT(Str&& s) : m_str(std::move(s)) {}
    CStringT(View s) : m_str(s) {}
    // Conversions between the wide and the ANSI form go through the ANSI code page.
    CStringT(const XCh* s) : m_str(Convert(std::basic_string_view<XCh>(s ? s : XEmpty()))) {}
    CStringT(const CStringT<XCh>& s) : m_str(Convert(std::basic_string_view<XCh>(s.GetString(), s.GetLength()))) {}

    CStringT& operator=(const Ch* s) { m_str = s ? s : EmptyText(); return *this; }
    CStringT& operator=(Ch c) { m_str.assign(1, c); return *this; }
    CStringT& operator=(const Str& s) { m_str = s; return *this; }
    CStringT& operator=(const XCh* s) { return *this = CStringT(s); }

    operator const Ch*() const { return m_str.c_str(); }
    const Ch* GetString() const { return m_str.c_str(); }
    const Str& Std() const { return m_str; }
    Str& Std() { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Throws CInvalidArgException out of range; reading the terminator at
    // GetLength() is allowed and gives 0, as in the framework.
    Ch GetAt(int i) const { Check(i, GetLength()); return m_str.c_str()[size_t(i)]; }
    Ch operator[](int i) const { return GetAt(i); }
    void SetAt(int i, Ch c) { Check(i, GetLength() - 1); m_str[size_t(i)] = c; }

    CStringT& operator+=(const CStringT& s) { m_str += s.m_str; return *this; }
    CStringT& operator+=(const Ch* s) { if (s) m_str += s; return *this; }
    CStringT& operator+=(Ch c) { m_str += c; return *this; }
    CStringT& operator+=(const Str& s) { m_str += s; return *this; }
    void Append(const Ch* s) { *this += s; }
    void AppendChar(Ch c) { m_str += c; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.m_str + b.m_str); }
    friend CStringT operator+(const CStringT& a, const Ch* b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const Ch* a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, Ch b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(Ch a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, const Str& b) { return CStringT(a.m_str + b); }
    friend CStringT operator+(const Str& a, const CStringT& b) { return CStringT(a + b.m_str); }

    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.m_str == View(b ? b : EmptyText()); }
    friend bool operator==(const Ch* a, const CStringT& b) { return b == a; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator!=(const Ch* a, const CStringT& b) { return !(b == a); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_str < b.m_str; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return b.m_str < a.m_str; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return !(b.m_str < a.m_str); }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return !(a.m_str < b.m_str); }

    // <0, 0, >0 in code-unit order.
    int Compare(const Ch* s) const { return Sign(m_str.compare(View(s ? s : EmptyText()))); }
    int CompareNoCase(const Ch* s) const;
    int Collate(const Ch* s) const { return Compare(s); }
    int CollateNoCase(const Ch* s) const { return CompareNoCase(s); }

    // Substrings clamp their arguments to the text, as the framework does.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const;
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const;
    CStringT SpanIncluding(const Ch* set) const;
    CStringT SpanExcluding(const Ch* set) const;

    // -1 when not found or start is past the end.
    int Find(Ch c, int start = 0) const;
    int Find(const Ch* sub, int start = 0) const;
    int ReverseFind(Ch c) const;
    int FindOneOf(const Ch* set) const;

    // Each returns the number of replacements or removals (0 when the old
    // and the new character are the same).
    int Replace(Ch oldChar, Ch newChar);
    int Replace(const Ch* oldText, const Ch* newText);
    int Remove(Ch c);
    // Each returns the new length.
    int Insert(int index, Ch c) { return Insert(index, CStringT(c).GetString()); }
    int Insert(int index, const Ch* s);
    int Delete(int index, int count = 1);

    CStringT& MakeUpper() { for (auto& c : m_str) c = cstring_detail::AsciiUpper(c); return *this; }
    CStringT& MakeLower() { for (auto& c : m_str) c = cstring_detail::AsciiLower(c); return *this; }
    CStringT& MakeReverse() { std::reverse(m_str.begin(), m_str.end()); return *this; }

    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch c) { return TrimRight(c).TrimLeft(c); }
    CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(Ch c) { Ch s[2] = {c, 0}; return TrimLeft(s); }
    CStringT& TrimLeft(const Ch* set);
    CStringT& TrimRight();
    CStringT& TrimRight(Ch c) { Ch s[2] = {c, 0}; return TrimRight(s); }
    CStringT& TrimRight(const Ch* set);

    // The next token after start, skipping leading delimiters; at the end an
    // empty string and start = -1.
    CStringT Tokenize(const Ch* delimiters, int& start) const;

    // printf-style formatting with MSVC semantics (MsvcFormat.h). String
    // objects may be passed directly.
    template <typename... Args> void Format(const Ch* format, const Args&... args)
    {
        m_str = msvc_format::Format(format, msvc_format::Pass(args)...);
    }
    template <typename... Args> void AppendFormat(const Ch* format, const Args&... args)
    {
        m_str += msvc_format::Format(format, msvc_format::Pass(args)...);
    }
    void FormatV(const Ch* format, va_list args) { m_str = msvc_format::FormatV(format, args); }

    // Writable buffer of at least minLength characters; ReleaseBuffer(-1)
    // cuts at the first terminator.
    Ch* GetBuffer(int minLength = 0);
    Ch* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Truncate(int newLength) { if (newLength >= 0 && size_t(newLength) < m_str.size()) m_str.resize(size_t(newLength)); }
    void SetString(const Ch* s, int count) { *this = CStringT(s, count); }

private:
    static const Ch* EmptyText() { static const Ch e[1] = {0}; return e; }
    static const XCh* XEmpty() { static const XCh e[1] = {0}; return e; }
    static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
    static Str Convert(std::basic_string_view<XCh> s);
    static void Check(int i, int last)
    {
        if (i < 0 || i > last)
            throw CInvalidArgException(L"CString index out of range");
    }
    static bool InSet(Ch c, const Ch* set);

    Str m_str;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

template <typename Ch> struct std::hash<CStringT<Ch>> {
    size_t operator()(const CStringT<Ch>& s) const noexcept { return std::hash<std::basic_string<Ch>>()(s.Std()); }
};

namespace msvc_format {
template <typename Ch> inline const Ch* Pass(const CStringT<Ch>& s) { return s.GetString(); }
} // namespace msvc_format
