/*
 * Checks the text layer under the part files: cutting lines into tokens, formatting and reading
 * numbers, escaping strings, splitting text into lines and finding the extent of a counted block.
 * Most tests are tables of input and expected output, which together fix the format. Writers and
 * readers are paired, so a change to one side, such as escaping, needs the matching change on the
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/PartsTextLine.h"

namespace {

TEST(PartsTextLineTest, TokensKeepQuotedGroupsWhole)
{
    struct Case {
        const wchar_t* line;
        PartsTokens tokens;
    };
    // Each space, CR or LF ends a token, so two spaces in a row give an empty token, while a
    // trailing one adds none; a tab is ordinary text. A quote groups up to the next quote of the
    // same kind, and text after it stays in the token. An unclosed group takes the rest of the
    // line.
    const Case cases[] = {
        {L"", {}},
        {L"1 2 ", {L"1", L"2"}},
        {L"1  2", {L"1", L"", L"2"}},
        {L" 1", {L"", L"1"}},
        {L"a\tb c", {L"a\tb", L"c"}},
        {L"1\r2\n3", {L"1", L"2", L"3"}},
        {L"\"0 1 2 \" \"\" 7 ", {L"\"0 1 2 \"", L"\"\"", L"7"}},
        {L"\"'1 2 ' '3 4 ' \"", {L"\"'1 2 ' '3 4 ' \""}},
        {L"\"ab\"cd ef", {L"\"ab\"cd", L"ef"}},
        {L"'x \" y' z", {L"'x \" y'", L"z"}},
        {L"1 \"open group 2 3", {L"1", L"\"open group 2 3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutPartsTokens(c.line), c.tokens) << c.line;
}

TEST(PartsTextLineTest, UnquoteRemovesOnlyAMatchingPairOfQuotes)
{
    EXPECT_EQ(UnquotePartsToken(L"\"ab\""), L"ab");
    EXPECT_EQ(UnquotePartsToken(L"'ab'"), L"ab");
    EXPECT_EQ(UnquotePartsToken(L"\"\""), L"");
    // A lone quote is both first and last character but is not a pair, so it stays.
    EXPECT_EQ(UnquotePartsToken(L"\""), L"\"");
    EXPECT_EQ(UnquotePartsToken(L"\"ab'"), L"\"ab'");
    EXPECT_EQ(UnquotePartsToken(L"ab"), L"ab");
    EXPECT_EQ(CutPartsGroup(L"\"0 1 2 \""), (PartsTokens{L"0", L"1", L"2"}));
}

TEST(PartsTextLineTest, NumbersFollowTheFifteenDigitRules)
{
    struct Case {
        double value;
        const wchar_t* text;
    };
    // Fractions are limited to 15 digits and lose trailing zeros. 1e-16 is too small to leave a
    // digit, but the point remains, giving "0.", and a minus sign is kept even for zero.
    const Case cases[] = {
        {0.1, L"0.1 "},       {1e-16, L"0. "},         {-1e-16, L"-0. "},  {-0.0, L"-0 "},
        {0.0, L"0 "},         {100, L"100 "},          {2.5, L"2.5 "},     {-0.125, L"-0.125 "},
        {1e20, L"1e+20 "},    {1234.5, L"1234.5 "},    {123456789012345678.0, L"1.23456789012346e+17 "},
        {1.0 / 3, L"0.333333333333333 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartsDoubleText(c.value), c.text) << c.text;
    EXPECT_EQ(PartsIntText(-12), L"-12 ");
    const int group[] = {0, -1, 7};
    EXPECT_EQ(PartsIntGroupText(group, 3), L"\"0 -1 7 \" ");
    // A count of 0 still writes an empty quoted group, so the tokens after it keep their
    // positions.
    EXPECT_EQ(PartsIntGroupText(group, 0), L"\"\" ");
}

TEST(PartsTextLineTest, NumberReadersTakeLeadingNumbersAndDefaults)
{
    // A present token without a leading number reads as 0, and a value too large for int becomes
    // the largest int. The default applies only when the index is past the last token.
    const PartsTokens t = {L"12abc", L"x", L"", L"-3.5e2z", L"99999999999"};
    EXPECT_EQ(PartsTokenInt(t, 0, -1), 12);
    EXPECT_EQ(PartsTokenInt(t, 1, -1), 0);
    EXPECT_EQ(PartsTokenInt(t, 2, -1), 0);
    EXPECT_EQ(PartsTokenInt(t, 4, -1), std::numeric_limits<int>::max());
    EXPECT_EQ(PartsTokenInt(t, 5, -1), -1);
    EXPECT_EQ(PartsTokenDouble(t, 3, 9), -350.0);
    EXPECT_EQ(PartsTokenDouble(t, 9, 9), 9.0);
}

TEST(PartsTextLineTest, EscapesRoundTripAndUnknownOnesBecomeError)
{
    // Quotes and commas become hex escapes, so a written string cannot close its own quoted group.
    // Spaces stay as they are.
    const std::wstring text = L"a\tb\nc\rd\"e'f,g\\h i";
    const std::wstring escaped = EscapePartsText(text);
    EXPECT_EQ(escaped, L"a\\tb\\nc\\rd\\x22e\\x27f\\x2cg\\\\h i");
    EXPECT_EQ(DecodePartsText(escaped), text);
    EXPECT_EQ(DecodePartsText(L"\\x20\\x0d\\x0a\\x09"), L" \r\n\t");
    // The error text replaces only the backslash; the character after it is kept. Hex escapes need
    // a lower-case x, and a backslash at the end is an error too.
    EXPECT_EQ(DecodePartsText(L"a\\qb"), L"a 'Error!' qb");
    EXPECT_EQ(DecodePartsText(L"\\X22"), L" 'Error!' X22");
    EXPECT_EQ(DecodePartsText(L"end\\"), L"end 'Error!' ");
}

TEST(PartsTextLineTest, LinesSplitOnlyAtCrLf)
{
    EXPECT_TRUE(SplitPartsLines(L"").empty());
    // A final CR LF ends the last line and does not start an empty one. A CR or LF alone stays
    // inside its line.
    EXPECT_EQ(SplitPartsLines(L"a\r\n"), (std::vector<std::wstring>{L"a"}));
    EXPECT_EQ(SplitPartsLines(L"a\r\n\r\nb"), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_EQ(SplitPartsLines(L"a\nb\rc"), (std::vector<std::wstring>{L"a\nb\rc"}));
    EXPECT_EQ(JoinPartsLines({L"a", L"b"}), L"a\r\nb\r\n");
}

TEST(PartsTextLineTest, BlockCountsAreBoundedByTheLinesPresent)
{
    struct Case {
        const wchar_t* text;
        int autoGrow;
        int count;
        bool complete;
    };
    // The first number announces the lines and the second is the growth flag. Announcing 3 with
    // two present gives 2 and an incomplete block; -5 counts as 0 and is complete; lines beyond
    // the count are left for whoever reads next.
    const Case cases[] = {
        {L"2 1 ;\tLineA\t\r\na\r\nb\r\n", 1, 2, true},
        {L"3 0 ;\tPointA\t\r\na\r\nb\r\n", 0, 2, false},
        {L"2147483647 1 ;\tFaceA\t\r\nx", 1, 1, false},
        {L"-5 1 ;\tLineA\t\r\na\r\n", 1, 0, true},
        {L"1 1 ;\tLineA\t\r\na\r\nextra\r\n", 1, 1, true},
    };
    for (const Case& c : cases) {
        const PartsLineViews lines = SplitPartsLineViews(c.text);
        const PartsBlock b = ReadPartsBlock(lines);
        EXPECT_TRUE(b.hasLine);
        EXPECT_EQ(b.autoGrow, c.autoGrow) << c.text;
        EXPECT_EQ(b.count, c.count) << c.text;
        EXPECT_EQ(b.complete, c.complete) << c.text;
        // The block takes its line and its element lines present, no more.
        EXPECT_EQ(PartsBlockExtent(lines), size_t(1 + c.count)) << c.text;
        ASSERT_EQ(b.lines.size(), size_t(c.count));
        if (c.count > 0) {
            // The block's lines point into the caller's list instead of being copied, so that list
            // must outlive the block.
            EXPECT_EQ(b.lines.data(), lines.data() + 1) << c.text;
        }
    }
    EXPECT_FALSE(ReadPartsBlock(PartsLines()).hasLine);
    // With no lines there is not even a count line, so nothing is consumed.
    EXPECT_EQ(PartsBlockExtent(PartsLines()), 0u);
    EXPECT_EQ(PartsBlockLine(2, 1, L"LineA"), L"2 1 ;\tLineA\t");
}

} // namespace
