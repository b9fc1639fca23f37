#include <gtest/gtest.h>

#include <string>

#include "web/VersionTexts.h"

TEST(VersionTextsTest, PiecesAndTheirBlanks)
{
    EXPECT_EQ(L"1.2.0.5", NormalizeVersionText(L"1, 2, 0, 5"));
    EXPECT_EQ(L"", NormalizeVersionText(L" "));
#if defined(__GNUC__) && !defined(__clang__)
    EXPECT_EQ(L" GCC " + std::to_wstring(__GNUC__) + L" ", CompilerVersionText());
#endif
    // The test program is no program of the version table: no version
    // piece, but its own file name differs from the program's name.
    const std::wstring text = VersionInfoText();
    EXPECT_EQ(L' ', text.front());
    EXPECT_TRUE(text.ends_with(CompilerVersionText())) << text;
    EXPECT_EQ(L"", DpiText()) << "no main window: the desktop's 96 DPI";
    EXPECT_EQ(VersionInfoText() + DpiText(), VersionInfoTextWithDpi());
    EXPECT_DOUBLE_EQ(1.0, GetDpiScale(nullptr));
}
