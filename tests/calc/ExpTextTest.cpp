/*
 * Checks helpers that rework formula and number texts: splitting into tokens, replacing a name,
 * grouping digits, trimming zeros and evaluating brackets within the text.
 */
#include <gtest/gtest.h>

#include "calc/ExpText.h"

TEST(ExpText, SplitExpTokens)
{
    CStringArray tokens;
    EXPECT_EQ(SplitExpTokens(CString(L"2*(Width+1)"), tokens), 1);
    const wchar_t* const expected[] = {L"2", L"*", L"(", L"Width", L"+", L"1", L")"};
    ASSERT_EQ(tokens.GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tokens[i], CString(expected[i]));
    // The array still holds the seven tokens from above; a count of 3 shows that it is emptied
    // first.
    SplitExpTokens(CString(L"A == 2 \n"), tokens);
    ASSERT_EQ(tokens.GetSize(), 3);
    EXPECT_EQ(tokens[1], CString(L"="));
}

// True exactly when a token was replaced.
TEST(ExpText, ExpReplaceToken)
{
    // Only whole tokens are replaced, so AB is left alone. A replacement also drops the blanks, as
    // A + A*2 shows.
    const struct {
        const wchar_t* exp;
        const wchar_t* name;
        const wchar_t* out;
        bool result;
    } cases[] = {
        {L"A+AB", L"A", L"(B+1)+AB", true},
        {L"A + A*2", L"A", L"(B+1)+(B+1)*2", true},
        {L"A+AB", L"X", L"A+AB", false},
        {L"AB+1", L"A", L"AB+1", false},
        // The first tokenizer reads "B,A" as one name: nothing is replaced.
        {L"max(B,A)", L"B", L"max(B,A)", false},
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_EQ(ExpReplaceToken(CString(c.exp), CString(c.name), CString(L"(B+1)"), out), c.result) << c.exp;
        EXPECT_EQ(out, CString(c.out)) << c.exp;
    }
}

TEST(ExpText, GroupDigits)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"1234567", L"1,234,567"},
        {L"-1234.5678", L"-1,234.5678"},
        {L"123", L"123"},
        {L"\\ 12345678901234", L"\\ 12,345,678,901,234"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(CString(c.in), 3, ','), CString(c.out)) << c.in;
    // At 1001 characters the text comes back without separators.
    const CString longText(L'1', 1001);
    EXPECT_EQ(GroupDigits(longText, 3, ','), longText);
}

TEST(ExpText, TrimZeroDecimals)
{
    // A blank as fill keeps the width, one blank for each zero removed; fill 0 shortens the text,
    // and the point goes with the zeros when no decimal is left.
    EXPECT_EQ(TrimZeroDecimals(CString(L"1.2300"), 4, L' '), CString(L"1.23  "));
    EXPECT_EQ(TrimZeroDecimals(CString(L"12.000"), 3, 0), CString(L"12"));
}

TEST(ExpText, EvalBracketsText)
{
    // Only what stands in brackets is worked out: ((1+2)*(3+4)) comes to 21, while the product in
    // (2+3)*2 stays. The undefined X makes its bracket 0.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"(2+3)*2", L"5*2"},
        {L"((1+2)*(3+4))", L"21"},
        {L"W=(10/4)", L"W=2.5"},
        {L"2*(X+1)", L"2*0"},
        {L"1.500", L"1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvalBracketsText(CString(c.in), -1, 2, 0), CString(c.out)) << c.in;
    // Five characters and 995 make 1000, a length at which the bracket is left unevaluated.
    const CString longText = CString(L"(1+1)") + CString(L'1', 995);
    EXPECT_EQ(EvalBracketsText(longText, -1, 2, 0), longText);
}
