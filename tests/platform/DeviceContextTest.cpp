// The device context on DIB sections: GDI's pixel rules, mix modes, raster
// operations, mapping, paths and clips, saved states, text in rectangles,
// capabilities and recording.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRegion>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "platform/CDC.h"
#include "platform/CDCTarget.h"
#include "platform/DCRecorder.h"

namespace {

// A memory DC drawing on a 32-bit DIB section, white at first.
class Canvas {
public:
    // The order matters: the context must exist before the section is made for it, and the section
    // must be selected before the first fill. The bitmap that was selected before is kept, because
    // the destructor has to put it back.
    Canvas(int w, int h, int bitCount = 32) : m_w(w), m_h(h)
    {
        BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bitCount);
        dc.CreateCompatibleDC(nullptr);
        dib = CreateDIBSection(&dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = dc.SelectObject(dib);
        // InkBox and Inked take white for untouched, so the picture has to start white whatever
        // the new section holds.
        dc.PatBlt(0, 0, w, h, WHITENESS);
    }
    ~Canvas()
    {
        // The section is taken out of the context before it is deleted. The members are destroyed
        // only after this body has run, so dc is still usable here.
        dc.SelectObject(previous);
        DeleteObject(dib);
    }
    // The pixels that are not white, as a box (right and bottom out) and a
    // count.
    CRect InkBox(int* count = nullptr) const
    {
        // The box starts inside out, so the first inked pixel sets all four sides: a single pixel
        // at (4, 3) gives (4, 3, 5, 4). GetPixel takes logical coordinates, so a test that changes
        // the mapping must return to MM_TEXT with the origin at zero before it calls this.
        CRect box(m_w, m_h, 0, 0);
        int n = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (dc.GetPixel(x, y) != RGB(255, 255, 255)) {
                    ++n;
                    box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                                std::max<int>(box.bottom, y + 1));
                }
        if (count)
            *count = n;
        // Without ink the box is still inside out, for example (20, 14, 0, 0), so an empty
        // rectangle is returned that compares equal to CRect().
        return n ? box : CRect();
    }
    bool Inked(int x, int y) const { return dc.GetPixel(x, y) != RGB(255, 255, 255); }

    CDC dc;
    HBITMAP dib = nullptr;
    void* bits = nullptr;
    CBitmap* previous = nullptr;

private:
    int m_w, m_h;
};

} // namespace

// Each figure is drawn on a white canvas of its own and judged only by the box around its ink,
// which is enough to show whether the right, bottom or end pixel belongs to it.
TEST(DeviceContext, FiguresCoverGdisPixels)
{
    struct Case {
        const char* name;
        std::function<void(CDC&)> draw;
        CRect box;
    };
    // The boxes leave out their right and bottom edge. A line from (1, 1) to (6, 1) inks columns 1
    // to 5, so its right is 6. The upward line starts at row 9 and stops before row 2, so its box
    // runs from 3 to 10.
    const std::vector<Case> cases = {
        {"rectangle", [](CDC& dc) { dc.Rectangle(2, 3, 9, 7); }, CRect(2, 3, 9, 7)},
        {"ellipse", [](CDC& dc) { dc.Ellipse(2, 3, 13, 10); }, CRect(2, 3, 13, 10)},
        {"line leaves out its end", [](CDC& dc) { dc.MoveTo(1, 1); dc.LineTo(6, 1); }, CRect(1, 1, 6, 2)},
        {"line upward", [](CDC& dc) { dc.MoveTo(4, 9); dc.LineTo(4, 2); }, CRect(4, 3, 5, 10)},
        {"polygon closes through its corners", [](CDC& dc) {
             // Corners given as points are inked themselves: the corner (8, 6) makes the box end
             // at 9 and 7, one pixel further than a Rectangle with the same numbers would reach.
             const POINT pts[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
             dc.Polygon(pts, 4);
         }, CRect(2, 2, 9, 7)},
        {"null pen rectangle", [](CDC& dc) {
             // With no pen the brush alone has to fill the same box that the outline covers in the
             // first case.
             dc.SelectStockObject(NULL_PEN);
             dc.SelectStockObject(BLACK_BRUSH);
             dc.Rectangle(2, 3, 9, 7);
         }, CRect(2, 3, 9, 7)},
        {"wide pen is centred", [](CDC& dc) {
             // A width of 3 reaches one pixel to each side of the line. Row 5 becomes rows 4 to 6,
             // and the caps stretch columns 4 to 12 into 3 to 13, which gives the box (3, 4, 14,
             // 7).
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             dc.SelectObject(&pen);
             const POINT pts[] = {{4, 5}, {12, 5}};
             dc.Polyline(pts, 2);
         }, CRect(3, 4, 14, 7)},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 14);
        c.draw(canvas.dc);
        EXPECT_EQ(c.box, canvas.InkBox()) << c.name;
    }
}

TEST(DeviceContext, BrushFillsInsideThePen)
{
    Canvas canvas(20, 20);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    canvas.dc.SelectObject(&red);
    canvas.dc.SelectObject(&blue);
    // The pen takes columns 2 and 9 and rows 2 and 7, and the brush gets what lies between them,
    // columns 3 to 8 and rows 3 to 6. The pixels checked are the outermost ones of both areas, and
    // (10, 8) is the first one outside.
    canvas.dc.Rectangle(2, 2, 10, 8);
    EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(2, 2));
    EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(9, 7));
    EXPECT_EQ(RGB(0, 0, 255), canvas.dc.GetPixel(3, 3));
    EXPECT_EQ(RGB(0, 0, 255), canvas.dc.GetPixel(8, 6));
    EXPECT_EQ(RGB(255, 255, 255), canvas.dc.GetPixel(10, 8));
    // A hollow brush leaves the inside as it was.
    canvas.dc.SelectStockObject(HOLLOW_BRUSH);
    // The red pen is still selected, so this draws an outline, and only the pixel inside shows
    // what the brush did.
    canvas.dc.Rectangle(12, 2, 18, 8);
    EXPECT_EQ(RGB(255, 255, 255), canvas.dc.GetPixel(14, 4));
}

// Hatched brushes: lines every 8 pixels in the hatch's direction, the gaps
// in the background colour when the mode is OPAQUE.
TEST(DeviceContext, HatchedBrushesRunInTheirDirection)
{
    const struct {
        int hatch;
        // Gives a number that stays the same along one hatch line and grows by one from line to
        // line of pixels across it. Two pixels belong to the same set of hatch lines when their
        // keys agree modulo 8. The 64 keeps x - y positive: its smallest value here is -31, and a
        // negative remainder would not match a positive one.
        int (*key)(int x, int y);
    } table[] = {
        {HS_HORIZONTAL, [](int, int y) { return y; }},
        {HS_VERTICAL, [](int x, int) { return x; }},
        {HS_FDIAGONAL, [](int x, int y) { return x - y + 64; }},
        {HS_BDIAGONAL, [](int x, int y) { return x + y; }},
    };
    for (const auto& row : table) {
        Canvas canvas(32, 32);
        HBRUSH brush = CreateHatchBrush(row.hatch, RGB(0, 0, 0));
        canvas.dc.SelectObject(brush);
        canvas.dc.SelectStockObject(NULL_PEN);
        canvas.dc.SetBkColor(RGB(255, 0, 0));
        canvas.dc.Rectangle(0, 0, 32, 32);
        // The phase comes from the first inked pixel, so the test fixes the spacing and direction
        // of the lines but not where the first one starts; -1 means that none has been seen.
        int inked = 0, phase = -1;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const COLORREF c = canvas.dc.GetPixel(x, y);
                if (c == RGB(255, 0, 0))
                    continue;
                ASSERT_EQ(RGB(0, 0, 0), c) << row.hatch;
                if (phase < 0)
                    phase = row.key(x, y) % 8;
                EXPECT_EQ(phase, row.key(x, y) % 8) << "hatch " << row.hatch << " at " << x << "," << y;
                ++inked;
            }
        // The side of 32 is a multiple of 8, so each direction inks one pixel in eight whatever
        // the phase: 1024 / 8 = 128. This catches missing lines, which the phase check alone would
        // let pass.
        EXPECT_EQ(32 * 32 / 8, inked) << row.hatch;
        // The brush must leave the context before its handle is deleted.
        canvas.dc.SelectStockObject(WHITE_BRUSH);
        DeleteObject(brush);
    }
    // Transparent: the gaps stay as they were.
    Canvas canvas(16, 16);
    HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
    canvas.dc.SelectObject(cross);
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.SetBkMode(TRANSPARENT);
    // The background is red so that gaps painted by mistake would count as ink; on a white
    // background they could not be told from gaps left alone.
    canvas.dc.SetBkColor(RGB(255, 0, 0));
    canvas.dc.Rectangle(0, 0, 16, 16);
    int count = 0;
    canvas.InkBox(&count);
    // Two rows and two columns of 16 pixels make 64, and the four crossings are counted twice in
    // that, so 60 remain. Painted gaps would give 256.
    EXPECT_EQ(2 * 16 * 2 - 4, count);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
    DeleteObject(cross);
}

