/*
 * Checks a map from world to device coordinates that fits, zooms, pans and turns. Much of it uses
 * one setting: a device of 640 by 400, a world from 0 to 100 on both axes and a fit margin of 0.9,
 * which gives 400 * 0.9 / 100 = 3.6 device units per world unit. The tests read the scale, signs
 * and offsets, then use ToDevice to see what these do to a point. Margin and zoom factors belong
 * to the whole program, so a test that changes them must put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "geometry/Map2D.h"

namespace {

// Restores the program-wide zoom settings a test changes.
struct ZoomSettingsGuard {
    // The settings are read when the guard is built, so it has to stand before the first setter
    // call.
    double margin = Map2D::FitMargin();
    double in = Map2D::ZoomInFactor();
    double out = Map2D::ZoomOutFactor();
    // This also runs when an ASSERT leaves a test early, so later tests still find the old
    // settings.
    ~ZoomSettingsGuard()
    {
        Map2D::SetFitMargin(margin);
        Map2D::SetZoomInFactor(in);
        Map2D::SetZoomOutFactor(out);
    }
};

TEST(Map2D, DefaultFit)
{
    Map2D m;
    EXPECT_DOUBLE_EQ(3.6, m.m_scale);
    EXPECT_EQ(1, m.m_signX);
    EXPECT_EQ(1, m.m_signY);
    // The world centre goes to the device centre: 320 - 50 * 3.6 = 140.
    EXPECT_DOUBLE_EQ(140, m.m_offsetX);
    EXPECT_DOUBLE_EQ(-380, m.m_offsetY);
    EXPECT_EQ(0, m.m_rotated);
    EXPECT_EQ(1, m.m_cos);
    EXPECT_TRUE(m.IsEqual(Map2D::Map2D_Size(640, 400)));
}

TEST(Map2D, FlippedDeviceMapping)
{
    Map2D m;
    ASSERT_TRUE(m.SetRects(0, 400, 640, 0, 0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(3.6, m.m_scale);
    // The device rectangle runs from y = 400 down to 0, which turns the y axis round.
    EXPECT_EQ(-1, m.m_signY);
    EXPECT_DOUBLE_EQ(140, m.m_offsetX);
    EXPECT_DOUBLE_EQ(20, m.m_offsetY);
    // For world (100, 100), x is 140 + 360 = 500 and y is 400 - (20 + 360) = 20.
    const struct {
        double wx, wy;
        int x, y;
    } cases[] = {{0, 0, 140, 380}, {50, 50, 320, 200}, {100, 100, 500, 20}};
    for (const auto& c : cases) {
        POINT p = m.ToDevice(c.wx, c.wy);
        EXPECT_EQ(c.x, p.x);
        EXPECT_EQ(c.y, p.y);
    }
    // Points far off the device are pinned to the coordinate range.
    const POINT far = m.ToDevice(1e300, 1e300);
    EXPECT_EQ(INT32_MAX, far.x);
    // The flipped axis sends a huge y to the lower end of the range. Below, NaN gives 0.
    EXPECT_EQ(INT32_MIN, far.y);
    EXPECT_EQ(0, m.ToDevice(NAN, 0).x);
    RECT r{0, 400, 640, 0};
    Map2D viaRecord;
    viaRecord.SetRects(r, 0, 0, 100, 100);
    EXPECT_TRUE(viaRecord.IsEqual(m));
}

TEST(Map2D, FitWidensEmptyExtents)
{
    // An axis without extent is widened by half the other extent on each side: x = 5 with a height
    // of 20 becomes -5 to 15. If both are empty, each side moves by 1.
    const struct {
        double x0, y0, x1, y1;
        double ex0, ey0, ex1, ey1;
    } cases[] = {
        {5, 0, 5, 10, 0, 0, 10, 10},
        {5, -10, 5, 10, -5, -10, 15, 10},  // the y midpoint is 0 here
        {0, 3, 8, 3, 0, -1, 8, 7},
        {2, 2, 2, 2, 1, 1, 3, 3},
    };
    for (const auto& c : cases) {
        Map2D m;
        EXPECT_TRUE(m.SetWorld(c.x0, c.y0, c.x1, c.y1));
        EXPECT_EQ(c.ex0, m.m_world.x0);
        EXPECT_EQ(c.ey0, m.m_world.y0);
        EXPECT_EQ(c.ex1, m.m_world.x1);
        EXPECT_EQ(c.ey1, m.m_world.y1);
        // Dividing by an extent of 0 would show up here as an infinite scale.
        EXPECT_TRUE(std::isfinite(m.m_scale) && m.m_scale > 0);
        EXPECT_TRUE(std::isfinite(m.m_offsetX) && std::isfinite(m.m_offsetY));
    }
}

TEST(Map2D, ZoomInAtCentreKeepsWorldCentre)
{
    Map2D m = Map2D::Map2D_Device(0, 400, 640, 0);
    POINT before = m.ToDevice(50, 50);
    m.ZoomInAt(320, 200);
    EXPECT_DOUBLE_EQ(3.6 * 1.4, m.m_scale);
    POINT after = m.ToDevice(50, 50);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    // Zooming records the device rectangle as the previous one, which IsEqual also compares.
    EXPECT_TRUE(m.m_prevDevice == m.m_device);

    // Zooming at another point moves that point to the centre.
    Map2D z = Map2D::Map2D_Device(0, 400, 640, 0);
    // World (0, 0) sits at device (140, 380) before the zoom, so it must end up at the centre.
    z.ZoomAt(140, 380, 2.0);
    POINT origin = z.ToDevice(0, 0);
    EXPECT_EQ(320, origin.x);
}

TEST(Map2D, ZoomToRect)
{
    Map2D m = Map2D::Map2D_Device(0, 400, 640, 0);
    Map2D point = m;
    point.ZoomToRect(100, 100, 100, 100);
    // A zero-size rectangle counts as 2 x 2 device units: t = DH signY / 2.
    EXPECT_DOUBLE_EQ(3.6 * 200, point.m_scale);
    // The pan is scaled along with the zoom: 220 units from the centre become 44000.
    EXPECT_DOUBLE_EQ((320 - 100) * 200.0, point.m_panX);

    Map2D half = m;
    // The rectangle is half the device in both directions and has the same centre, so the scale
    // doubles and the centre stays.
    half.ZoomToRect(CRect(160, 100, 480, 300));
    EXPECT_DOUBLE_EQ(3.6 * 2, half.m_scale);
    POINT centre = half.ToDevice(50, 50);
    EXPECT_EQ(320, centre.x);
    EXPECT_EQ(200, centre.y);
}

TEST(Map2D, ZoomFactorsStopAtFirstRefusal)
{
    ZoomSettingsGuard guard;
    // The margin is tried first, so a refused margin leaves all three settings alone.
    EXPECT_FALSE(Map2D::SetZoomFactors(2.0, 1.5, 0.5));
    EXPECT_EQ(0.9, Map2D::FitMargin());
    EXPECT_EQ(1.4, Map2D::ZoomInFactor());
    EXPECT_FALSE(Map2D::SetZoomFactors(0.8, 1.0, 0.5));
    // The margin was accepted before the zoom-in factor was refused, and it is not rolled back.
    EXPECT_EQ(0.8, Map2D::FitMargin());
    EXPECT_EQ(1.4, Map2D::ZoomInFactor());
    EXPECT_EQ(0.7, Map2D::ZoomOutFactor());
    EXPECT_FALSE(Map2D::SetZoomOutFactor(1.0));
    EXPECT_TRUE(Map2D::SetZoomFactors(0.5, 2.0, 0.25));
    // A map made now picks up the new margin: 400 * 0.5 / 100 = 2, and zooming out takes a quarter
    // of that.
    Map2D m;
    EXPECT_DOUBLE_EQ(2.0, m.m_scale);
    m.ZoomOut();
    EXPECT_DOUBLE_EQ(0.5, m.m_scale);
}

TEST(Map2D, PanAndAnchors)
{
    Map2D m = Map2D::Map2D_Device(0, 400, 640, 0);
    m.PanToCenter(300, 180);
    // The pan is the way from the given point to the centre: 320 - 300 and 200 - 180.
    EXPECT_EQ(20, m.m_panX);
    EXPECT_EQ(20, m.m_panY);
    POINT p = m.ToDevice(50, 50);
    EXPECT_EQ(340, p.x);

    // The second argument picks where the world is placed. With 2 both offsets are 0, with 3 the
    // world ends at the far edges, and the pan is cleared.
    ASSERT_TRUE(m.SetScale(2, 2));
    EXPECT_EQ(0, m.m_panX);
    EXPECT_DOUBLE_EQ(0, m.m_offsetX);
    EXPECT_DOUBLE_EQ(0, m.m_offsetY);
    ASSERT_TRUE(m.SetScale(2, 3));
    EXPECT_DOUBLE_EQ(640 - 200, m.m_offsetX);
    EXPECT_DOUBLE_EQ(400 - 200, m.m_offsetY);

    Map2D other = m;
    EXPECT_TRUE(other.IsEqual(m));
    other.m_prevDevice.x1 = 1;
    EXPECT_FALSE(other.IsEqual(m));
}

} // namespace

namespace {

TEST(Map2D, RotationFollowsTheYSign)
{
    Map2D m = Map2D::Map2D_Device(0, 400, 640, 0);
    ASSERT_TRUE(m.SetRotation(90));
    EXPECT_EQ(1, m.m_rotated);
    // With the y axis flipped the angle is stored with the opposite sign, so that a positive angle
    // still turns counter-clockwise on the screen.
    EXPECT_EQ(-90, m.m_rotation);
    EXPECT_EQ(-1, m.m_sin);
    EXPECT_EQ(0, m.m_cos);
    // (100, 0) lies 180 right and 180 below the centre (320, 200); a quarter
    // turn counter-clockwise on the screen brings it 180 above.
    POINT p = m.ToDevice(100, 0);
    EXPECT_EQ(500, p.x);
    EXPECT_EQ(20, p.y);

    Map2D plain;
    plain.SetRotation(0);
    EXPECT_EQ(0, plain.m_rotated);
    EXPECT_EQ(0, plain.m_sin);
    Map2D turned = plain;
    turned.SetRotation(30);
    EXPECT_FALSE(turned.IsEqual(plain));
    // Exactly 0.5 is expected, which a plain sine of pi / 6 in doubles misses by the last bit.
    EXPECT_EQ(0.5, turned.m_sin);

    // The drawing angle gives the degrees back whatever the axis sign; 0 unturned.
    EXPECT_EQ(90, m.GetAngle());
    EXPECT_EQ(30, turned.GetAngle());
    EXPECT_EQ(0, plain.GetAngle());
    // Without the rotated mark the stored angle must not count.
    turned.m_rotated = 0;
    EXPECT_EQ(0, turned.GetAngle());
}

TEST(Map2D, RotationTurnsTheUntruncatedPointAboutTheHalvedCentre)
{
    Map2D m;
    // The fields are set by hand so that world and device units agree before the turn, which
    // leaves only the rotation to test.
    m.m_scale = 1;
    m.m_signX = 1;
    m.m_signY = 1;
    m.m_offsetX = 0;
    m.m_offsetY = 0;
    m.m_device = Map2D::DeviceRect{0, 0, 101, 101};
    m.m_rotated = 1;
    m.m_sin = -1;
    m.m_cos = 0;
    // Centre (50, 50) by integer halving. X = 60.6 turns to Y = 50 - 10.6;
    // truncated after the turn: 39, not 40 (the turn of a truncated X).
    const struct {
        double wx, wy;
        int x, y;
    } cases[] = {{60.6, 50, 50, 39}, {50, 103.7, 103, 50}, {50, -3.7, -3, 50}, {1e300, 50, 50, INT32_MIN}};
    for (const auto& c : cases) {
        const POINT p = m.ToDevice(c.wx, c.wy);
        EXPECT_EQ(c.x, p.x) << c.wx << ", " << c.wy;
        EXPECT_EQ(c.y, p.y) << c.wx << ", " << c.wy;
    }
}

} // namespace
