// The off-screen picture sequence of the renderer without model pixels: the
// fit of Draw, picture sizes, the viewport, the clear colour's persistence,
// the light's specular rule, failures reported, and the OpenGL settings.
#include <gtest/gtest.h>

#include "draw2d/MemoryDC.h"
#include "gl/EnvOpenGL.h"
#include "gl/OpGL.h"
#include "platform/GL.h"
#include "system/Error.h"
#include "platform/LastError.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

// Gives each test fresh settings, renderer records and error text. The clear colour, the memory
// pixel format and the collected errors outlive a single OpGL object, so without the resets one
// test's result would depend on those run before it.
class OpGLSequence : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetOpGLRecords();
        TheError().Clear();
    }
    void TearDown() override
    {
        // Messages a test provoked on purpose are dropped here, before the settings fixture is
        // taken down.
        TheError().Clear();
        SettingsFixture::TearDown();
    }
    static EnvOpenGL Env() { return EnvOpenGL(KAVO_ProfileName()); }
};

// The rows and columns of the target that Draw painted red.
CRect RedExtent(MemoryDC& target)
{
    // The rectangle starts inside out, so the first red pixel sets all four sides. If nothing is
    // red it stays that way and equals none of the expected rectangles.
    CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < target.GetHeight(); ++y)
        for (int x = 0; x < target.GetWidth(); ++x)
            if (target.GetCDC()->GetPixel(x, y) == RGB(255, 0, 0)) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                // Right and bottom are exclusive, as in any CRect, hence the + 1.
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

TEST_F(OpGLSequence, DrawFitsThePictureCentredKeepingItsShape)
{
    const struct {
        int w, h;
        CRect into;
        CRect drawn;
    } cases[] = {
        {100, 50, {0, 0, 300, 300}, {0, 75, 300, 225}},
        {50, 100, {0, 0, 300, 300}, {75, 0, 225, 300}},
        {100, 50, {0, 0, 0, 0}, {0, 0, 100, 50}},
        {100, 50, {20, 10, 120, 60}, {20, 10, 120, 60}},
    };
    const BYTE red[3] = {255, 0, 0};
    for (const auto& c : cases) {
        OpGL gl;
        ASSERT_EQ(gl.InitMemDC(c.w, c.h), 1);
        gl.ClearBack(red);
        MemoryDC target;
        // The target is larger than the last two drawn areas, so painting outside them would show
        // in the extent.
        target.Create(300, 300, 32);
        EXPECT_EQ(gl.Draw(target.GetCDC(), c.into.left, c.into.top, c.into.right, c.into.bottom), 1);
        EXPECT_EQ(RedExtent(target), c.drawn) << c.w << "x" << c.h;
        gl.TermMemDC();
    }
}

TEST_F(OpGLSequence, NoPictureIsReportedAndNothingIsCopied)
{
    OpGL gl;
    MemoryDC target;
    target.Create(4, 4, 32);
    // A size the renderer refuses keeps no picture.
    EXPECT_EQ(gl.InitMemDC(20000, 10), 0);
    EXPECT_EQ(gl.GetPicture(), nullptr);
    EXPECT_EQ(gl.Draw(target.GetCDC(), 0, 0, 4, 4), 0);
    EXPECT_EQ(gl.CopyClipboard(target.GetCDC()), 0);
    // Messages accumulate, so the text holds those of both failed calls.
    const CString text = TheError().GetText();
    EXPECT_NE(text.Find(L"OpGL::Draw ......... BMI == NULL"), -1);
    EXPECT_NE(text.Find(L"OpGL::CopyClipboard  BMI == NULL"), -1);
    EXPECT_EQ(target.GetCDC()->GetPixel(1, 1), RGB(0, 0, 0));
    // Ending without a picture counts as success, although it leaves a message.
    EXPECT_EQ(gl.TermMemDC(), 1);
    // Shown at once: without the message-box switch the text goes to the log.
    EXPECT_NE(ReadLog().find(L"OpGL::TermMemDC .... BMI == NULL"), std::wstring::npos);
    TheError().Clear();
    // Saving is not built in, and says so.
    EXPECT_EQ(gl.SaveBitmap(L"x.bmp"), 0);
}

// Files looked for and missing (a preview picture not cached, as on every
// drop) are no error of the next picture.
TEST_F(OpGLSequence, AMissingFileLookedForIsNoErrorOfThePicture)
{
    // Starts from a clean last-error value, so that only the two lookups below could leave one
    // behind for the renderer to report.
    SetLastError(0);
    EXPECT_FALSE(FileExistsW(m_env.Wide("/docs/Cache.tmp/_3D/OBJ/cube.obj.emf")));
    EXPECT_FALSE(FolderExistsW(m_env.Wide("/docs/Cache.tmp")));
    OpGL gl;
    ASSERT_EQ(gl.InitMemDC(16, 16), 1);
    gl.TermMemDC();
    EXPECT_EQ(TheError().GetText().Find(L"WinError"), -1) << TheError().GetText().GetString();
}