// Each mix mode is a truth table over pen and destination bits: bit
// (P << 1 | D) of mode - 1.
TEST(DeviceContext, MixModesCombinePenAndDestination)
{
    // In each channel the pen and destination bits meet in all four combinations, so one pixel
    // tests the whole truth table of a mode. In red, 0xF0 over 0x3C gives the pairs 10, 11, 01 and
    // 00, each of them twice.
    const COLORREF pen = RGB(0xF0, 0xCC, 0x35), dest = RGB(0x3C, 0xAA, 0x96);
    // Works out one channel bit by bit. R2_COPYPEN is 13, so mode - 1 is 1100 in binary: bits 2
    // and 3 are set, the two entries where the pen bit is 1, and the result equals the pen.
    const auto expect = [](int mode, uint8_t p, uint8_t d) {
        uint8_t r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int pb = p >> bit & 1, db = d >> bit & 1;
            r |= uint8_t(((mode - 1) >> (pb << 1 | db) & 1) << bit);
        }
        return r;
    };
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        for (int bitCount : {24, 32}) {
            Canvas canvas(8, 3, bitCount);
            CBrush fill(dest);
            const RECT all{0, 0, 8, 3};
            canvas.dc.FillRect(&all, &fill);
            CPen p(PS_SOLID, 1, pen);
            canvas.dc.SelectObject(&p);
            // SetROP2 returns the mode it replaces, and a new context starts with R2_COPYPEN.
            EXPECT_EQ(R2_COPYPEN, canvas.dc.SetROP2(mode));
            canvas.dc.MoveTo(0, 1);
            canvas.dc.LineTo(8, 1);
            const COLORREF got = canvas.dc.GetPixel(3, 1);
            const COLORREF want = RGB(expect(mode, GetRValue(pen), GetRValue(dest)),
                                      expect(mode, GetGValue(pen), GetGValue(dest)),
                                      expect(mode, GetBValue(pen), GetBValue(dest)));
            EXPECT_EQ(want, got) << "mode " << mode << " bits " << bitCount;
            // The line runs along row 1, so row 0 must still hold the plain fill.
            EXPECT_EQ(dest, canvas.dc.GetPixel(3, 0)) << "mode " << mode << " bits " << bitCount;
        }
    }
    Canvas canvas(4, 4);
    // The modes run from 1 to 16. The numbers just outside are refused with 0, which is not a mode
    // and so cannot be mistaken for the previous one.
    EXPECT_EQ(0, canvas.dc.SetROP2(0));
    EXPECT_EQ(0, canvas.dc.SetROP2(17));
}

// R2_NOT twice restores: a rubber band drawn again is gone, and a polyline's
// joints are inverted once.
TEST(DeviceContext, InvertedRubberBandErasesItself)
{
    Canvas canvas(20, 20);
    canvas.dc.SetROP2(R2_NOT);
    // Without this the Rectangle calls below would invert their inside as well as their outline.
    canvas.dc.SelectStockObject(NULL_BRUSH);
    const POINT pts[] = {{2, 2}, {12, 2}, {12, 9}, {2, 9}, {2, 2}};
    canvas.dc.Polyline(pts, 5);
    int count = 0;
    canvas.InkBox(&count);
    // Each side counts one of its two ends: 10 + 7 + 10 + 7 = 34. A corner inverted by both of its
    // sides would be white again, and the count would fall below that.
    EXPECT_EQ(2 * 10 + 2 * 7, count);
    canvas.dc.Polyline(pts, 5);
    EXPECT_EQ(CRect(), canvas.InkBox());
    canvas.dc.Rectangle(3, 3, 9, 9);
    canvas.dc.Rectangle(3, 3, 9, 9);
    EXPECT_EQ(CRect(), canvas.InkBox());
}

// Cosmetic outlines on 32-bit pictures go into the pixels without a
// painter; a clip over the whole picture sends the same figures through the
// painter. Both must give the same bytes (alpha included) and the same
// touched area, for every mix mode, pen style and figure, on random pixels.
TEST(DeviceContext, CosmeticOutlinesWithoutAPainterGiveThePaintersBytes)
{
    // The picture is smaller than some of the figures, so both routes also have to agree on
    // clipping: the first line runs from x -5 to 40 and the crossing polyline goes up to y -3.
    constexpr int kW = 32, kH = 20;
    const std::vector<std::function<void(CDC&)>> figures = {
        [](CDC& dc) { dc.MoveTo(-5, 3); dc.LineTo(40, 17); },
        [](CDC& dc) {
            const POINT crossing[] = {{1, 1}, {30, 19}, {30, 2}, {1, 19}, {15, -3}};
            dc.Polyline(crossing, 5);
        },
        [](CDC& dc) { dc.Rectangle(3, 2, 25, 18); },
        [](CDC& dc) { dc.Ellipse(2, 2, 28, 19); },
    };
    // A fixed seed gives the same pixels and colours on each run, so a mismatch can be repeated.
    std::mt19937 rng(5);
    // Draws one figure into the image and returns the area it touched. The clip covers the whole
    // picture and takes away no pixel; it only chooses the route. The old pen is selected again
    // before the local one is destroyed, and the touched area is taken while the image is still
    // attached.
    const auto draw = [&](QImage& image, int mode, int style, COLORREF colour, size_t figure, bool clip) {
        CDC dc;
        AttachPaintDevice(dc, &image);
        dc.SetROP2(mode);
        CPen pen(style, 1, colour);
        CPen* old = dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        CRgn all;
        all.CreateRectRgn(0, 0, kW, kH);
        if (clip)
            dc.SelectClipRgn(&all);
        figures[figure](dc);
        dc.SelectObject(old);
        const QRect touched = TakeTouchedRect(dc);
        DetachPaintDevice(dc);
        return touched;
    };
    // Two formats, 16 modes, four styles and four figures make 512 cases. The style 50 lies
    // outside the named pen styles, and the two routes must treat it alike too.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode)
            for (int style : {int(PS_SOLID), int(PS_DOT), int(PS_DASHDOT), 50})
                for (size_t f = 0; f < figures.size(); ++f) {
                    QImage start(kW, kH, format);
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)
                            reinterpret_cast<uint32_t*>(start.scanLine(y))[x] = uint32_t(rng());
                    // Both routes start from equal pixels, and the colour below is drawn from the
                    // generator once for both, so a difference can only come from the route.
                    QImage direct = start.copy(), painted = start.copy();
                    const COLORREF colour = COLORREF(rng() & 0xFFFFFF);
                    const QRect directArea = draw(direct, mode, style, colour, f, false);
                    const QRect paintedArea = draw(painted, mode, style, colour, f, true);
                    // Rows of 32-bit pixels have no padding, so the bytes compared are exactly the
                    // 32 x 20 pixels with their alpha.
                    const bool same = std::memcmp(direct.constBits(), painted.constBits(), direct.sizeInBytes()) == 0;
                    EXPECT_TRUE(same) << "format " << format << " mode " << mode << " style " << style << " figure " << f;
                    EXPECT_EQ(directArea, paintedArea) << "mode " << mode << " figure " << f;
                    // Two routes that both draw nothing would also agree, so a change is demanded
                    // as well. R2_NOP is left out because it keeps the destination as it is.
                    if (mode != R2_NOP) {
                        EXPECT_NE(std::memcmp(direct.constBits(), start.constBits(), start.sizeInBytes()), 0);
                    }
                }
}

