/*
 * Checks the archive's string and number layouts byte by byte, in both directions. Each test names
 * a scratch file; Store writes it through an archive and FileBytes reads it back raw for
 * comparison with hand-made bytes, while PutFile plants raw bytes and Load runs a file through a
 * reading archive. Store closes its archive before the file object goes out of scope, so the bytes
 * are complete when the raw read or the load starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "tests/common/Scratch.h"

namespace {

std::string Hex(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Writes the low 16 bits of each character, low byte first, so it suits only characters up to
// U+FFFF; the emoji row spells out its surrogates by hand.
std::string Utf16Units(const std::wstring& text)
{
    std::string s;
    for (wchar_t c : text)
        s += Hex({static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF)});
    return s;
}

std::string FileBytes(const std::wstring& path)
{
    CFile f(path.c_str(), CFile::modeRead);
    std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void PutFile(const std::wstring& path, const std::string& bytes)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

template <typename Fn> void Store(const std::wstring& path, Fn fn)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    CArchive ar(&f, CArchive::store);
    fn(ar);
    ar.Close();
}

template <typename Fn> void Load(const std::wstring& path, Fn fn)
{
    CFile f(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&f, CArchive::load);
    fn(ar);
}

} // namespace

TEST(Archive, StringLayoutMatchesFixtures)
{
    TempFolder dir;
    const std::wstring path = dir / L"s.bin";
    std::wstring s300;
    for (int i = 0; i < 300; ++i)
        s300 += static_cast<wchar_t>(L'A' + i % 26);
    // This character is 0x3042, whose high byte is not zero, so a writer that dropped high bytes
    // would be caught. The 300 units are too many for the one-byte length, which becomes 0xFF
    // followed by 0x012C.
    s300[7] = L'あ';
    struct Case {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", Hex({0xFF, 0xFE, 0xFF, 0x00})},
        {L"abc", Hex({0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00})},
        {s300, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}) + Utf16Units(s300)},
        // A character above U+FFFF counts as its two UTF-16 units.
        {L"\U0001F600", Hex({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        Store(path, [&](CArchive& ar) { ar << CString(c.text); });
        EXPECT_EQ(c.bytes, FileBytes(path));
        // Starts non-empty so that loading the empty string has to clear it.
        CString back(L"x");
        Load(path, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(c.text, back.Std());
    }
    // Without the mark the characters are single bytes in the ANSI code page.
    PutFile(path, Hex({0x03, 'a', 0x82, 0xA0}));
    CString ansi;
    Load(path, [&](CArchive& ar) { ar >> ansi; });
    EXPECT_EQ(AnsiToWide("a\x82\xA0"), ansi.Std());
    // After the mark, 0xFFFE as the 16-bit length is followed by a 32-bit one.
    PutFile(path, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00, 'a', 0x00}));
    // Traced: FF and FFFE are the mark, FF says a 16-bit length follows, the second FFFE is now
    // that length's escape, then come 1 as 32 bits and one unit.
    Load(path, [&](CArchive& ar) { ar >> ansi; });
    EXPECT_EQ(L"a", ansi.Std());
    // A 64 KiB string takes the 32-bit length.
    Store(path, [&](CArchive& ar) { ar << CStringA(std::string(0x10000, 'z')); });
    // Narrow text has no mark: FF, then FFFF, then 0x00010000, seven bytes before the first z.
    EXPECT_EQ(Hex({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}), FileBytes(path).substr(0, 7));
}

TEST(Archive, PrimitivesAreLittleEndianAcrossTheBuffer)
{
    TempFolder dir;
    const std::wstring path = dir / L"p.bin";
    Store(path, [](CArchive& ar) {
        // The head comes to 55 bytes, so every int of the loop below starts at an offset of 3
        // modulo 4, and a buffer whose size is a multiple of four ends inside a value.
        ar << BYTE(1) << WORD(0x0203) << -2 << UINT(0x04050607) << 1.5 << true << L'A' << LONGLONG(-1) << 0.5f
           << SHORT(-3) << 'c';
        // 70000 (0x11170) does not fit 16 bits, so FFFF goes first and 32 bits follow.
        ar.WriteCount(70000);
        ar.WriteString(L"line\r\n");
        for (int i = 0; i < 3000; ++i)
            ar << i;
    });
    const std::string bytes = FileBytes(path);
    const std::string head = Hex({0x01, 0x03, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x06, 0x05, 0x04,
                                  0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x01, 0x41, 0x00,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F,
                                  0xFD, 0xFF, 'c', 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}) +
                             Utf16Units(L"line\r\n");
    ASSERT_EQ(head.size() + 3000 * 4, bytes.size());
    EXPECT_EQ(head, bytes.substr(0, head.size()));
    Load(path, [](CArchive& ar) {
        BYTE b; WORD w; int i; UINT u; double d; bool t; wchar_t c; LONGLONG q; float f; SHORT s; char ch;
        ar >> b >> w >> i >> u >> d >> t >> c >> q >> f >> s >> ch;
        EXPECT_EQ(1, b); EXPECT_EQ(0x0203, w); EXPECT_EQ(-2, i); EXPECT_EQ(0x04050607u, u);
        EXPECT_EQ(1.5, d); EXPECT_TRUE(t); EXPECT_EQ(L'A', c); EXPECT_EQ(-1, q); EXPECT_EQ(0.5f, f);
        EXPECT_EQ(-3, s); EXPECT_EQ('c', ch);
        EXPECT_EQ(70000u, ar.ReadCount());
        CString line;
        // ReadString consumes the CR LF but does not return it, which leaves the archive exactly
        // at the first int.
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_EQ(L"line", line.Std());
        for (int k = 0; k < 3000; ++k) {
            ar >> i;
            ASSERT_EQ(k, i);
        }
        // At the end ReadString reports false, while the operator throws.
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_THROW(ar >> b, CArchiveException);
    });
}

TEST(Archive, TruncatedOrOversizedInputThrows)
{
    TempFolder dir;
    const std::wstring path = dir / L"t.bin";
    const std::string inputs[] = {
        Hex({0xFF, 0xFE}),                                     // mark cut short
        Hex({0xFF, 0xFE, 0xFF, 0x05, 0x61, 0x00}),             // 5 units announced, 1 present
        Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}),             // 16-bit length, no units
        Hex({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 'a'}),  // huge 32-bit length
        Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
        Hex({0x04, 'a', 'b', 'c'}),                            // narrow text cut short
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        PutFile(path, input);
        Load(path, [](CArchive& ar) {
            CString s;
            try {
                // A length of 0x7FFFFFFE with one byte behind it must end as endOfFile, not as a
                // failed allocation.
                ar >> s;
                ADD_FAILURE() << "no exception";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
            }
        });
    }
}
