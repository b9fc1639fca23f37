#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/CharClass.h"

TEST(CharClass, SameAnswersUnderAnyLocale)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_CTYPE, locale);
        EXPECT_TRUE(IsSpaceW(0x3000)) << locale;
        EXPECT_TRUE(IsSpaceW(L'\t'));
        EXPECT_FALSE(IsSpaceW(L'a'));
        EXPECT_TRUE(IsDigitW(0xFF15));
        EXPECT_FALSE(IsDigitW(L'x'));
        EXPECT_TRUE(IsCntrlW(0x85));
        EXPECT_FALSE(IsPrintW(0x7F));
        EXPECT_TRUE(IsPrintW(0x6F22));
        EXPECT_EQ(L'a', ToLowerW(L'A'));
        EXPECT_EQ(wchar_t(0xFF21), ToLowerW(0xFF21));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}
