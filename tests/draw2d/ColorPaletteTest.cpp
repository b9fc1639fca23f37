// The colour palette: settings of the 16 colours, the conversions between
// indices, colour codes, ACI and RGB, and the HSV colour.
#include <gtest/gtest.h>

#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "platform/PrivateProfile.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SysColors.h"
#include "platform/SysPath.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "tests/common/Scratch.h"

// Checks palette lookups against fixed values, so a changed table entry or fallback shows up here.
// Lookups by index read the "Color" section of the KAVO profile, which is why tests that write an
// entry see it come back through Color16ToRGB, Color16ToColor4M and, by its ACI, AciToRGB. Colours
// are COLORREF values with red in the low byte: 0x0000FF is red and 0xFF0000 blue. The snapshot
// test depends on the order of its writes and reads; the conversion tests are plain tables of
// input and expected output.
TEST(ColorPalette, DefaultsAndSettingsOfThe16Colours)
{
    EXPECT_EQ(CString(L"_Fuchsia"), Color16ToName(14));
    EXPECT_EQ(CString(L"_Other"), Color16ToName(99));
    EXPECT_EQ(0xFF00FFu, Color16ToRGB(14));
    // An index outside the palette gets the colour of entry 14, but not its ACI: -1 gives 6 below,
    // where 14 gives 210.
    EXPECT_EQ(0xFF00FFu, Color16ToRGB(99));
    EXPECT_EQ(210, Color16ToAci(14));
    EXPECT_EQ(6, Color16ToAci(-1));

    // One number under the entry's name sets only its main colour; the other three shades asked
    // for below are then the greys 0x808080, 0x404040 and 0xC0C0C0.
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"Color", L"_Teal", 0x123456);
    EXPECT_EQ(0x123456u, Color16ToRGB(4));
    const Color4M shades = Color16ToColor4M(4);
    EXPECT_TRUE(shades.IsSame(Color4M(0x123456, 0x808080, 0x404040, 0xC0C0C0)));
    EXPECT_EQ(1, Color16WriteColor4M(4, Color4M(1, 2, 3, 4)));
    EXPECT_TRUE(Color16ToColor4M(4).IsSame(Color4M(1, 2, 3, 4)));
    EXPECT_EQ(1, Color16WriteTexture(4, L"teal.png"));
    EXPECT_EQ(CString(L"teal.png"), Color16(4).GetTextureName());
}

// Inside a settings snapshot each palette entry is read once: a value
// another process writes shows in the next snapshot, one this process
// writes at once.
TEST(ColorPalette, EntriesAreReadOncePerSnapshot)
{
    // Written beside the process-wide profile cache, which keeps what a
    // profile writes for some seconds.
    const CString file = EnvKAVO(KAVO_ProfileName()).GetStoreName();
    const std::string ini = ToSysPath(file.Std());
    auto writeHere = [&](int navy) {
        return WritePrivateProfileString(L"Color", L"_Navy", std::to_wstring(navy).c_str(), file);
    };
    // The shell writes a new file and renames it over the old one, so a reader never meets a
    // half-written profile. The whole file is replaced, leaving _Navy as its only entry.
    auto writeElsewhere = [&](int navy) {
        RunSh("printf '[Color]\\r\\n_Navy=%s\\r\\n' \"$1\" > \"$0.new\" && mv \"$0.new\" \"$0\"",
              {ini, std::to_string(navy)});
    };
    ASSERT_TRUE(writeHere(0x010101));
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(0x010101u, Color16ToRGB(5));
        writeElsewhere(0x020202);
        EXPECT_EQ(0x010101u, Color16ToRGB(5));
        EXPECT_EQ(0x010101u, AciToRGB(5)); // the same entry by its ACI
        // A write by this process must reach the running snapshot, and the value it leaves is
        // again kept against the next outside write.
        ASSERT_TRUE(writeHere(0x030303));
        EXPECT_EQ(0x030303u, Color16ToRGB(5));
        writeElsewhere(0x040404);
        EXPECT_EQ(0x030303u, Color16ToRGB(5));
    }
    EXPECT_EQ(0x040404u, Color16ToRGB(5));
    writeElsewhere(0x050505);
    EXPECT_EQ(0x050505u, Color16ToRGB(5)); // outside a snapshot every question reads
    EXPECT_EQ(0x7F007Fu, Color16ToRGB(6)); // other entries keep their defaults
}

