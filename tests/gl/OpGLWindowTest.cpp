// The renderer's window mode on a real widget of the offscreen platform, its
// drawing brackets, and 3D text from the outline-font lists.
#include <gtest/gtest.h>

#include "draw2d/MemoryDC.h"
#include "gl/OpGL.h"
#include "platform/GL.h"
#include "platform/Wnd.h"
#include "system/Error.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"

// The window tests set up a renderer in one order: SetWnd, OnCreate, OnSize where pixels matter,
// drawing between MakeCurrent with a tag and MakeCurrent with null, then OnDestroy. Results are
// judged by return values, by pixels read back once the bracket is closed, and by the text
// gathered in the shared TheError(). The fixture clears that text around each test, because
// messages are searched for or expected to be absent.
QUELT_TESTS_USE_WIDGETS();

namespace {

constexpr int kSide = 64;

class OpGLWindow : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        TheError().Clear();
        // A fatal failure here makes gtest skip the test body, so no test runs on a window that
        // was not created.
        ASSERT_TRUE(m_wnd.Create(L"gl", CRect(0, 0, kSide, kSide)));
        m_wnd.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        TheError().Clear();
        SettingsFixture::TearDown();
    }
    // The scene both modes draw: a red triangle on blue, no lighting.
    static void Scene(OpGL& gl)
    {
        const BYTE blue[3] = {0, 0, 255};
        gl.ClearBack(blue);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel with y upward, so the triangle's corners below are pixel positions
        // counted from the lower left.
        glOrtho(0, kSide, 0, kSide, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Unlit, the material colour reaches the pixels unshaded, which lets the caller count
        // exact RGB(255, 0, 0).
        glDisable(GL_LIGHTING);
        gl.SetMaterial(1, 0, 0, 1);
        gl.Triangle(P3(4, 4, 0), P3(60, 10, 0), P3(20, 58, 0));
    }
    CWnd m_wnd;
};

TEST_F(OpGLWindow, WindowFrameEqualsTheOffScreenPicture)
{
    OpGL window;
    window.SetWnd(&m_wnd);
    CREATESTRUCT cs;
    window.PreCreateWindow(cs);
    EXPECT_EQ(cs.style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ASSERT_EQ(window.OnCreate(&cs), 1);
    EXPECT_EQ(window.IsDoubleBuffered(), 1);
    window.OnSize(0, kSide, kSide);
    int tag = 0;
    ASSERT_EQ(window.MakeCurrent(&tag), 1);
    EXPECT_EQ(window.GetCurrentTag(), &tag);
    Scene(window);
    // The bracket is closed before the second renderer starts, and the window's pixels are read
    // only after that.
    ASSERT_EQ(window.MakeCurrent(nullptr), 1);
    EXPECT_EQ(window.GetCurrentTag(), nullptr);
    EXPECT_EQ(window.GetCurrentDC(), nullptr);

    OpGL picture;
    ASSERT_EQ(picture.InitMemDC(kSide, kSide), 1);
    Scene(picture);
    MemoryDC offScreen;
    offScreen.Create(kSide, kSide, 32);
    ASSERT_EQ(picture.Draw(offScreen.GetCDC(), 0, 0, 0, 0), 1);
    // The picture can go now: Draw has put its pixels into offScreen, which the comparison reads.
    picture.TermMemDC();

    CClientDC shown(&m_wnd);
    int differ = 0, red = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const COLORREF c = shown.GetPixel(x, y);
            // Mismatches are summed so that a failure reports one number, not up to 4096 messages.
            differ += c != offScreen.GetCDC()->GetPixel(x, y);
            red += c == RGB(255, 0, 0);
        }
    EXPECT_EQ(differ, 0);
    // The triangle covers (56 * 54 - 6 * 16) / 2 = 1464 pixels, so 1000 leaves room for its edges
    // while ruling out two equally empty pictures.
    EXPECT_GT(red, 1000);
    EXPECT_EQ(shown.GetPixel(1, 1), RGB(0, 0, 255));
    EXPECT_TRUE(TheError().GetText().IsEmpty()) << TheError().GetText().GetString();
    EXPECT_EQ(window.OnDestroy(), 1);
}

TEST_F(OpGLWindow, UnbalancedBracketsAreReportedAndCarriedOut)
{
    OpGL window;
    window.SetWnd(&m_wnd);
    // The repeated call is reported, yet the renderer stays usable: OnCreate below still succeeds.
    window.SetWnd(&m_wnd);
    EXPECT_NE(TheError().GetText().Find(L"OpGL の  Wnd  が既に初期化されてる"), -1);
    ASSERT_EQ(window.OnCreate(nullptr), 1);
    // An end without a begin still returns 1; the complaint shows only in the log.
    EXPECT_EQ(window.MakeCurrent(nullptr), 1);
    // Shown at the end of the drawing: without the message-box switch, logged.
    EXPECT_NE(ReadLog().find(L"ＲＣをカレントにしていない"), std::wstring::npos);
    EXPECT_NE(ReadLog().find(L"CurrentDC==NULL"), std::wstring::npos);
    // Empties the text so that the search below can match only what the doubled begin reports.
    TheError().Clear();
    int tag = 0;
    ASSERT_EQ(window.MakeCurrent(&tag), 1);
    // A second begin before the end is reported but carried out, and the single end below returns
    // 1.
    ASSERT_EQ(window.MakeCurrent(&tag), 1);
    EXPECT_NE(TheError().GetText().Find(L"ＲＣをカレントから外されていない"), -1);
    EXPECT_EQ(window.MakeCurrent(nullptr), 1);
    window.OnDestroy();
}

