// The unit choice and the length texts of the 3D dimensions.
#include <gtest/gtest.h>

#include "blocklayout/Size3D.h"
#include "tests/blocklayout/Size3Settings.h"

// The rows fix the order in which a, b and c are tried. -300 takes b, then c, then a; -200 takes
// a, b, c; -100 takes c, then a. A choice of 0, 2 or 5 is itself the unit, while 6, -1 and -400
// give a as it stands, even when a is N and b and c are set.
TEST(Size3Units, SelectSize3UnitByTheChoiceSetting)
{
    struct Case {
        int choice, a, b, c, unit;
    };
    const Case cases[] = {
        {-300, 0, 3, 2, 3},  {-300, 0, N, 2, 2}, {-300, 1, N, N, 1}, {-300, N, N, N, N},
        {-200, 0, 3, 2, 0},  {-200, N, 3, 2, 3}, {-200, N, N, 2, 2}, {-200, N, N, N, N},
        {-100, 0, 3, 2, 2},  {-100, 1, 3, N, 1}, {0, N, 3, 2, 0},    {2, 0, 3, 5, 2},
        {5, N, N, N, 5},     {6, 1, 3, 2, 1},    {-1, 4, 3, 2, 4},   {-400, N, 3, 2, N},
    };
    for (const Case& c : cases) {
        // Lives for one row: its destructor removes the key, so the next row starts without it.
        Size3Settings s;
        s.Int(L"単位種別", c.choice);
        EXPECT_EQ(c.unit, SelectSize3Unit(c.a, c.b, c.c)) << c.choice << " " << c.a << " " << c.b << " " << c.c;
    }
}

TEST(Size3Units, SelectSiteUnitTakesTheSiteUnitUnlessSwitchedOff)
{
    struct Case {
        int inSiteUnit, a, b, unit;
    };
    // With the setting on, b decides alone: {1, 0, N, N} gives N although a is 0. Switched off, a
    // goes first and b steps in when a is N.
    const Case cases[] = {{1, 0, 3, 3}, {1, 0, N, N}, {0, 0, 3, 0}, {0, N, 3, 3}, {0, N, N, N}};
    for (const Case& c : cases) {
        Size3Settings s;
        s.Int(L"敷地単敷地", c.inSiteUnit);
        EXPECT_EQ(c.unit, SelectSiteUnit(c.a, c.b)) << c.inSiteUnit << " " << c.a << " " << c.b;
    }
}

TEST(Size3Units, FormatSize3Length)
{
    struct Case {
        int decimals, keepZeros, addName, shaku, choice;
        int s;
        double value;
        int b, c;
        const wchar_t* text;
    };
    // Choice -300 picks b, so 1.2346 in unit 0 becomes 1234.6 in unit 2; the zero of 1234.60 stays
    // only with keepZeros. Ten of unit 1 give 3.03 metres with shaku 0 and 3 with shaku 1.
    const Case cases[] = {
        {0, 0, 0, 0, -300, 0, 1.2346, 2, N, L"1235"},
        {2, 0, 0, 0, -300, 0, 1.2346, 2, N, L"1234.6"},
        {2, 1, 0, 0, -300, 0, 1.2346, 2, N, L"1234.60"},
        {2, 0, 1, 0, -300, 0, 1.2346, 2, N, L"1234.6mm"},
        {3, 0, 0, 0, -300, 0, 3, 2, N, L"3000"},
        {2, 0, 1, 0, -300, 1, 10, 0, N, L"3.03Ｍ"},
        {2, 0, 1, 1, -300, 1, 10, 0, N, L"3Ｍ"},
        {2, 1, 1, 1, -300, 1, 10, 0, N, L"3.00Ｍ"},
        // A fixed unit wins over the part's and the site's units.
        {0, 0, 1, 0, 2, 0, 1.5, 3, 0, L"1500mm"},
        // No valid unit: the value as it is, unit "未".
        {1, 0, 1, 0, -300, N, 12.26, N, N, L"12.3未"},
    };
    for (const Case& c : cases) {
        Size3Settings s;
        s.Int(L"小数部桁", c.decimals).Int(L"小０付加", c.keepZeros).Int(L"単位付加", c.addName);
        s.Int(L"単位変３", c.shaku).Int(L"単位種別", c.choice);
        EXPECT_EQ(CString(c.text), FormatSize3Length(c.s, c.value, c.b, c.c)) << c.text;
    }
}

TEST(Size3Units, FormatSiteLength)
{
    struct Case {
        int decimals, keepZeros, addName, inSiteUnit;
        int s;
        double value;
        int b, c;
        const wchar_t* text;
    };
    // A set c goes before b: 3000 of unit 2 reads 3Ｍ by b = 0, but 300cm once c is 3. With
    // inSiteUnit 0 the value keeps its own unit.
    const Case cases[] = {
        {3, 0, 1, 1, 2, 3000, 0, N, L"3Ｍ"},
        {3, 1, 1, 1, 2, 3000, 0, N, L"3.000Ｍ"},
        {3, 0, 0, 1, 2, 3000, 0, N, L"3"},
        {3, 0, 1, 1, 2, 3000, 0, 3, L"300cm"},
        {3, 0, 1, 0, 2, 3000, 0, N, L"3000mm"},
        {1, 0, 1, 1, 2, 1234, 0, N, L"1.2Ｍ"},
    };
    for (const Case& c : cases) {
        Size3Settings s;
        // The decimals live in section "Dec", the other settings in the default section.
        s.Int(L"敷地", c.decimals, L"Dec").Int(L"敷地０付加", c.keepZeros).Int(L"敷地単付加", c.addName);
        s.Int(L"敷地単敷地", c.inSiteUnit);
        EXPECT_EQ(CString(c.text), FormatSiteLength(c.s, c.value, c.b, c.c)) << c.text;
    }
}
