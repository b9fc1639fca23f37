// Drawing through the device context onto pictures, judged by Qt and by
// FreeType read directly.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "geometry/GlyphOutline.h"
#include "platform/CDCTarget.h"

namespace {

// FreeTypeText reads its glyphs from this file, so the outline comparison holds only where the
// face name set in Params resolves to the same font.
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

QImage WhiteImage(int w, int h)
{
    // The constructor leaves the pixels uninitialised; without the fill, stray dark values would
    // count as ink.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool Inked(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// The box of the inked pixels; empty when there are none.
QRect InkBox(const QImage& img)
{
    // A null QRect united with the first inked pixel yields just that pixel's box, so the start
    // value does not drag the result to (0, 0).
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Inked(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

int InkCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Inked(img, x, y);
    return n;
}

// Pixels of a whose state (inked or not) no pixel of b within one pixel
// shares, counted both ways: edges that differ by a pixel count nothing.
int FarPixels(const QImage& a, const QImage& b)
{
    // Neighbours outside q are skipped, so a corner pixel has four candidates instead of nine.
    const auto far = [](const QImage& p, const QImage& q, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (q.valid(x + dx, y + dy) && Inked(q, x + dx, y + dy) == Inked(p, x, y))
                    return false;
        return true;
    };
    int n = 0;
    // Both pictures must have the same size, since (x, y) is read from each without a check. One
    // inked pixel in a over a blank b counts 1: a's pixel finds no ink in b, while b's white pixel
    // there finds white neighbours in a.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += far(a, b, x, y) + far(b, a, x, y);
    return n;
}

// The text's outlines as FreeType gives them at the em size, laid out by
// rounded advances and centred on anchor as the outline functions place
// them (the extent holds the origin; y turned down).
QPainterPath FreeTypeText(const std::wstring& text, int em, QPointF anchor)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    QPainterPath path;
    // A missing font gives an empty path, which the ink count check in the calling test then
    // catches.
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kIpaGothic, 0, &face) != 0)
        return path;
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel, so em 72 gives an em of 72
    // pixels.
    FT_Set_Char_Size(face, 0, em * 64, 72, 72);
    double pen = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const wchar_t ch : text) {
        // Without hinting the outline is not fitted to the pixel grid; refusing bitmaps keeps an
        // embedded one from taking the outline's place.
        FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        FT_Outline& o = face->glyph->outline;
        FT_BBox box;
        // This is the exact box of the curves; a box of the control points could be larger and
        // would shift the centre.
        FT_Outline_Get_BBox(&o, &box);
        minX = std::min(minX, pen + box.xMin / 64.0);
        maxX = std::max(maxX, pen + box.xMax / 64.0);
        minY = std::min(minY, box.yMin / 64.0);
        maxY = std::max(maxY, box.yMax / 64.0);
        struct Ctx {
            QPainterPath* path;
            double dx;
        } ctx{&path, pen};
        // Being static, the struct starts zeroed, so shift and delta stay 0 and the callbacks get
        // plain 26.6 coordinates. The lambdas capture nothing, as they must convert to C function
        // pointers; path and pen offset travel through ctx.
        static FT_Outline_Funcs funcs;
        // FreeType reports no end of contour, so each move closes the one before it; the last is
        // closed after the decomposition.
        funcs.move_to = [](const FT_Vector* to, void* c) {
            auto* x = static_cast<Ctx*>(c);
            x->path->closeSubpath();
            x->path->moveTo(to->x / 64.0 + x->dx, to->y / 64.0);
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* c) {
            auto* x = static_cast<Ctx*>(c);
            x->path->lineTo(to->x / 64.0 + x->dx, to->y / 64.0);
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* k, const FT_Vector* to, void* c) {
            auto* x = static_cast<Ctx*>(c);
            x->path->quadTo(k->x / 64.0 + x->dx, k->y / 64.0, to->x / 64.0 + x->dx, to->y / 64.0);
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* k1, const FT_Vector* k2, const FT_Vector* to, void* c) {
            auto* x = static_cast<Ctx*>(c);
            x->path->cubicTo(k1->x / 64.0 + x->dx, k1->y / 64.0, k2->x / 64.0 + x->dx, k2->y / 64.0,
                             to->x / 64.0 + x->dx, to->y / 64.0);
            return 0;
        };
        FT_Outline_Decompose(&o, &funcs, &ctx);
        path.closeSubpath();
        // The linear advance is 16.16 fixed point; 36.4 pixels moves the pen by 36.
        pen += std::lround(face->glyph->linearHoriAdvance / 65536.0);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    // Maps y to anchor.y + cy - y. With an extent from -8 to 64, cy is 28, and for anchor y 60 the
    // top lands on 24 and the bottom on 96, midway about 60.
    QTransform place(1, 0, 0, -1, anchor.x() - cx, anchor.y() + cy);
    path = place.map(path);
    path.setFillRule(Qt::WindingFill);
    return path;
}

// GDI's filled polygon: aliased, outlined with a one-pixel pen.
QImage Filled(const QPainterPath& path, int w, int h)
{
    QImage img = WhiteImage(w, h);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::black);
    p.drawPath(path);
    return img;
}

TextOutlineParams Params(const std::wstring& text, int height, P2 anchor)
{
    TextOutlineParams t;
    t.text = text;
    t.height = height;
    t.anchor = anchor;
    t.face = L"ＭＳ ゴシック";
    t.weight = FW_NORMAL;
    return t;
}

} // namespace

