/*
 * Checks the string helpers that hand back a CString: separators, cell clean-up, kana mapping, hex
 * dumps, case-blind search and fitting to a display width. Each CString result is turned into a
 * standard string with Std() before it is compared. The larger cases sit in tables of input and
 * expected text, and no test leaves state behind for another.
 */
#include <gtest/gtest.h>

#include "system/StrFitCS.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"

namespace {

TEST(StrToolsCS, Separators)
{
    EXPECT_TRUE(HasLastSepCS(L"a/"));
    EXPECT_TRUE(HasLastSepCS(L"a\\"));
    EXPECT_FALSE(HasLastSepCS(L""));
    EXPECT_FALSE(HasLastSepCS(nullptr));
    // Empty text stays empty instead of becoming a lone separator, and a slash already at the end
    // counts, so no backslash is added after it.
    EXPECT_EQ(L"", AddLastSepCS(L"", L'\\').Std());
    EXPECT_EQ(L"a/", AddLastSepCS(L"a/", L'\\').Std());
    EXPECT_EQ(L"a\\", AddLastSepCS(L"a", L'\\').Std());
    // One call removes one separator: of two trailing backslashes the first stays.
    EXPECT_EQ(L"a\\", DelLastSepCS(L"a\\\\").Std());
    EXPECT_EQ(L"a", DelLastSepCS(L"a").Std());
    EXPECT_EQ((WStrVec{L"d\\", L"e/"}), FilterFolders({L"d\\", L"f.txt", L"e/", L""}));
}

TEST(StrToolsCS, CleanCellText)
{
    struct Row {
        const wchar_t* text;
        std::wstring expected;
        int had;
        int saw;
    };
    // The flags differ only for the text made of line breaks alone: saw is 1, but had stays 0 as
    // nothing is left after cleaning. A comma becomes a space without setting either flag.
    const Row rows[] = {
        {L"\r\n", L"", 0, 1},
        {L"1,2", L"1 2", 0, 0},
        {L"a\tb", L"ab", 1, 1},
        {L" x \r\n", L"x", 1, 1},
        {L"\u3000", L"", 0, 0},
    };
    for (const Row& r : rows) {
        // Starting from -1 proves that the call writes both flags, even when the answer is 0.
        int had = -1, saw = -1;
        EXPECT_EQ(r.expected, CleanCellTextCS(r.text, &had, &saw).Std()) << r.text;
        EXPECT_EQ(r.had, had) << r.text;
        EXPECT_EQ(r.saw, saw) << r.text;
    }
    EXPECT_EQ(L"ab", CleanCellTextCS(L"a\tb").Std());
}

TEST(StrToolsCS, KanaKeysAndHalfWidth)
{
    // Half-width chi and ko sit on the A and B keys of a Japanese keyboard. In the next check x
    // and the full-width katakana have no mapping and pass through.
    EXPECT_EQ(L"AB", KanaKeysToAscii(L"\uFF81\uFF7A").Std());
    EXPECT_EQ(L">\\[x\u30A2", KanaKeysToAscii(L"\uFF61\uFF70\uFF9Fx\u30A2").Std());
    // hiragana and katakana (voiced ones split), full-width letters, digits,
    // space and punctuation; the ideograph stays
    EXPECT_EQ(L"\uFF76\uFF9E\uFF8A\uFF9F\uFF71A1 \uFF70\uFF61\uFF73\uFF9E\u6F22",
              ToHalfWidthKatakana(L"\u304C\u3071\u30A2\uFF21\uFF11\u3000\u30FC\u3002\u30F4\u6F22").Std());
    // both mappings in the order the input normaliser applies them
    EXPECT_EQ(L"3-", KanaKeysToAscii(ToHalfWidthKatakana(L"\u3042\u307B")).Std());
}

TEST(StrToolsCS, HexDumps)
{
    CByteArray bytes;
    bytes.Add(0x0A);
    bytes.Add(0xFF);
    EXPECT_EQ(L"0a ff ", HexDump8CS(bytes).Std());
    CWordArray words;
    words.Add(0xABCD);
    EXPECT_EQ(L"abcd  ", HexDump16CS(words).Std());
    CDWordArray dwords;
    // Every value ends with its gap, the last one too: one space after 8 bits, two after 16 and
    // four after 32.
    dwords.Add(0xDEADBEEF);
    dwords.Add(1);
    EXPECT_EQ(L"deadbeef    00000001    ", HexDump32CS(dwords).Std());
    CUIntArray uints;
    uints.Add(0x10);
    EXPECT_EQ(L"00000010    ", HexDump32CS(uints).Std());
    EXPECT_EQ(L"", HexDump8CS(CByteArray()).Std());
}

TEST(StrFitCS, FindNoCase)
{
    EXPECT_EQ(0, FindNoCaseCS(L"C:\\Users\\x\\AppData\\Local\\Temp\\a.txt", L"c:\\users\\x\\appdata\\local\\temp"));
    // A match in the exact case wins over an earlier one in another case, so the answer is 3 and
    // not 0.
    EXPECT_EQ(3, FindNoCaseCS(L"Ab ab", L"ab"));
    EXPECT_EQ(-1, FindNoCaseCS(L"abc", L"d"));
    EXPECT_EQ(-1, FindNoCaseCS(nullptr, L"d"));
}

TEST(StrFitCS, FitAndPadTable)
{
    struct Row {
        CString actual;
        std::wstring expected;
    };
    // An ideograph takes two columns and is never halved. Cutting to 3 keeps one ideograph, since
    // a second would reach column 4, and the fill takes the free column; a fill of 0 leaves it
    // out. PadToWidthCS puts the padding on the left of short text, but on the right when a cut
    // leaves a column over.
    const Row rows[] = {
        {FitWidthCS(L"\u6F22\u5B57a", 3, L' '), L"\u6F22 "},
        {FitWidthCS(L"\u6F22\u5B57a", 3, 0), L"\u6F22"},
        {FitWidthCS(L"ab", 5, L'.'), L"ab..."},
        {FitWidthCS(L"\uFF71\u6F22", 3, L'.'), L"\uFF71\u6F22"},
        {FitWidthCS(L"ab", 0, L'.'), L""},
        {FitWidthCS(L"ab", -2, L'.'), L""},
        {PadToWidthCS(L"\u6F22", 4), L"  \u6F22"},
        {PadToWidthCS(L"a\u6F22b", 6), L"  a\u6F22b"},
        {PadToWidthCS(L"abcdef", 4), L"abcd"},
        {PadToWidthCS(L"\u6F22\u6F22", 3), L"\u6F22 "},
        {PadToWidthCS(L"ab", 0), L""},
        {PadToWidthCS(nullptr, 2), L"  "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, r.actual.Std());
}

} // namespace
