/*
 * Holds the out-of-line members of the string template: conversion between character widths,
 * comparison, slicing, searching, in-place editing, tokenizing and raw buffer access. They work on
 * m_str, a standard string, behind int positions and lengths, so searches turn npos into -1.
 * Slices come back as new strings, while the edits and trims change m_str itself. GetBuffer hands
 * out the storage of m_str for writing, and ReleaseBuffer afterwards sets the length to match what
 * was written.
 */
#include "platform/CString.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/CharClass.h"

namespace cstring_detail {

std::wstring Widen(std::string_view ansi) { return AnsiToWide(ansi); }
std::string Narrow(std::wstring_view wide) { return WideToAnsi(wide); }

bool IsSpace(wchar_t c) { return IsSpaceW(c); }
// The range '\t'..'\r' is codes 9 to 13. Bytes above 127 are not spaces, whether char is signed or
// not.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace cstring_detail

template <typename Ch>
typename CStringT<Ch>::Str CStringT<Ch>::Convert(std::basic_string_view<XCh> s)
{
    // The branch not taken is discarded at instantiation; it would not compile, since its function
    // takes a view of the other width.
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return cstring_detail::Widen(s);
    else
        return cstring_detail::Narrow(s);
}

template <typename Ch> int CStringT<Ch>::CompareNoCase(const Ch* s) const
{
    const View other(s ? s : EmptyText());
    const size_t n = std::min(m_str.size(), other.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so a char of 0xE9 counts as 233 and sorts after 'z' (122); a
        // signed char would make it -23 and sort it first.
        const auto a = static_cast<std::make_unsigned_t<Ch>>(cstring_detail::AsciiLower(m_str[i]));
        const auto b = static_cast<std::make_unsigned_t<Ch>>(cstring_detail::AsciiLower(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With the common part equal the shorter string sorts first: "ab" against "ABC" gives -1.
    return m_str.size() == other.size() ? 0 : (m_str.size() < other.size() ? -1 : 1);
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Mid(int first, int count) const
{
    const int len = GetLength();
    // A negative first moves to 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc".
    if (first < 0)
        first = 0;
    if (count < 0 || first >= len)
        return CStringT();
    // Written as len - first because first + count could overflow for a huge count.
    if (count > len - first)
        count = len - first;
    return CStringT(m_str.substr(size_t(first), size_t(count)));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Right(int count) const
{
    const int len = GetLength();
    if (count <= 0)
        return CStringT();
    if (count >= len)
        return *this;
    return CStringT(m_str.substr(size_t(len - count)));
}

// The terminator ends the set, so a NUL inside the string never matches. A null set matches
// nothing: SpanIncluding then gives an empty string and SpanExcluding the whole one.
template <typename Ch> bool CStringT<Ch>::InSet(Ch c, const Ch* set)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::SpanIncluding(const Ch* set) const
{
    size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], set))
        ++n;
    return CStringT(m_str.substr(0, n));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::SpanExcluding(const Ch* set) const
{
    size_t n = 0;
    while (n < m_str.size() && !InSet(m_str[n], set))
        ++n;
    return CStringT(m_str.substr(0, n));
}

template <typename Ch> int CStringT<Ch>::Find(Ch c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t pos = m_str.find(c, size_t(start));
    return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::Find(const Ch* sub, int start) const
{
    // Unlike the single-character search, start may equal the length, where an empty sub is still
    // found.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t pos = m_str.find(sub, size_t(start));
    return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::ReverseFind(Ch c) const
{
    const size_t pos = m_str.rfind(c);
    return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::FindOneOf(const Ch* set) const
{
    if (!set || !*set)
        return -1;
    const size_t pos = m_str.find_first_of(set);
    return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::Replace(Ch oldChar, Ch newChar)
{
    int n = 0;
    if (oldChar == newChar)
        return 0;
    for (auto& c : m_str)
        if (c == oldChar) {
            c = newChar;
            ++n;
        }
    return n;
}

template <typename Ch> int CStringT<Ch>::Replace(const Ch* oldText, const Ch* newText)
{
    const size_t oldLen = cstring_detail::Length(oldText);
    // An empty search text would match at from each time without advancing it, and the loop would
    // never end.
    if (oldLen == 0)
        return 0;
    const View replacement(newText ? newText : EmptyText());
    Str out;
    int n = 0;
    size_t from = 0;
    // The search resumes behind each match in the unchanged m_str, so inserted text is not
    // searched again: "a" to "aa" turns "aba" into "aabaa" and returns 2. Either argument may
    // point into this string, as m_str changes only at the swap.
    for (size_t pos; (pos = m_str.find(oldText, from, oldLen)) != Str::npos; from = pos + oldLen) {
        out.append(m_str, from, pos - from);
        out.append(replacement);
        ++n;
    }
    if (n) {
        out.append(m_str, from);
        m_str.swap(out);
    }
    return n;
}

template <typename Ch> int CStringT<Ch>::Remove(Ch c)
{
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), c), m_str.end());
    return static_cast<int>(before - m_str.size());
}

template <typename Ch> int CStringT<Ch>::Insert(int index, const Ch* s)
{
    if (index < 0)
        index = 0;
    // Clamped because the standard insert throws beyond the end; a large index therefore appends.
    if (index > GetLength())
        index = GetLength();
    if (s)
        m_str.insert(size_t(index), s);
    return GetLength();
}

template <typename Ch> int CStringT<Ch>::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    // A negative count must not reach the cast, where it would become huge and erase the whole
    // tail. A count past the end is cut by erase.
    if (count > 0 && index < GetLength())
        m_str.erase(size_t(index), size_t(count));
    return GetLength();
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimLeft()
{
    size_t n = 0;
    while (n < m_str.size() && cstring_detail::IsSpace(m_str[n]))
        ++n;
    m_str.erase(0, n);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimLeft(const Ch* set)
{
    size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], set))
        ++n;
    m_str.erase(0, n);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && cstring_detail::IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimRight(const Ch* set)
{
    size_t n = m_str.size();
    while (n > 0 && InSet(m_str[n - 1], set))
        --n;
    m_str.resize(n);
    return *this;
}

// start carries the position between calls. With "," on ",a,,b": from 0 it gives "a" and start 3,
// then "b" and start 6, then an empty string and start -1. Passing that -1 in again throws, so
// callers must stop there.
template <typename Ch> CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* delimiters, int& start) const
{
    if (start < 0)
        throw CInvalidArgException(L"Tokenize: negative start");
    const size_t len = m_str.size();
    if (!delimiters || !*delimiters) {
        if (size_t(start) < len) {
            CStringT rest = Mid(start);
            start = GetLength();
            return rest;
        }
    } else if (size_t(start) < len) {
        const size_t from = m_str.find_first_not_of(delimiters, size_t(start));
        if (from != Str::npos) {
            size_t to = m_str.find_first_of(delimiters, from);
            if (to == Str::npos)
                to = len;
            // Skips the delimiter that ended the token; for the last token this is length + 1,
            // which the next call treats as finished.
            start = static_cast<int>(to + 1);
            return CStringT(m_str.substr(from, to - from));
        }
    }
    start = -1;
    return CStringT();
}

template <typename Ch> Ch* CStringT<Ch>::GetBuffer(int minLength)
{
    // Growing fills the new part with NULs and raises the length at once; a smaller minLength does
    // not shrink the string.
    if (minLength > GetLength())
        m_str.resize(size_t(minLength));
    return m_str.data();
}

template <typename Ch> Ch* CStringT<Ch>::GetBufferSetLength(int length)
{
    m_str.resize(length > 0 ? size_t(length) : 0);
    return m_str.data();
}

template <typename Ch> void CStringT<Ch>::ReleaseBuffer(int newLength)
{
    // A negative length means up to the first NUL: "abc" and its terminator written into a buffer
    // of 10 leave length 3. A newLength above the current size is ignored.
    if (newLength < 0)
        m_str.resize(std::char_traits<Ch>::length(m_str.c_str()));
    else if (size_t(newLength) <= m_str.size())
        m_str.resize(size_t(newLength));
}

template class CStringT<wchar_t>;
template class CStringT<char>;