// What a drawing touched, as a region: every changed pixel lies in it, it
// stays inside the touched rectangle, and a long diagonal line covers a few
// tiles of its bounding rectangle, not all of it.
TEST(DeviceContext, TouchedRegionHoldsTheChangedPixelsOnly)
{
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage start = image.copy();
    CDC dc;
    AttachPaintDevice(dc, &image);
    // Inverting changes each pixel it reaches, so comparing with the start finds the whole
    // drawing. A copied colour could equal what was there before.
    dc.SetROP2(R2_NOT);
    dc.MoveTo(5, 7);
    dc.LineTo(630, 470);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(300, 20, 340, 60);
    const QRegion region = TakeTouchedRegion(dc);
    DetachPaintDevice(dc);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (image.pixel(x, y) != start.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(region.contains(QPoint(x, y))) << x << "," << y;
            }
    // The line is longer in x than in y and leaves out its end, so it inks 630 - 5 = 625 pixels by
    // itself, and the rectangle adds its outline.
    EXPECT_GT(changed, 600);
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(region.boundingRect()));
    // The rectangles of a QRegion do not overlap, so their areas add up to the area of the region.
    int64_t area = 0;
    for (const QRect& r : region)
        area += int64_t(r.width()) * r.height();
    // The limit is 76,800 pixels. The box around the line alone, about 625 x 463, holds some
    // 289,000, so a region made of plain bounding boxes fails here.
    EXPECT_LT(area, 640 * 480 / 4);
    // Taken, the region is forgotten.
    EXPECT_TRUE(TakeTouchedRegion(dc).isEmpty());
}

TEST(DeviceContext, RasterOperationsOfBlits)
{
    // In red and green the bits of source, destination and pattern meet in all eight combinations,
    // so each operation is tested over its whole truth table. In red, 0xF0, 0xCC and 0x99 read
    // from the top bit as 111, 110, 100, 101, 011, 010, 000 and 001.
    const COLORREF s = RGB(0xF0, 0x0F, 0x55), d = RGB(0xCC, 0x33, 0xAA), p = RGB(0x99, 0x66, 0x0F);
    struct Case {
        DWORD rop;
        // The expected result as a formula over whole colours. The operations work bit by bit, so
        // the order of the channels inside the value does not matter.
        uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
    };
    const Case cases[] = {
        {SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
    };
    for (const Case& c : cases) {
        for (int bitCount : {24, 32}) {
            // The source stays at 32 bits while the target changes depth, so the 24-bit round also
            // converts between the two.
            Canvas source(4, 4), target(4, 4, bitCount);
            CBrush sb(s), db(d), pb(p);
            const RECT all{0, 0, 4, 4};
            source.dc.FillRect(&all, &sb);
            target.dc.FillRect(&all, &db);
            // The selected brush is the pattern operand of the operations that use one.
            target.dc.SelectObject(&pb);
            ASSERT_TRUE(target.dc.BitBlt(1, 1, 2, 2, &source.dc, 0, 0, c.rop)) << std::hex << c.rop;
            // The operators with ~ also set the top byte, which is no part of a colour, so it is
            // masked off. The blit covers columns and rows 1 and 2, which leaves (3, 3) with the
            // old fill.
            EXPECT_EQ(c.f(p, s, d) & 0xFFFFFF, target.dc.GetPixel(1, 2)) << std::hex << c.rop << " bits " << bitCount;
            EXPECT_EQ(d, target.dc.GetPixel(3, 3)) << std::hex << c.rop << " bits " << bitCount;
        }
    }
}

TEST(DeviceContext, MappingModes)
{
    Canvas canvas(100, 100);
    CDC& dc = canvas.dc;
    // MM_TEXT keeps extents at 1:1; origins shift.
    dc.SetWindowExt(10, 10);
    EXPECT_EQ(CSize(1, 1), dc.GetWindowExt());
    dc.SetViewportOrg(5, 6);
    POINT p{1, 2};
    // The viewport origin is added to the point: (1, 2) moves to (6, 8).
    dc.LPtoDP(&p);
    EXPECT_EQ(6, p.x);
    EXPECT_EQ(8, p.y);

    // Anisotropic with y up: logical (0..100, 0..100) onto device 0..50.
    EXPECT_EQ(MM_TEXT, dc.SetMapMode(MM_ANISOTROPIC));
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(100, 100);
    dc.SetViewportOrg(0, 50);
    // The negative height turns the y axis over: device y is 50 - y / 2, so logical (100, 0) lands
    // on (50, 50) and (0, 100) on (0, 0).
    dc.SetViewportExt(50, -50);
    POINT q[2] = {{100, 0}, {0, 100}};
    dc.LPtoDP(q, 2);
    EXPECT_EQ(50, q[0].x);
    EXPECT_EQ(50, q[0].y);
    EXPECT_EQ(0, q[1].x);
    EXPECT_EQ(0, q[1].y);
    dc.DPtoLP(q, 2);
    EXPECT_EQ(100, q[0].x);
    EXPECT_EQ(100, q[1].y);
    dc.SelectStockObject(BLACK_BRUSH);
    // In device pixels x runs from 10 to 30, and y from 50 - 40 = 10 to 50 - 20 = 30. The corners
    // are given with the larger y first, as is natural when y points up, and still make a proper
    // box.
    dc.Rectangle(20, 80, 60, 40);
    // GetPixel reads logical coordinates too.
    EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(20, 79));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(20, 83));
    // InkBox reads through the mapping of the context, so the plain one has to be back before the
    // device box can be compared.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    EXPECT_EQ(CRect(10, 10, 30, 30), canvas.InkBox());
    dc.SetMapMode(MM_ANISOTROPIC);

    // Isotropic: the larger scale shrinks to the smaller, signs kept.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    // The scales asked for are 200 / 100 = 2 in x and 50 / 100 = 0.5 in y. The smaller one wins
    // for both, so x shrinks to 50 while y keeps its -50.
    dc.SetViewportExt(200, -50);
    EXPECT_EQ(CSize(50, -50), dc.GetViewportExt());
    // A mapping mode that is not taken is answered with 0.
    EXPECT_EQ(0, dc.SetMapMode(3));
}

// Follows one path through its life: recorded, closed, turned into a clip, then dropped. The same
// line is drawn under the clip and after it, so the difference in ink comes from the clip alone.
TEST(DeviceContext, ClipPathLimitsPaintingUntilCleared)
{
    Canvas canvas(30, 30);
    CDC& dc = canvas.dc;
    ASSERT_TRUE(dc.BeginPath());
    dc.Rectangle(10, 10, 20, 20);
    // Inside a path nothing is painted.
    EXPECT_EQ(CRect(), canvas.InkBox());
    ASSERT_TRUE(dc.EndPath());
    ASSERT_TRUE(dc.SelectClipPath(RGN_COPY));
    // The first call used the path up, so there is nothing left to select.
    EXPECT_FALSE(dc.SelectClipPath(RGN_COPY));
    CBrush black(RGB(0, 0, 0));
    const RECT all{0, 0, 30, 30};
    dc.FillRect(&all, &black);
    EXPECT_EQ(CRect(10, 10, 20, 20), canvas.InkBox());
    // Row 25 lies below the clip, whose last row is 19, so the line adds no ink.
    dc.MoveTo(0, 25);
    dc.LineTo(30, 25);
    EXPECT_EQ(CRect(10, 10, 20, 20), canvas.InkBox());

    dc.SelectClipRgn(nullptr);
    dc.MoveTo(0, 25);
    dc.LineTo(30, 25);
    // The box joins the square that is still there, from row 10, with the line that now runs over
    // the full width in row 25.
    EXPECT_EQ(CRect(0, 10, 30, 26), canvas.InkBox());
}

TEST(DeviceContext, SavedStatesComeBack)
{
    Canvas canvas(30, 30);
    CDC& dc = canvas.dc;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    dc.SelectObject(&red);
    // The level is the number of states saved so far, counted from 1, and it serves as the name of
    // this state when restoring.
    const int level = dc.SaveDC();
    EXPECT_EQ(1, level);
    dc.SelectStockObject(BLACK_PEN);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(2, 2);
    dc.SetROP2(R2_XORPEN);
    dc.BeginPath();
    dc.Rectangle(0, 0, 4, 4);
    dc.EndPath();
    dc.SelectClipPath(RGN_COPY);
    EXPECT_EQ(2, dc.SaveDC());
    // A negative level counts back from the newest state. That one was saved after the changes, so
    // the mix mode is still R2_XORPEN.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(R2_XORPEN, dc.GetROP2());
    EXPECT_TRUE(dc.RestoreDC(level));
    // Restoring a state takes it off the stack, so the same level cannot be restored twice.
    EXPECT_FALSE(dc.RestoreDC(level));
    EXPECT_EQ(MM_TEXT, dc.GetMapMode());
    EXPECT_EQ(R2_COPYPEN, dc.GetROP2());
    LOGPEN lp;
    // GetObject returns the number of bytes it wrote, so comparing with the size shows that the
    // whole structure was filled. The colour then proves that the red pen is selected again.
    ASSERT_EQ(int(sizeof lp), GetObject(dc.GetCurrentObject(OBJ_PEN), sizeof lp, &lp));
    EXPECT_EQ(RGB(255, 0, 0), lp.lopnColor);
    // The clip went with the restore.
    dc.MoveTo(0, 20);
    dc.LineTo(30, 20);
    // The clip was a small square in the top left corner and would have cut off the whole of row
    // 20.
    EXPECT_EQ(CRect(0, 20, 30, 21), canvas.InkBox());
}

