/*
 * Checks the bracket test and both strippers on a table of texts, then on deep nesting. A text
 * counts as bracketed when its first and last characters are an opening and a closing bracket of
 * one kind. What lies between them is not matched up.
 */
#include <gtest/gtest.h>

#include "system/Brackets.h"

namespace {

struct BracketCase {
    const wchar_t* text;
    bool bracketed;
    const wchar_t* stripped;
    const wchar_t* strippedAll;
};

} // namespace

TEST(BracketsTest, PairsOfTheSameKindOnly)
{
    // So (a)(b) loses its outer characters and becomes a)(b, which starts with no bracket and ends
    // the repeated stripping. A lone bracket cannot serve as both ends.
    const BracketCase cases[] = {
        {L"()", true, L"", L""},
        {L"<>", true, L"", L""},
        {L"[]", true, L"", L""},
        {L"{}", true, L"", L""},
        {L"(5)", true, L"5", L"5"},
        {L"((5))", true, L"(5)", L"5"},
        {L"[{<(x)>}]", true, L"{<(x)>}", L"x"},
        {L"(())", true, L"()", L""},
        {L"(]", false, L"(]", L"(]"},
        {L")(", false, L")(", L")("},
        {L"(", false, L"(", L"("},
        {L"]", false, L"]", L"]"},
        {L"", false, L"", L""},
        {L"a(b)", false, L"a(b)", L"a(b)"},
        {L"(a)b", false, L"(a)b", L"(a)b"},
        {L"(a)(b)", true, L"a)(b", L"a)(b"},
        {L"((a)", true, L"(a", L"(a"},
        {L"||", false, L"||", L"||"},
        {L"\"x\"", false, L"\"x\"", L"\"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text: " << c.text);
        EXPECT_EQ(c.bracketed, IsBracketed(c.text));
        EXPECT_EQ(c.stripped, StripBrackets(c.text));
        EXPECT_EQ(c.strippedAll, StripAllBrackets(c.text));
    }
}

TEST(BracketsTest, DeepNestingStripsWithoutLimit)
{
    const std::wstring deep = std::wstring(5000, L'[') + L"id" + std::wstring(5000, L']');
    EXPECT_EQ(L"id", StripAllBrackets(deep));
    EXPECT_EQ(L"", StripAllBrackets(std::wstring(5000, L'{') + std::wstring(5000, L'}')));
}
