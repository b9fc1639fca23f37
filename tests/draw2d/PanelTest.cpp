// Panels in shades of one colour: the shade rules, the gradient line, and
// the pixels the GDI+ and plain-GDI painters leave in a 32-bit memory DC.
#include <gtest/gtest.h>

#include "draw2d/UseGdiPlus.h"
#include "platform/CDC.h"
#include "platform/GdiPlus.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/MemoryPicture.h"

namespace {

constexpr COLORREF kGrey240 = RGB(240, 240, 240);

// Both "GDIPlus"/"UseGDIPlus" settings, read again at the next panel.
void SetGdiPlus(int on)
{
    // Either setting alone turns GDI+ on, so turning it off means writing 0 to both.
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", on);
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", on);
    ForgetGdiPlusSettings();
}

class PanelTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetGdiPlus(GetParam() ? 1 : 0); }
    // The settings outlive the test, so GDI+ is switched back on for the tests that follow.
    void TearDown() override { SetGdiPlus(1); }
};

int Red(COLORREF c) { return GetRValue(c); }

} // namespace

TEST(PanelShades, ChannelRules)
{
    struct Case {
        int c, half, twoThirds, light15, light63;
    };
    // Divisions cut to integers and sums stop at 255. For 193: 193 / 2 gives 96, 386 / 3 gives
    // 128, 193 + 15 is 208, and 193 + 63 = 256 is held at 255.
    const Case cases[] = {
        {240, 120, 160, 255, 255}, {0, 0, 0, 15, 63},     {192, 96, 128, 207, 255},
        {193, 96, 128, 208, 255},  {241, 120, 160, 255, 255}, {255, 127, 170, 255, 255},
    };
    for (const Case& k : cases) {
        const COLORREF c = RGB(k.c, k.c, k.c);
        EXPECT_EQ(ColorHalf(c), RGB(k.half, k.half, k.half)) << k.c;
        EXPECT_EQ(ColorTwoThirds(c), RGB(k.twoThirds, k.twoThirds, k.twoThirds)) << k.c;
        EXPECT_EQ(ColorLighter15(c), RGB(k.light15, k.light15, k.light15)) << k.c;
        EXPECT_EQ(ColorLighter63(c), RGB(k.light63, k.light63, k.light63)) << k.c;
    }
    // Channels are shaded on their own.
    EXPECT_EQ(ColorLighter63(RGB(10, 200, 100)), RGB(73, 255, 163));
}

TEST(PanelShades, LayersByStyle)
{
    // Columns are layers 1 to 5 and the rows follow the order of styles below. Layer 3 is the base
    // colour in every row. With a base of 240 both lighter shades come to 255.
    const int expected[5][5] = {
        {255, 255, 240, 160, 120}, // 5
        {120, 160, 240, 160, 120}, // 6
        {255, 255, 240, 255, 255}, // 9
        {120, 160, 240, 255, 255}, // 10
        {240, 240, 240, 240, 240}, // any other
    };
    const int styles[5] = {5, 6, 9, 10, 7};
    for (int s = 0; s < 5; ++s)
        for (int layer = 1; layer <= 5; ++layer)
            EXPECT_EQ(Red(PanelColor(kGrey240, styles[s], layer)), expected[s][layer - 1])
                << "style " << styles[s] << " layer " << layer;
}

TEST(PanelShades, GradientLineOrientation)
{
    struct Case {
        RECT rect;
        POINT p1, p2;
    };
    // The gradient runs across the shorter side, and its ends lie one unit outside the rectangle:
    // a height of 20 gives -1 and 21, so every row falls strictly between them.
    const Case cases[] = {
        {{0, 0, 100, 20}, {0, -1}, {0, 21}},   // flat: vertical gradient
        {{0, 0, 20, 100}, {-1, 0}, {21, 0}},   // tall: horizontal
        {{0, 0, 50, 50}, {-1, -1}, {51, 51}},  // square: diagonal
        {{100, 20, 0, 0}, {0, -1}, {0, 21}},   // normalised first
    };
    for (const Case& k : cases) {
        POINT p1, p2;
        GradientLine(k.rect, p1, p2);
        EXPECT_EQ(p1.x, k.p1.x);
        EXPECT_EQ(p1.y, k.p1.y);
        EXPECT_EQ(p2.x, k.p2.x);
        EXPECT_EQ(p2.y, k.p2.y);
    }
}

