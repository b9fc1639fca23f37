// Size, area, volume and price candidate texts.
#include <gtest/gtest.h>

#include "pattern/SizeTexts.h"

namespace {

// Checks the candidate texts offered for a size, area, volume or price. Each text joins several
// roundings of one value with padding spaces, so the tests compare a whole text, its start or end,
// or look for a part with Contains.
bool Contains(const CString& text, const wchar_t* part)
{
    return text.Std().find(part) != std::wstring::npos;
}

} // namespace

TEST(SizeTexts, PriceCandidates)
{
    EXPECT_EQ(CString(), PriceTexts(0));
    EXPECT_EQ(CString(), PriceTexts(-5));
    // 9.5 printed without decimals, then the literal 0万; nothing of the
    // millions format.
    EXPECT_EQ(CString(L"100万   95万    950千    950000      "), PriceTexts(950000));
    EXPECT_EQ(CString(L"100万  120万   123万    1234千    1234000      "), PriceTexts(1234000));
}

// Exact halves round as the layer's formatter rounds everywhere: to the even
// neighbour (2.5 gives 2, 3.5 gives 4).
TEST(SizeTexts, ExactHalvesRoundAsTheFormatterRounds)
{
    CString half;
    half.Format(L"%.0f %.0f %.*f", 2.5, 3.5, 1, 0.25);
    EXPECT_EQ(CString(L"2 4 0.2"), half);
    EXPECT_EQ(CString(L"2万    25千    25000      "), PriceTexts(25000));
    EXPECT_EQ(CString(L"4万    35千    35000      "), PriceTexts(35000));
}

TEST(SizeTexts, CentimetreCeilingsAndFloors)
{
    // Tens up, then down: 60.5 gives 70 and 60, 45 gives 50 and 40.
    const CString t = SizeTextsCm(P3(60.5, 45, 0), 3);
    const std::wstring tail = L"W70  D50   W60  D40   ";
    // Without this stop a shorter text would wrap the subtraction below and make substr throw.
    ASSERT_GE(t.Std().size(), tail.size());
    EXPECT_EQ(tail, t.Std().substr(t.Std().size() - tail.size()));
    EXPECT_TRUE(Contains(t, L"60.50×45.00cm  60.5×45.0cm  60×45cm  ")) << t.GetString();
    EXPECT_EQ(0, t.Find(L"W60  D45   ")) << t.GetString();
}

TEST(SizeTexts, UnitsAreConverted)
{
    const CString mm = SizeTextsMm(P3(1.234, 0.5, 0), 0);
    // 1.234 m is 1234 mm: up to 1240 and 1300, down to 1230 and 1200; an exact 500 stays.
    EXPECT_TRUE(Contains(mm, L"W1240  D500   W1300 D500  W1230  D500   W1200 D500  ")) << mm.GetString();
    // 6 × 6 shaku is 36 square shaku, one tsubo.
    EXPECT_TRUE(Contains(AreaTextsTsubo(P3(6, 6, 0), 1), L"1.00000坪    "));
    EXPECT_TRUE(Contains(AreaTextsM2(P3(2000, 1500, 0), 2), L"3.00000㎡    "));
    // 2.25 loses its point here.
    EXPECT_TRUE(Contains(AreaTextsHeibei(P3(1.5, 1.5, 0), 0), L"A2     A23     A225     "));
    EXPECT_EQ(0, CutVolumeTexts(1.5).Find(L"1.50000切    "));
    EXPECT_TRUE(Contains(VolumeTexts(0.125), L"0.1250000立米  "));
    EXPECT_TRUE(Contains(SizeTextsShaku(P3(0.30303, 0.60606, 0), 0), L"1.000×2.000尺  "));
}