// The box (0, 0, 41, 41) is centred on (20, 20), and the last four numbers are points on the rays
// where the arc starts and ends. Run the other way round, the same points would give the remaining
// three quarters.
TEST(DeviceContext, ArcsRunCounterClockwiseOnTheScreen)
{
    Canvas canvas(50, 50);
    // From the ray east to the ray north: the upper right quarter.
    canvas.dc.Arc(0, 0, 41, 41, 40, 20, 20, 0);
    // The sides are bounded with a pixel or two of slack, since the test is about which quarter is
    // drawn and not about its exact pixels.
    const CRect quarter = canvas.InkBox();
    EXPECT_GE(quarter.left, 19);
    EXPECT_LE(quarter.bottom, 22);
    EXPECT_GE(quarter.right, 39);
    EXPECT_LE(quarter.top, 1);
    // Chord and pie are filled.
    Canvas filled(50, 50);
    filled.dc.SelectStockObject(BLACK_BRUSH);
    filled.dc.Pie(0, 0, 41, 41, 40, 20, 20, 0);
    // Seen from the centre, (26, 14) lies up and to the right, inside the wedge, and (14, 26) lies
    // in the opposite quarter.
    EXPECT_TRUE(filled.Inked(26, 14));
    EXPECT_FALSE(filled.Inked(14, 26));
    Canvas chord(50, 50);
    chord.dc.SelectStockObject(BLACK_BRUSH);
    chord.dc.Chord(0, 0, 41, 41, 40, 20, 20, 0);
    // The straight edge joins (40, 20) and (20, 0). The pixel (33, 8) lies between it and the
    // curve, while (22, 14) lies between it and the centre, where the pie would be filled but the
    // chord is not.
    EXPECT_TRUE(chord.Inked(33, 8));
    EXPECT_FALSE(chord.Inked(22, 14));
}

TEST(DeviceContext, DibSectionsAreTopDownWithPaddedRows)
{
    Canvas wide(3, 2, 24);
    DIBSECTION ds;
    ASSERT_EQ(int(sizeof ds), GetObject(wide.dib, sizeof ds, &ds));
    // Three pixels of 3 bytes make 9, and rows are padded to a multiple of 4, which gives 12 bytes
    // a row and 24 for the two rows.
    EXPECT_EQ(12, ds.dsBm.bmWidthBytes);
    EXPECT_EQ(24u, ds.dsBmih.biSizeImage);
    wide.dc.SetPixel(2, 1, RGB(1, 2, 3));
    const BYTE* row1 = GetDIBSectionRow(wide.dib, 1);
    // Row 1 follows row 0 in memory, so the section runs from the top down although its header
    // gave a positive height.
    ASSERT_EQ(static_cast<BYTE*>(wide.bits) + 12, row1);
    // Column 2 starts at byte 6, and the bytes are stored blue, green, red, so RGB(1, 2, 3) reads
    // as 3, 2, 1.
    EXPECT_EQ(3, row1[6]);
    EXPECT_EQ(2, row1[7]);
    EXPECT_EQ(1, row1[8]);
    // The section has rows 0 and 1 only, and asking for a row past the end gives null.
    EXPECT_EQ(nullptr, GetDIBSectionRow(wide.dib, 2));

    Canvas four(2, 2, 32);
    four.dc.SetPixel(1, 0, RGB(0x10, 0x20, 0x30));
    const BYTE* px = static_cast<BYTE*>(four.bits) + 4;
    EXPECT_EQ(0x30, px[0]);
    EXPECT_EQ(0x20, px[1]);
    EXPECT_EQ(0x10, px[2]);

    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biPlanes = 1;
    // The pointer starts as something other than null, so that the check below can see that a
    // refused call clears it.
    void* bits = &info;
    // Each entry breaks one rule: an empty side, a side of 16385 pixels, or a depth of 8 or 16
    // bits.
    const struct {
        LONG w, h;
        WORD bpp;
    } refused[] = {{0, 4, 32}, {4, 0, 32}, {16385, 1, 32}, {1, 16385, 32}, {4, 4, 8}, {4, 4, 16}};
    for (const auto& r : refused) {
        info.bmiHeader.biWidth = r.w;
        info.bmiHeader.biHeight = r.h;
        info.bmiHeader.biBitCount = r.bpp;
        EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) << r.w;
        EXPECT_EQ(nullptr, bits);
    }
}

TEST(DeviceContext, DibRowsFollowTheHeadersHeightSign)
{
    // Two rows of 32-bit pixels: red first in memory, then blue.
    const uint32_t pixels[] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    Canvas canvas(4, 4);
    // Bottom-up: the first row in memory is the bottom one.
    EXPECT_EQ(2, canvas.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY));
    EXPECT_EQ(RGB(0, 0, 255), canvas.dc.GetPixel(0, 0));
    EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(0, 1));
    // The same pixels are now read from the top down. They are drawn at x 2, beside the first
    // result and not over it.
    info.bmiHeader.biHeight = -2;
    EXPECT_EQ(2, canvas.dc.StretchDIBits(2, 0, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY));
    EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(2, 0));
    // Doubled by COLORONCOLOR stretching.
    canvas.dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_EQ(2, canvas.dc.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY));
    // The height is still negative, so red comes first: each source row fills two rows, red in 0
    // and 1 and blue in 2 and 3. The two pixels checked lie on either side of the change.
    EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(3, 1));
    EXPECT_EQ(RGB(0, 0, 255), canvas.dc.GetPixel(3, 2));
    // A source rectangle outside the DIB and a refused header fail.
    EXPECT_EQ(int(GDI_ERROR), canvas.dc.StretchDIBits(0, 0, 2, 2, 1, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY));
    info.bmiHeader.biBitCount = 8;
    EXPECT_EQ(int(GDI_ERROR), canvas.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY));

    // GetDIBits gives rows in the order the header asks.
    Canvas source(2, 2);
    source.dc.SetPixel(0, 0, RGB(255, 0, 0));
    source.dc.SetPixel(0, 1, RGB(0, 0, 255));
    BITMAPINFO out;
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    out.bmiHeader.biWidth = 2;
    out.bmiHeader.biHeight = 2;
    out.bmiHeader.biBitCount = 24;
    // Two pixels of 3 bytes make 6, padded to 8 bytes a row, so two rows fill the 16 bytes
    // exactly.
    BYTE rows[16] = {};
    ASSERT_EQ(2, source.dc.GetDIBits(source.dib, 0, 2, rows, &out, DIB_RGB_COLORS));
    EXPECT_EQ(255, rows[0]); // bottom row first: blue (B, G, R)
    // The second row in memory is the top one. It starts at byte 8, and red is the third byte of
    // its first pixel.
    EXPECT_EQ(255, rows[8 + 2]);
}

