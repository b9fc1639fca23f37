/*
 * Checks the steps by which the second calculator prepares a formula: balancing brackets,
 * normalizing, cutting into tokens and putting them in postfix order. The steps are called one at
 * a time, yet the tables meet: max((A+1)(B)) is the result expected of Exp_Normalize and later the
 * input given to Exp_ToPostfix. The last test feeds in very deeply nested formulas.
 */
#include <gtest/gtest.h>

#include "calc/Exp20Eval.h"
#include "calc/Exp20Token.h"

TEST(Exp20Token, NormalizeTable)
{
    // A leading minus gets a 0 before it unless the whole text is a number, so -5 stays and -5+3
    // becomes 0-5+3. Commas between arguments turn into bracket pairs, and a call after an
    // operator is put in brackets of its own.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"-5", L"-5"},
        {L"(-5)", L"(0-5)"},
        {L"-A+B", L"0-A+B"},
        {L"-5+3", L"0-5+3"},
        {L"A*B", L"A*B"},
        {L"max(A+1,B)", L"max((A+1)(B))"},
        {L"if(A>B,C,D)", L"if((A>B)(C)(D))"},
        {L"2*sin(X)", L"2* ( sin(X) ) "},
        {L"sin(X)*2", L"sin(X)*2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exp_Normalize(c.in), c.out) << c.in;
}

TEST(Exp20Token, BalanceBracketsRepairsAtMostFifteen)
{
    EXPECT_EQ(Exp_BalanceBrackets(L"((A+B"), L"((A+B))");
    EXPECT_EQ(Exp_BalanceBrackets(L"{A}+B"), L"(A)+B");
    // Twenty closing brackets have no partner, but only 15 opening ones are put in front, so five
    // stay unmatched.
    const std::wstring closers(20, L')');
    EXPECT_EQ(Exp_BalanceBrackets(L"A" + closers), std::wstring(15, L'(') + L"A" + closers);
}

TEST(Exp20Token, TokenCodes)
{
    // A capital first letter makes a name, so SIN is a variable, while sIN is still found as the
    // function; PI is an exception and keeps code 2. The code 0xffff stands for a token that is
    // not known, such as foo.
    const struct {
        const wchar_t* token;
        int code;
    } cases[] = {
        {L"SIN", 1},    {L"Sin", 1},     {L"sIN", 0x81},    {L"$x", 1},          {L"@a", 1},
        {L"!", 0xffff}, {L"<=", 193},    {L"<>", 195},      {L"!=", 195},        {L"==", 61},
        {L"&&", 209},   {L"||", 210},    {L"pi", 2},        {L"PI", 2},          {L"-5", 0},
        {L"{", 40},     {L"}", 41},      {L"X", 1},         {L"get_r_ch", 0x112}, {L"get_py_3_arc", 0x174},
        {L"stom", 0xffff}, {L"foo", 0xffff}, {L"1e-3", 0}, {L"2+3", 0xffff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exp_TokenCode(c.token), c.code) << c.token;
}

TEST(Exp20Token, TokenizeTable)
{
    const struct {
        const wchar_t* in;
        WStrVec tokens;
    } cases[] = {
        {L" -5 ", {L"-5"}},
        {L"A<=B", {L"A", L"<=", L"B"}},
        {L"2.5e-3*$w", {L"2.5e-3", L"*", L"$w"}},
        {L"max(A1_b,2)", {L"max", L"(", L"A1_b", L",", L"2", L")"}},
        {L"\u5bf8\u6cd5+1", {L"\u5bf8", L"\u6cd5", L"+", L"1"}},
        {L"A!B", {L"A", L"!", L"B"}},
        {L"2+3", {L"2", L"+", L"3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exp_Tokenize(c.in), c.tokens) << c.in;
}

TEST(Exp20Token, NameTableSharesTheFirstCalculatorsCodes)
{
    const auto& table = VarC20NameTable();
    // Needed before the index size() - 2 below, which would wrap around on a shorter table.
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table.front().name, L"atan2");
    EXPECT_EQ(table.back().name, L"");
    EXPECT_EQ(table[table.size() - 2].code, 0xffff);
    for (const auto& row : table)
        EXPECT_LT(row.code == 0xffff ? 0 : row.code, 0x900) << row.name;
    EXPECT_EQ(Exp_FuncCode(L"atanxy"), 0x88);
    EXPECT_EQ(Exp_FuncCode(L"get_py_on_normal"), 0x11c);
}

TEST(Exp20Token, PostfixOrder)
{
    // Two bracketed groups side by side are two arguments: nothing is written between them, and
    // max follows both.
    const struct {
        const wchar_t* in;
        WStrVec postfix;
    } cases[] = {
        {L"A+B*C", {L"A", L"B", L"C", L"*", L"+"}},
        {L"(A+B)*C", {L"A", L"B", L"+", L"C", L"*"}},
        {L"max((A+1)(B))", {L"A", L"1", L"+", L"B", L"max"}},
        {L"2* ( sin(X) ) ", {L"2", L"X", L"sin", L"*"}},
    };
    for (const auto& c : cases) {
        std::wstring error;
        EXPECT_EQ(Exp_ToPostfix(c.in, &error), c.postfix) << c.in;
        EXPECT_EQ(error, L"") << c.in;
    }
}

TEST(Exp20Token, DeepNestingDoesNotExhaustTheStack)
{
    // 600 levels of arguments holding calls, and of calls after operators,
    // are short enough to be prepared and pass the nesting limit; 20000
    // levels are too long to be prepared at all.
    for (const wchar_t* level : {L"m(1,", L"1+m("}) {
        // Each level adds four characters and one closing bracket, so 600 levels make 3001
        // characters and 20000 make 100001.
        for (int depth : {600, 20000}) {
            std::wstring text;
            for (int i = 0; i < depth; ++i)
                text += level;
            text += L"A" + std::wstring(size_t(depth), L')');
            // Within the limit only that it returns; beyond it the text is
            // left as it is.
            if (depth == 600) {
                EXPECT_FALSE(Exp_Normalize(text).empty()) << level << depth;
            } else {
                EXPECT_EQ(Exp_Normalize(text), text) << level << depth;
            }
        }
    }
    // A short text would get a 0 before this minus, as (-5) does above; an unchanged result shows
    // that the text was passed over whole.
    const std::wstring brackets = std::wstring(100000, L'(') + L"-A";
    EXPECT_EQ(Exp_Normalize(brackets), brackets);
}
