#include <gtest/gtest.h>

#include "platform/LCMap.h"

namespace {

TEST(LCMap, KanaDirections)
{
    EXPECT_EQ(L"\u30A2\u30AC\u30F6\u30FDx", LCMapText(LCMAP_KATAKANA, L"\u3042\u304C\u3096\u309Dx"));
    EXPECT_EQ(L"\u3042\u304C\u3096\u309D\uFF71", LCMapText(LCMAP_HIRAGANA, L"\u30A2\u30AC\u30F6\u30FD\uFF71"));
}

TEST(LCMap, WidthsBothWays)
{
    // voiced and semi-voiced katakana, vu, small kana, long mark, brackets,
    // yen sign, marks
    const std::wstring full = L"\u30AC\u30D1\u30DD\u30F4\u30FA\u30C3\u30E3\u30FC\u300C\u300D\uFFE5\uFF3C\u309B\u3000";
    const std::wstring half = L"\uFF76\uFF9E\uFF8A\uFF9F\uFF8E\uFF9F\uFF73\uFF9E\uFF66\uFF9E\uFF6F\uFF6C\uFF70\uFF62\uFF63"
                              L"\u00A5\\\uFF9E ";
    EXPECT_EQ(half, LCMapText(LCMAP_HALFWIDTH, full));
    EXPECT_EQ(full, LCMapText(LCMAP_FULLWIDTH, half));
    EXPECT_EQ(L"\uFF21\uFF5E\u3000\u6F22", LCMapText(LCMAP_FULLWIDTH, L"A~ \u6F22"));
    // a mark that joins nothing stays a mark of its own
    EXPECT_EQ(L"\u30CA\u309B", LCMapText(LCMAP_FULLWIDTH, L"\uFF85\uFF9E"));
}

TEST(LCMap, EveryHalfWidthKatakanaComesBack)
{
    for (wchar_t c = 0xFF61; c <= 0xFF9F; ++c) {
        const std::wstring one(1, c);
        EXPECT_EQ(one, LCMapText(LCMAP_HALFWIDTH, LCMapText(LCMAP_FULLWIDTH, one))) << int(c);
    }
}

} // namespace