// Expected sizes come from the metrics and the extent of the font in use, not from fixed numbers,
// so the test does not depend on which font the machine provides.
TEST(DeviceContext, DrawTextLaysOutInTheRectangle)
{
    Canvas canvas(200, 80);
    CDC& dc = canvas.dc;
    dc.SetBkMode(TRANSPARENT);
    TEXTMETRICW tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    const CSize extent = dc.GetTextExtent(L"AB", 2);

    CRect calc(10, 10, 10, 10);
    // The & marks a prefix and takes no room, so the text measures as wide as AB. With DT_CALCRECT
    // the rectangle grows from its top left corner and nothing is painted, which keeps the canvas
    // blank for the ink check at the end.
    EXPECT_EQ(tm.tmHeight, dc.DrawText(L"A&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT));
    EXPECT_EQ(CRect(10, 10, 10 + extent.cx, 10 + tm.tmHeight), calc);
    CRect prefixed(10, 10, 10, 10);
    dc.DrawText(L"A&B", -1, &prefixed, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // With DT_NOPREFIX the & is a character like the others and makes the line wider.
    EXPECT_GT(prefixed.Width(), calc.Width());
    CRect lines(0, 0, 200, 0);
    // The pair \r\n counts as one line break, since two breaks would give three lines.
    EXPECT_EQ(2 * tm.tmHeight, dc.DrawText(L"AB\r\nCD", -1, &lines, DT_CALCRECT));
    // A narrow box breaks words onto lines of their own.
    CRect narrow(0, 0, extent.cx + 2, 0);
    // The box is two pixels wider than one AB, so each of the three words needs a line to itself.
    EXPECT_EQ(3 * tm.tmHeight, dc.DrawText(L"AB AB AB", -1, &narrow, DT_WORDBREAK | DT_CALCRECT));

    // Centred both ways: the ink sits about the middle of the box.
    CRect box(0, 0, 200, 80);
    EXPECT_EQ(tm.tmHeight, dc.DrawText(L"HH", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP));
    const CRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_NEAR(100, (ink.left + ink.right) / 2, 3);
    // Vertically the line box is centred and not the ink. Capitals leave the room for descenders
    // empty, so the ink may sit off the middle, by up to half a line here.
    EXPECT_NEAR(40, (ink.top + ink.bottom) / 2, tm.tmHeight / 2);
}

// A context can answer questions about its device from a second one. The test asks the same
// context before, during and after the attachment to show that its own answers are only covered
// over and not replaced.
TEST(DeviceContext, CapabilitiesComeFromTheAttributeContext)
{
    CDC output, plotter;
    output.CreateCompatibleDC(nullptr);
    plotter.CreateCompatibleDC(nullptr);
    DeviceCaps caps = DeviceCapsOf(DT_PLOTTER, 4000, 3048, 400, 400);
    caps.numColors = 2;
    plotter.SetDeviceCaps(caps);
    // 4000 pixels at 400 to the inch are 10 inches, which is 254 mm. 3048 pixels are 7.62 inches
    // or 193.548 mm, which is rounded to 194.
    EXPECT_EQ(254, caps.horzSize);
    EXPECT_EQ(194, caps.vertSize);
    EXPECT_EQ(DT_RASDISPLAY, output.GetDeviceCaps(TECHNOLOGY));
    output.SetAttribDC(plotter.GetSafeHdc());
    const struct {
        int index, value;
    } table[] = {{TECHNOLOGY, DT_PLOTTER}, {LOGPIXELSX, 400}, {LOGPIXELSY, 400}, {HORZRES, 4000}, {VERTRES, 3048},
                 {HORZSIZE, 254},         {VERTSIZE, 194},   {NUMCOLORS, 2}};
    for (const auto& row : table)
        EXPECT_EQ(row.value, output.GetDeviceCaps(row.index)) << row.index;
    output.ReleaseAttribDC();
    // Released, the context gives its own resolution again instead of the plotter's 400.
    EXPECT_EQ(96, output.GetDeviceCaps(LOGPIXELSX));
    CDC none;
    // A context that was never created has no device to ask and answers 0.
    EXPECT_EQ(0, none.GetDeviceCaps(LOGPIXELSX));

    // A memory DC reports the size of its bitmap.
    Canvas canvas(30, 20);
    EXPECT_EQ(30, canvas.dc.GetDeviceCaps(HORZRES));
    EXPECT_EQ(20, canvas.dc.GetDeviceCaps(VERTRES));
}

namespace {

// Logs what reaches it, one line per call.
class LogRecorder : public DCRecorder {
public:
    // The lines appear in the order of the calls, so comparing the whole list tests the order as
    // well as the operations.
    std::vector<std::string> log;
    void Add(const std::string& s) { log.push_back(s); }
    static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void SelectObject(const CGdiObject& obj) override
    {
        // Pens have object type 1 and brushes type 2. An object that is not a stock object shows
        // the index -1.
        Add("select " + std::to_string(obj.GetObjectType()) + " stock " + std::to_string(obj.StockIndex()));
    }
    void DeleteObject(const CGdiObject& obj) override { Add("delete " + std::to_string(obj.GetObjectType())); }
    void MoveTo(int x, int y) override { Add("move " + P(x, y)); }
    void LineTo(int x, int y) override { Add("line " + P(x, y)); }
    // Only the number of points is logged, so the log does not show whether the coordinates are
    // right.
    void Polyline(const POINT*, int n) override { Add("polyline " + std::to_string(n)); }
    void Polygon(const POINT*, int n) override { Add("polygon " + std::to_string(n)); }
    void PolyPolygon(const POINT*, const INT*, int n) override { Add("polypolygon " + std::to_string(n)); }
    void Rectangle(const RECT& r) override { Add("rectangle " + P(r.left, r.top) + " " + P(r.right, r.bottom)); }
    void Ellipse(const RECT&) override { Add("ellipse"); }
    void Arc(const RECT&, POINT, POINT) override { Add("arc"); }
    void Chord(const RECT&, POINT, POINT) override { Add("chord"); }
    void Pie(const RECT&, POINT, POINT) override { Add("pie"); }
    void SetPixel(int x, int y, COLORREF) override { Add("pixel " + P(x, y)); }
    void FillRect(const RECT&, const LOGBRUSH&) override { Add("fillrect"); }
    void ExtTextOut(int x, int y, UINT options, const RECT*, const wchar_t*, int n, const INT*) override
    {
        // The count and the options are written after the position, so a text of two characters
        // that is clipped to its rectangle ends in 2 4, where 4 is ETO_CLIPPED.
        Add("text " + P(x, y) + " " + std::to_string(n) + " " + std::to_string(options));
    }
    void BeginPath() override { Add("beginpath"); }
    void EndPath() override { Add("endpath"); }
    void AbortPath() override { Add("abortpath"); }
    void CloseFigure() override { Add("closefigure"); }
    void FillPath() override { Add("fillpath"); }
    void StrokePath() override { Add("strokepath"); }
    void StrokeAndFillPath() override { Add("strokeandfillpath"); }
    void SelectClipPath(int mode) override { Add("clippath " + std::to_string(mode)); }
    void ClearClip() override { Add("clearclip"); }
    void SetTextColor(COLORREF) override { Add("textcolor"); }
    void SetBkColor(COLORREF) override { Add("bkcolor"); }
    void SetBkMode(int m) override { Add("bkmode " + std::to_string(m)); }
    void SetROP2(int m) override { Add("rop2 " + std::to_string(m)); }
    void SetPolyFillMode(int m) override { Add("fillmode " + std::to_string(m)); }
    void SetStretchBltMode(int m) override { Add("stretchmode " + std::to_string(m)); }
    void SetMapMode(int m) override { Add("mapmode " + std::to_string(m)); }
    void SetWindowOrg(int x, int y) override { Add("windoworg " + P(x, y)); }
    void SetWindowExt(int x, int y) override { Add("windowext " + P(x, y)); }
    void SetViewportOrg(int x, int y) override { Add("viewportorg " + P(x, y)); }
    void SetViewportExt(int x, int y) override { Add("viewportext " + P(x, y)); }
    void SaveDC() override { Add("save"); }
    void RestoreDC(int level) override { Add("restore " + std::to_string(level)); }
    void StretchDIBits(int, int, int w, int h, int, int, int, int, const void*, const BITMAPINFO*, UINT,
                       DWORD) override
    {
        Add("stretchdibits " + P(w, h));
    }
    void BitBlt(int, int, int w, int h, const BITMAPINFO* info, const void*, DWORD) override
    {
        // A blit without a source passes a null header, so the source part is left out. Where
        // there is one, the sign of its height is kept and shows the order of the rows.
        Add("bitblt " + P(w, h) + (info ? " source " + P(info->bmiHeader.biWidth, info->bmiHeader.biHeight) : ""));
    }
    void StretchBlt(int, int, int w, int h, const BITMAPINFO*, const void*, int, int, DWORD) override
    {
        Add("stretchblt " + P(w, h));
    }
};

} // namespace

// While a recorder is set, operations go to it in place of the picture, but the state of the
// context still changes. The test checks all three: the log, the blank canvas and the state
// afterwards.
TEST(DeviceContext, RecorderGetsTheOperationsAndNothingIsPainted)
{
    Canvas canvas(40, 40);
    LogRecorder rec;
    CDC& dc = canvas.dc;
    dc.SetRecorder(&rec);
    {
        CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.MoveTo(1, 2);
        dc.LineTo(30, 2);
        dc.Rectangle(5, 5, 20, 20);
        // The local pen is replaced before the block ends. Its destruction then reaches the
        // recorder as a deletion, which is why "delete 1" follows "select 1 stock 7" in the
        // expected list.
        dc.SelectStockObject(BLACK_PEN);
    }
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SaveDC();
    dc.RestoreDC(-1);
    dc.BeginPath();
    dc.Rectangle(0, 0, 5, 5);
    dc.EndPath();
    dc.SelectClipPath(RGN_COPY);
    dc.SelectClipRgn(nullptr);
    RECT box{0, 0, 100, 20};
    // The text is passed on as one text operation with its final position and not as a layout
    // request. DT_NOCLIP is not given, so the clipping option goes with it.
    dc.DrawText(L"Ab", -1, &box, DT_SINGLELINE);
    dc.SetPixel(3, 4, RGB(0, 0, 0));
    Canvas source(3, 2);
    dc.BitBlt(0, 0, 3, 2, &source.dc, 0, 0, SRCCOPY);
    // A pattern fill arrives as a BitBlt without a source, which is the last line expected.
    dc.PatBlt(0, 0, 3, 2, PATCOPY);
    // The recorder is taken off before the checks. It is also destroyed before the canvas, whose
    // destructor still selects a bitmap.
    dc.SetRecorder(nullptr);

    const std::vector<std::string> expected = {
        "select 1 stock -1", "select 2 stock 5", "move 1,2", "line 30,2", "rectangle 5,5 20,20",
        "select 1 stock 7", "delete 1", "mapmode 8", "windowext 10,10", "save", "restore -1", "beginpath",
        "rectangle 0,0 5,5", "endpath", "clippath 5", "clearclip", "text 0,0 2 4", "pixel 3,4",
        "bitblt 3,2 source 3,-2", "bitblt 3,2",
    };
    EXPECT_EQ(expected, rec.log);
    EXPECT_EQ(CRect(), canvas.InkBox());
    // The context's own state moved on as usual.
    EXPECT_EQ(CPoint(30, 2), dc.GetCurrentPosition());
    EXPECT_EQ(MM_ANISOTROPIC, dc.GetMapMode());
}

TEST(DeviceContext, HandleObjectsAndBitmapSelection)
{
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    ASSERT_NE(nullptr, pen);
    LOGPEN lp;
    EXPECT_EQ(int(sizeof lp), GetObject(pen, sizeof lp, &lp));
    EXPECT_EQ(PS_DASH, lp.lopnStyle);
    EXPECT_TRUE(DeleteObject(pen));
    // Stock objects belong to the system, so deleting one is refused, and so is a null handle.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(DeleteObject(nullptr));

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 5, 4));
    // A new memory context already has a bitmap selected, so there is one to put back later.
    CBitmap* first = dc.SelectObject(&bitmap);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&bitmap, dc.GetCurrentObject(OBJ_BITMAP));
    dc.SelectStockObject(BLACK_BRUSH);
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(0, 0, 5, 4);
    EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(4, 3));
    // Deleting the bitmap while selected leaves the context safe.
    EXPECT_TRUE(bitmap.DeleteObject());
    dc.Rectangle(0, 0, 5, 4);
    // The selection still names the CBitmap object although its bitmap is gone, so the replaced
    // object is reported as usual.
    EXPECT_EQ(&bitmap, dc.SelectObject(first));
    EXPECT_EQ(CLR_INVALID, dc.GetPixel(0, 0));

    // Regions as clips.
    Canvas canvas(20, 20);
    CRgn a, b;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 15, 15));
    // The target is also one of the two operands, so both have to be read before the result is
    // stored. The union of two overlapping squares is not a rectangle, hence COMPLEXREGION.
    EXPECT_EQ(COMPLEXREGION, a.CombineRgn(&a, &b, RGN_OR));
    EXPECT_TRUE(a.PtInRegion(14, 14));
    EXPECT_FALSE(a.PtInRegion(15, 14));
    EXPECT_FALSE(a.PtInRegion(12, 2));
    canvas.dc.SelectClipRgn(&a);
    CBrush black(RGB(0, 0, 0));
    const RECT all{0, 0, 20, 20};
    canvas.dc.FillRect(&all, &black);
    EXPECT_TRUE(canvas.Inked(14, 14));
    // The point (12, 2) lies in the bounding box of the union but in neither square, so a clip
    // that used only the box would let ink through here.
    EXPECT_FALSE(canvas.Inked(12, 2));
    EXPECT_EQ(CRect(0, 0, 15, 15), canvas.InkBox());
}

