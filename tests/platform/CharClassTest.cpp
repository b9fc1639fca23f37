/*
 * Checks that the wide-character classification gives fixed answers whatever LC_CTYPE says, by
 * running the same checks under a plain and a UTF-8 locale. Each test saves the process-wide
 * locale, switches it in the loop and puts it back at the end, since other tests in the process
 * share it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/CharClass.h"

TEST(CharClass, SameAnswersUnderAnyLocale)
{
    // Copied into a string because later setlocale calls may overwrite the storage the returned
    // pointer refers to.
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
        // Lower-casing leaves full-width A alone, although the next test has IsUpperW count it as
        // upper case.
        EXPECT_EQ(wchar_t(0xFF21), ToLowerW(0xFF21));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(CharClass, LettersOfAnyScriptUnderAnyLocale)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_CTYPE, locale);
        const struct {
            wchar_t c;
            bool upper, lower, alpha;
        } cases[] = {
            {L'A', true, false, true},       {L'z', false, true, true},
            {0xFF21, true, false, true},     {0xFF41, false, true, true}, // full-width A, a
            {0x03A9, true, false, true},     {0x03C0, false, true, true}, // Greek
            {0x3042, false, false, true},    {0x30AB, false, false, true}, // kana
            {0x5E45, false, false, true},    {0xFF76, false, false, true}, // kanji, half-width ka
            {L'1', false, false, false},     {L'_', false, false, false},
            {0x3000, false, false, false},   {0x20AC, false, false, false},
        };
        // Kana and kanji are letters without case, so alpha must not be derived from upper or
        // lower.
        for (const auto& k : cases) {
            EXPECT_EQ(k.upper, IsUpperW(k.c)) << locale << " " << int(k.c);
            EXPECT_EQ(k.lower, IsLowerW(k.c)) << locale << " " << int(k.c);
            EXPECT_EQ(k.alpha, IsAlphaW(k.c)) << locale << " " << int(k.c);
        }
        EXPECT_TRUE(IsAlnumW(0xFF11));
        EXPECT_FALSE(IsAlnumW(L'-'));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}
