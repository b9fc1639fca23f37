/*
 * Pins the wide-string helpers: splitting, joining, searching, replacing, quoting, escaping,
 * character classes and display widths. Most tests compare fixed inputs with exact results, and
 * ReplaceAll is also run against a reference implementation on random texts. Several helpers are
 * checked beside a counterpart that returns a CString, because the two may differ in detail. The
 * locale and environment tests change state of the whole process and undo it before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>

#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "tests/system/ReplaceAllReference.h"

namespace {

TEST(StrTools, SplitTable)
{
    struct Row {
        std::wstring text;
        bool whole;
        std::wstring delim;
        WStrVec expected;
    };
    // With whole set the delimiter is matched as one string, otherwise each of its characters
    // splits. A quote protects delimiters only where it opens a field: 'a,b' stays together while
    // x'a,b' is cut, and an unclosed quote holds the rest of the text. A delimiter at the very end
    // adds no empty field, so "1ab2abab" gives 1, 2 and the one empty field between its last two
    // delimiters.
    const Row rows[] = {
        {L"a,,b,", false, L",", {L"a", L"", L"b"}},
        {L",a", false, L",", {L"", L"a"}},
        {L"'a,b',c", false, L",", {L"'a,b'", L"c"}},
        {L"'a,b", false, L",", {L"'a,b"}},
        {L"x'a,b'", false, L",", {L"x'a", L"b'"}},
        {L"\"a;b\"x;y", false, L",;", {L"\"a;b\"x", L"y"}},
        {L"a b\tc", false, L" \t", {L"a", L"b", L"c"}},
        {L"1ab2abab", true, L"ab", {L"1", L"2", L""}},
        {L"\"a\r\nb\"\r\nc", true, L"\r\n", {L"\"a\r\nb\"", L"c"}},
        {L"abc", true, L"", {L"abc"}},
        {L"", false, L",", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, SplitText(r.text, r.whole, r.delim)) << r.text;
}

TEST(StrTools, SplitHelpers)
{
    // With true only the CR LF pair ends a line and a lone LF stays in the text; with false CR and
    // LF each split, which leaves an empty field between them.
    EXPECT_EQ((WStrVec{L"a", L"b\nc"}), SplitLines(L"a\r\nb\nc", true));
    EXPECT_EQ((WStrVec{L"a", L"", L"b"}), SplitLines(L"a\r\nb", false));
    EXPECT_TRUE(SplitLines(L"", true).empty());
    // SplitTokens drops the empty fields that runs of delimiters make.
    EXPECT_EQ((WStrVec{L"1", L"2"}), SplitTokens(L" 1  2 ", L" "));
    EXPECT_EQ((WStrVec{L"a", L"b"}), SplitByChar(L"a|b|", L'|'));

    CStringArray arr;
    arr.Add(L"old");
    // The earlier entry is gone afterwards: SplitCS replaces the contents of the array.
    EXPECT_EQ(1, SplitCS(L"'a,b',,c", arr, L","));
    EXPECT_EQ((WStrVec{L"'a,b'", L"", L"c"}), ArrayToVector(arr));

    // No quote rule; the array is appended to.
    EXPECT_EQ(1, SplitByTextCS(L"'a--b'----c", arr, L"--"));
    EXPECT_EQ((WStrVec{L"'a,b'", L"", L"c", L"'a", L"b'", L"", L"c"}), ArrayToVector(arr));
}

TEST(StrTools, Join)
{
    const WStrVec items{L"a", L"b"};
    EXPECT_EQ(L"a, b", JoinText(items, L", "));
    EXPECT_EQ(L"a|b", JoinByChar(items, L'|'));
    EXPECT_EQ(L"", JoinTextRef({}, L","));
    EXPECT_EQ(L"a\r\nb\r\n", JoinLinesCrLf(items));
    // The closing CR LF is written even for an empty list.
    EXPECT_EQ(L"\r\n", JoinLinesCrLf({}));

    CStringArray arr;
    VectorToArray({L"a\r\n", L"b"}, &arr);
    CString text = L"x";
    // The result is appended to the text already there. An item that ends in the delimiter gets no
    // second one, so "a\r\n" is followed directly by b.
    EXPECT_EQ(1, JoinArrayCS(arr, text, L"\r\n"));
    EXPECT_EQ(L"xa\r\nb\r\n", text.Std());

    CString line;
    VectorToArray({L"a", L"b"}, &arr);
    JoinLineCS(arr, line, L",");
    EXPECT_EQ(L"a,b\r\n", line.Std());
    CString emptyLine;
    JoinLineCS(CStringArray(), emptyLine, L",");
    EXPECT_EQ(L"\r\n", emptyLine.Std());
}

TEST(StrTools, FindNoCasePrefersExactMatch)
{
    EXPECT_EQ(3, FindNoCase(L"Ab ab", L"ab", 0));
    EXPECT_EQ(0, FindNoCase(L"AB ", L"ab", 0));
    EXPECT_EQ(3, FindNoCase(L"AB AB", L"ab", 1));
    // A start beyond the end of the text is answered with -1.
    EXPECT_EQ(-1, FindNoCase(L"AB", L"ab", 5));
    EXPECT_EQ(-1, FindNoCase(L"\u00C4", L"\u00E4", 0)); // only A-Z fold
    EXPECT_TRUE(EqualNoCase(L"ABC", L"abc"));
    EXPECT_FALSE(EqualNoCase(L"\uFF21", L"\uFF41"));
    EXPECT_EQ(L"abc\u00C4", ToLower(L"AbC\u00C4"));
}

TEST(StrTools, ReplaceAllCases)
{
    // Text formed by a replacement can match again: three spaces become two and then one. Where
    // the replacement itself holds the pattern, as in a to aa below, each original match grows
    // only once.
    EXPECT_EQ(L"a b", ReplaceAll(L"a   b", L"  ", L" "));
    // Other spellings are replaced only when the exact one does not occur: "Ab ab" keeps its Ab,
    // while "AB aB" has no exact ab and loses both.
    EXPECT_EQ(L"Ab x", ReplaceAll(L"Ab ab", L"ab", L"x"));
    EXPECT_EQ(L"x x", ReplaceAll(L"AB aB", L"ab", L"x"));
    EXPECT_EQ(L"aaaaaa", ReplaceAll(L"aaa", L"a", L"aa"));
    // An empty pattern puts the replacement before every character.
    EXPECT_EQ(L"xaxb", ReplaceAll(L"ab", L"", L"x"));
    EXPECT_EQ(L"", ReplaceAll(nullptr, L"a", L"b"));
}

TEST(StrTools, ReplaceAllMatchesTheLiteralRuleOnRandomTexts)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Few distinct characters make matches, overlaps and spellings that differ only in case
    // frequent in such short texts.
    const std::wstring alphabet = L"aAbB ";
    auto randomText = [&](size_t maxLen) {
        std::wstring s(rng() % (maxLen + 1), L' ');
        for (wchar_t& c : s)
            c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        // The lengths start at 0, so empty texts, patterns and replacements are drawn as well.
        const std::wstring text = randomText(14), pat = randomText(3), rep = randomText(4);
        // Stops at the first mismatch. Narrowing the characters for the message loses nothing, as
        // the alphabet is plain ASCII.
        ASSERT_EQ(ReplaceAllReference(text, pat, rep), ReplaceAll(text.c_str(), pat.c_str(), rep.c_str()))
            << "text '" << std::string(text.begin(), text.end()) << "' pat '" << std::string(pat.begin(), pat.end())
            << "' rep '" << std::string(rep.begin(), rep.end()) << "'";
    }
}

TEST(StrTools, ReplaceCrLf)
{
    EXPECT_EQ(L"a\t\tb", ReplaceCrLf(L"a\r\nb", L"\t\t"));
    EXPECT_EQ(L"a  b", ReplaceCrLf(L"a\r\nb", L"  "));
    EXPECT_EQ(L"a\tb", ReplaceCrLf(L"a\r\nb", L"\t"));
    EXPECT_EQ(L"a", ReplaceCrLf(L"a\r\n", L""));
}

TEST(StrTools, TrimAndRemoveSpaces)
{
    EXPECT_EQ(L"axx", TrimLeft(L"xxaxx", L'x'));
    EXPECT_EQ(L"xxa", TrimRight(L"xxaxx", L'x'));
    EXPECT_EQ(L"a b", Trim(L" \t a b\r\n"));
    EXPECT_EQ(L"abc", RemoveSpaces(L" a b\tc "));
    // Unlike RemoveSpaces, the CString form takes out the blanks but keeps the tab.
    EXPECT_EQ(L"ab\tc", RemoveSpacesCS(L" a b\tc ").Std());
}

TEST(StrTools, Quoting)
{
    EXPECT_TRUE(IsQuotedW(L"''"));
    // A single quote character cannot both open and close, so it does not count as quoted.
    EXPECT_FALSE(IsQuotedW(L"\""));
    EXPECT_FALSE(IsQuotedW(L"'a\""));
    EXPECT_EQ(L"\"a b\"", QuoteIfSpacedW(L"a b"));
    // A comma calls for quotes just as a space does.
    EXPECT_EQ(L"\"a,b\"", QuoteIfSpacedSz(L"a,b"));
    EXPECT_EQ(L"'a b'", QuoteIfSpacedW(L"'a b'"));
    EXPECT_EQ(L"ab", QuoteIfSpacedW(L"ab"));
    EXPECT_EQ(L"|x|", QuoteTextSz(L"x", L'|'));
    EXPECT_EQ(L"abc", UnquoteW(L"''abc''"));
    // Pairs come off until a bare pair is left: six quotes become four, then two, and these stay.
    EXPECT_EQ(L"''", UnquoteW(L"''''''"));
    EXPECT_EQ(L"a", UnquoteW(L"\"'a'\""));
    EXPECT_EQ(L"'a'", UnquoteOnceW(L"\"'a'\""));
}

TEST(StrTools, EscapeRoundTripOverBothDecoders)
{
    const std::wstring text = L"C:\\dir\\a,b \"q\" 'r'\t\r\n\\\\x5c \U0001F600\u6F22";
    const std::wstring escaped = EscapeTextW(text.c_str());
    // None of the characters that split or quote a field survive escaping, so the result can stand
    // as one field.
    EXPECT_EQ(std::wstring::npos, escaped.find_first_of(L",\"'\t\r\n"));
    EXPECT_EQ(text, UnescapeTextW(escaped.c_str()));
    EXPECT_EQ(text, UnescapeText(escaped.c_str()).Std());
}

TEST(StrTools, UnescapeTable)
{
    // Hex digits are read in lower case only: \x2c is a comma, but \x2C is an error. The error
    // mark takes the place of the backslash alone, and the characters after it are kept.
    const std::pair<const wchar_t*, std::wstring> rows[] = {
        {L"a\\x2Cb", L"a 'Error!' x2Cb"},
        {L"\\x5c", L"\\"},
        {L"\\x09\\x0d\\x0a\\x20\\x2c", L"\t\r\n ,"},
        {L"\\t\\r\\n\\\\", L"\t\r\n\\"},
        {L"a\\", L"a 'Error!' "},
        {L"\\x2", L" 'Error!' x2"},
    };
    for (const auto& [in, expected] : rows) {
        EXPECT_EQ(expected, UnescapeTextW(in)) << in;
        EXPECT_EQ(expected, UnescapeText(in).Std()) << in;
    }
    EXPECT_EQ(L"", UnescapeTextW(nullptr));
}

TEST(StrTools, CharacterClasses)
{
    // Empty text counts as numeric, so a caller that needs a value must test for it separately.
    EXPECT_TRUE(IsNumeric(L""));
    EXPECT_TRUE(IsNumeric(L" 1,234.5E+3 "));
    EXPECT_TRUE(IsNumeric(L"'-7'"));
    EXPECT_FALSE(IsNumeric(L"\uFF11"));
    EXPECT_FALSE(IsNumeric(L"1x"));
    EXPECT_TRUE(IsAscii(L""));
    EXPECT_TRUE(IsAscii(L"\x7F"));
    EXPECT_FALSE(IsAscii(L"\x80"));
    // A leading byte order mark is skipped, and the declaration must be in lower case.
    EXPECT_TRUE(HasXmlDecl(L"\xFEFF<?xml version"));
    EXPECT_FALSE(HasXmlDecl(L"<?XML"));
}

// White space, controls and case come from the program's own tables: the
// answers are the same under a locale that classifies ASCII only and under
// one that knows Unicode.
TEST(StrTools, SameAnswersUnderAnyLocale)
{
    // Copied into a string because later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_CTYPE, locale);
        EXPECT_EQ(L"a", Trim(L"\u3000a\u2003")) << locale;
        EXPECT_TRUE(IsNumeric(L"\u3000 1 ")) << locale;
        EXPECT_FALSE(EqualNoCase(L"\u00C4", L"\u00E4")) << locale;
        int had = 0, saw = 0;
        EXPECT_EQ(L"ab", CleanCellTextCS(L"a\u0085b", &had, &saw).Std()) << locale;
        EXPECT_EQ(1, had) << locale;
        EXPECT_EQ(L"\u6F22", CleanCellTextCS(L"\u6F22").Std()) << locale;
        EXPECT_EQ(L"\uFF71", ToHalfWidthKatakana(L"\u3042").Std()) << locale;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(StrTools, NameTo7Bit)
{
    // Punctuation turns into the last hex digit of its code: ! is 0x21 and gives 1, while * (0x2A)
    // and : (0x3A) both give a. Different names can therefore end up the same. A space becomes an
    // underscore.
    EXPECT_EQ(L"9a_B00123456789aabbbbccccdddeeeffaZ.-_9", NameTo7Bit(L"\t\n \u3042@`!\"#$%&'()*:+;[{,<\\|=]}>^~/?aZ.-_)"));
    EXPECT_EQ(L"e_", NameTo7Bit(L"\x7F\x80"));
}

TEST(StrTools, DisplayWidth)
{
    // Half-width katakana count one column each and the ideograph two: 1 + 1 + 2 + 1.
    EXPECT_EQ(5, TextDisplayWidthSz(L"\uFF71\uFF72\u6F22a"));
    EXPECT_EQ(0, TextDisplayWidthSz(nullptr));
    // The cut never splits a wide character: at width 2 the ideograph would end in column 3, so
    // only the a stays, and width 4 gives no more than width 3.
    const std::pair<int, std::wstring> cuts[] = {
        {0, L""}, {1, L"a"}, {2, L"a"}, {3, L"a\u6F22"}, {4, L"a\u6F22"}, {9, L"a\u6F22\u6F22"},
    };
    for (const auto& [width, expected] : cuts)
        EXPECT_EQ(expected, CutToDisplayWidth(L"a\u6F22\u6F22", width)) << width;
    EXPECT_EQ(L"abc", FitWidth(L"abc", 5));
    EXPECT_EQ(L"ab", FitWidthRef(L"abc", 2));
}

TEST(StrTools, BuildingAndConverting)
{
    // The bytes are UTF-16LE, low byte first. The character above U+FFFF becomes the surrogate
    // pair D83D DE00.
    EXPECT_EQ((std::vector<BYTE>{0x41, 0x00, 0x22, 0x6F, 0x3D, 0xD8, 0x00, 0xDE}), WStrToBytes(L"A\u6F22\U0001F600"));
    EXPECT_EQ((std::vector<BYTE>{'a', 0xE3}), StringToBytes("a\xE3"));
    EXPECT_EQ(L"", MakeWString(nullptr));
    // The order follows the character codes, so capital B comes before small a.
    EXPECT_EQ((WStrVec{L"B", L"a", L"b"}), SortedCopy({L"b", L"a", L"B"}));
    EXPECT_FALSE(VectorToArray({L"a"}, nullptr));

    // The value is set as UTF-8 bytes and must come back as one ideograph and an x. Once unset,
    // the variable reads as empty text.
    setenv("QUELT_STRTOOLS_TEST", "\xE6\xBC\xA2x", 1);
    EXPECT_EQ(L"\u6F22x", GetEnvW(L"QUELT_STRTOOLS_TEST"));
    unsetenv("QUELT_STRTOOLS_TEST");
    EXPECT_EQ(L"", GetEnvW(L"QUELT_STRTOOLS_TEST"));
}

} // namespace