namespace {

// One way to set up the context and draw a figure.
struct Figure {
    const char* name;
    std::function<void(CDC&)> draw;
};

// The caller owns the pen.
CPen* NewPen(int style, int width) { return new CPen(style, width, RGB(0, 0, 0)); }

} // namespace

TEST(DeviceContext, FiguresCutByThePictureKeepTheirPixels)
{
    // Each figure reaches out of a 40 x 30 picture; drawn again 100 pixels
    // in from the edges of a picture that holds it whole, the pixels the
    // small picture has must be the same.
    const POINT star[] = {{-20, 10}, {60, -15}, {25, 45}, {5, -25}, {55, 35}};
    const std::vector<Figure> figures = {
        {"line", [](CDC& dc) { dc.MoveTo(-37, -11); dc.LineTo(71, 52); }},
        {"steep line", [](CDC& dc) { dc.MoveTo(45, -60); dc.LineTo(3, 61); }},
        {"rectangle", [](CDC& dc) { dc.Rectangle(-7, 4, 33, 44); }},
        {"ellipse", [](CDC& dc) { dc.Ellipse(-30, -20, 70, 50); }},
        {"arc", [](CDC& dc) { dc.Arc(-40, -10, 40, 70, 80, 30, 0, -50); }},
        {"chord", [](CDC& dc) { dc.Chord(-30, -20, 70, 50, 70, 10, -30, 0); }},
        {"pie", [](CDC& dc) { dc.Pie(-30, -20, 70, 50, 50, -20, 0, 50); }},
        {"polygon", [&](CDC& dc) { dc.Polygon(star, 5); }},
        {"polyline", [&](CDC& dc) { dc.Polyline(star, 5); }},
    };
    // Covers solid and dashed one-pixel pens, the width 0, which also draws one pixel wide, and a
    // wide pen.
    const int pens[][2] = {{PS_SOLID, 1}, {PS_DASH, 1}, {PS_DOT, 0}, {PS_DASHDOT, 1}, {PS_DASHDOTDOT, 1}, {PS_SOLID, 3}};
    for (const Figure& f : figures) {
        for (const auto& [style, width] : pens) {
            // The large picture adds 100 pixels on each of the four sides, 40 + 200 by 30 + 200,
            // and each figure stays within that margin.
            Canvas small(40, 30), whole(240, 230);
            for (Canvas* c : {&small, &whole}) {
                std::unique_ptr<CPen> pen(NewPen(style, width));
                CBrush brush(RGB(128, 128, 128));
                c->dc.SelectObject(pen.get());
                c->dc.SelectObject(&brush);
                if (c == &whole)
                    c->dc.SetViewportOrg(100, 100);
                f.draw(c->dc);
                // The pen and the brush end with this loop body, so stock objects take their place
                // first. The origin goes back to zero because the comparison reads device pixels
                // through GetPixel.
                c->dc.SelectStockObject(BLACK_PEN);
                c->dc.SelectStockObject(WHITE_BRUSH);
                c->dc.SetViewportOrg(0, 0);
            }
            int differ = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    differ += small.dc.GetPixel(x, y) != whole.dc.GetPixel(x + 100, y + 100);
            int inked = 0;
            small.InkBox(&inked);
            EXPECT_EQ(0, differ) << f.name << " style " << style << " width " << width;
            // Two blank pictures would agree as well, so the small one must show some ink.
            EXPECT_GT(inked, 0) << f.name << " style " << style << " width " << width;
        }
    }
}