TEST(ColorPalette, AciToRGB)
{
    // The 10 and 9 rows ask the palette for their expected colour, so they follow its settings.
    // The values 0, -5 and 300 give white, while 256 has a grey of its own.
    const struct {
        int16_t aci;
        COLORREF rgb;
    } cases[] = {
        {7, 0x000000},  {255, 0xFFFFFF}, {15, 0x00007F}, {245, 0x20007F}, {0, 0xFFFFFF},
        {250, 0x202020}, {10, Color16ToRGB(9)}, {9, Color16ToRGB(7)}, {300, 0xFFFFFF},
        {256, 0x666666}, {-5, 0xFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rgb, AciToRGB(c.aci)) << c.aci;
}

TEST(ColorPalette, RGBToColor16AndAci)
{
    EXPECT_EQ(11, RGBToColor16(0x00FF00));
    EXPECT_EQ(3, RGBToColor16(0x007F00));
    EXPECT_EQ(8, RGBToColor16(0x808080));
    EXPECT_EQ(15, RGBToColor16(0xFFFFFF));
    // A colour that is no palette entry takes a near one: this very dark red counts as black.
    EXPECT_EQ(0, RGBToColor16(0x000010));
    EXPECT_EQ(9, RGBToColor16(0x0000FF));

    // White and black share ACI 7, so going to ACI and back cannot tell them apart.
    const struct {
        COLORREF rgb;
        int aci;
    } cases[] = {
        {0xFFFFFF, 7}, {0x000000, 7}, {0x7F7F7F, 8}, {0xC0C0C0, 9}, {0x00FFFF, 2}, {0xFF00FF, 6}, {0x0000FF, 1},
        {0xFFFF00, 4}, {0x00FF00, 3}, {0xFF0000, 5},
        // A colour of the wheel is found exactly; a grey searches the grey ramp,
        // where the nearest entry 255 stands for white (7).
        {0x0040FF, 20}, {0xE0E0E0, 254}, {0xF0F0F0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.aci, RGBToAci(c.rgb)) << std::hex << c.rgb;
}

TEST(ColorPalette, CodesIndicesAndNames)
{
    EXPECT_EQ(255, ColorCodeToColor32(6));
    // Codes without a colour, here 40 and -1, give 242, as does the unknown name "Mauve" below.
    EXPECT_EQ(242, ColorCodeToColor32(40));
    EXPECT_EQ(0, ColorCodeToColor32(0));
    EXPECT_EQ(20, ColorCodeToColor32(20));
    EXPECT_EQ(242, ColorCodeToColor32(-1));
    EXPECT_EQ(5, ColorCodeToColor32(2));
    EXPECT_EQ(16, Color32ToColorCode(8));
    EXPECT_EQ(5, Color32ToColorCode(17));
    EXPECT_EQ(14, Color32ToColorCode(40));
    EXPECT_EQ(3, Color32ToColor16(19));
    EXPECT_EQ(40, Color32ToColor16(40));
    // Trailing blanks do not count in a name.
    EXPECT_EQ(0, NameToColor32(L"Black   "));
    EXPECT_EQ(17, NameToColor32(L"MaroonA"));
    EXPECT_EQ(242, NameToColor32(L"Mauve"));
    // The levels 1, 2 and 4 are multiplied by 63, giving 63, 126 and 252. The next result fits
    // level 5, the low bits of 0xF5: 5 x 63 = 315, and 315 - 256 = 59 = 0x3B.
    EXPECT_EQ(RGB(63, 126, 252), Color32OrLevelsToRGB(0, 1, 2, 4, false));
    EXPECT_EQ(RGB(0x3B, 0, 0), Color32OrLevelsToRGB(0, 0xF5, 0, 0, false));
    EXPECT_EQ(7, CodeToAci(1));
    EXPECT_EQ(6, CodeToAci(9));
}

TEST(ColorPalette, HsvRoundTripAndValueSteps)
{
    // The last colour has a high byte of 0x12, which the round trip must keep.
    for (COLORREF c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFF00u, 0x00FFFFu, 0xFF00FFu, 0x12000000u | 0x0000FF})
        EXPECT_EQ(c, ColorHSV(c).GetRGB()) << std::hex << c;
    ColorHSV grey(0x808080);
    EXPECT_EQ(0, grey.GetSaturation());
    EXPECT_EQ(0x808080u, grey.GetRGB());

    ColorHSV bright(RGB(200, 0, 0));
    ASSERT_EQ(200, bright.GetValue());
    ASSERT_EQ(255, bright.GetSaturation());
    // 200 + 100 passes the top, so the value stops at 255 and the saturation falls instead, moving
    // the colour towards white. The next step takes the saturation to 0 and no lower.
    bright.AddValue(100);
    EXPECT_EQ(255, bright.GetValue());
    EXPECT_EQ(55, bright.GetSaturation());
    bright.AddValue(200);
    EXPECT_EQ(0, bright.GetSaturation());

    ColorHSV dark(RGB(0, 0, 50));
    // Darkening stops at value 0 and leaves the saturation alone.
    dark.AddValue(-100);
    EXPECT_EQ(0, dark.GetValue());
    EXPECT_EQ(255, dark.GetSaturation());

    ColorHSV black(0);
    // Hues wrap at 360, so 400 becomes 40. Black would show no hue, so value and saturation are
    // raised as well.
    black.WithHue(400);
    EXPECT_EQ(40, black.GetHue());
    EXPECT_EQ(20, black.GetValue());
    EXPECT_EQ(255, black.GetSaturation());
    EXPECT_EQ(20, ColorHSV(RGB(255, 0, 0)).RotateHue(-340).GetHue());

    // 1.5 is limited to full intensity, and 0.5 x 255 = 127.5 is cut to 127.
    EXPECT_EQ(RGB(255, 127, 0), Color3d(1.5, 0.5, 0).GetRGB());
}

TEST(ColorPalette, MouseColourSetters)
{
    Env env(L"MouseColours");
    EXPECT_TRUE(env.SetMouseColor1(1));
    EXPECT_TRUE(env.SetMouseColorS(5));
    EXPECT_EQ(1, env.GetMouseColor1());
    EXPECT_EQ(5, env.GetMouseColorS());
    // The second colour was not set in this environment, so this is the answer for an absent
    // setting.
    EXPECT_EQ(65535, env.GetMouseColor2());
}