TEST(PanelShades, GdiPlusStartsOnceAndStays)
{
    SetGdiPlus(1);
    EXPECT_TRUE(IsGdiPlusOn());
    EXPECT_TRUE(UseGdiPlus::Ensure());
    SetGdiPlus(0);
    EXPECT_FALSE(IsGdiPlusOn());
    // One setting is enough.
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", 1);
    ForgetGdiPlusSettings();
    EXPECT_TRUE(IsGdiPlusOn());
    SetGdiPlus(1);
}

TEST_P(PanelTest, ShadesAtTheMiddleOfEachLayer)
{
    MemoryPicture pic(100, 40);
    if (GetParam()) {
        // Style 6 under GDI+: layers 1 and 5 (half) fill R1, the band of
        // layers 2 and 4 (two thirds) lies 2 inside it, the base 4 inside.
        DrawGradientRect(&pic.dc, 0, 0, 100, 40, kGrey240, 6, 4, 4, 0, 0, true);
        // Column 0 keeps the picture's black background, since the fill starts further in.
        EXPECT_EQ(pic.dc.GetPixel(0, 20), RGB(0, 0, 0));
        EXPECT_EQ(pic.dc.GetPixel(2, 20), RGB(120, 120, 120));
        EXPECT_EQ(pic.dc.GetPixel(4, 20), RGB(160, 160, 160));
        EXPECT_EQ(pic.dc.GetPixel(50, 20), kGrey240);
    } else {
        // Five shapes outside in: half, light 63, two thirds, light 15, base.
        DrawRoundPanel(&pic.dc, RECT{0, 0, 40, 40}, kGrey240, 5, 0, 0);
        // Each shape paints over the one before, so the dark pair stays visible only on the right,
        // at columns 39 and 38, and the light pair at columns 0 and 1. Both light shades of 240
        // are 255.
        EXPECT_EQ(pic.dc.GetPixel(39, 20), RGB(120, 120, 120));
        EXPECT_EQ(pic.dc.GetPixel(0, 20), RGB(255, 255, 255));
        EXPECT_EQ(pic.dc.GetPixel(38, 20), RGB(160, 160, 160));
        EXPECT_EQ(pic.dc.GetPixel(1, 20), RGB(255, 255, 255));
        EXPECT_EQ(pic.dc.GetPixel(20, 20), kGrey240);
    }
}

TEST(PanelGdiPlus, NoFillAndNoFrameLeavesThePicture)
{
    SetGdiPlus(1);
    MemoryPicture pic(30, 30);
    const CRect all(0, 0, 30, 30);
    pic.dc.FillSolidRect(&all, RGB(1, 2, 3));
    // The call answers true although it paints nothing. The fill colour (1, 2, 3) is neither the
    // black background nor a panel shade, so a painted sample would show.
    EXPECT_TRUE(DrawGradientRect(&pic.dc, 0, 0, 30, 30, kGrey240, 5, 0, 0, 0, 0, false));
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 30; x += 7)
            EXPECT_EQ(pic.dc.GetPixel(x, y), RGB(1, 2, 3)) << x << "," << y;
}