TEST(DrawTest, DrawTextOutlineMatchesFreeTypesOwnOutline)
{
    const int w = 260, h = 120;
    QImage img = WhiteImage(w, h);
    CDC dc;
    AttachPaintDevice(dc, &img);
    CBrush black(RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.SetPolyFillMode(WINDING);
    // By the GDI convention a negative height is the em height, so -72 matches the em of 72 passed
    // to FreeTypeText.
    ASSERT_EQ(DrawTextOutline(&dc, Params(L"Aあ漢", -72, {130, 60})), 1);

    const QImage want = Filled(FreeTypeText(L"Aあ漢", 72, {130, 60}), w, h);
    const int ink = InkCount(want);
    // Stops on an empty or nearly empty reference, where the tolerance would shrink towards 0 and
    // the comparison would prove little.
    ASSERT_GT(ink, 2000);
    // Coordinates are truncated to whole pixels and curves flattened: the
    // pictures may differ by a pixel along the edges only.
    const int tolerance = ink / 200;
    EXPECT_LE(FarPixels(img, want), tolerance);
    // The tolerance still sees a shape two pixels off.
    const QImage shifted = Filled(FreeTypeText(L"Aあ漢", 72, {132, 60}), w, h);
    EXPECT_GT(FarPixels(img, shifted), 10 * tolerance);
}

TEST(DrawTest, PolyPolygonFollowsTheFillMode)
{
    // Both squares run the same way round, so (30, 30) has winding number 2: even, hence a hole
    // for ALTERNATE, but nonzero and filled for WINDING. (15, 15) lies in the outer square only
    // and is filled either way.
    const POINT pts[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {20, 20}, {40, 20}, {40, 40}, {20, 40}};
    const INT counts[] = {4, 4};
    for (const int mode : {ALTERNATE, WINDING}) {
        QImage img = WhiteImage(60, 60);
        CDC dc;
        AttachPaintDevice(dc, &img);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectStockObject(BLACK_BRUSH);
        dc.SetPolyFillMode(mode);
        ASSERT_TRUE(dc.PolyPolygon(pts, counts, 2));
        EXPECT_EQ(dc.GetPixel(15, 15), RGB(0, 0, 0)) << mode;
        EXPECT_EQ(dc.GetPixel(30, 30), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255)) << mode;
        EXPECT_EQ(dc.GetPixel(55, 55), RGB(255, 255, 255)) << mode;
    }
}

TEST(DrawTest, FailedCharactersAreNeverDrawn)
{
    // A context that can give no outline at all.
    class NoGlyphDC : public CDC {
    public:
        DWORD GetGlyphOutline(UINT, UINT, GLYPHMETRICS*, DWORD, void*, const MAT2*) const override
        {
            return GDI_ERROR;
        }
    };
    QImage img = WhiteImage(200, 60);
    NoGlyphDC dc;
    AttachPaintDevice(dc, &img);
    // The result is 1 even though no glyph has an outline, so only the picture can show that
    // nothing was drawn.
    EXPECT_EQ(DrawTextOutline(&dc, Params(L"AB", 40, {100, 30})), 1);
    EXPECT_TRUE(InkBox(img).isEmpty()) << "nothing, not even an error text, lands in the picture";
}

TEST(DrawTest, LongTextsAreDrawnWhole)
{
    // 150 kanji: well above 9,999 points and 500 contours.
    const std::wstring text(150, L'漢');
    CDC probe;
    probe.CreateCompatibleDC(nullptr);
    CUIntArray counts;
    P2A points;
    GlyphOutlinePoints(&probe, {0, 0}, 0, text, L"IPAGothic", counts, points, -8, 0, 0, 0, FW_NORMAL);
    // Confirms that the text really passes the sizes under test: 150 characters need on average at
    // least 67 points and 4 contours each.
    ASSERT_GT(points.GetSize(), 9999);
    ASSERT_GE(counts.GetSize(), 500);

    QImage img = WhiteImage(1300, 30);
    CDC dc;
    AttachPaintDevice(dc, &img);
    // At em 8 each full-width character advances 8 pixels, 1200 in all; centred on 650 the text
    // spans about 50 to 1250. The limits below leave ten pixels at either end, so losing a few
    // characters there fails.
    ASSERT_EQ(DrawTextOutline(&dc, Params(text, -8, {650, 15})), 1);
    const QRect box = InkBox(img);
    EXPECT_LT(box.left(), 60);
    EXPECT_GT(box.right(), 1240);
}

TEST(DrawTest, TextOutStaysInsideItsMeasuredCell)
{
    struct Case {
        // In tenths of a degree, counterclockwise: 900 is a quarter turn.
        LONG escapement;
        bool upward;
    } cases[] = {{0, false}, {900, true}};
    for (const Case& c : cases) {
        QImage img = WhiteImage(200, 200);
        CDC dc;
        AttachPaintDevice(dc, &img);
        LOGFONTW lf;
        lf.lfHeight = -24;
        lf.lfEscapement = c.escapement;
        std::wcscpy(lf.lfFaceName, L"ＭＳ ゴシック");
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        ASSERT_TRUE(dc.TextOut(100, 100, L"漢A", 2));
        // The extent is measured along the text even when it is turned, so the upward cell swaps
        // the sides: 36 by 24 would cover x 100 to 123 and y 64 to 99.
        const CSize size = dc.GetTextExtent(L"漢A", 2);
        const QRect box = InkBox(img);
        ASSERT_FALSE(box.isEmpty());
        // The cell runs right from (100, 100), or up when turned a quarter.
        const QRect cell = c.upward ? QRect(100, 100 - size.cx, size.cy, size.cx) : QRect(100, 100, size.cx, size.cy);
        EXPECT_TRUE(cell.adjusted(-1, -1, 1, 1).contains(box)) << c.escapement;
        // Containment alone would pass for a mere speck, so the ink's box must also exceed a
        // quarter of the cell.
        EXPECT_GT(box.width() * box.height(), size.cx * size.cy / 4) << c.escapement;
    }
}