TEST_F(OpGLSequence, ImageSizeTable)
{
    const struct {
        int setting, square;
        CRect in;
        int forPrint;
        CRect out;
    } cases[] = {
        {1501, 0, {0, 0, 400, 300}, 0, {0, 0, 1505, 1128}},
        {1500, 1, {5, 7, 405, 307}, 0, {5, 7, 1505, 1507}},
        {0, 1, {0, 0, 400, 300}, 0, {0, 0, 100, 100}},
        {1, 1, {0, 0, 400, 300}, 1, {0, 0, 100, 100}},
        {-40, 0, {0, 0, 400, 300}, 0, {0, 0, 100, 75}},
        {100000, 1, {0, 0, 400, 300}, 1, {0, 0, 16384, 16384}},
        {200, 0, {0, 0, 0, 0}, 0, {0, 0, 200, 200}},
    };
    for (const auto& c : cases) {
        EnvOpenGL env = Env();
        // Printing and file output have separate settings, and the last argument of ImageSize
        // picks the pair, so only the pair in use is written.
        if (c.forPrint) {
            env.SetImageSizePrint(c.setting);
            env.SetImageSquarePrint(c.square);
        } else {
            env.SetImageSizeFile(c.setting);
            env.SetImageSquareFile(c.square);
        }
        OpGL gl;
        CRect out;
        // The result is both returned and stored in the first argument; the two must agree.
        EXPECT_EQ(gl.ImageSize(out, c.in, c.forPrint), c.out) << c.setting;
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(OpGLSequence, ViewportIsSquareAndCentred)
{
    const struct {
        CRect rect;
        GLint viewport[4];
    } cases[] = {
        {{0, 0, 200, 100}, {0, -50, 200, 200}},
        {{0, 0, 100, 200}, {-50, 0, 200, 200}},
        {{0, 0, 64, 64}, {0, 0, 64, 64}},
    };
    OpGL gl;
    // The viewport is read back from OpenGL, which needs a current context; InitMemDC provides it.
    ASSERT_EQ(gl.InitMemDC(32, 32), 1);
    for (const auto& c : cases) {
        gl.Viewport(EyeV(), Box3{}, c.rect, 1);
        GLint v[4] = {};
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(std::vector<GLint>(v, v + 4), std::vector<GLint>(c.viewport, c.viewport + 4));
    }
    gl.TermMemDC();
}

// Reads the state of the current context, so it gives a meaningful answer only between InitMemDC
// and TermMemDC.
std::vector<float> ClearValue()
{
    GLfloat c[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    return {c[0], c[1], c[2], c[3]};
}

TEST_F(OpGLSequence, ClearColourPersistsAndKeepsItsAlpha)
{
    Profile app;
    const wchar_t* section = L"OpenGL\\981020";
    // Written before the first clear, which is when an object reads its settings. Quarters and
    // halves are exact in binary, so the vectors can be compared with ==.
    app.WriteDouble(section, L"ClearColorR", 0.25);
    app.WriteDouble(section, L"ClearColorG", 0.5);
    app.WriteDouble(section, L"ClearColorB", 0.75);
    app.WriteDouble(section, L"ClearColorA", 0.5);
    OpGL gl;
    ASSERT_EQ(gl.InitMemDC(8, 8), 1);
    EXPECT_EQ(gl.ClearBack(nullptr), 1);
    EXPECT_EQ(ClearValue(), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    // Settings read once per picture object: the second clear keeps them.
    app.WriteDouble(section, L"ClearColorR", 1.0);
    gl.ClearBack(nullptr);
    EXPECT_EQ(ClearValue(), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    // Bytes are divided by 255, so 51 becomes 0.2. There is no alpha byte, and the 0.5 from the
    // settings stays.
    const BYTE bytes[3] = {255, 0, 51};
    gl.ClearBack(bytes);
    EXPECT_EQ(ClearValue(), (std::vector<float>{1.0f, 0.0f, 0.2f, 0.5f}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    gl.TermMemDC();
    // The colour is program-wide: another object's null clear after its first
    // keeps it; the first clear of an object reads the settings again.
    OpGL other;
    ASSERT_EQ(other.InitMemDC(8, 8), 1);
    other.ClearBack(nullptr);
    // Red is 1.0 from the rewritten setting. Green and blue are back to 0.5 and 0.75, which shows
    // the settings were read again, since the first object had left 0 and 0.2.
    EXPECT_EQ(ClearValue(), (std::vector<float>{1.0f, 0.5f, 0.75f, 0.5f}));
    other.TermMemDC();
}

TEST_F(OpGLSequence, LightOnAnAxisHasNoSpecularHighlight)
{
    const struct {
        P3 position;
        float specular;
        float shininess;
    } cases[] = {
        {{0, 0, 5}, 0, 0}, {{1, 1, 1}, 1, 100}, {{3, 0, 0}, 0, 0}, {{0, 2, 0}, 0, 0}, {{0, 2, 2}, 1, 100},
        {{2, 0, 2}, 1, 100},
    };
    for (const auto& c : cases) {
        OpGL gl;
        ASSERT_EQ(gl.InitMemDC(8, 8), 1);
        gl.SetLight(&c.position);
        GLfloat spec[4] = {}, shine = 0;
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, spec);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shine);
        EXPECT_EQ(spec[0], c.specular) << c.position.x << c.position.y << c.position.z;
        // Only the colour part is switched off; alpha stays 1 in both situations.
        EXPECT_EQ(spec[3], 1.0f);
        EXPECT_EQ(shine, c.shininess);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_LIGHT0));
        GLfloat ambient[4] = {};
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        EXPECT_FLOAT_EQ(ambient[0], 0.6f);
        gl.TermMemDC();
    }
}

TEST_F(OpGLSequence, MemoryFormatRecordKeepsTheColourBitsSetting)
{
    EXPECT_EQ(GetMemoryPixelFormat().cColorBits, 16);
    // The record starts at 16 and the setting asks for 24, but once a picture has been made the
    // record reads 32.
    Profile().WriteInt(L"OpenGL\\2010_07_30", L"PFD_ColorBits", 24);
    OpGL gl;
    ASSERT_EQ(gl.InitMemDC(4, 4), 1);
    gl.TermMemDC();
    // The one format describes itself back into the record.
    EXPECT_EQ(GetMemoryPixelFormat().cColorBits, 32);
    EXPECT_EQ(GetMemoryPixelFormat().cDepthBits, 24);
    PIXELFORMATDESCRIPTOR f;
    // A null device context is accepted here and in the printer setup below.
    EXPECT_EQ(TryPixelFormats(nullptr, &f), 1);
    EXPECT_EQ(SetupPrinterPixelFormat(nullptr), 1);
}

TEST_F(OpGLSequence, PicturesAre32BitsWithA24BitDepthWhateverTheSettingsSay)
{
    Profile().WriteInt(L"Debug\\OpenGL_2010_07_30", L"BMI_BitCount", 16);
    OpGL gl;
    ASSERT_EQ(gl.InitMemDC(10, 6), 1);
    EXPECT_EQ(gl.GetPicture()->GetBitmapInfo()->bmiHeader.biBitCount, 32);
    GLint depth = 0;
    // The depth is asked of the current context, so this must come before TermMemDC.
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(depth, 24);
    gl.TermMemDC();
    EXPECT_EQ(gl.GetPicture(), nullptr);
}

TEST_F(OpGLSequence, EnvOpenGLSettersAndDerivedValues)
{
    EnvOpenGL env = Env();
    EXPECT_EQ(env.ImageSizeFile(), 1500);
    EXPECT_EQ(env.ImageSizePrint(), 2000);
    EXPECT_EQ(env.OrthoExtentZoomPercent(), 130);
    EXPECT_EQ(env.TextureSizeMaxLog2(), 8);
    // Percentage and factor are two views of one stored value: 150 percent reads back as 1.5.
    env.SetOrthoExtentZoomPercent(150);
    EXPECT_DOUBLE_EQ(env.OrthoExtentZoom(), 1.5);
    EXPECT_EQ(env.OrthoExtentZoomPercent(), 150);
    const struct {
        int log2, stored;
    } shifts[] = {{9, 512}, {33, 2}, {0, 1}};
    for (const auto& s : shifts) {
        env.SetTextureSizeMaxLog2(s.log2);
        EXPECT_EQ(env.TextureSizeMax(), s.stored);
    }
    // A size that is no power of two rounds down: 300 lies between 256 and 512, so the logarithm
    // is 8.
    env.SetTextureSizeMax(300);
    EXPECT_EQ(env.TextureSizeMaxLog2(), 8);
    // The face colours exclude each other, so choosing the second switches the first off.
    env.SetDrawFaceColor2();
    EXPECT_TRUE(env.IsDrawFaceColor2());
    EXPECT_FALSE(env.IsDrawFaceColor1());
    env.SetDrawLineColor1();
    EXPECT_TRUE(env.IsDrawLineColor1());
    // The application profile's switches.
    EXPECT_EQ(GetClearColorBlack(), COLORREF(0x201008));
    EXPECT_EQ(GetClearColorWhite(), COLORREF(0xFFFFFF));
    EXPECT_EQ(IsDefaultOpenGL(), 1);
    EXPECT_EQ(IsStartDrawWire(), 1);
    SetStartDrawWire(0);
    EXPECT_EQ(IsStartDrawWire(), 0);
}

} // namespace
