/*
 * Checks that normalising rewrites an expression in place, lowering function names and removing
 * blanks while names such as WIDTH keep their case, and returns 1 even for empty text.
 */
#include <gtest/gtest.h>

#include "system/NormalizeExpression.h"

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
