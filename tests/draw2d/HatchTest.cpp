/*
 * Checks the lines that fill a box with a hatch: how many there are and where they lie, how the
 * code and the angle turn them, and which pen style each line number gets. MakeHatchLines replaces
 * the content of the point array it is given, so the tests reuse one array for several calls.
 * Points 2j and 2j + 1 are the ends of line j, and LineAngle relies on this pairing. Turning
 * points and looking up styles are also tested on their own, without a box.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw2d/Hatch.h"

namespace {

// The direction of line j in degrees, 0..180.
double LineAngle(const P2A& set, int j)
{
    const P2 a = set.GetAt(2 * j), b = set.GetAt(2 * j + 1);
    double deg = std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI;
    // A line has no sense of direction, so -20 and 160 degrees must count as the same.
    if (deg < 0)
        deg += 180;
    return deg;
}

} // namespace

TEST(HatchLinesTest, GroupsOfThreeInAnOddNumber)
{
    // Box 60 x 80: diagonal 100, half length 51, middle y 40.
    P2A set;
    // Lines start at y = 40 - 51 = -11. Reaching +51 at spacing 10 takes 11 lines, so 4 groups of
    // three; an even number gets one more, which makes 5 groups or 15 lines.
    MakeHatchLines(set, 0, 0, 60, 80, 0, 0, 10);
    ASSERT_EQ(set.GetCount(), 30);
    for (int j = 0; j < 15; ++j) {
        EXPECT_EQ(set.GetAt(2 * j).y, 40 - 51 + 10 * j) << j;
        EXPECT_EQ(set.GetAt(2 * j).x, 30 - 51) << j;
        EXPECT_EQ(set.GetAt(2 * j + 1).x, 30 + 51) << j;
    }
    EXPECT_EQ(set.GetAt(29).y, 40 + 89);

    const struct {
        double spacing;
        int lines;
    } counts[] = {
        {200, 3},  // one group, however far it reaches
        {40, 3},   // -51, -11, 29; next 69 beyond: one group
        {30, 9},   // two groups (even), a third follows
        {17, 9},   // -51..+85 in 9 lines: three groups
        {1, 105},  // 102 / 1 -> 35 groups
    };
    for (const auto& c : counts) {
        MakeHatchLines(set, 0, 0, 60, 80, 1, 0, c.spacing);
        EXPECT_EQ(set.GetCount(), 2 * c.lines) << c.spacing;
    }
}

TEST(HatchLinesTest, LargeAreasAndBadSpacingsStayBounded)
{
    P2A set;
    // The half length stops at 15300, however large the box. At spacing 100 that span of 30600
    // needs little more than 306 lines.
    MakeHatchLines(set, -100000, -100000, 100000, 100000, 0, 0, 100);
    const Box2 box = set.GetExtent();
    EXPECT_EQ(box.minX, -15300);
    EXPECT_EQ(box.maxX, 15300);
    EXPECT_LT(set.GetCount(), 2 * 400);

    // The array still holds the lines of the call before, so a count of 0 also shows that it is
    // emptied.
    EXPECT_EQ(MakeHatchLines(set, 0, 0, 10, 10, 0, 0, 0).GetCount(), 0);
    EXPECT_EQ(MakeHatchLines(set, 0, 0, 10, 10, 0, 0, -3).GetCount(), 0);
    EXPECT_EQ(MakeHatchLines(set, 0, 0, 10, 10, 0, 0, std::nan("")).GetCount(), 0);
    MakeHatchLines(set, 0, 0, 30000, 30000, 0, 0, 1e-9);
    EXPECT_LE(set.GetCount(), 2 * 100010);
}

TEST(HatchLinesTest, CodesTurnTheLines)
{
    // Codes 0 to 5 have fixed directions and ignore the 70 degrees; the other codes here start
    // from the given angle, and 17 and 18 add copies turned by 90 and 60 degrees.
    const struct {
        int code;
        double angle;
        std::vector<double> directions; // of the first line of each copy
    } cases[] = {
        {0, 70, {0}},          {1, 70, {90}},       {2, 70, {45}},          {3, 70, {135}},
        {4, 70, {0, 90}},      {5, 70, {45, 135}},  {16, 30, {30}},         {17, 30, {30, 120}},
        {18, 10, {10, 70, 130}}, {9, -20, {160}}, {44, 60, {60}},
    };
    for (const auto& c : cases) {
        P2A set;
        MakeHatchLines(set, 0, 0, 100, 100, c.code, c.angle, 10);
        const int copies = int(c.directions.size());
        ASSERT_EQ(set.GetCount() % (2 * copies), 0) << c.code;
        // The copies follow one another with equal numbers of lines, so copy i begins at line i *
        // perCopy.
        const int perCopy = set.GetCount() / 2 / copies;
        for (int i = 0; i < copies; ++i)
            EXPECT_NEAR(LineAngle(set, i * perCopy), c.directions[size_t(i)], 1e-9) << c.code << " copy " << i;
    }

    // Code 4 and code 17 at 0 degrees are the same set.
    P2A cross, cross17;
    MakeHatchLines(cross, 3, 7, 250, 120, 4, 0, 6);
    MakeHatchLines(cross17, 3, 7, 250, 120, 17, 0, 6);
    ASSERT_EQ(cross.GetCount(), cross17.GetCount());
    for (int i = 0; i < cross.GetCount(); ++i)
        EXPECT_TRUE(cross.GetAt(i).IsEqual(cross17.GetAt(i))) << i;
}

TEST(HatchLinesTest, RotationIsExactAtSpecialAngles)
{
    P2A p;
    p.Add(P2(10, 0));
    // 450 is a full turn and 90 degrees. The comparison is exact, and a cosine computed in
    // floating point would leave a tiny x instead of 0.
    RotatePointsAbout(p, 0, 0, 450);
    EXPECT_EQ(p.GetAt(0).x, 0);
    EXPECT_EQ(p.GetAt(0).y, 10);
    // Relative to (5, 5) the point is (-5, 5); a turn by -90 makes it (5, 5), so it lands on (10,
    // 10).
    RotatePointsAbout(p, 5, 5, -90);
    EXPECT_EQ(p.GetAt(0).x, 10);
    EXPECT_EQ(p.GetAt(0).y, 10);
}

TEST(HatchLinesTest, PeriodCodesByLineNumber)
{
    // Names read right to left by k mod 4: code 44 (SlSlDs__) draws none,
    // dashed, solid, solid, none...
    const struct {
        int code;
        std::vector<UINT> styles; // k = 0, 1, 2, ...
    } cases[] = {
        {44, {PS_NULL, PS_DASH, PS_SOLID, PS_SOLID, PS_NULL, PS_DASH}},
        {41, {PS_NULL, PS_SOLID, PS_SOLID, PS_SOLID}},
        {49, {PS_NULL, PS_NULL, PS_NULL, PS_DASH}},
        {53, {PS_NULL, PS_SOLID, PS_DASH, PS_SOLID}},
        {21, {PS_SOLID, PS_DASH, PS_SOLID}},
        {22, {PS_SOLID, PS_NULL}},
        {23, {PS_DASH, PS_NULL}},
    };
    for (const auto& c : cases)
        for (size_t k = 0; k < c.styles.size(); ++k)
            EXPECT_EQ(HatchLineStyle(c.code, int(k)), c.styles[k]) << c.code << " k " << k;
    // The symbol codes are not one unbroken range: 90 lies between two of them.
    EXPECT_TRUE(IsSymbolHatch(89));
    EXPECT_TRUE(IsSymbolHatch(114));
    EXPECT_FALSE(IsSymbolHatch(90));
    EXPECT_EQ(DiagHatchSlope(150), 1);
    // This is 4 / 7.
    EXPECT_EQ(DiagHatchSlope(157), 0.5714285714285714);
    EXPECT_EQ(DiagHatchSlope(151), 0);
}
