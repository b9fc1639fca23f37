// The axis cross built for a box, its switch, and the camera eye's view angle.
#include <gtest/gtest.h>

#include <cmath>

#include "parts/Parts.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"
#include "view3d/Axis.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

class AxisFixture : public SettingsFixture {};

void ExpectPoint(const P3& got, const P3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST_F(AxisFixture, CrossStartsOutsideTheLowerCornerAndScalesWithTheBox)
{
    Axis axis;
    axis.SetBox(Box3{P3(0, 0, 0), P3(30, 40, 0)});
    const Parts& f = axis.GetFigure();
    ASSERT_EQ(f.GetLineCount(), 3);
    ASSERT_EQ(f.GetTextCount(), 3);
    const P3 ends[3] = {P3(4, -1, 0), P3(-1, 4, 0), P3(-1, -1, 5)};
    const wchar_t* labels[3] = {L"X", L"Y", L"Z"};
    for (int i = 0; i < 3; ++i) {
        ExpectPoint(f.GetVertex(f.GetLine(i).m_vertex1), P3(-1, -1, 0));
        ExpectPoint(f.GetVertex(f.GetLine(i).m_vertex2), ends[i]);
        EXPECT_EQ(f.GetText(i).GetText(), labels[i]);
        ExpectPoint(f.GetVertex(f.GetText(i).m_vertex), ends[i]);
    }
    // A bigger size and another offset, moved with the box.
    axis.SetBox(Box3{P3(100, 0, 0), P3(130, 40, 0)});
    axis.SetSize(0.2);
    axis.SetOffset(0, 0, 0);
    ExpectPoint(f.GetVertex(f.GetLine(0).m_vertex1), P3(100, 0, 0));
    ExpectPoint(f.GetVertex(f.GetLine(0).m_vertex2), P3(110, 0, 0));
    axis.Reset();
    EXPECT_EQ(f.GetLineCount(), 0);
}

TEST_F(AxisFixture, SwitchedOffCrossDrawsNothing)
{
    MemoryPicture pic(64, 64);
    Axis axis;
    axis.SetBox(Box3{P3(0, 0, 0), P3(30, 40, 0)});
    const EyeM eye = EyeM::EyeM_PresetCenter('n', P3());
    const Map2D map = Map2D::Map2D_SizeWorld(64, 64, -5, -5, 40, 40);
    EXPECT_EQ(IsDrawAxis(), 1);
    EXPECT_EQ(axis.Draw(&pic.dc, eye, map), 1);
    ToggleDrawAxis();
    EXPECT_EQ(IsDrawAxis(), 0);
    EXPECT_EQ(axis.Draw(&pic.dc, eye, map), 0);
    SetDrawAxis(5);
    ToggleDrawAxis();
    EXPECT_EQ(IsDrawAxis(), 0);
}

TEST(V_eyeTest, ViewAngleIsMeasuredFromTheEyePoint)
{
    V_eye eye;
    eye.m_center = P3(5000, 5000, 0);
    eye.m_pos = P3(0, 0, 100);
    const Box3 box{P3(4990, 4990, 0), P3(5010, 5010, 0)};
    EXPECT_EQ(eye.EyePoint(), P3(5000, 5000, 100));
    // Farthest corner: the first of the four at sqrt(200); the eye point
    // lies sqrt(10200) from it.
    EXPECT_NEAR(eye.ViewAngleOfBox(box), 2 * std::atan2(std::sqrt(200.0), std::sqrt(10200.0)), 1e-12);
    EXPECT_EQ(eye.MaxDistanceToBox(box), eye.ViewAngleOfBox(box));
    // An eye point on the farthest corner counts as 1 away.
    V_eye onCorner;
    onCorner.m_center = P3(0, 0, 0);
    onCorner.m_pos = P3(-1, -1, -1);
    EXPECT_NEAR(onCorner.ViewAngleOfBox(Box3{P3(-1, -1, -1), P3(0.5, 0.5, 0.5)}), 2 * std::atan2(std::sqrt(3.0), 1.0),
                1e-12);
}

} // namespace
