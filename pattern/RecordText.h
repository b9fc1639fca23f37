// A record's text in little room: text that is all ASCII is held one byte
// a character, any other text as its wide characters' bytes behind a 0xFF
// byte, which no ASCII text holds. The bytes take 8 bytes of the record: up
// to 7 of them in place behind a tag byte, more in a block of their own that
// starts with their count.
// Every read gives back exactly the wide text stored.
//
// A record's line may instead be marked made: the record makes it from its
// fields when asked (Line) and holds it (Keep) before a field it shows
// changes. A made text is empty; assigning a text ends the mark.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/CString.h"

class RecordText {
public:
    RecordText() = default;
    explicit RecordText(std::wstring_view text) { Assign(text); }
    RecordText(const RecordText& other) { CopyFrom(other); }
    RecordText(RecordText&& other) noexcept { Take(other); }
    RecordText& operator=(const RecordText& other);
    RecordText& operator=(RecordText&& other) noexcept;
    ~RecordText() { Release(); }

    void Assign(std::wstring_view text);
    void Clear() { Release(); }
    CString Get() const;
    bool IsEmpty() const { return Bytes().empty(); }
    bool operator==(const RecordText& other) const { return Bytes() == other.Bytes(); }
    // The count of wide characters and the one at i (i below the count).
    size_t Length() const { return IsWide() ? (Bytes().size() - 1) / sizeof(wchar_t) : Bytes().size(); }
    wchar_t At(size_t i) const;
    // Comparisons with a wide text, without making it.
    bool Equals(std::wstring_view text) const;
    bool StartsWith(std::wstring_view prefix) const;
    // The order of the wide texts (as std::wstring's compare orders them).
    int Compare(const RecordText& other) const;

    // The made mark: the held text let go.
    void MarkMade()
    {
        Release();
        m_raw[0] = kMade;
    }
    bool IsMade() const { return m_raw[0] == kMade; }
    // The text, or make() where it is marked made.
    template <typename Make> CString Line(Make make) const { return IsMade() ? CString(make()) : Get(); }
    // A made text held as make() gives it now.
    template <typename Make> void Keep(Make make)
    {
        if (IsMade())
            Assign(make());
    }
    // A field the made text shows set to value, the text held first when
    // the value changes. 1.
    template <typename Make> int Change(int& field, int value, Make make)
    {
        if (field != value)
            Keep(make);
        field = value;
        return 1;
    }

    // Calls read with the text as a wide view that ends in a NUL (valid
    // during the call) and gives back what it gives.
    template <typename F> auto Read(F read) const
    {
        if (!IsWide() && Bytes().size() < kSmall) {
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
    // The first byte: (count << 1) | 1 for bytes in place, kMade for the
    // made mark, 0 for no text; else the 8 bytes are the block's address,
    // which is even.
    static constexpr size_t kInPlace = 7;
    static constexpr unsigned char kMade = 0xFF;

    bool OnHeap() const;
    // The block's address (OnHeap).
    char* Block() const;
    std::string_view Bytes() const;
    bool IsWide() const { return !IsEmpty() && Bytes()[0] == kWideMark; }
    // Room for n bytes, the old ones gone; where they go.
    char* Resize(size_t n);
    void CopyBytes(std::string_view bytes);
    void CopyFrom(const RecordText& other);
    void Take(RecordText& other);
    void Release();
    // The ASCII bytes as wide characters into out (room for them); their count.
    size_t Widen(wchar_t* out) const;

    alignas(8) unsigned char m_raw[kInPlace + 1] = {};
};
