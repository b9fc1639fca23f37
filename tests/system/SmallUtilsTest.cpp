/*
 * Checks small text helpers and the bounds-checked BoolArray, mostly through tables of inputs and
 * expected results. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "system/BoolArray.h"
#include "system/SmallUtils.h"

namespace {

TEST(SmallUtils, EncloseBracket)
{
    // An opening bracket is closed by its partner, any other mark by itself. A null text counts as
    // empty.
    EXPECT_EQ(EncloseBracket(L"abc", L'['), L"[abc]");
    EXPECT_EQ(EncloseBracket(L"abc", L'<'), L"<abc>");
    EXPECT_EQ(EncloseBracket(L"abc", L'{'), L"{abc}");
    EXPECT_EQ(EncloseBracketSz(L"abc", L'('), L"(abc)");
    EXPECT_EQ(EncloseBracketSz(L"abc", L'|'), L"|abc|");
    EXPECT_EQ(EncloseBracketSz(nullptr, L'"'), L"\"\"");
    EXPECT_EQ(WStrFromSz(L"x\0y"), L"x");
    EXPECT_EQ(WStrFromSz(nullptr), L"");
}

TEST(SmallUtils, BoolArray)
{
    // Size 0 is allowed, but then even index 0 throws.
    BoolArray none(0, 1);
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_THROW(none.GetAt(0), CInvalidArgException);
    BoolArray flags(3, 7);
    EXPECT_EQ(flags.Vector(), (std::vector<int>{7, 7, 7}));
    EXPECT_THROW(flags[3], CInvalidArgException);
    EXPECT_THROW(flags[-1], CInvalidArgException);
}

// Mode 6 cleans the text and keeps its characters. Mode 0 also narrows them, and mode 1 gives a
// digit per character: ｱ１あ becomes 313. A text of nothing but a line break reports no control
// character.
TEST(SmallUtils, CleanInputText)
{
    const struct {
        const wchar_t* input;
        int mode;
        const wchar_t* out;
        int hadControl;
        int replaced;
    } rows[] = {
        {L"\r\n", 6, L"", 0, 1},
        {L"\r\n", 1, L"", 0, 1},
        {L" a\tb ", 6, L"a b", 1, 1},
        {L"\r\nx", 6, L"x", 1, 1},
        {L"ab", 6, L"ab", 0, 0},
        {L"ｱ１あ", 0, L"ｱ1ｱ", 0, 0},
        {L"ｱ１あ", 1, L"313", 0, 0},
        {L"ｱ１あ", 6, L"ｱ１あ", 0, 0},
    };
    for (const auto& r : rows) {
        // Starting at -1 shows that both outputs are written, even when the result is 0.
        int hadControl = -1, replaced = -1;
        EXPECT_EQ(CleanInputText(r.input, r.mode, &hadControl, &replaced).Std(), r.out) << r.mode << " " << r.input;
        EXPECT_EQ(hadControl, r.hadControl) << r.input;
        EXPECT_EQ(replaced, r.replaced) << r.input;
    }
    EXPECT_EQ(CleanInputText(L"a\x7f", 6, nullptr, nullptr).Std(), L"a");
}

// Blanks are removed from the caller's text even when the answer is false. Up to four digits pass,
// none included; a tab stays and fails.
TEST(SmallUtils, IsShortDigitText)
{
    const struct {
        const wchar_t* text;
        bool result;
        const wchar_t* after;
    } rows[] = {
        {L"1 2 3 4", true, L"1234"}, {L"1 2 3 4 5", false, L"12345"}, {L"", true, L""},
        {L"  ", true, L""},          {L"12a", false, L"12a"},         {L"1\t2", false, L"1\t2"},
    };
    for (const auto& r : rows) {
        std::wstring text = r.text;
        EXPECT_EQ(IsShortDigitText(text), r.result) << r.text;
        EXPECT_EQ(text, r.after);
    }
}

TEST(SmallUtils, DefaultFontNameIsTheGothicFace) { EXPECT_EQ(DefaultFontNameCS(), CString(L"ＭＳ ゴシック")); }

} // namespace
