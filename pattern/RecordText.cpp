#include "pattern/RecordText.h"

#include <algorithm>
#include <cstring>

void RecordText::Assign(std::wstring_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return unsigned(c) < 0x80u; });
    if (ascii) {
        m_bytes.resize(text.size());
        std::transform(text.begin(), text.end(), m_bytes.begin(), [](wchar_t c) { return char(c); });
        return;
    }
    m_bytes.resize(1 + text.size() * sizeof(wchar_t));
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