TEST_F(OpGLWindow, PixelFormatWithoutDoubleBufferKeepsTheFlag)
{
    OpGL window;
    window.SetWnd(&m_wnd);
    // Starts from the default descriptor so that double buffering is the only difference.
    PIXELFORMATDESCRIPTOR single = window.DefaultPixelFormat();
    single.dwFlags &= ~PFD_DOUBLEBUFFER;
    ASSERT_EQ(window.OnCreate(nullptr, &single), 1);
    EXPECT_EQ(window.IsDoubleBuffered(), 0);
    EXPECT_EQ(window.CreateContext(nullptr), 1);
    EXPECT_EQ(window.IsDoubleBuffered(), 1);
    // The flag rises from 0 to 1 with the default format above, but a later single-buffered
    // context does not lower it again.
    EXPECT_EQ(window.CreateContext(&single), 1);
    EXPECT_EQ(window.IsDoubleBuffered(), 1);
    window.OnDestroy();
}

TEST_F(OpGLWindow, TextNeedsABegunDrawing)
{
    OpGL gl;
    ASSERT_EQ(gl.InitMemDC(16, 16), 1);
    // InitMemDC alone sets no current DC, so the font lists cannot be made and Text3D returns 0.
    EXPECT_EQ(gl.Text3D(P3(), L"AB", 1, P3(1, 0, 0)), 0);
    EXPECT_NE(TheError().GetText().Find(L"OpGL MakeFontList  CurrentDC が NULL"), -1);
    gl.TermMemDC();
}

// Lit pixels of the window image, and those outside the rectangle.
struct LitCount {
    int inside = 0, outside = 0;
};

// PtInRect leaves out the right and bottom edges, so a box of (14, 27, 52, 53) takes columns 14 to
// 51 and rows 27 to 52.
LitCount CountLit(MemoryDC& image, const CRect& box)
{
    LitCount n;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetCDC()->GetPixel(x, y) != RGB(0, 0, 0))
                (box.PtInRect(CPoint(x, y)) ? n.inside : n.outside) += 1;
    return n;
}

TEST_F(OpGLWindow, TextStandsInTheXZPlaneReadingAlongX)
{
    OpGL window;
    window.SetWnd(&m_wnd);
    ASSERT_EQ(window.OnCreate(nullptr), 1);
    window.OnSize(0, kSide, kSide);
    int tag = 0;
    ASSERT_EQ(window.MakeCurrent(&tag), 1);
    const BYTE black[3] = {0, 0, 0};
    window.ClearBack(black);
    // Seen from the front: model x to the right, z up; 32 units across.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 32 units over 64 pixels give 2 pixels a unit. Near and far count from the eye, so the text
    // shows only while its plane lies 9000 to 11000 units in front of the preset's position.
    glOrtho(-8, 24, -8, 24, 9000, 11000);
    const EyeV eye = EyeV::EyeV_Preset('f');
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.m_pos.x, eye.m_pos.y, eye.m_pos.z, 0, 0, 0, 0, 0, 1);
    glDisable(GL_LIGHTING);
    // Glyph faces must show whichever way their corners turn.
    glDisable(GL_CULL_FACE);
    window.SetMaterial(1, 1, 1, 1);
    // Glyphs one em = 8 units high: "AB" is about 11 units long.
    ASSERT_EQ(window.Text3D(P3(0, 0, 0), L"AB", 8, P3(1, 0, 0)), 1);
    EXPECT_NE(window.GetFontListBase(), 0u);
    ASSERT_EQ(window.MakeCurrent(nullptr), 1);
    // Units to pixels: x = (u + 8) * 2, row = 63 - (z + 8) * 2; the box
    // takes x -1 .. 18 and z -2 .. 10.
    const CRect textBox(14, 27, 52, 53);
    // The box by those formulas: left (-1 + 8) * 2 = 14, right (18 + 8) * 2 = 52, top 63 - (10 +
    // 8) * 2 = 27.
    const LitCount lit = CountLit(window.GetWindowImage(), textBox);
    EXPECT_GT(lit.inside, 60);
    // Text that ran the other way along x, or hung downward from the origin, would light pixels
    // out here.
    EXPECT_EQ(lit.outside, 0);
    window.OnDestroy();
}

} // namespace
