/*
 * Checks length conversion between the unit codes 0 to 5, where the name lookup gives 2 for mm and
 * 3 for cm. The free function, the static method and an object run through one table and must
 * return equal doubles. The other tests cover the flag that swaps the factor 0.30303 for 0.3, the
 * handling of unknown codes, and the lookup by name.
 */
#include <gtest/gtest.h>

#include "geometry/LenUnit.h"

namespace {

TEST(LenUnit, ConversionTable)
{
    // One of unit 1 is s of unit 0. The brackets in the table fix the order of the steps, because
    // (1 / s) * 10 may round differently from 10 / s.
    const double s = 0.30303;
    const struct {
        int from, to;
        double x, expected;
    } cases[] = {
        {0, 1, 1, 1 / s},         {0, 2, 1.5, 1500},      {0, 4, 1, (1 / s) * 10},
        {0, 5, 2, (2 / s) * 100}, {1, 0, 2, 2 * s},       {1, 2, 1, (1 * s) * 1000},
        {1, 4, 1, 10},            {1, 5, 1, 100},         {2, 1, 5, (5 / s) / 1000},
        {2, 3, 5, 0.5},           {2, 5, 5, (5 / s) / 10}, {3, 1, 30, (30 / s) / 100},
        {3, 5, 3, 3 / s},         {4, 0, 3, (3 * s) / 10}, {4, 3, 3, (3 * s) * 10},
        {5, 2, 3, (3 * s) * 10},  {5, 4, 3, 0.3},         {3, 3, 7, 7},
        {9, 2, 7, 7},             {-1, 0, 7, 7},          {0x7fff, 1, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, ConvertLength(c.x, c.from, c.to)) << c.from << "->" << c.to;
        EXPECT_EQ(c.expected, LenUnit::ConvertStatic(c.from, c.to, c.x));
        EXPECT_EQ(c.expected, LenUnit::LenUnit_Raw(c.from, c.to).Convert(c.x));
    }
    EXPECT_GT(ConvertLength(30, 3, 1), 0.99);
    EXPECT_LT(ConvertLength(30, 3, 1), 1.0);
}

TEST(LenUnit, FlagUsesThreeTenths)
{
    LenUnit plain(0, 1);
    LenUnit flagged = LenUnit::LenUnit_Flag(0, 1, 1);
    EXPECT_EQ(1 / 0.30303, plain.Convert(1));
    EXPECT_EQ(1 / 0.3, flagged.Convert(1));
    // Units 1, 4 and 5 differ by plain tens, so the flag changes nothing between them.
    for (int flag : {0, 1}) {
        EXPECT_EQ(10, LenUnit::LenUnit_Flag(1, 4, flag).Convert(1));
        EXPECT_EQ(100, LenUnit::LenUnit_Flag(1, 5, flag).Convert(1));
    }
    EXPECT_EQ(0.3, LenUnit::LenUnit_Flag(1, 0, 1).Convert(1));
    // The static converter ignores the flag.
    EXPECT_EQ(0.30303, LenUnit::ConvertStatic(1, 0, 1));
}

TEST(LenUnit, CodesAndNames)
{
    LenUnit u(7, 2);
    // The constructor replaces an unknown code by 0x7fff, and such a unit returns values
    // unchanged. LenUnit_Raw keeps the code, and LenUnit_Flag replaces only the target.
    EXPECT_EQ(0x7fff, u.m_from);
    EXPECT_EQ(2, u.m_to);
    EXPECT_EQ(12.5, u.Convert(12.5));
    EXPECT_EQ(7, LenUnit::LenUnit_Raw(7, 9).m_from);
    LenUnit f = LenUnit::LenUnit_Flag(7, 9, 1);
    EXPECT_EQ(7, f.m_from);
    EXPECT_EQ(0x7fff, f.m_to);

    LenUnit v = LenUnit::LenUnit_Value(2, 250);
    EXPECT_EQ(250, v.ConvertValue());
    EXPECT_EQ(25, v.ConvertValueTo(3));
    v.Clear();
    EXPECT_EQ(0, v.m_from + v.m_to + v.m_flag);
    EXPECT_EQ(0, v.m_value);

    EXPECT_TRUE(IsLenUnit(0));
    EXPECT_TRUE(IsLenUnit(5));
    EXPECT_FALSE(IsLenUnit(6));
    EXPECT_FALSE(IsLenUnit(-1));

    const struct {
        const wchar_t* name;
        int code;
    } names[] = {
        {L"\u5c3a", 1}, {L"\u5bf8", 4}, {L"\u5206", 5}, {L"\uff2d", 0}, {L"cm", 3},
        {L"mm", 2},     {L"M", 0x7fff}, {L"MM", 0x7fff}, {L"", 0x7fff}, {L"mm ", 0x7fff},
    };
    // Names must match exactly: other case or a trailing space gives 0x7fff.
    for (const auto& n : names)
        EXPECT_EQ(n.code, UnitCodeFromName(n.name)) << n.code;
}

} // namespace
