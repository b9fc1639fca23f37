// The renderer drawing into the bits of a 32-bit DIB section, read back
// through the memory device context that holds the section.
#include <gtest/gtest.h>

#include "gl/OpGL.h"
#include "platform/CDC.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "tests/common/Widgets.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

TEST(OpGLDibSectionTest, TriangleLandsInTheSectionAsTheContextSeesIt)
{
    const int side = 64;
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = side; // bottom-up in the header; stored top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(&dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    CBitmap* previous = dc.SelectObject(dib);

    auto context = GLContext::Create();
    ASSERT_TRUE(context && context->MakeCurrent(bits, side, side, dib->Stride()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OpGL gl;
    gl.SetMaterial(1, 0, 0, 1);
    // OpenGL's lower left: the section's bottom rows.
    gl.Triangle(P3(0, 0, 0), P3(32, 0, 0), P3(0, 32, 0));
    GLContext::ReleaseCurrent();

    EXPECT_EQ(dc.GetPixel(4, side - 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(40, side - 5), RGB(255, 255, 255));
    // GDI goes on drawing on the same pixels.
    dc.SetPixel(40, 40, RGB(0, 0, 255));
    EXPECT_EQ(GetDIBSectionRow(dib, 40)[40 * 4], 0xFF);
    EXPECT_EQ(dc.GetPixel(4, side - 5), RGB(255, 0, 0));

    dc.SelectObject(previous);
    DeleteObject(dib);
}

} // namespace
