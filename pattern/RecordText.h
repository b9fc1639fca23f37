// A record's text in little room: text that is all ASCII is held one byte
// a character (up to 15 of them without an allocation), any other text as
// its wide characters' bytes behind a 0xFF byte, which no ASCII text holds.
// Every read gives back exactly the wide text stored.
#pragma once

#include <string>
#include <string_view>

#include "platform/CString.h"

class RecordText {
public:
    RecordText() = default;
    explicit RecordText(std::wstring_view text) { Assign(text); }

    void Assign(std::wstring_view text);
    void Clear() { m_bytes.clear(); }
    CString Get() const;
    bool IsEmpty() const { return m_bytes.empty(); }
    bool operator==(const RecordText& other) const { return m_bytes == other.m_bytes; }
    // The count of wide characters and the one at i (i below the count).
    size_t Length() const { return IsWide() ? (m_bytes.size() - 1) / sizeof(wchar_t) : m_bytes.size(); }
    wchar_t At(size_t i) const;
    // Comparisons with a wide text, without making it.
    bool Equals(std::wstring_view text) const;
    bool StartsWith(std::wstring_view prefix) const;
    // The order of the wide texts (as std::wstring's compare orders them).
    int Compare(const RecordText& other) const;

    // Calls read with the text as a wide view that ends in a NUL (valid
    // during the call) and gives back what it gives.
    template <typename F> auto Read(F read) const
    {
        if (!IsWide() && m_bytes.size() < kSmall) {
            wchar_t small[kSmall];
            const size_t n = Widen(small);
            small[n] = 0;
            return read(std::wstring_view(small, n));
        }
        const CString text = Get();
        return read(std::wstring_view(text.Std()));
    }

private:
    static constexpr size_t kSmall = 64;
    static constexpr char kWideMark = '\xFF';

    bool IsWide() const { return !m_bytes.empty() && m_bytes[0] == kWideMark; }
    // The ASCII bytes as wide characters into out (room for them); their count.
    size_t Widen(wchar_t* out) const;

    std::string m_bytes;
};
