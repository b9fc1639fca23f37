// Resource, icon, caption and file-name pictures recorded under a main
// window, the progress display's painter on a status bar, and the tooltip
// control with relayed mouse moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw2d/DocIB.h"
#include "draw2d/ResourceMF.h"
#include "draw2d/UseGdiPlus.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/ShellIcons.h"
#include "platform/ToolTipCtrl.h"
#include "platform/Wnd.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/ProgressSink.h"
#include "system/SettingsLocations.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/common/Widgets.h"
#include "tests/system/TempEnv.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

// A 2 x 3 24-bit BMP: blue pixels.
std::string SmallBmp()
{
    std::string b = "BM";
    // BMP headers store numbers with the low byte first, whatever the byte order of the machine.
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](uint16_t v) {
        b.push_back(char(v & 0xFF));
        b.push_back(char(v >> 8));
    };
    // File header: the size is 54 header bytes plus 24 pixel bytes, and the pixels start at offset
    // 54, after 14 bytes of file header and 40 of info header.
    u32(54 + 24); u32(0); u32(54);
    u32(40); u32(2); u32(3); u16(1); u16(24); u32(0); u32(24); u32(2835); u32(2835); u32(0); u32(0);
    // Two pixels take 6 bytes and each row is padded to a multiple of 4, hence 8 bytes a row and
    // 24 in all. The order is blue, green, red. The explicit length is needed because the literal
    // contains zero bytes.
    for (int row = 0; row < 3; ++row)
        b += std::string("\xFF\x00\x00\xFF\x00\x00\x00\x00", 8);
    return b;
}

// Answers every path with a plain green icon, whether or not the file exists. A missing picture in
// a test therefore never comes from this source.
class GreenIcons : public ShellIconSource {
public:
    HICON IconOf(const std::wstring&, bool small) override
    {
        const int side = small ? 16 : 32;
        std::vector<DWORD> pixels(size_t(side) * side, 0xFF00FF00);
        return CreateIconFromPixels(side, side, pixels.data());
    }
};

// Gives each test a main window, a temporary environment and one small bitmap registered both as
// bitmap 301 and as icon 128. The environment is declared first and so outlives the window.
class TitlePictureGuiTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.Create(L"Quelt main", CRect(20, 20, 620, 420)));
        SetThreadMainWnd(&m_main);
        WriteSysFile(m_env.Sys() + "/small.bmp", SmallBmp());
        m_bmp = m_env.Sys() + "/small.bmp";
        // The path is widened byte by byte, which is right for ASCII paths only.
        RegisterImageResource(RT_BITMAP_ID, 301, std::wstring(m_bmp.begin(), m_bmp.end()));
        RegisterImageResource(RT_GROUP_ICON_ID, 128, std::wstring(m_bmp.begin(), m_bmp.end()));
    }
    void TearDown() override
    {
        RegisterImageResource(RT_BITMAP_ID, 301, L"");
        RegisterImageResource(RT_GROUP_ICON_ID, 128, L"");
        // The window dies with the fixture and the icon source with the test body, so neither
        // pointer may stay set for the next test.
        SetThreadMainWnd(nullptr);
        SetShellIconSource(nullptr);
    }
    TempEnv m_env;
    CWnd m_main;
    std::string m_bmp;
};

} // namespace

TEST_F(TitlePictureGuiTest, BitmapPicturesByOperation)
{
    // The operation shows only in the last 15 characters of the name, such as .Src__Copy_.emf, and
    // everything before them is equal for both pictures.
    const CString copy = BitmapMF(301, SRCCOPY), inverse = BitmapMF(301, NOTSRCCOPY);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_TRUE(FileExists(inverse));
    EXPECT_EQ(copy.Right(15), L".Src__Copy_.emf");
    EXPECT_EQ(inverse.Right(15), L".NotSrcCopy.emf");
    EXPECT_EQ(copy.Left(copy.GetLength() - 15), inverse.Left(inverse.GetLength() - 15));
    EXPECT_NE(copy.Find(L"\\IconMF\\"), -1);
    EXPECT_NE(copy.Find(L"_BITMAP_00301."), -1);
    // An operation without a name of its own is written as ten hexadecimal digits, padded with
    // zeros.
    EXPECT_EQ(RopSuffix(0x00440328), L".0000440328");
    EXPECT_EQ(GetBitmapResourceSize(301), CSize(2, 3));
    // No such resource: the name, no file.
    const CString none = BitmapMF(302, SRCCOPY);
    EXPECT_NE(none.Find(L"_BITMAP_00302."), -1);
    EXPECT_FALSE(FileExists(none));
    EXPECT_EQ(GetBitmapResourceSize(302), CSize(0, 0));
}

TEST_F(TitlePictureGuiTest, IconPictureIsMadeOnce)
{
    const CString first = IconMF(128);
    ASSERT_TRUE(FileExists(first));
    EXPECT_NE(first.Find(L"_ICON___00128."), -1);
    // The second call has to find the finished picture and leave its time alone.
    const CTime made = FileModTime(first);
    EXPECT_EQ(IconMF(128), first);
    EXPECT_EQ(FileModTime(first).GetTime(), made.GetTime());
    // No icon 129 is registered, so only a name comes back.
    EXPECT_FALSE(FileExists(IconMF(129)));
}