TEST(PanelPlainGdi, BevelShadesByDirection)
{
    SetGdiPlus(0);
    // The shades follow the channel rules: 128 + 63 = 191 and 128 / 2 = 64.
    const COLORREF base = RGB(128, 128, 128), light = RGB(191, 191, 191), dark = RGB(64, 64, 64);
    for (const int updown : {'U', 'D'}) {
        MemoryPicture pic(40, 40);
        DrawBevelPanel(&pic.dc, RECT{0, 0, 40, 40}, base, updown, 4, 4);
        const COLORREF topLeft = updown == 'U' ? light : dark;
        const COLORREF bottomRight = updown == 'U' ? dark : light;
        // The samples sit at the middle of each side, one pixel in from the edge, away from the
        // corners where light and dark meet.
        EXPECT_EQ(pic.dc.GetPixel(20, 1), topLeft);
        EXPECT_EQ(pic.dc.GetPixel(1, 20), topLeft);
        EXPECT_EQ(pic.dc.GetPixel(20, 38), bottomRight);
        EXPECT_EQ(pic.dc.GetPixel(38, 20), bottomRight);
        EXPECT_EQ(pic.dc.GetPixel(20, 20), base);
    }
    // No fixture restores the setting for these tests. The checks above are EXPECT and not ASSERT,
    // so a failed one still reaches this line; an ASSERT would return early and leave GDI+ off.
    SetGdiPlus(1);
}

TEST(PanelPlainGdi, NarrowBevelIsAFlatFill)
{
    SetGdiPlus(0);
    MemoryPicture pic(6, 20);
    DrawBevelPanel(&pic.dc, RECT{0, 0, 6, 20}, RGB(128, 128, 128), 'U', 4, 4);
    // Row 1 would be light on a wider 'U' panel; at 6 pixels wide it has the base colour from end
    // to end.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pic.dc.GetPixel(x, 1), RGB(128, 128, 128));
    SetGdiPlus(1);
}

TEST(PanelPlainGdi, RoundPanelCornersBecomeCircular)
{
    SetGdiPlus(0);
    // Corners 30 x 10 on a 60 x 40 panel are painted 10 x 10: (3, 1) lies
    // inside a 10 x 10 corner ellipse and outside a 30 x 10 one.
    MemoryPicture pic(60, 40);
    DrawRoundPanel(&pic.dc, RECT{0, 0, 60, 40}, kGrey240, 5, 30, 10);
    EXPECT_EQ(pic.dc.GetPixel(0, 0), RGB(0, 0, 0));
    // Measured at the pixel's middle (3.5, 1.5), the 10 x 10 ellipse gives (1.5 / 5)² + (3.5 / 5)²
    // = 0.58, inside, and the 30 x 10 one (11.5 / 15)² + (3.5 / 5)² = 1.08, outside. (1, 3) is the
    // mirror point.
    EXPECT_NE(pic.dc.GetPixel(3, 1), RGB(0, 0, 0));
    EXPECT_NE(pic.dc.GetPixel(1, 3), RGB(0, 0, 0));
    EXPECT_EQ(pic.dc.GetPixel(30, 20), kGrey240);
    SetGdiPlus(1);
}

TEST(PanelGdiPlus, RoundCornersAreAntialiasedPies)
{
    SetGdiPlus(1);
    MemoryPicture pic(60, 60);
    const Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 255, 255));
    FillRoundRectGdiPlus(&pic.dc, RECT{0, 0, 60, 60}, &brush, 20, 20);
    EXPECT_EQ(pic.dc.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pic.dc.GetPixel(30, 30), RGB(255, 255, 255));
    EXPECT_EQ(pic.dc.GetPixel(30, 0), RGB(255, 255, 255));
    // On the corner arc the edge is blended, neither black nor white.
    bool blended = false;
    // The arc has to cross the corner's diagonal, so walking along it meets an edge pixel without
    // fixing which one. White over black blends to grey, so the red channel is enough.
    for (int i = 0; i < 10 && !blended; ++i) {
        const int r = Red(pic.dc.GetPixel(i, i));
        blended = r > 0 && r < 255;
    }
    EXPECT_TRUE(blended);
}

// Bool() runs each PanelTest case twice, with GetParam() false for plain GDI and true for GDI+.
INSTANTIATE_TEST_SUITE_P(GdiPlusOnOff, PanelTest, testing::Bool());
