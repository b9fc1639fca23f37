/*
 * Checks the direction codes, exact sines, plane angles, tolerant comparisons and extents of the
 * geometry types against tables and hand-worked values. The direction table sends one vector
 * through the P3 members and the double and float functions, so that they cannot drift apart. Edge
 * cases recur: differences of 5e-8 count as none, zero vectors and empty point sets give zeros,
 * and huge components must not overflow on the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "system/AxisCode.h"
#include "system/P3.h"

TEST(P3Test, AxisCodesAndDirectionClasses)
{
    // In these rows the low digit of an axis code is 1 for a positive and 2 for a negative
    // component, so -5 along z gives 0x32. With two components the axis code names the plane and
    // the class appends both signs: (-1, 0, 1) gives 0x83 and 0x8321. With three, the axis code is
    // 0 and the class is 0xF followed by three signs. A NaN or infinite component gives class -1.
    struct Case {
        P3 v;
        int axis;
        int cls;
    } cases[] = {
        {{0, 0, 0}, 0, 0},
        {{5e-8, 0, -5e-8}, 0, 0},
        {{0, 0, -5}, 0x32, 0x32},
        {{1e-8, 0, 3}, 0x31, 0x31},
        {{-2, 0, 0}, 0x12, 0x12},
        {{0, 2, 3}, 0x82, 0x8211},
        {{0, 1, -1}, 0x82, 0x8212},
        {{-1, 0, 1}, 0x83, 0x8321},
        {{1, -1, 0}, 0x81, 0x8112},
        {{1, 1, 1}, 0, 0xF111},
        {{1, -1, 1}, 0, 0xF121},
        {{-1, -1, -1}, 0, 0xF222},
        {{1e30, 0, -1e30}, 0x83, 0x8312}, // squares overflow a float
        {{NAN, 0, 1}, 0, -1},
        {{INFINITY, 0, 0}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        EXPECT_EQ(c.v.AxisCode(), c.axis);
        EXPECT_EQ(c.v.DirectionClass(), c.cls);
        const Vector3<double> d{c.v.x, c.v.y, c.v.z};
        EXPECT_EQ(AxisCodeD(d), c.axis);
        EXPECT_EQ(DirectionClassD(d), c.cls);
        const AxisCodeAndClass both = AxisCodeAndClassD(d);
        EXPECT_EQ(both.axisCode, c.axis);
        EXPECT_EQ(both.directionClass, c.cls);
        EXPECT_EQ(AxisCodeF(Vector3<double>::ToFloat(d)), c.axis);
        EXPECT_EQ(DirectionClassF(Vector3<double>::ToFloat(d)), c.cls);
    }
}

TEST(P3Test, ExactSinCosOverwritesOnlySpecialAngles)
{
    struct Case {
        double deg;
        double s, c; // NAN: left as computed
    } cases[] = {
        {0, 0, 1}, {360, 0, 1}, {-360, 0, 1}, {90, 1, 0}, {-270, 1, 0}, {180, 0, -1}, {-180, 0, -1},
        {270, -1, 0}, {-90, -1, 0}, {30, 0.5, NAN}, {-330, 0.5, NAN}, {-30, -0.5, NAN}, {330, -0.5, NAN},
        {60, NAN, 0.5}, {-300, NAN, 0.5}, {120, NAN, -0.5}, {-240, NAN, -0.5}, {45, NAN, NAN}, {720, NAN, NAN},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.deg);
        // Reduces the fraction first, because the last bit of the result can depend on the
        // factors: 270/180 becomes 135/90, 45/30, 15/10 and at last 3/2, giving 3 * pi / 2.
        const double rad = k.deg == 0 ? 0 : [&] {
            // the double constants as the program writes them: num * pi / den reduced
            int num = int(k.deg), den = 180;
            for (int g : {2, 3, 5})
                while (num % g == 0 && den % g == 0)
                    num /= g, den /= g;
            return num * M_PI / den;
        }();
        // The outputs start as 7, which no sine or cosine can be, so an untouched one shows: 30
        // degrees must set the sine to 0.5 and leave the cosine at 7.
        double sr = 7, cr = 7, sd = 7, cd = 7, sw = 7, cw = 7;
        ExactSinCosRad(rad, &sr, &cr);
        ExactSinCosDeg(k.deg, &sd, &cd);
        // True comes back even for 45 degrees, where neither output is written, so the result does
        // not tell whether anything was set.
        EXPECT_TRUE(ExactSinCosWhole(int(k.deg), &sw, &cw));
        const bool whole720 = k.deg == 720; // reduced to 0 by the remainder
        for (double s : {sr, sd})
            EXPECT_EQ(s, std::isnan(k.s) ? 7 : k.s);
        for (double c : {cr, cd})
            EXPECT_EQ(c, std::isnan(k.c) ? 7 : k.c);
        EXPECT_EQ(sw, whole720 ? 0 : (std::isnan(k.s) ? 7 : k.s));
        EXPECT_EQ(cw, whole720 ? 1 : (std::isnan(k.c) ? 7 : k.c));
    }
    double s = 3;
    EXPECT_TRUE(ExactSinCosRad(M_PI / 2, &s, nullptr));
    EXPECT_EQ(s, 1);
}

TEST(P3Test, AnglesOfPlanePoints)
{
    // Coincident points have no direction, yet the answer is fixed at -pi/2 and not 0.
    EXPECT_DOUBLE_EQ(P2(0, 0).Angle(P2(0, 0)), -M_PI / 2);
    EXPECT_DOUBLE_EQ(P2(0, 0).Angle(P2(0, 3)), M_PI / 2);
    EXPECT_DOUBLE_EQ(P2(1, 1).Angle(P2(0, 0)), -3 * M_PI / 4);
    EXPECT_NEAR(P2::AngleFromX(P2(0, -1)), 3 * M_PI / 2, 1e-12);
    EXPECT_NEAR(P2::AngleFromX(P2(-1, 1)), 3 * M_PI / 4, 1e-12);
    EXPECT_EQ(P2(5, 5).AngleBetween(P2(1, 1), P2(1, 1)), 0);
    // Rotation about a centre is exact at a quarter turn.
    const P2 r = P2(1, 1).Rotate(P2(2, 1), M_PI / 2);
    // The receiver is the centre and the argument the point that moves: its offset (1, 0) turns
    // into (0, 1), which gives (1, 2).
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    const P2 a[2] = {{0, 0}, {1, 0}}, left[2] = {{1, 0}, {1, 1}}, right[2] = {{1, 1e-8}, {1, -1}};
    EXPECT_NEAR(TurnAngle2D(a, left), M_PI / 2, 1e-12);
    EXPECT_NEAR(TurnAngle2D(a, right), -M_PI / 2, 1e-12);
}

TEST(P3Test, EqualDigits)
{
    EXPECT_TRUE(P3(0.5, 1, 2).EqualDigits(P3(0.50001, 1, 2), 3));
    EXPECT_FALSE(P3(0.5, 1, 2).EqualDigits(P3(0.50001, 1, 2), 5));
    for (int digits : {0, 3, 15, 400})
        EXPECT_FALSE(P3(0, 0, 0).EqualDigits(P3(1.5, 0, 0), digits));
    // A gap of 5e-8 passes even at 15 digits, so coordinates this close count as equal whatever
    // precision is asked for.
    EXPECT_TRUE(P3(1, 1, 1).EqualDigits(P3(1 + 5e-8, 1, 1), 15));
}

TEST(P3Test, ExtentsAndRegions)
{
    const Box2 unit{0, 0, 1, 1};
    EXPECT_TRUE(Box2::Overlaps(unit, Box2{1 + 5e-8, 0, 2, 1}));
    EXPECT_FALSE(Box2::Overlaps(unit, Box2{1.1, 0, 2, 1}));
    EXPECT_FALSE(Box2::Overlaps(Box2{1.1, 0, 2, 1}, unit));
    EXPECT_FALSE(Box2::Overlaps(unit, Box2{0, -3, 1, -0.5}));
    EXPECT_TRUE(InRect2D({1 + 5e-8, 0.5}, unit));
    EXPECT_FALSE(InRect2D({1.001, 0.5}, unit));
    EXPECT_FALSE(InRect2D({0.5, -0.001}, unit));
    EXPECT_TRUE(InRect2D({-5e-8, -5e-8}, unit));

    const P3 pts[3] = {{1, 5, -1}, {-2, 0, 4}, {3, 1, 0}};
    const Box3 b = Box3::OfPoints(pts, 3);
    EXPECT_EQ(b.min, P3(-2, 0, -1));
    EXPECT_EQ(b.max, P3(3, 5, 4));
    const Box3 empty = Box3::OfPoints(pts, 0);
    EXPECT_EQ(empty.min, P3());
    EXPECT_EQ(empty.max, P3());
    Box3 s = b;
    s.ScaleAbout(2, P3(0, 0, 0));
    EXPECT_EQ(s.max, P3(6, 10, 8));

    const P3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // The normal is not scaled to unit length: it is twice the area, 2 * 4 = 8, and points to +z
    // for counterclockwise corners.
    EXPECT_EQ(PolygonNormalP3(square, 4), P3(0, 0, 8));
    EXPECT_EQ(PolygonNormalP3(square, 1), P3());
}

TEST(P3Test, UnitAndCosAngle)
{
    EXPECT_EQ(P3().Unit(), P3());
    EXPECT_EQ(P3(0, 3, 4).Unit(), P3(0, 0.6, 0.8));
    EXPECT_EQ(P3::CosAngle(P3(), P3(1, 0, 0)), 0);
    EXPECT_DOUBLE_EQ(P3::CosAngle(P3(2, 0, 0), P3(-1, 0, 0)), -1);
    const Vector3<double> z{0, 0, 0};
    EXPECT_TRUE(Vector3<double>::IsNear(Vector3<double>::Unit(z), z));
    const Vector3<float> f = Vector3<float>::UnitF({0, 0, -2});
    EXPECT_EQ(f.z, -1.0f);
    EXPECT_FLOAT_EQ(Vector3<float>::DistanceF({0, 0, 0}, {3, 4, 0}), 5.0f);
    // Huge finite vectors keep their direction.
    EXPECT_EQ(P3(1e200, 0, 0).Unit(), P3(1, 0, 0));
    EXPECT_EQ(P3(0, 0, -1e300).AxisCode(), 0x32);
    // The square of 3e30 exceeds the float range, so a plain float sum of squares would be
    // infinite and the direction lost.
    const Vector3<float> big = Vector3<float>::UnitF({0, 3e30f, 4e30f});
    EXPECT_FLOAT_EQ(big.y, 0.6f);
    EXPECT_FLOAT_EQ(big.z, 0.8f);
}
