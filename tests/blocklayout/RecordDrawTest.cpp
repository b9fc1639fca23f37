/*
 * Draws dimension groups and join points into a small in-memory picture and judges the result by
 * the colours found in its pixels. Both tests look along the same front view through the same map,
 * so the lines from x -1 to 1 fall inside the window. Return values alone would not do, since Draw
 * also gives 1 when a layer hides the dimension.
 */
#include <gtest/gtest.h>

#include <set>

#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "blocklayout/VertBL.h"
#include "draw2d/Color16.h"
#include "draw2d/Layer.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "tests/common/MemoryPicture.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kW = 200;
constexpr int kH = 100;

class RecordDrawTest : public SettingsFixture {};

Map2D DrawMap()
{
    return Map2D::Map2D_SizeWorld(kW, kH, -2, -1, 2, 1);
}

// Collects the distinct pixel values of the picture. Value 0 is left out, so anything drawn in
// black would go unnoticed; the tests expect other colours.
std::set<COLORREF> Colours(MemoryPicture& pic)
{
    std::set<COLORREF> colours;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (pic.dc.GetPixel(x, y) != 0)
                colours.insert(pic.dc.GetPixel(x, y));
    return colours;
}

} // namespace

TEST_F(RecordDrawTest, DimensionGroupsDrawOnlyUnderTheirLayers)
{
    struct Case {
        const char* what;
        bool size3, colour;
        bool drawn;
    };
    const Case cases[] = {
        {"both layers on", true, true, true},
        {"dimension layer off", false, true, false},
        {"colour layer off", true, false, false},
    };
    for (const Case& c : cases) {
        Size3A group;
        auto d = std::make_unique<S3Line>(0x7FFF, 0x7FFF, 0x7FFF);
        d->SetColour(11);
        // All four view flags are on, so only the layers can keep the line out of the picture.
        d->SetViews(1, 1, 1, 1);
        d->SetPoint1({-1, 0, 0});
        d->SetPoint2({1, 0, 0});
        d->SetTextPos({0, 0, 0});
        group.Add(std::move(d));
        // An empty entry in the group must not stop the drawing or change the result of 1.
        group.Add(nullptr);
        Layer layers;
        layers.Add(L"LayerSize3", 1);
        layers.Add(L"LayerSvtx", 1);
        layers.AddColor(11);
        layers.Set(L"LayerSize3", c.size3);
        layers.SetColor(11, c.colour);
        MemoryPicture pic(kW, kH);
        EXPECT_EQ(1, group.Draw(&pic.dc, EyeM::EyeM_PresetCenter('f', {}), DrawMap(), layers)) << c.what;
        EXPECT_EQ(c.drawn, Colours(pic).count(Color32ToRGB(11)) == 1) << c.what;
    }
}

TEST_F(RecordDrawTest, JoinPointsDrawInTheirKindsColourAndRestoreTheContext)
{
    struct Case {
        int kind;
        int palette;
    };
    // The expected palette numbers are 12, 13 and 3 for kinds 0 to 2; kind 7, outside that run, is
    // expected in 9.
    for (const Case& c : {Case{0, 12}, Case{1, 13}, Case{2, 3}, Case{7, 9}}) {
        VertS1 v;
        v.SetKind(c.kind);
        v.SetPosition11({-1, 0, 0});
        v.SetPosition12({1, 0, 0});
        v.SetPositions2({0, 0, 0});
        MemoryPicture pic(kW, kH);
        // An odd text colour is set first, so that a DrawDC which left its own colour in the
        // context would fail the check after it.
        pic.dc.SetTextColor(RGB(1, 2, 3));
        EXPECT_EQ(1, v.DrawDC(&pic.dc, EyeM::EyeM_PresetCenter('f', {}), DrawMap()));
        EXPECT_EQ(RGB(1, 2, 3), pic.dc.GetTextColor()) << c.kind;
        EXPECT_EQ(1u, Colours(pic).count(Color32ToRGB(c.palette))) << c.kind;
    }
}