TEST(DeviceContext, FarFiguresCostWhatTheyDraw)
{
    // Lines and outlines a billion pixels long: only the part inside the
    // picture is walked, and dashes keep the phase of the whole line.
    constexpr int kFar = 1000000000;
    {
        Canvas canvas(40, 10);
        CPen dash(PS_DASH, 1, RGB(0, 0, 0));
        canvas.dc.SelectObject(&dash);
        canvas.dc.MoveTo(-kFar, 5);
        canvas.dc.LineTo(kFar, 5);
        int inked = 0;
        canvas.InkBox(&inked);
        int expected = 0;
        for (int x = 0; x < 40; ++x) {
            // 18 on, 6 off, counted from the line's start.
            const bool on = (int64_t(x) + kFar) % 24 < 18;
            // At x 0 the distance is 1,000,000,000, which leaves 16 when divided by 24. So columns
            // 0 and 1 are still on, 2 to 7 are off, and the next dash starts at column 8.
            expected += on;
            EXPECT_EQ(on, canvas.Inked(x, 5)) << x;
        }
        EXPECT_EQ(expected, inked);
        canvas.dc.SelectStockObject(BLACK_PEN);
    }
    {
        Canvas canvas(40, 30);
        canvas.dc.MoveTo(-kFar, -kFar + 3);
        canvas.dc.LineTo(kFar, kFar + 3);
        int inked = 0;
        canvas.InkBox(&inked);
        // The line follows y = x + 3, and the last row is 29, so columns 0 to 26 are inked.
        EXPECT_EQ(27, inked);
        for (int x = 0; x < 27; ++x)
            EXPECT_TRUE(canvas.Inked(x, x + 3)) << x;
    }
    {
        Canvas canvas(40, 30);
        canvas.dc.SelectStockObject(NULL_BRUSH);
        canvas.dc.Rectangle(-kFar, 2, kFar, 8);
        int inked = 0;
        EXPECT_EQ(CRect(0, 2, 40, 8), canvas.InkBox(&inked));
        // Only the top edge in row 2 and the bottom edge in row 7 cross the picture, with 40
        // pixels each. The sides are far outside.
        EXPECT_EQ(80, inked);
    }
    {
        // The picture lies inside the ellipse and far from its outline.
        Canvas canvas(40, 30);
        canvas.dc.SelectStockObject(BLACK_BRUSH);
        CPen dot(PS_DOT, 1, RGB(0, 0, 0));
        canvas.dc.SelectObject(&dot);
        canvas.dc.Ellipse(-kFar, -kFar, kFar, kFar);
        // Both rays are given by the centre itself, so they have no direction. Neither this call
        // nor the Pie below may disturb the fill.
        canvas.dc.Arc(-kFar, -kFar, kFar, kFar, 0, 0, 0, 0);
        CPen wide(PS_SOLID, 5, RGB(0, 0, 0));
        canvas.dc.SelectObject(&wide);
        canvas.dc.Ellipse(-kFar, -kFar, kFar, kFar);
        canvas.dc.Pie(-kFar, -kFar, kFar, kFar, 0, 0, 0, 0);
        canvas.dc.SelectStockObject(BLACK_PEN);
        int inked = 0;
        canvas.InkBox(&inked);
        // The first ellipse fills the picture black, and all 1200 pixels must still be so after
        // the other figures.
        EXPECT_EQ(40 * 30, inked);
    }
}

TEST(DeviceContext, ExtremeIntegersDrawWithoutOverflow)
{
    // Every figure and blit at the ends of the int range, in plain and in
    // scaling mappings: no undefined arithmetic (the sanitizer stops the
    // test); in the plain mapping the pixels inked are counted (-1: not).
    const int lo = INT_MIN, hi = INT_MAX;
    struct Case {
        Figure figure;
        // The pixels expected on a canvas of 20 x 10 in the plain mapping, so 200 means all of
        // them.
        int inked;
    };
    // The blits take a corner and a size, so their far edge is a sum that can leave the int range:
    // 5 + INT_MAX lies above it and INT_MIN - 5 below. The one from (5, 5) must cover the 15 x 5
    // pixels that remain, which makes 75, and the one before the start none.
    const std::vector<Case> cases = {
        {{"ellipse", [=](CDC& dc) { dc.Ellipse(lo, lo, hi, hi); }}, 200},
        {{"rectangle", [=](CDC& dc) { dc.Rectangle(lo, lo, hi, hi); }}, 200},
        {{"pie", [=](CDC& dc) { dc.Pie(lo, lo, hi, hi, lo, hi, hi, lo); }}, 200},
        {{"chord", [=](CDC& dc) { dc.Chord(lo, lo, hi, hi, hi, hi, lo, hi); }}, -1},
        {{"arc", [=](CDC& dc) { dc.Arc(lo, lo, hi, hi, hi, 0, lo, 0); }}, 0},
        {{"polygon", [=](CDC& dc) {
              const POINT pts[] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
              dc.Polygon(pts, 4);
          }}, 200},
        {{"fill", [=](CDC& dc) {
              const RECT r{lo, lo, hi, hi};
              dc.FillSolidRect(&r, RGB(0, 0, 0));
          }}, 200},
        {{"pattern blit", [=](CDC& dc) { dc.PatBlt(lo / 2, lo / 2, hi, hi, BLACKNESS); }}, 200},
        {{"pattern blit past the end", [=](CDC& dc) { dc.PatBlt(5, 5, hi, hi, BLACKNESS); }}, 75},
        {{"pattern blit before the start", [=](CDC& dc) { dc.PatBlt(lo, lo, -5, -5, BLACKNESS); }}, 0},
    };
    // The plain mapping must stay first, because the counts are compared only for index 0.
    const auto mappings = std::vector<std::function<void(CDC&)>>{
        [](CDC&) {},
        [=](CDC& dc) {
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(1, 1);
            // A scale of INT_MAX turns coordinates near the ends of the range into products close
            // to 2 to the power of 62, far beyond an int.
            dc.SetViewportExt(hi, hi);
        },
        [=](CDC& dc) {
            dc.SetMapMode(MM_ISOTROPIC);
            // INT_MIN as an extent has no positive counterpart in an int, so taking its absolute
            // value in int arithmetic would overflow.
            dc.SetWindowExt(lo, 3);
            dc.SetViewportExt(hi, lo);
        },
    };
    for (size_t m = 0; m < mappings.size(); ++m) {
        for (const Case& c : cases) {
            Canvas canvas(20, 10);
            canvas.dc.SelectStockObject(BLACK_BRUSH);
            mappings[m](canvas.dc);
            c.figure.draw(canvas.dc);
            int inked = 0;
            canvas.InkBox(&inked);
            if (m == 0 && c.inked >= 0) {
                EXPECT_EQ(c.inked, inked) << c.figure.name;
            }
        }
        Canvas canvas(20, 10);
        mappings[m](canvas.dc);
        canvas.dc.MoveTo(lo, lo);
        // The distance from one end to the other is 4,294,967,295, which does not fit an int. No
        // pixels are compared here; the calls only have to finish.
        canvas.dc.LineTo(hi, hi);
        canvas.dc.LineTo(lo, 0);
        POINT p{hi, lo};
        canvas.dc.LPtoDP(&p);
        canvas.dc.DPtoLP(&p);
        canvas.dc.SetPixel(hi, lo, RGB(0, 0, 0));
    }
}

// A whole DIB landing at its own size is drawn as it stands; a mirrored,
// clipped, bottom-up or partial source still lands pixel for pixel where
// its rectangle says.
TEST(DeviceContext, StretchDIBitsOfAWholeSourceAtItsSize)
{
    // Three columns, two rows (bytes B, G, R, 0): red, green, blue over
    // white, black, grey.
    const uint32_t bits[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00808080};
    const COLORREF colours[] = {RGB(255, 0, 0),     RGB(0, 255, 0), RGB(0, 0, 255),
                                RGB(255, 255, 255), RGB(0, 0, 0),   RGB(128, 128, 128)};
    struct Case {
        int x, y, w, h, xSrc, ySrc, wSrc, hSrc;
        bool bottomUp;
        // The canvas pixel of source pixel (column c, row r counted in
        // memory order): x0 + dx c, y0 + dy r.
        int x0, dx, y0, dy;
    };
    // In the mirrored case red, in column 0, lands at 3 - 0 = 3 and blue, in column 2, at 3 - 2 =
    // 1. In the partial case column 0 would land at x 0, left of the destination, and the loop
    // below skips it.
    const Case cases[] = {
        {1, 1, 3, 2, 0, 0, 3, 2, false, 1, 1, 1, 1},    // whole, at its size
        {-1, 1, 3, 2, 0, 0, 3, 2, false, -1, 1, 1, 1},  // whole, clipped on the left
        {1, 1, 3, 2, 3, 0, -3, 2, false, 3, -1, 1, 1},  // mirrored
        {1, 1, 3, 2, 0, 0, 3, 2, true, 1, 1, 2, -1},    // bottom-up rows
        {1, 1, 2, 2, 1, 0, 2, 2, false, 0, 1, 1, 1},    // a part of it
    };
    // Source and destination have the same size, so the smoothing mode must give exactly the same
    // pixels as the plain one.
    for (const int mode : {COLORONCOLOR, HALFTONE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << c.x << " width " << c.wSrc
                                            << " xSrc " << c.xSrc << (c.bottomUp ? " bottom-up" : ""));
            BITMAPINFO info;
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = 3;
            info.bmiHeader.biHeight = c.bottomUp ? 2 : -2;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            Canvas canvas(6, 4);
            canvas.dc.SetStretchBltMode(mode);
            EXPECT_EQ(2, canvas.dc.StretchDIBits(c.x, c.y, c.w, c.h, c.xSrc, c.ySrc, c.wSrc, c.hSrc, bits, &info,
                                                 DIB_RGB_COLORS, SRCCOPY));
            int drawn = 0;
            for (int r = 0; r < 2; ++r) {
                for (int col = 0; col < 3; ++col) {
                    const int x = c.x0 + c.dx * col, y = c.y0 + c.dy * r;
                    // Skips the source columns that the case leaves out and those cut off by the
                    // left edge of the picture.
                    if (x < c.x || x >= c.x + c.w || x < 0)
                        continue;
                    EXPECT_EQ(colours[r * 3 + col], canvas.dc.GetPixel(x, y)) << col << " " << r;
                    ++drawn;
                }
            }
            // The clipped and the partial case each show two columns of two rows, which is the
            // smallest number here. Without this check, a case that skipped all its pixels would
            // pass.
            EXPECT_GE(drawn, 4);
            // Nothing lands outside the destination.
            EXPECT_EQ(RGB(255, 255, 255), canvas.dc.GetPixel(5, 3));
            EXPECT_EQ(RGB(255, 255, 255), canvas.dc.GetPixel(c.x + c.w, 1));
        }
    }
}

