/*
 * Pins the exact text of points and number lists: the ListText functions put a separator after the
 * last record too, the other forms only between values.
 */
#include <gtest/gtest.h>

#include "geometry/PointText.h"

TEST(PointTextTest, RecordAndListTexts)
{
    EXPECT_EQ(Vector2ListText({{1, 2}, {3.5, 4}}, L",", L";"), L"1,2;3.5,4;");
    EXPECT_EQ(Vector2ListText({}, L",", L";"), L"");
    EXPECT_EQ(Vector3ListText({{-2.5, 0, 1e-3}}, L" ", L"\n"), L"-2.5 0 0.001\n");
    EXPECT_EQ(Double4ListText({{1, 2, 3, 1}}, L",", L"|"), L"1,2,3,1|");
    EXPECT_EQ(IntListText({3, -4}, L","), L"3,-4,");
    EXPECT_EQ(IntTextSep({-7, 8}, L"\t"), L"-7\t8");
    // With the fifteen digits used for doubles below, 0.1f would read 0.100000001490116.
    EXPECT_EQ(FloatTextSep({0.1f, 2}, L","), L"0.1,2");
    EXPECT_EQ(Float3Text({0.1f, 0.25f, -1}, L","), L"0.1,0.25,-1");
    EXPECT_EQ(Int3Text({1, 2, 3}, L", "), L"1, 2, 3");
    EXPECT_EQ(UShort4Text({65535, 0, 1, 2}, L","), L"65535,0,1,2");
    EXPECT_EQ(Double3Text({2.0 / 3, 0, 0}, L","), L"0.666666666666667,0,0");
    EXPECT_EQ(FormatP3(P3(2.5, 1.0 / 3, 1e60), L",", 0, 6), L"2.5,0.333333,1.000000e+60");
}
