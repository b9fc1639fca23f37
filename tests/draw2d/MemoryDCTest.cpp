/*
 * Checks MemoryDC's off-screen bitmap by reading its bytes and pixels back after each call. Create
 * sets up the header and cleared pixels, GetCDC lets GDI draw into them, and Draw copies the
 * picture, scaled to fit, to another device context. The drawing tests use a white Target as the
 * receiver and look at what arrived there. Calls answer 1 for success and 0 for failure.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "draw2d/MemoryDC.h"
#include "system/Error.h"

namespace {

// A 32-bit memory DC painted white, to receive drawings.
struct Target {
    explicit Target(int w, int h)
    {
        // Create leaves the pixels black, so the white fill has to follow it: InkBox counts each
        // pixel that is not white.
        mem.Create(w, h, 32);
        mem.GetCDC()->PatBlt(0, 0, w, h, WHITENESS);
    }
    CDC& dc() { return *mem.GetCDC(); }
    // The box of the pixels that are not white (right and bottom out).
    CRect InkBox()
    {
        CRect box;
        bool any = false;
        for (int y = 0; y < mem.GetHeight(); ++y)
            for (int x = 0; x < mem.GetWidth(); ++x)
                if (dc().GetPixel(x, y) != RGB(255, 255, 255)) {
                    // The first pixel found sets the box alone, since a union with a box starting
                    // at 0, 0 would hold left and top at 0. A lone pixel at (3, 4) gives (3, 4, 4,
                    // 5).
                    box = any ? CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                                      std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1))
                              : CRect(x, y, x + 1, y + 1);
                    any = true;
                }
        return box;
    }
    MemoryDC mem;
};

} // namespace

TEST(MemoryDC, CreateMakesTheHeaderAndClearsThePixels)
{
    MemoryDC mem;
    EXPECT_EQ(nullptr, mem.GetBitmapInfo());
    // Zero sizes are raised to 1, giving one pixel of 4 bytes.
    ASSERT_EQ(1, mem.Create(0, 0, 32));
    const BITMAPINFOHEADER& h = mem.GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(1, h.biWidth);
    EXPECT_EQ(1, h.biHeight);
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(32, h.biBitCount);
    EXPECT_EQ(0u, h.biCompression);
    EXPECT_EQ(4u, h.biSizeImage);
    uint32_t first = 0;
    std::memcpy(&first, mem.GetBits(), 4);
    EXPECT_EQ(0xFF000000u, first);

    ASSERT_EQ(1, mem.Create(5, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint32_t px = 0;
            std::memcpy(&px, mem.GetRow(y) + 4 * x, 4);
            EXPECT_EQ(0xFF000000u, px);
        }

    MemoryDC rgb;
    ASSERT_EQ(1, rgb.Create(3, 2, 24));
    // Rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes, padded to 12, and 2 rows
    // make 24.
    EXPECT_EQ(24u, rgb.GetBitmapInfo()->bmiHeader.biSizeImage);
    const BYTE* bytes = static_cast<const BYTE*>(rgb.GetBits());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(0, bytes[i]);
    // Drawing lands in the pixels, row 0 at the top.
    rgb.GetCDC()->SetPixel(1, 0, RGB(9, 8, 7));
    // Bytes lie in blue, green, red order, so pixel 1 runs from byte 3, its blue 7, to byte 5, its
    // red 9.
    EXPECT_EQ(7, rgb.GetRow(0)[3]);
    EXPECT_EQ(9, rgb.GetRow(0)[5]);
}

TEST(MemoryDC, CreateRefusesHugeSurfaces)
{
    MemoryDC mem;
    // One pixel over 16384 on either side is enough for a refusal, which leaves neither header nor
    // pixels behind.
    for (const auto& size : {CSize(16385, 1), CSize(1, 16385), CSize(20000, 20000)}) {
        EXPECT_EQ(0, mem.Create(size.cx, size.cy, 32)) << size.cx;
        EXPECT_EQ(nullptr, mem.GetBitmapInfo());
        EXPECT_EQ(nullptr, mem.GetBits());
    }
    EXPECT_EQ(0, mem.Create(4, 4, 8));
    EXPECT_EQ(0, mem.Delete());
}

TEST(MemoryDC, DrawFitsAndCentres)
{
    MemoryDC picture;
    ASSERT_EQ(1, picture.Create(200, 100, 32));
    CBrush red(RGB(255, 0, 0));
    const RECT all{0, 0, 200, 100};
    picture.GetCDC()->FillRect(&all, &red);

    struct Case {
        CRect rect;
        CRect drawn;
    };
    // The 2:1 aspect is kept. In 100 x 100 the picture shrinks to 100 x 50 and starts at y = (100
    // - 50) / 2 = 25; in 300 x 50 the height limits it, and x = (300 - 100) / 2 = 100.
    const Case cases[] = {
        {CRect(0, 0, 100, 100), CRect(0, 25, 100, 75)},
        {CRect(10, 10, 110, 110), CRect(10, 35, 110, 85)},
        {CRect(0, 0, 300, 50), CRect(100, 0, 200, 50)},
        // Empty: the picture's own size at the origin.
        {CRect(5, 5, 5, 5), CRect(0, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        Target target(300, 120);
        EXPECT_EQ(1, picture.Draw(&target.dc(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, SRCCOPY));
        EXPECT_EQ(c.drawn, target.InkBox()) << c.rect.left << "," << c.rect.right;
        EXPECT_EQ(RGB(255, 0, 0), target.dc().GetPixel(c.drawn.left, c.drawn.top));
    }
}

TEST(MemoryDC, DrawKeepsTheRowOrder)
{
    MemoryDC picture;
    ASSERT_EQ(1, picture.Create(2, 2, 24));
    picture.GetCDC()->SetPixel(0, 0, RGB(255, 0, 0));
    picture.GetCDC()->SetPixel(0, 1, RGB(0, 0, 255));
    Target target(2, 2);
    ASSERT_EQ(1, picture.Draw(&target.dc(), 0, 0, 0, 0, SRCCOPY));
    EXPECT_EQ(RGB(255, 0, 0), target.dc().GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 255), target.dc().GetPixel(0, 1));
    // The raster operation applies.
    ASSERT_EQ(1, picture.Draw(&target.dc(), 0, 0, 0, 0, DSTINVERT));
    // DSTINVERT ignores the source and inverts the red left by the first Draw, which gives cyan.
    EXPECT_EQ(RGB(0, 255, 255), target.dc().GetPixel(0, 0));
}

TEST(MemoryDC, FailuresReportZero)
{
    // The error text is compared whole further down, so it must start empty, and the failures
    // before that comparison must add nothing to it.
    TheError().Clear();
    MemoryDC mem;
    CDC target;
    EXPECT_EQ(0, mem.Draw(&target, 0, 0, 10, 10, SRCCOPY));
    EXPECT_EQ(0, mem.CopyClipboard(&target));
    ASSERT_EQ(1, mem.Create(4, 4, 32));
    // A target without a device context: the copy fails and says so.
    EXPECT_EQ(0, mem.Draw(&target, 0, 0, 10, 10, SRCCOPY));
    EXPECT_EQ(L"MemoryDC::Draw StretchDIBits failed 0x00000006\nデバイスへの出力に失敗しました\n",
              TheError().GetText().Std());
    TheError().Clear();
    EXPECT_EQ(0, mem.Draw(nullptr, 0, 0, 10, 10, SRCCOPY));
    EXPECT_EQ(0, mem.Save(L"\\tmp\\x.bmp"));
    EXPECT_EQ(0, mem.NotSupported(1));
    EXPECT_EQ(1, mem.Delete());
    EXPECT_EQ(0, mem.Delete());
    EXPECT_EQ(0, mem.Draw(&target, 0, 0, 10, 10, SRCCOPY));
    // The destructor frees a picture that was never deleted (the leak
    // checker of the test build sees it otherwise).
    MemoryDC forgotten;
    EXPECT_EQ(1, forgotten.Create(64, 64, 32));
}