TEST(DeviceContext, StretchDIBitsRefusesSourcesPastTheIntRange)
{
    Canvas canvas(8, 8);
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const std::vector<uint32_t> bits(16, 0);
    struct Case {
        int xSrc, ySrc, wSrc, hSrc;
    };
    // The corner plus the size must stay within the int range: INT_MAX + 4 lies above it and
    // INT_MIN - 4 below. A size of INT_MIN cannot be negated in an int, so it is refused too.
    const Case refused[] = {{INT_MAX, 0, 4, 4}, {0, INT_MAX, 4, 4}, {0, 0, INT_MIN, 4},
                            {0, 0, 4, INT_MIN}, {INT_MIN, 0, -4, 4}, {0, INT_MIN, 4, INT_MIN}};
    for (const Case& c : refused) {
        EXPECT_EQ(int(GDI_ERROR), canvas.dc.StretchDIBits(0, 0, 8, 8, c.xSrc, c.ySrc, c.wSrc, c.hSrc, bits.data(),
                                                          &info, DIB_RGB_COLORS, SRCCOPY))
            << c.xSrc << " " << c.ySrc << " " << c.wSrc << " " << c.hSrc;
    }
    // Negative sizes alone are accepted: from 4 back by 4 covers the whole source, mirrored both
    // ways. The pixels are zero and so draw black, which shows as ink on the white canvas.
    EXPECT_EQ(4, canvas.dc.StretchDIBits(0, 0, 8, 8, 4, 4, -4, -4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY));
    EXPECT_TRUE(canvas.Inked(3, 3));
}

TEST(DeviceContext, FontsOfExtremeWeightAndEscapementDraw)
{
    // The same value goes into the weight and the escapement. Escapement counts tenths of a
    // degree, so 3600 is one full turn.
    const LONG values[] = {INT_MIN, -1, 0, 3600, INT_MAX};
    for (LONG v : values) {
        Canvas canvas(60, 40);
        LOGFONTW lf{};
        // A negative height asks for the height of the characters and not of the whole cell.
        lf.lfHeight = -16;
        lf.lfWeight = v;
        lf.lfEscapement = v;
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        canvas.dc.SelectObject(&font);
        TEXTMETRICW tm;
        ASSERT_TRUE(canvas.dc.GetTextMetrics(&tm)) << v;
        EXPECT_GT(tm.tmHeight, 0) << v;
        canvas.dc.SetBkMode(TRANSPARENT);
        // Only success is checked, because the text may be turned to any angle and its pixels are
        // not known beforehand.
        EXPECT_TRUE(canvas.dc.TextOut(20, 15, L"Ab", 2)) << v;
        // The font is destroyed before the canvas, so it must not stay selected.
        canvas.dc.SelectStockObject(SYSTEM_FONT);
    }
}

namespace {

// The pixels of a text drawn in black on white with a font of the height.
std::vector<COLORREF> TextPixels(LONG height, const std::wstring& text, CRect* box = nullptr)
{
    Canvas canvas(64, 48);
    LOGFONTW lf{};
    lf.lfHeight = height;
    CFont font;
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so failures are reported with EXPECT and the function goes on.
    EXPECT_TRUE(font.CreateFontIndirect(&lf));
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    EXPECT_TRUE(canvas.dc.TextOut(2, 2, text.c_str(), int(text.size())));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.push_back(canvas.dc.GetPixel(x, y));
    if (box)
        *box = canvas.InkBox();
    // The canvas outlives the font, so a stock font takes its place first.
    canvas.dc.SelectStockObject(SYSTEM_FONT);
    return pixels;
}

} // namespace

TEST(DeviceContext, GlyphsDrawnAgainDrawTheirOwnFontsPixels)
{
    // Heights no other test draws with, so that the first draws make the
    // glyphs: each font keeps its own shapes, drawn again to the pixel.
    CRect small, large;
    const std::vector<COLORREF> first = TextPixels(-11, L"IlI", &small);
    const std::vector<COLORREF> second = TextPixels(-37, L"IlI", &large);
    // The two fonts must differ clearly in size, or the repeated draws below could not show that
    // each one gets its own glyphs. The heights are in the ratio 37 to 11, so twice the height
    // leaves some slack.
    EXPECT_GT(large.Height(), 2 * small.Height());
    EXPECT_EQ(first, TextPixels(-11, L"IlI"));
    // By now both fonts have drawn the same letters, so a glyph kept under its letter alone would
    // come back in the wrong size here or in the line above.
    EXPECT_EQ(second, TextPixels(-37, L"IlI"));
}

TEST(DeviceContext, TextOfMoreGlyphsThanAreKeptDrawsAsBefore)
{
    // More distinct characters than the glyphs a process keeps, in one run
    // and twice: the text drawn before and after stays the same.
    std::wstring many;
    // The run covers 2600 characters from 0x4E00 up to 0x5827. The character 0x65E5 in the short
    // text lies beyond it, so the long run does not bring it back.
    for (wchar_t c = 0x4E00; c < 0x4E00 + 2600; ++c)
        many += c;
    const std::vector<COLORREF> before = TextPixels(-13, L"A\u65E5B");
    const std::vector<COLORREF> longRun = TextPixels(-13, many);
    // The run is much wider than the 64 pixels of the canvas, so the comparison sees its
    // beginning, whose glyphs were followed by well over two thousand others.
    EXPECT_EQ(longRun, TextPixels(-13, many));
    EXPECT_EQ(before, TextPixels(-13, L"A\u65E5B"));
}

TEST(DeviceContext, StretchesFarPastThePictureMakeOnlyWhatShows)
{
    // A 2 x 2 DIB of four colours stretched to 200,000 pixels a side with
    // the picture at its middle: the colours meet there, and only the part
    // in the picture is made.
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // Blue, green / red, black (bytes B, G, R, 0).
    const uint32_t bits[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00000000};
    constexpr int kHalf = 100000;
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        Canvas canvas(8, 8), source(2, 2);
        canvas.dc.SetStretchBltMode(mode);
        // Each source pixel becomes 100,000 pixels wide and high, and the destination starts at 4
        // - 100,000, so the colours change exactly between 3 and 4 in both directions. The four
        // pixels checked surround that point and must be unmixed in both modes.
        EXPECT_EQ(2, canvas.dc.StretchDIBits(4 - kHalf, 4 - kHalf, 2 * kHalf, 2 * kHalf, 0, 0, 2, 2, bits, &info,
                                             DIB_RGB_COLORS, SRCCOPY));
        EXPECT_EQ(RGB(0, 0, 255), canvas.dc.GetPixel(3, 3)) << mode;
        EXPECT_EQ(RGB(0, 255, 0), canvas.dc.GetPixel(4, 3)) << mode;
        EXPECT_EQ(RGB(255, 0, 0), canvas.dc.GetPixel(3, 4)) << mode;
        EXPECT_EQ(RGB(0, 0, 0), canvas.dc.GetPixel(4, 4)) << mode;
        // Mirrored by a negative width, through a blit from a context.
        source.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
        Canvas mirrored(8, 8);
        mirrored.dc.SetStretchBltMode(mode);
        // The destination starts at its right edge, 4 + 100,000, and runs left, so the first
        // source column lands right of the middle.
        EXPECT_TRUE(mirrored.dc.StretchBlt(4 + kHalf, 4 - kHalf, -2 * kHalf, 2 * kHalf, &source.dc, 0, 0, 2, 2,
                                           SRCINVERT));
        // White inverted by blue (mirrored from the left) and by green.
        EXPECT_EQ(RGB(255, 255, 0), mirrored.dc.GetPixel(4, 3)) << mode;
        EXPECT_EQ(RGB(255, 0, 255), mirrored.dc.GetPixel(3, 3)) << mode;
    }
}