TEST_F(TitlePictureGuiTest, ShellIconPictures)
{
    GreenIcons icons;
    SetShellIconSource(&icons);
    const std::wstring file = m_env.Wide("/doc.txt");
    ASSERT_TRUE(SaveTextUTF8(file, L"x", false));
    const CString small = FileIconMF(file.c_str(), true), large = FileIconMF(file.c_str(), false);
    // The size is part of the name, s for small and an underscore for large, which keeps the two
    // pictures of one file apart.
    EXPECT_EQ(small.Right(6), L".s.emf");
    EXPECT_EQ(large.Right(6), L"._.emf");
    EXPECT_TRUE(FileExists(small));
    EXPECT_TRUE(FileExists(large));
    EXPECT_FALSE(FileExists(FileIconMF(m_env.Wide("/missing.txt").c_str(), true)));
}

TEST_F(TitlePictureGuiTest, CaptionAndFileNamePictures)
{
    const CString red = CaptionMF(L"Caption", RGB(255, 0, 0), true), blue = CaptionMF(L"Caption", RGB(0, 0, 255), true);
    EXPECT_NE(red, blue);
    EXPECT_TRUE(FileExists(red));
    EXPECT_TRUE(FileExists(blue));
    // The colour enters the name as a hexadecimal number without padding. A COLORREF holds red in
    // its lowest byte, so RGB(255, 0, 0) becomes ff.
    EXPECT_NE(red.Find(L"\\FT_MF\\CAPTION_ff.Caption"), -1);
    const CString name = FileNameMF(m_env.Wide("/some file.tvr").c_str());
    EXPECT_TRUE(FileExists(name));
    EXPECT_NE(name.Find(L"\\FT_MF\\FT_"), -1);
    EXPECT_EQ(name.Right(4), L".emf");
}

TEST_F(TitlePictureGuiTest, ProgressAreaIsPaintedOnTheStatusBar)
{
    // The switch is written to both places before the remembered settings are dropped, so the
    // painting below reads 0 from either one.
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", 0);
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", 0);
    ForgetGdiPlusSettings();
    CWnd bar;
    ASSERT_TRUE(bar.Create(L"status", CRect(0, 380, 600, 400), &m_main));
    FillProgressArea(&bar, CRect(0, 0, 100, 20), RGB(200, 0, 0), kPlainArea);
    FillProgressArea(&bar, CRect(100, 0, 200, 20), RGB(0, 0, 200), kFramedArea);
    CClientDC dc(&bar);
    // Both samples lie in the middle of their 100 x 20 area, away from any edge drawing.
    EXPECT_EQ(dc.GetPixel(50, 10), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(150, 10), RGB(0, 0, 200));
    EXPECT_EQ(dc.GetPixel(150, 0), ColorLighter63(RGB(0, 0, 200))); // the raised edge
    // Sets the switch to 1 again and forgets the remembered value, since both would otherwise
    // carry over into later tests.
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", 1);
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", 1);
    ForgetGdiPlusSettings();
}

TEST_F(TitlePictureGuiTest, ToolTipShowsTheTextOfTheToolUnderTheMouse)
{
    CWnd view;
    ASSERT_TRUE(view.Create(L"view", CRect(0, 0, 300, 200), &m_main));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&view));
    // A control that already has its window refuses a second Create.
    EXPECT_FALSE(tip.Create(&view));
    // The tool carries no text of its own; the callback is asked when the tip is due.
    ASSERT_TRUE(tip.AddTool(&view, LPSTR_TEXTCALLBACK, nullptr, 0));
    int asked = 0;
    tip.SetTextCallback([&](CWnd*, UINT) {
        ++asked;
        return std::wstring(L"asked");
    });
    MSG move;
    move.hwnd = view.GetSafeHwnd();
    move.message = WM_MOUSEMOVE;
    // The position is packed with y in the high word and x in the low word, here x 10 and y 20,
    // inside the view.
    move.lParam = (20 << 16) | 10;
    tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(tip.GetShownText(), L"asked");
    EXPECT_EQ(asked, 1);
    // A fixed text replaces the callback for this tool and shows at the next relayed move.
    tip.UpdateTipText(L"set", &view, 0);
    tip.RelayEvent(&move);
    EXPECT_EQ(tip.GetShownText(), L"set");
    tip.SendMessage(TTM_ACTIVATE, FALSE, 0);
    EXPECT_EQ(tip.GetShownText(), L"");
    tip.RelayEvent(&move);
    EXPECT_EQ(tip.GetShownText(), L"");
    // One move was sent as a message and two through RelayEvent. The last counts although the
    // control was inactive and showed nothing.
    EXPECT_EQ(tip.GetRelayedCount(), 3);
}
