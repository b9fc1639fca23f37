#include "pattern/RecordText.h"

#include <algorithm>
#include <cstring>

namespace {

// The string sized to n bytes; grown to exactly n, not to twice its room.
void Fit(std::string& bytes, size_t n)
{
    if (n <= bytes.capacity()) {
        bytes.resize(n);
        return;
    }
    std::string fresh(n, '\0');
    bytes.swap(fresh);
}

} // namespace

void RecordText::Assign(std::wstring_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return unsigned(c) < 0x80u; });
    if (ascii) {
        Fit(m_bytes, text.size());
        std::transform(text.begin(), text.end(), m_bytes.begin(), [](wchar_t c) { return char(c); });
        return;
    }
    Fit(m_bytes, 1 + text.size() * sizeof(wchar_t));
    m_bytes[0] = kWideMark;
    std::memcpy(m_bytes.data() + 1, text.data(), text.size() * sizeof(wchar_t));
}

size_t RecordText::Widen(wchar_t* out) const
{
    std::transform(m_bytes.begin(), m_bytes.end(), out, [](char c) { return wchar_t(c); });
    return m_bytes.size();
}

CString RecordText::Get() const
{
    std::wstring text;
    if (IsWide()) {
        text.resize((m_bytes.size() - 1) / sizeof(wchar_t));
        std::memcpy(text.data(), m_bytes.data() + 1, text.size() * sizeof(wchar_t));
    } else {
        text.resize(m_bytes.size());
        Widen(text.data());
    }
    return CString(std::move(text));
}

wchar_t RecordText::At(size_t i) const
{
    if (!IsWide())
        return wchar_t(m_bytes[i]);
    wchar_t c;
    std::memcpy(&c, m_bytes.data() + 1 + i * sizeof(wchar_t), sizeof c);
    return c;
}

bool RecordText::StartsWith(std::wstring_view prefix) const
{
    if (prefix.size() > Length())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (At(i) != prefix[i])
            return false;
    return true;
}

bool RecordText::Equals(std::wstring_view text) const
{
    return text.size() == Length() && StartsWith(text);
}

int RecordText::Compare(const RecordText& other) const
{
    if (!IsWide() && !other.IsWide())
        return m_bytes.compare(other.m_bytes);
    const size_t n = Length(), m = other.Length();
    for (size_t i = 0; i < std::min(n, m); ++i) {
        const wchar_t a = At(i), b = other.At(i);
        if (a != b)
            return std::char_traits<wchar_t>::lt(a, b) ? -1 : 1;
    }
    return n < m ? -1 : n > m ? 1 : 0;
}
