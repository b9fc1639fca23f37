/*
 * Checks the cleaning of typed formulas: function names are lowered, blanks removed, and
 * full-width and control characters treated according to a mode number.
 */
#include <gtest/gtest.h>

#include "calc/NormalizeExpression.h"

TEST(NormalizeExpression, FunctionNamesLoweredAndBlanksRemoved)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"  SIN( WIDTH ) * 2 ", L"sin(WIDTH)*2"},
        {L"S2MM(A) + Pi", L"stomm(A)+pi"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        CString text = c.in;
        EXPECT_EQ(1, NormalizeExpressionText(text));
        EXPECT_EQ(std::wstring(c.out), text.Std());
    }
}

TEST(NormalizeExpression, InputTextByMode)
{
    // Mode 2 turns full-width characters into plain ones, while mode 6 keeps them and trims the
    // blanks around. Mode 0 empties the output, and mode 5 returns 0 with the text unchanged.
    const struct {
        const wchar_t* in;
        int mode;
        int result;
        const wchar_t* out;
        int hadControl, replaced;
    } cases[] = {
        {L"\r\n", 1, 1, L"", 0, 1},
        {L"ＳＩＮ（ ３０ ）＊２", 2, 1, L"sin(30)*2", 0, 0},
        {L"A\tB", 3, 1, L"AB", 1, 1},
        {L"ＡＢ", 0, 1, L"", 0, 0},
        {L" ＳＩＮ ", 6, 1, L"ＳＩＮ", 0, 0},
        {L"SIN(1)", 5, 0, L"SIN(1)", 0, 0},
    };
    for (const auto& c : cases) {
        // The old values show that the output and both flags are written in each mode tried, even
        // where the result is 0.
        CString out = L"old";
        int control = -1, replaced = -1;
        EXPECT_EQ(c.result, NormalizeInputText(c.in, &out, c.mode, &control, &replaced)) << int(&c - cases);
        EXPECT_EQ(std::wstring(c.out), out.Std()) << int(&c - cases);
        EXPECT_EQ(c.hadControl, control) << int(&c - cases);
        EXPECT_EQ(c.replaced, replaced) << int(&c - cases);
    }
    EXPECT_EQ(1, NormalizeInputText(L"x", nullptr, 1));
}
