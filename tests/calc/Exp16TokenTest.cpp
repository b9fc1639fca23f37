/*
 * Feeds short formulas to the tokenizer and name helpers of the first calculator and compares the
 * results with fixed tables. Tokens drives Exp16_NextToken, which reads one token at the position
 * it is given and moves that position on, so the callee steers the walk. The later tests look at
 * the edges of that contract, at the row order of the function table and at the rewriting of
 * function names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/Exp16Token.h"

namespace {

struct Tok {
    int code;
    std::wstring text;
    bool operator==(const Tok&) const = default;
};

std::vector<Tok> Tokens(const wchar_t* text)
{
    std::vector<Tok> out;
    wchar_t token[1000];
    const int len = int(wcslen(text));
    for (int pos = 0; pos < len;) {
        const int code = Exp16_NextToken(text, pos, token, 999);
        // Code 0 is also the code of a number, so only code 0 with an empty token means the end.
        // In " 2 stomm " the trailing blank still passes the loop test, and this check stops the
        // walk.
        if (code == 0 && token[0] == 0)
            break;
        out.push_back({code, token});
    }
    return out;
}

void PrintTo(const Tok& t, std::ostream* os)
{
    *os << t.code << ":" << std::string(t.text.begin(), t.text.end());
}

} // namespace

TEST(Exp16Token, TokenTable)
{
    struct Case {
        const wchar_t* text;
        std::vector<Tok> tokens;
    };
    // A number has code 0, a variable name 1, pi 2 and a function its table code; other single
    // characters give their own character code, as 45 for the minus sign. A minus before a digit
    // joins the number only where a value is due: it stands alone in 2-3 but belongs to -3 in
    // 2*-3.
    const Case cases[] = {
        {L"2-3", {{0, L"2"}, {45, L"-"}, {0, L"3"}}},
        {L"2*-3", {{0, L"2"}, {42, L"*"}, {0, L"-3"}}},
        {L"-(A)", {{45, L"-"}, {40, L"("}, {1, L"A"}, {41, L")"}}},
        {L"1.5e-3+.5", {{0, L"1.5e-3"}, {43, L"+"}, {0, L".5"}}},
        {L"2E+10*1e5", {{0, L"2E+10"}, {42, L"*"}, {0, L"1e5"}}},
        {L"A1_b.c+A,B", {{1, L"A1_b.c"}, {43, L"+"}, {1, L"A,B"}}},
        {L"@x1 $y", {{1, L"@x1"}, {1, L"$y"}}},
        {L"stomm(2)", {{0x943, L"stomm"}, {40, L"("}, {0, L"2"}, {41, L")"}}},
        {L"stom(2)", {{0x941, L"stom"}, {40, L"("}, {0, L"2"}, {41, L")"}}},
        {L" 2 stomm ", {{0, L"2"}, {0x943, L"stomm"}}},
        {L"sqrt(4)+sqr(4)", {{0xA1, L"sqrt"}, {40, L"("}, {0, L"4"}, {41, L")"}, {43, L"+"},
                             {0xA1, L"sqr"}, {40, L"("}, {0, L"4"}, {41, L")"}}},
        {L"x", {{120, L"x"}}},
        {L"A<>B!=C", {{1, L"A"}, {0xC3, L"<>"}, {1, L"B"}, {0xC3, L"!="}, {1, L"C"}}},
        {L"A==B<=C>=D", {{1, L"A"}, {61, L"="}, {1, L"B"}, {0xC1, L"<="}, {1, L"C"}, {0xC2, L">="}, {1, L"D"}}},
        {L"A&&B||C", {{1, L"A"}, {0xD1, L"&&"}, {1, L"B"}, {0xD2, L"||"}, {1, L"C"}}},
        {L"!&|", {{33, L"!"}, {38, L"&"}, {124, L"|"}}},
        {L"2^pi", {{0, L"2"}, {94, L"^"}, {2, L"pi"}}},
        {L"atan2 atanxy atan", {{0x87, L"atan2"}, {0x88, L"atanxy"}, {0x86, L"atan"}}},
        // The longest name of the table wins.
        {L"get_r_ch_0(get_r_ch(", {{0x110, L"get_r_ch_0"}, {40, L"("}, {0x112, L"get_r_ch"}, {40, L"("}}},
        {L"get_px_on_normal", {{0x11B, L"get_px_on_normal"}}},
        // After ")" a digit is a character token.
        {L")5", {{41, L")"}, {53, L"5"}}},
        {L"Ｗ幅+1", {{1, L"Ｗ幅"}, {43, L"+"}, {0, L"1"}}},
        {L"A\nB", {{1, L"A"}, {10, L"\n"}, {1, L"B"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, Tokens(c.text)) << int(&c - cases);
}

TEST(Exp16Token, EndOfTextAndLongTokensAreSafe)
{
    // Filled beforehand, so that an empty result proves the terminator was written.
    wchar_t token[8] = L"zzzzzzz";
    int pos = 0;
    EXPECT_EQ(0, Exp16_NextToken(L"", pos, token, 7));
    EXPECT_EQ(L"", std::wstring(token));
    // The position moves on even at the end of the text, so a caller has to compare it with the
    // length, as Tokens does.
    EXPECT_EQ(1, pos);

    // A name or number longer than the token buffer is cut; the position
    // moves past all of it.
    const std::wstring name = L"A" + std::wstring(2000, L'b');
    // One element more than the size passed, to catch a write past it. Size 10 counts the
    // terminator, which leaves room for A and eight b.
    std::vector<wchar_t> small(11, L'#');
    pos = 0;
    EXPECT_EQ(1, Exp16_NextToken(name.c_str(), pos, small.data(), 10));
    EXPECT_EQ(std::wstring(L"A") + std::wstring(8, L'b'), std::wstring(small.data()));
    EXPECT_EQ(L'#', small[10]);
    EXPECT_EQ(int(name.size()), pos);

    const std::wstring digits(3000, L'7');
    wchar_t buf[1000];
    pos = 0;
    EXPECT_EQ(0, Exp16_NextToken(digits.c_str(), pos, buf, 999));
    EXPECT_EQ(998u, wcslen(buf));
    EXPECT_EQ(3000, pos);
}

TEST(Exp16Token, VarNameLength)
{
    // A name may start with a capital, @ or $ and go on with small letters, digits, underscore,
    // dot and comma; a wrong first character gives length 0.
    EXPECT_EQ(6, Exp16_VarNameLen(L"A1_b.c+2"));
    EXPECT_EQ(3, Exp16_VarNameLen(L"A,B"));
    EXPECT_EQ(2, Exp16_VarNameLen(L"@a b"));
    EXPECT_EQ(0, Exp16_VarNameLen(L"a1"));
    EXPECT_EQ(0, Exp16_VarNameLen(L"_A"));
    EXPECT_EQ(0, Exp16_VarNameLen(L"1A"));
}

TEST(Exp16Token, FunctionTableLayout)
{
    int rows = 0;
    // A match text starting with a blank marks the end of the table, here row 152. The fixed row
    // numbers below pin the order of the rows.
    while (FormulaFuncTable[rows].match[0] != L' ')
        ++rows;
    EXPECT_EQ(152, rows);
    EXPECT_EQ(0xFFFF, FormulaFuncTable[152].code);
    EXPECT_EQ(L"", std::wstring(FormulaFuncTable[153].match));
    EXPECT_EQ(std::wstring(L"\u03C0"), FormulaFuncTable[20].match);
    EXPECT_EQ(std::wstring(L"S2M("), FormulaFuncTable[116].match);
    EXPECT_EQ(std::wstring(L"stom("), FormulaFuncTable[116].name);
    EXPECT_EQ(0x979, FormulaFuncTable[151].code);
    EXPECT_TRUE(IsFormulaFuncCode(0x174));
    EXPECT_FALSE(IsFormulaFuncCode(2));
    EXPECT_FALSE(IsFormulaFuncCode(0x94A));
}

TEST(Exp16Token, LowerFuncNames)
{
    // Blanks go but the tab stays. PIPE becomes piPE, since pi is matched without an opening
    // bracket, while the row for S2M includes its bracket.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L" SIN( A ) ", L"sin(A)"},
        {L"S2M(3)", L"stom(3)"},
        {L"PIPE", L"piPE"},
        {L"Pi*2", L"pi*2"},
        {L"WIDTH", L"WIDTH"},
        {L"Get_R_Ch(A,B)+MM3SN(1)", L"get_r_ch(A,B)+mm3tosn(1)"},
        {L"ATAN2(1,2)+ATAN(1)", L"atan2(1,2)+atan(1)"},
        {L"sin(X)", L"sin(X)"},
        {L"A\t B", L"A\tB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.out), Exp_LowerFuncNames(c.in).Std());
}
