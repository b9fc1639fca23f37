/*
 * Carries out GDI-style device context calls with Qt. Logical coordinates are mapped to device
 * pixels, then CDCImpl draws on the selected bitmap or, without one, on the attached device. An
 * open path collects figures instead of drawing them, and a set recorder receives drawing calls in
 * place of the pixels. Selected pens, brushes and fonts are copied into the context, and drawing
 * reads those copies. Paint, DrawCosmeticDirect and SetPixel note what they may change in Target,
 * from where TakeTouchedRect and TakeTouchedRegion collect it. Drawing needs a handle first, from
 * AttachPaintDevice or CreateCompatibleDC.
 */
#include "platform/CDC.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/CDCTarget.h"
#include "platform/DCRecorder.h"
#include "platform/FontEngine.h"
#include "platform/IntCast.h"
#include "platform/LastError.h"
#include "platform/Rle8.h"
#include "platform/WinError.h"
#include "platform/TTOutline.h"

// The surface behind a context. An attached device and a selected bitmap can both be set; the
// bitmap then wins, and the device shows again once the bitmap is deselected.
struct CDC::Target {
    // An attached picture, or the selected bitmap's pixels.
    QPaintDevice* device = nullptr;
    // Shared ownership keeps the pixels alive while they are selected, even if the CBitmap lets go
    // of them.
    std::shared_ptr<CBitmap::Data> bitmap;
    QPaintDevice* Device() const { return bitmap ? static_cast<QPaintDevice*>(&bitmap->image) : device; }
    // Null for an attached device that is not a QImage. Work that has to read or write single
    // pixels checks for this and gives up or leaves the drawing to a painter.
    QImage* Image() const { return bitmap ? &bitmap->image : dynamic_cast<QImage*>(device); }
    // The pixels drawing may have changed since TakeTouchedRect.
    QRect touched;
    // The same, tile by tile: a long thin figure (a diagonal line) touches
    // a few tiles of its bounding rectangle.
    struct Tiles {
        // Tiles are 1 << 5 = 32 pixels a side: pixel (70, 33) lies in column 2, row 1.
        static constexpr int kShift = 5;
        int cols = 0, rows = 0;
        // One byte per tile, row after row; 1 marks a touched tile.
        std::vector<uint8_t> set;
        void Fit(const QSize& size)
        {
            // Rounded up so that a partial tile at the edge counts: a picture of 100 x 40 has 4 x
            // 2 tiles. Only a change in these counts drops the marks, so Fit may run before every
            // Mark at little cost.
            const int c = (size.width() + (1 << kShift) - 1) >> kShift, r = (size.height() + (1 << kShift) - 1) >> kShift;
            if (c != cols || r != rows) {
                cols = c;
                rows = r;
                set.assign(size_t(c) * size_t(r), 0);
            }
        }
        // r lies inside the picture.
        void Mark(const QRect& r)
        {
            // QRect's right and bottom are the last pixels inside, so both ends of each loop are
            // included.
            for (int y = r.top() >> kShift; y <= r.bottom() >> kShift; ++y)
                std::fill_n(set.begin() + ptrdiff_t(y) * cols + (r.left() >> kShift),
                            (r.right() >> kShift) - (r.left() >> kShift) + 1, uint8_t(1));
        }
        void MarkPixel(int x, int y) { set[size_t(y >> kShift) * size_t(cols) + size_t(x >> kShift)] = 1; }
        // The runs of marked tiles, row by row, within bounds; all cleared.
        QRegion Take(const QRect& bounds)
        {
            std::vector<QRect> rects;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    if (!set[size_t(y) * cols + x])
                        continue;
                    // Extends the run while tiles are marked and clears them on the way. Marked
                    // tiles 1 to 3 give one rectangle from x = 32, 96 wide.
                    int end = x;
                    while (end < cols && set[size_t(y) * cols + end])
                        set[size_t(y) * cols + end++] = 0;
                    // Cut to the bounds, since a tile reaches past the pixels that were touched
                    // and, at the edges, past the picture.
                    const QRect run = QRect(x << kShift, y << kShift, (end - x) << kShift, 1 << kShift) & bounds;
                    if (!run.isEmpty())
                        rects.push_back(run);
                    // The loop's own step then passes the tile at end, which is known to be clear
                    // or beyond the row.
                    x = end;
                }
            QRegion region;
            for (const QRect& r : rects)
                region += r;
            return region;
        }
    } tiles;
    void Touch(const QRect& r, const QSize& size)
    {
        // Mark does no range check, so callers cut r to the picture first, and Fit must come
        // before Mark so that the tile array has the right size.
        if (r.isEmpty())
            return;
        touched |= r;
        tiles.Fit(size);
        tiles.Mark(r);
    }
};

struct CDC::Extra {
    // What SaveDC puts by. The objects are kept as descriptions, so a restore works even when the
    // objects once selected are gone.
    struct Saved {
        State state;
        LOGPEN pen;
        LOGBRUSH brush;
        LOGFONTW font;
        // Addresses only, put back so that the next SelectObject can return the object selected at
        // the time of the save.
        CGdiObject* selected[3] = {};
        // No value means no clip at all, which differs from an empty path: that one lets nothing
        // through.
        std::optional<QPainterPath> clip;
    };
    // A stack: level 1, as SaveDC returns it, is element 0.
    std::vector<Saved> saved;
    // The clip in pixel coordinates (pixel (x, y) spans x..x+1).
    std::optional<QPainterPath> clip;
    // The path being built (open) or ended (closed), in the same frame as
    // the figures' outlines.
    QPainterPath path;
    // The flags are never both set. BeginPath opens, EndPath turns open into closed, and filling,
    // stroking or clipping with the path uses the closed state up.
    bool pathOpen = false;
    bool pathClosed = false;
};

DeviceCaps DeviceCapsOf(int technology, int width, int height, int dpiX, int dpiY)
{
    DeviceCaps caps;
    caps.technology = technology;
    caps.logPixelsX = dpiX;
    caps.logPixelsY = dpiY;
    caps.horzRes = width;
    caps.vertRes = height;
    // Millimetres from pixels: 960 pixels at 96 dots an inch are 10 inches, so 254. A resolution
    // of 0 or less gives 0 instead of a division by zero.
    caps.horzSize = dpiX > 0 ? int(std::lround(width * 25.4 / dpiX)) : 0;
    caps.vertSize = dpiY > 0 ? int(std::lround(height * 25.4 / dpiY)) : 0;
    return caps;
}

struct CDCTargetAccess {
    static void Attach(CDC& dc, QPaintDevice* device, int dpi)
    {
        // An existing target is kept, and with it a selected bitmap, which goes on receiving the
        // drawing.
        if (!dc.m_target)
            dc.m_target = std::make_unique<CDC::Target>();
        dc.m_target->device = device;
        dc.m_dpi = dpi > 0 ? dpi : 96;
        // The handle is the context's own address. It is set even for a null device:
        // CreateCompatibleDC needs a live context that has no pixels yet, and its capabilities
        // then report a size of 1 x 1.
        dc.m_hDC = reinterpret_cast<HDC>(&dc);
        dc.m_hAttribDC = dc.m_hDC;
        dc.m_caps = DeviceCapsOf(dc.m_caps.technology, device ? device->width() : 1, device ? device->height() : 1,
                                 dc.m_dpi, dc.m_dpi);
    }
    // Takes the rectangle alone; the tile marks stay until TakeTouchedArea clears them.
    static QRect TakeTouched(CDC& dc) { return dc.m_target ? std::exchange(dc.m_target->touched, QRect()) : QRect(); }
    static QRegion TakeTouchedArea(CDC& dc)
    {
        if (!dc.m_target)
            return QRegion();
        // The rectangle is taken first, as it bounds the tile runs; both records are empty
        // afterwards.
        const QRect bounds = TakeTouched(dc);
        return dc.m_target->tiles.Take(bounds);
    }
    static void Detach(CDC& dc)
    {
        // Only the device pointer goes. The handle and a selected bitmap stay, and without a
        // bitmap Paint finds no device and reports success without drawing.
        if (dc.m_target)
            dc.m_target->device = nullptr;
    }
};

void AttachPaintDevice(CDC& dc, QPaintDevice* device, int dpi) { CDCTargetAccess::Attach(dc, device, dpi); }
void DetachPaintDevice(CDC& dc) { CDCTargetAccess::Detach(dc); }
QRect TakeTouchedRect(CDC& dc) { return CDCTargetAccess::TakeTouched(dc); }
QRegion TakeTouchedRegion(CDC& dc) { return CDCTargetAccess::TakeTouchedArea(dc); }

namespace {

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// GDI's cosmetic dash patterns, in pixels.
QList<qreal> DashesOf(UINT style)
{
    // Lengths alternate between drawn and skipped, starting with drawn; DashOn relies on that
    // order. An empty list stands for a solid line.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

bool IsNullPen(const LOGPEN& lp) { return (lp.lopnStyle & PS_STYLE_MASK) == PS_NULL; }
// Widths of 1 and below go through the pixel walk of WalkLine; wider pens are stroked by the
// painter.
bool IsCosmetic(const LOGPEN& lp) { return lp.lopnWidth.x <= 1; }

QPen PenOf(const LOGPEN& lp)
{
    if (IsNullPen(lp))
        return QPen(Qt::NoPen);
    const UINT style = lp.lopnStyle & PS_STYLE_MASK;
    if (IsCosmetic(lp)) {
        // Flat caps: the line leaves out its end pixel, as GDI's do.
        QPen pen(ColorOf(lp.lopnColor), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        if (const QList<qreal> dashes = DashesOf(style); !dashes.isEmpty())
            pen.setDashPattern(dashes);
        return pen;
    }
    // Wider pens are geometric: solid, round ends and joins.
    return QPen(ColorOf(lp.lopnColor), lp.lopnWidth.x, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush BrushOf(const LOGBRUSH& lb)
{
    // HS_FDIAGONAL runs down to the right as Qt's forward pattern does.
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                              Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    switch (lb.lbStyle) {
    case BS_SOLID: return QBrush(ColorOf(lb.lbColor));
    // A hatch number past the table paints solid, so the table is never read beyond its six
    // entries.
    case BS_HATCHED: return QBrush(ColorOf(lb.lbColor), lb.lbHatch < 6 ? kHatches[lb.lbHatch] : Qt::SolidPattern);
    default: return QBrush(Qt::NoBrush);
    }
}

QPainter::CompositionMode ModeOfRop2(int rop2)
{
    static const QPainter::CompositionMode kModes[16] = {
        QPainter::RasterOp_ClearDestination,           // R2_BLACK
        QPainter::RasterOp_NotSourceAndNotDestination, // R2_NOTMERGEPEN
        QPainter::RasterOp_NotSourceAndDestination,    // R2_MASKNOTPEN
        QPainter::RasterOp_NotSource,                  // R2_NOTCOPYPEN
        QPainter::RasterOp_SourceAndNotDestination,    // R2_MASKPENNOT
        QPainter::RasterOp_NotDestination,             // R2_NOT
        QPainter::RasterOp_SourceXorDestination,       // R2_XORPEN
        QPainter::RasterOp_NotSourceOrNotDestination,  // R2_NOTMASKPEN
        QPainter::RasterOp_SourceAndDestination,       // R2_MASKPEN
        QPainter::RasterOp_NotSourceXorDestination,    // R2_NOTXORPEN
        QPainter::CompositionMode_Destination,         // R2_NOP
        QPainter::RasterOp_NotSourceOrDestination,     // R2_MERGENOTPEN
        QPainter::CompositionMode_SourceOver,          // R2_COPYPEN
        QPainter::RasterOp_SourceOrNotDestination,     // R2_MERGEPENNOT
        QPainter::RasterOp_SourceOrDestination,        // R2_MERGEPEN
        QPainter::RasterOp_SetDestination,             // R2_WHITE
    };
    // R2 codes count from 1: R2_COPYPEN is 13 and takes entry 12. The clamp keeps any other number
    // inside the table.
    return kModes[std::clamp(rop2, 1, 16) - 1];
}

QPointF PointOf(const POINTFX& p) { return QPointF(FixedToDouble(p.x), FixedToDouble(p.y)); }

// The outline records as a path (y up): quadratic runs with their implied
// midpoints, cubic segments in threes; points left over are lines.
QPainterPath PathOf(const TTOutline& o)
{
    QPainterPath path;
    for (const TTContour& c : o.contours) {
        path.moveTo(PointOf(c.start));
        for (uint32_t k = 0; k < c.curveCount; ++k) {
            const TTCurve& curve = o.curves[c.firstCurve + k];
            const POINTFX* pts = o.points.data() + curve.first;
            uint32_t i = 0;
            if (curve.type == TT_PRIM_QSPLINE && curve.count >= 2) {
                for (; i + 1 < curve.count; ++i) {
                    // Two control points in a row imply a curve point halfway between them; only
                    // the last pair ends on a real point. Points A, B, C give a curve with control
                    // A to the middle of A and B, then one with control B to C.
                    const QPointF end = i + 2 == curve.count ? PointOf(pts[i + 1])
                                                             : (PointOf(pts[i]) + PointOf(pts[i + 1])) / 2;
                    path.quadTo(PointOf(pts[i]), end);
                }
                // The spline has used its points up, so the line loop below adds nothing for it.
                i = curve.count;
            } else if (curve.type == TT_PRIM_CSPLINE) {
                // Takes whole triples only; one or two points left at the end fall through to the
                // line loop.
                for (; i + 2 < curve.count; i += 3)
                    path.cubicTo(PointOf(pts[i]), PointOf(pts[i + 1]), PointOf(pts[i + 2]));
            }
            for (; i < curve.count; ++i)
                path.lineTo(PointOf(pts[i]));
        }
        path.closeSubpath();
    }
    return path;
}

// to.addPath(path.translated(dx, 0)) without the translated copy: the
// elements addPath appended are moved as translated moves them.
void AddTranslated(QPainterPath& to, const QPainterPath& path, double dx)
{
    // Added first and shifted in place afterwards. Since addPath appends, the last n elements are
    // the new ones, and glyphs placed earlier keep their positions.
    to.addPath(path);
    if (path.isEmpty() || dx == 0)
        return;
    const int n = path.elementCount();
    for (int i = to.elementCount() - n; i < to.elementCount(); ++i) {
        const QPainterPath::Element& e = to.elementAt(i);
        // Adding 0.0 leaves y as it is except that a negative zero turns positive, as it does in a
        // real translation by (dx, 0).
        to.setElementPositionAt(i, e.x + dx, e.y + 0.0);
    }
}

// A glyph as a text run places it: its outline as a path (PathOf) and its
// cell advance.
struct GlyphPath {
    QPainterPath path;
    SHORT advance = 0;
};

// The glyph paths made, by font and character: a text draws the same
// characters again and again, and the path of an outline is dear to make.
// Emptied whole when it reaches kMaxGlyphPaths. Thread-safe.
class GlyphPaths {
public:
    static GlyphPaths& Get()
    {
        // Never destroyed: contexts may draw during static destruction.
        static GlyphPaths* const paths = new GlyphPaths;
        return *paths;
    }

    // The glyph of ch in the font; false when FontGlyph has none.
    bool Find(const LOGFONTW& lf, UINT ch, GlyphPath& out)
    {
        // The key is the raw bytes of the font description followed by the character. Descriptions
        // that differ in any byte are held apart, which at worst costs a second entry for the same
        // glyph.
        std::string key(sizeof lf + sizeof ch, '\0');
        std::memcpy(key.data(), &lf, sizeof lf);
        std::memcpy(key.data() + sizeof lf, &ch, sizeof ch);
        {
            // The lock covers only the lookup and, later, the insertion. Making an outline happens
            // unlocked, so a slow glyph does not hold up other threads.
            std::lock_guard<std::mutex> hold(m_lock);
            if (const auto made = m_paths.find(key); made != m_paths.end()) {
                out = made->second;
                return true;
            }
        }
        TTOutline outline;
        GLYPHMETRICS gm;
        // A character without a glyph is not remembered and is asked for again the next time.
        if (!FontGlyph(lf, ch, outline, gm))
            return false;
        out = {PathOf(outline), gm.gmCellIncX};
        std::lock_guard<std::mutex> hold(m_lock);
        // Emptied before the insertion, so the map never holds more than kMaxGlyphPaths entries.
        // Callers hold their own copies of the paths and are not affected.
        if (m_paths.size() >= kMaxGlyphPaths)
            m_paths.clear();
        // If another thread made the same glyph meanwhile, emplace keeps the entry already there.
        m_paths.emplace(std::move(key), out);
        return true;
    }

private:
    static constexpr size_t kMaxGlyphPaths = 2048;
    std::mutex m_lock;
    std::unordered_map<std::string, GlyphPath> m_paths;
};



} // namespace

namespace {

// Sets a field and returns its old value.
template <typename T> T Exchange(T& field, T value)
{
    const T old = field;
    field = value;
    return old;
}

} // namespace

// The drawing steps shared by the primitives, with access to the context.
struct CDCImpl {
    static CDC::Extra& X(CDC& dc) { return *dc.m_extra; }
    static QImage* Image(const CDC& dc) { return dc.m_target ? dc.m_target->Image() : nullptr; }
    static QPaintDevice* Device(const CDC& dc) { return dc.m_target ? dc.m_target->Device() : nullptr; }

    static QPointF ToDevice(const CDC& dc, double x, double y)
    {
        const CDC::State& s = dc.m_state;
        // In MM_TEXT only the origins matter. Otherwise, with window origin 100 and extent 1000,
        // and viewport origin 20 and extent 500, x = 300 gives (300 - 100) * 500 / 1000 + 20 =
        // 120. The division relies on extents that are not 0, which SetWindowExt and
        // SetViewportExt ensure by refusing 0.
        if (s.mapMode == MM_TEXT)
            return QPointF(x - s.windowOrg.x + s.viewportOrg.x, y - s.windowOrg.y + s.viewportOrg.y);
        return QPointF((x - s.windowOrg.x) * s.viewportExt.cx / double(s.windowExt.cx) + s.viewportOrg.x,
                       (y - s.windowOrg.y) * s.viewportExt.cy / double(s.windowExt.cy) + s.viewportOrg.y);
    }
    // A coordinate rounded, held to the int range (a mapping can scale
    // past it).
    static int RoundedInt(double v)
    {
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. The clamp comes first,
        // because converting a double outside the int range is undefined.
        return TruncToInt32(std::round(std::clamp(v, double(INT_MIN), double(INT_MAX))));
    }
    static QPoint ToDeviceInt(const CDC& dc, double x, double y)
    {
        const QPointF p = ToDevice(dc, x, y);
        return QPoint(RoundedInt(p.x()), RoundedInt(p.y()));
    }
    // Boxes keep their corners within this many pixels of the origin, so
    // that a QRect's width and height stay in the int range.
    static constexpr int kBoxLimit = 1 << 29;
    static QPoint BoxCorner(QPoint p)
    {
        // Two corners at opposite limits are 2^30 apart, which still fits an int.
        return QPoint(std::clamp(p.x(), -kBoxLimit, kBoxLimit), std::clamp(p.y(), -kBoxLimit, kBoxLimit));
    }
    // The box in device pixels, normalised: left and top in, right and
    // bottom out.
    static QRect DeviceBox(const CDC& dc, int l, int t, int r, int b)
    {
        // The points are ordered after mapping, since a negative extent can swap them. The -1
        // below is there because QRect's second corner is the last pixel inside: edges 10 and 20
        // give pixels 10 to 19, a width of 10. Equal edges give an empty box.
        const QPoint a = BoxCorner(ToDeviceInt(dc, l, t)), c = BoxCorner(ToDeviceInt(dc, r, b));
        return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                     QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
    }
    // Scale of logical to device units along each axis.
    static QPointF Scale(const CDC& dc)
    {
        const CDC::State& s = dc.m_state;
        if (s.mapMode == MM_TEXT)
            return QPointF(1, 1);
        // The signs are kept, so an axis that runs the other way gives a negative scale; Text
        // takes the absolute value.
        return QPointF(s.viewportExt.cx / double(s.windowExt.cx), s.viewportExt.cy / double(s.windowExt.cy));
    }

    // Runs draw with a painter on the picture, antialiasing off, with the
    // clip and the mix mode; true when there is nothing to draw on (as
    // Windows' one-pixel default bitmap), false when painting fails.
    // bounds holds every pixel draw may change (a null rectangle: any).
    template <typename Draw> static bool Paint(const CDC& dc, bool mixMode, Draw draw, const QRect& bounds = QRect())
    {
        QPaintDevice* device = Device(dc);
        if (!device)
            return true;
        // R2_NOP leaves the pixels as they are, so this returns before anything is noted as
        // touched.
        if (mixMode && dc.m_state.rop2 == R2_NOP)
            return true;
        const QRect whole(0, 0, device->width(), device->height());
        // A caller without exact bounds passes none and the whole picture counts as touched. The
        // cut to the picture is what Target::Touch needs.
        dc.m_target->Touch((bounds.isNull() ? whole : bounds) & whole, whole.size());
        QPainter painter;
        if (!painter.begin(device))
            return false;
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Set before draw can change the transform, so the clip is read in device pixels.
        if (const auto& clip = dc.m_extra->clip)
            painter.setClipPath(*clip);
        // Without mixMode the painter stays in its default source-over mode, so text, fills and
        // blits do not depend on SetROP2.
        if (mixMode)
            painter.setCompositionMode(ModeOfRop2(dc.m_state.rop2));
        draw(painter);
        painter.end();
        return true;
    }

    // A figure in device coordinates: area is filled (pixel frame), outline
    // is stroked (pixel-index frame: integer points are pixel centres);
    // open figures have no area. Inside an open path the outline (or the
    // area, for figures whose outline is drawn inside it) joins the path.
    static BOOL Figure(CDC& dc, const QPainterPath& area, const QPainterPath& outline, bool pathFromArea)
    {
        CDC::Extra& x = X(dc);
        // While a path is open nothing is painted and no pen or brush is read; those in force when
        // the path is used apply.
        if (x.pathOpen) {
            x.path.addPath(pathFromArea ? area : outline);
            return TRUE;
        }
        const LOGPEN& lp = dc.m_pen.Desc();
        const QBrush brush = BrushOf(dc.m_brush.Desc());
        // The direct way draws outlines only. A figure that also has a fill needs the painter,
        // because the fill must land before the outline.
        if ((area.isEmpty() || brush.style() == Qt::NoBrush) && DrawCosmeticDirect(dc, outline, lp))
            return TRUE;
        // With an opaque background the gaps between the hatch lines are painted in the background
        // colour; with a transparent one they keep what was there.
        const bool opaqueHatch = dc.m_brush.Desc().lbStyle == BS_HATCHED && dc.m_state.bkMode == OPAQUE;
        const QColor bk = ColorOf(dc.m_state.bkColor);
        return Paint(dc, true, [&](QPainter& p) {
            if (!area.isEmpty() && brush.style() != Qt::NoBrush) {
                if (opaqueHatch)
                    p.fillPath(area, bk);
                p.fillPath(area, brush);
            }
            if (IsNullPen(lp))
                return;
            p.setBrush(Qt::NoBrush);
            if (IsCosmetic(lp)) {
                // The same pixel walk as the direct way, so a line has the same pixels whichever
                // way it is drawn; here the painter adds the clip and the mix mode.
                const std::vector<QPoint> pixels =
                    CosmeticPixels(outline, lp.lopnStyle & PS_STYLE_MASK, WindowOf(*p.device()));
                p.setPen(QPen(ColorOf(lp.lopnColor), 0));
                p.drawPoints(pixels.data(), int(pixels.size()));
                return;
            }
            p.setPen(PenOf(lp));
            // The outline's integer points mean pixel centres, the painter's mean pixel corners:
            // (10, 10) has to become (10.5, 10.5).
            p.translate(0.5, 0.5);
            p.drawPath(outline);
        }, FigureBounds(area, outline, lp));
    }

    // The pixels a figure may reach: its area and its outline widened by
    // the pen, one pixel more for rounding.
    static QRect FigureBounds(const QPainterPath& area, const QPainterPath& outline, const LOGPEN& lp)
    {
        // The full pen width is allowed on every side, though a stroke reaches only half of it. A
        // one-pixel line from (10, 10) to (20, 10) grows to (9, 9)-(21, 11) and, with the margin
        // below, to (8, 8)-(23, 13).
        const double pen = IsNullPen(lp) ? 0 : std::max<double>(1, lp.lopnWidth.x);
        QRectF box = area.boundingRect() | outline.boundingRect().adjusted(-pen, -pen, pen, pen);
        box.adjust(-1, -1, 2, 2);
        // Held to 2^30 either way so that the conversion to an integer rectangle cannot overflow.
        constexpr double kLimit = 1 << 30;
        box = box & QRectF(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit);
        return box.toAlignedRect();
    }

    // The pixel indices a cosmetic pen may reach, right and bottom in.
    struct PixelWindow {
        int64_t left, top, right, bottom;
    };
    static PixelWindow WindowOf(const QPaintDevice& device)
    {
        // The window is held in 64 bits, so that WalkLine can subtract coordinates from anywhere
        // in the int range without overflow.
        return PixelWindow{0, 0, int64_t(device.width()) - 1, int64_t(device.height()) - 1};
    }

    // Ceiling of n / d for d > 0.
    static int64_t CeilDiv(__int128 n, int64_t d)
    {
        // C++ division cuts towards zero, which is already the ceiling for negative values: 7 / 2
        // has to go from 3 up to 4, while -7 / 2 stays at -3.
        __int128 q = n / d;
        if (n % d != 0 && n > 0)
            ++q;
        return int64_t(q);
    }
    // The first i in [lo, hi) for which the monotone test holds, else hi.
    template <typename Test> static int64_t FirstWhere(int64_t lo, int64_t hi, Test test)
    {
        // A binary search. It needs a test that is false up to some point and true from there on,
        // and it does not call the test at hi.
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (test(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // GDI's pixels of a line from a to b with b left out: one pixel per
    // step along the major axis, the minor axis moving by the error walk.
    // Step i's minor offset is ceil((2 minor i - major) / (2 major)), so the
    // walk starts at the first step inside the window and stops after the
    // last: put(step, x, y) gets only the pixels in the window, and the cost
    // follows them. The steps of the whole line.
    template <typename Put> static int64_t WalkLine(QPoint a, QPoint b, const PixelWindow& w, Put put)
    {
        // A line at exactly 45 degrees counts as running along x.
        const bool xMajor = std::abs(int64_t(b.x()) - a.x()) >= std::abs(int64_t(b.y()) - a.y());
        // Major and minor axis: start, step sign, window range.
        const int64_t aMaj = xMajor ? a.x() : a.y(), bMaj = xMajor ? b.x() : b.y();
        const int64_t aMin = xMajor ? a.y() : a.x(), bMin = xMajor ? b.y() : b.x();
        const int64_t sMaj = bMaj < aMaj ? -1 : 1, sMin = bMin < aMin ? -1 : 1;
        const int64_t major = std::abs(bMaj - aMaj), minor = std::abs(bMin - aMin);
        // Both ends are the same pixel, and the end pixel is left out, so nothing is drawn.
        if (major == 0)
            return 0;
        const int64_t loMaj = xMajor ? w.left : w.top, hiMaj = xMajor ? w.right : w.bottom;
        const int64_t loMin = xMajor ? w.top : w.left, hiMin = xMajor ? w.bottom : w.right;
        // Offsets from the start, in the direction of travel, inside the window.
        int64_t first = std::max<int64_t>(0, sMaj > 0 ? loMaj - aMaj : aMaj - hiMaj);
        // major - 1 is the last step because the end pixel belongs to the next segment or to
        // nobody.
        int64_t last = std::min(major - 1, sMaj > 0 ? hiMaj - aMaj : aMaj - loMaj);
        const int64_t minLo = sMin > 0 ? loMin - aMin : aMin - hiMin;
        const int64_t minHi = sMin > 0 ? hiMin - aMin : aMin - loMin;
        // The line (0, 0) to (5, 2) has major 5 and minor 2, so the offset is ceil((4i - 5) / 10):
        // 0, 0, 1, 1, 2 for steps 0 to 4. The product can pass 64 bits on very long lines, hence
        // the 128-bit type.
        const auto offset = [&](int64_t i) { return CeilDiv(__int128(2) * minor * i - major, 2 * major); };
        // The full length is returned even when nothing shows, so that the dashes of later
        // segments stay in phase.
        if (first > last)
            return major;
        const int64_t end = last + 1;
        // The offset never falls as i grows, so the first step inside the window and the first
        // step past it can both be found by bisection.
        first = FirstWhere(first, end, [&](int64_t i) { return offset(i) >= minLo; });
        last = FirstWhere(first, end, [&](int64_t i) { return offset(i) > minHi; }) - 1;
        int64_t m = first <= last ? offset(first) : 0;
        // The numerator of the next step's offset, less what m already covers. A positive value
        // means that the next pixel moves one along the minor axis; the loop can then go on with
        // additions alone. In the example above it starts at 4 - 5 = -1, so step 1 keeps offset 0.
        int64_t err = int64_t(__int128(2) * minor * (first + 1) - major - __int128(2) * major * m);
        for (int64_t i = first; i <= last; ++i) {
            const int64_t pMaj = aMaj + sMaj * i, pMin = aMin + sMin * m;
            put(i, int(xMajor ? pMaj : pMin), int(xMajor ? pMin : pMaj));
            // Adjusts for the following step after the pixel is out; moving m before put would
            // shift the whole line by a step.
            if (err > 0) {
                ++m;
                err -= 2 * major;
            }
            err += 2 * minor;
        }
        return major;
    }

    // Whether step i of a dashed line is drawn.
    static bool DashOn(const QList<qreal>& dashes, int period, int64_t i)
    {
        // Takes the entries off the phase until it falls inside one; even entries are drawn. For
        // PS_DASHDOT, with a period of 24, step 16 leaves 16 - 9 - 6 = 1 inside entry 2 and is
        // drawn.
        int phase = int(i % period), k = 0;
        while (phase >= int(dashes[k]))
            phase -= int(dashes[k++]);
        return k % 2 == 0;
    }

    // The pixels of a cosmetic pen along the outline (pixel indices) that
    // lie in the window, each given to put(x, y): curves flattened, every
    // segment without its end pixel, so a closed figure has each pixel once;
    // dashes run on across the segments, counting the steps outside the
    // window too.
    template <typename Put>
    static void ForCosmeticPixels(const QPainterPath& outline, UINT style, const PixelWindow& window, Put put)
    {
        const QList<qreal> dashes = DashesOf(style);
        int period = 0;
        for (qreal d : dashes)
            period += int(d);
        // Steps in the segments already done. After a first segment of 10 steps the next one
        // starts at dash step 10, so corners do not restart the pattern.
        int64_t walked = 0;
        const auto step = [&](int64_t i, int x, int y) {
            // The test for an empty list comes first, as a solid pen has period 0 and DashOn would
            // divide by it.
            if (dashes.isEmpty() || DashOn(dashes, period, walked + i))
                put(x, y);
        };
        for (const QPolygonF& poly : outline.toSubpathPolygons()) {
            for (int i = 1; i < poly.size(); ++i) {
                // The ends are rounded to whole pixels, also those of flattened curves, and the
                // end of one segment is the start of the next. Because WalkLine leaves out its end
                // pixel, a joint is drawn once, which matters for modes such as R2_XORPEN, where a
                // second pass would undo the first.
                const int64_t steps = WalkLine(poly[i - 1].toPoint(), poly[i].toPoint(), window, step);
                walked += steps;
            }
        }
    }
    static std::vector<QPoint> CosmeticPixels(const QPainterPath& outline, UINT style, const PixelWindow& window)
    {
        std::vector<QPoint> out;
        ForCosmeticPixels(outline, style, window, [&out](int x, int y) { out.emplace_back(x, y); });
        return out;
    }

    // A cosmetic outline written straight into the pixels, without a
    // painter: the mix mode of the pen colour on a pixel is a bitwise
    // (pixel & keep) ^ flip, which PixelMix learns from the painter. Only on
    // pictures whose pixels the painter's mix modes change bit by bit
    // (32-bit RGB, premultiplied ARGB) and without a clip; false when it
    // does not apply and the painter must draw.
    static bool DrawCosmeticDirect(CDC& dc, const QPainterPath& outline, const LOGPEN& lp)
    {
        QImage* image = Image(dc);
        // A clip needs the painter, as this way only knows the edges of the picture.
        if (!image || dc.m_extra->clip || IsNullPen(lp) || !IsCosmetic(lp))
            return false;
        if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        // True without a change: the mode draws nothing, so there is nothing left for the painter
        // either.
        if (dc.m_state.rop2 == R2_NOP)
            return true;
        const PixelMix mix = PixelMix::Of(image->format(), dc.m_state.rop2, lp.lopnColor);
        const QRect whole(0, 0, image->width(), image->height());
        CDC::Target& target = *dc.m_target;
        // The bounds as the painter's path has them; the tiles only where
        // pixels change.
        target.touched |= FigureBounds(QPainterPath(), outline, lp) & whole;
        // The tile grid must fit the picture before MarkPixel, which does not check its indices.
        target.tiles.Fit(whole.size());
        uchar* bits = image->bits();
        const qsizetype row = image->bytesPerLine();
        // The window is the whole picture, so the walk hands over no pixel outside it and the
        // address below stays within the image.
        ForCosmeticPixels(outline, lp.lopnStyle & PS_STYLE_MASK, WindowOf(*image), [&](int x, int y) {
            auto* px = reinterpret_cast<uint32_t*>(bits + row * y) + x;
            *px = (*px & mix.keep) ^ mix.flip;
            target.tiles.MarkPixel(x, y);
        });
        return true;
    }

    // What the painter's mix mode does to a pixel with a pen colour.
    struct PixelMix {
        // keep holds the bits that follow the old pixel, flip those inverted after that. With keep
        // 0 a bit is set to flip's value whatever was there.
        uint32_t keep = 0, flip = 0;
        // Learnt from the painter on two pixels, all bits clear and all set;
        // the last answer is kept.
        static PixelMix Of(QImage::Format format, int rop2, COLORREF colour)
        {
            struct Learnt {
                QImage::Format format;
                int rop2;
                COLORREF colour;
                PixelMix mix;
            };
            // Lines in one colour tend to come in runs, so one remembered answer saves the probe.
            // One copy per thread needs no lock.
            thread_local std::optional<Learnt> last;
            if (last && last->format == format && last->rop2 == rop2 && last->colour == colour)
                return last->mix;
            // Two pixels are enough because the modes treat every bit by itself: one shows what
            // becomes of a 0, the other what becomes of a 1.
            QImage probe(2, 1, format);
            auto* px = reinterpret_cast<uint32_t*>(probe.bits());
            px[0] = 0;
            px[1] = ~0u;
            {
                // The inner block ends the painter before the probe's pixels are read back.
                QPainter p(&probe);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setCompositionMode(ModeOfRop2(rop2));
                p.setPen(QPen(ColorOf(colour), 0));
                const QPoint both[2] = {QPoint(0, 0), QPoint(1, 0)};
                p.drawPoints(both, 2);
            }
            px = reinterpret_cast<uint32_t*>(probe.bits());
            // A clear bit ends as flip and a set bit as keep ^ flip, so flip is the first pixel
            // and keep the difference of the two. A bit that reads 1, then 0 gives keep 1 and flip
            // 1: it is inverted. One that reads 1 both times gives keep 0 and flip 1: it is set.
            const PixelMix mix{px[0] ^ px[1], px[0]};
            last = Learnt{format, rop2, colour, mix};
            return mix;
        }
    };

    // The outline of n points in device pixel indices.
    static QPolygonF DevicePolygon(const CDC& dc, const POINT* pts, int n)
    {
        // The points are rounded before they form the outline, so the corners sit on whole pixel
        // indices as GDI's do.
        QPolygonF poly;
        poly.reserve(n);
        for (int i = 0; i < n; ++i)
            poly << QPointF(ToDeviceInt(dc, pts[i].x, pts[i].y));
        return poly;
    }

    // The ray angle (degrees, counter-clockwise on the screen) of a point
    // seen from the centre.
    static double AngleOf(QPointF centre, QPointF p)
    {
        // Screen y grows downwards, so it is negated: a point straight above the centre gives 90
        // degrees.
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / M_PI;
    }

    enum class ArcKind { Arc, Chord, Pie };
    static BOOL ArcFigure(CDC& dc, ArcKind kind, int l, int t, int r, int b, int x3, int y3, int x4, int y4)
    {
        if (!dc.m_hDC)
            return FALSE;
        if (DCRecorder* rec = dc.m_recorder) {
            const RECT box{l, t, r, b};
            const POINT start{x3, y3}, end{x4, y4};
            kind == ArcKind::Arc     ? rec->Arc(box, start, end)
            : kind == ArcKind::Chord ? rec->Chord(box, start, end)
                                     : rec->Pie(box, start, end);
            return TRUE;
        }
        const QRect box = DeviceBox(dc, l, t, r, b);
        // An empty box has no ellipse to take the arc from.
        if (box.isEmpty())
            return FALSE;
        // The outline runs through pixel indices, the fill along pixel edges. A box of 10 pixels
        // from 0 has its outline from 0 to 9 and its fill from 0 to 10.
        const QRectF line(box.left(), box.top(), box.width() - 1, box.height() - 1);
        const QRectF fill(box.left(), box.top(), box.width(), box.height());
        const double start = AngleOf(line.center(), ToDevice(dc, x3, y3));
        double sweep = AngleOf(line.center(), ToDevice(dc, x4, y4)) - start;
        // Arcs run counter-clockwise, so the sweep is brought above 0. Start 90 and end 0 give
        // -90, which becomes 270; equal rays give 360, the full ellipse.
        while (sweep <= 0)
            sweep += 360;
        const auto shape = [&](const QRectF& frame, bool closed) {
            QPainterPath path;
            if (kind == ArcKind::Pie && closed)
                path.moveTo(frame.center());
            path.arcMoveTo(frame, start);
            // Starting from the centre makes arcTo draw the first radius by itself, and closing
            // the subpath adds the second. A chord has no centre point and closes straight from
            // end to start.
            if (kind == ArcKind::Pie && closed)
                path.moveTo(frame.center()), path.arcTo(frame, start, sweep);
            else
                path.arcTo(frame, start, sweep);
            if (closed)
                path.closeSubpath();
            return path;
        };
        // An arc encloses nothing, so it passes no area and the brush is not used.
        if (kind == ArcKind::Arc)
            return Figure(dc, QPainterPath(), shape(line, false), false);
        return Figure(dc, shape(fill, true), shape(line, true), true);
    }

    // Text as glyph outlines at the device point, y down, with the font
    // scaled by the mapping; the background filled when opaque.
    static QPainterPath GlyphRun(const CDC& dc, const wchar_t* text, int n, double& advance)
    {
        // The glyphs and their places first, so that the run's path is
        // made in one block instead of growing glyph by glyph.
        std::vector<std::pair<GlyphPath, double>> placed;
        placed.reserve(size_t(std::max(n, 0)));
        int64_t elements = 0;
        advance = 0;
        for (int i = 0; i < n; ++i) {
            GlyphPath glyph;
            // A character without a glyph takes no room: the next one follows at the same advance.
            if (!GlyphPaths::Get().Find(dc.m_font.Desc(), UINT(text[i]), glyph))
                continue;
            // An empty path adds nothing (addPath skips it).
            if (!glyph.path.isEmpty())
                elements += glyph.path.elementCount();
            placed.emplace_back(glyph, advance);
            advance += glyph.advance;
        }
        QPainterPath glyphs;
        // Only before a path that adds: a reserved path is no longer null.
        if (elements > 0 && elements <= INT_MAX)
            glyphs.reserve(int(elements));
        for (const auto& [glyph, x] : placed)
            AddTranslated(glyphs, glyph.path, x);
        // Winding fill keeps overlapping strokes and neighbouring glyphs that overlap solid, where
        // the odd-even rule would leave holes.
        glyphs.setFillRule(Qt::WindingFill);
        return glyphs;
    }
    static BOOL Text(CDC& dc, int x, int y, const wchar_t* text, int n, const QRect* clip)
    {
        TEXTMETRICW tm;
        if (!text || n < 0 || !dc.GetTextMetrics(&tm))
            return FALSE;
        double advance = 0;
        const QPainterPath glyphs = GlyphRun(dc, text, n, advance);
        const QPointF at = ToDevice(dc, x, y);
        const QPointF scale = Scale(dc);
        // QTransform applies the last call first. A glyph point is turned from y up to y down,
        // lowered by the ascent so that the cell's top lies at the text point, rotated, scaled and
        // last moved to the device point.
        QTransform frame;
        frame.translate(at.x(), at.y());
        // Absolute scales, so that a mapping with a negative extent places the text differently
        // but does not mirror the letters.
        frame.scale(std::abs(scale.x()), std::abs(scale.y()));
        // lfEscapement counts tenths of a degree counter-clockwise, while a positive rotation
        // turns clockwise on a y-down screen: 900 becomes -90 degrees.
        frame.rotate(-double(dc.m_font.Desc().lfEscapement) / 10.0);
        frame.translate(0, tm.tmAscent);
        frame.scale(1, -1);
        CDC::Extra& xs = X(dc);
        if (xs.pathOpen) {
            // An open path gets the glyph outlines, already in device coordinates; background and
            // text colour play no part.
            xs.path.addPath(frame.map(glyphs));
            return TRUE;
        }
        const bool opaque = dc.m_state.bkMode == OPAQUE;
        const QColor bk = ColorOf(dc.m_state.bkColor), fg = ColorOf(dc.m_state.textColor);
        return Paint(dc, false, [&](QPainter& p) {
            // Set before the transform, as this rectangle is in device pixels, and intersected so
            // that the context's own clip still holds.
            if (clip)
                p.setClipRect(*clip, Qt::IntersectClip);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setTransform(frame);
            // The character cell in the glyphs' own y-up frame: from the descent below the
            // baseline to the ascent above it, as wide as the run. The background therefore turns
            // with rotated text.
            if (opaque)
                p.fillRect(QRectF(0, -tm.tmDescent, advance, tm.tmHeight), bk);
            p.fillPath(glyphs, fg);
        });
    }

    // The clip combined with an area by a region mode.
    static bool CombineClip(CDC& dc, const QPainterPath& area, int mode)
    {
        auto& clip = X(dc).clip;
        QPainterPath whole;
        // With no clip set, combining starts from the whole picture: RGN_DIFF then leaves
        // everything but the area.
        if (const QPaintDevice* d = Device(dc))
            whole.addRect(0, 0, d->width(), d->height());
        const QPainterPath current = clip ? *clip : whole;
        switch (mode) {
        case RGN_COPY: clip = area; break;
        case RGN_AND: clip = current.intersected(area); break;
        case RGN_OR: clip = current.united(area); break;
        case RGN_DIFF: clip = current.subtracted(area); break;
        // Exclusive or is the union without the common part.
        case RGN_XOR: clip = current.united(area).subtracted(current.intersected(area)); break;
        // An unknown mode leaves the clip as it was.
        default: return false;
        }
        return true;
    }

    // GDI's ternary raster operation on 32-bit pixels: bit k of the code's
    // third byte is the result for pattern, source and destination bits
    // (P << 2 | S << 1 | D) = k.
    static uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d)
    {
        // SRCCOPY has 0xCC here: bits 2, 3, 6 and 7, the ones whose index has the source bit set,
        // so the result is the source. DSTINVERT has 0x55, the indices with a clear destination
        // bit.
        const uint32_t table = (rop >> 16) & 0xFF;
        uint32_t r = 0;
        for (int k = 0; k < 8; ++k)
            if (table >> k & 1)
                r |= (k & 4 ? p : ~p) & (k & 2 ? s : ~s) & (k & 1 ? d : ~d);
        return r;
    }
    static bool UsesSource(DWORD rop)
    {
        const uint32_t t = (rop >> 16) & 0xFF;
        // Compares the half of the table for a set source bit with the half for a clear one; when
        // they agree, the source makes no difference. 0xCC gives 0x33 against 0 and needs a
        // source; 0x55 gives 0x11 both times and needs none.
        return ((t >> 2) & 0x33) != (t & 0x33);
    }
    static bool UsesPattern(DWORD rop)
    {
        const uint32_t t = (rop >> 16) & 0xFF;
        // The upper four bits are the results for a set pattern bit. PATCOPY's 0xF0 has halves
        // that differ, SRCCOPY's 0xCC has equal ones.
        return (t >> 4) != (t & 0x0F);
    }

    // Puts src (already the size of the device rectangle) on the picture
    // by the raster operation, inside the clip.
    static bool Blit(CDC& dc, const QRect& dst, const QImage* src, DWORD rop)
    {
        QImage* image = Image(dc);
        QPaintDevice* device = Device(dc);
        if (!device)
            return true;
        // A plain copy does not look at the destination, so it also works on a device that is not
        // an image.
        if (rop == SRCCOPY && src)
            return Paint(dc, false, [&](QPainter& p) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(dst.topLeft(), *src);
            });
        // Every other operation has to read the old pixels, which only a QImage offers.
        if (!image)
            return false;
        const QRect area = dst.intersected(image->rect());
        if (area.isEmpty())
            return true;
        // The result is worked out in a copy and painted afterwards, so that the painter applies
        // the clip to it.
        QImage under = image->copy(area).convertToFormat(QImage::Format_RGB32);
        QImage pattern(area.size(), QImage::Format_RGB32);
        if (UsesPattern(rop)) {
            // The background colour goes under the brush, so the gaps of a hatch take part in the
            // operation with that colour.
            pattern.fill(ColorOf(dc.m_state.bkColor));
            QPainter pp(&pattern);
            // Keeps the pattern aligned to the device's origin, so neighbouring blits join without
            // a jump in the hatch.
            pp.setBrushOrigin(-area.topLeft());
            pp.fillRect(pattern.rect(), BrushOf(dc.m_brush.Desc()));
        }
        const QImage source = src ? src->convertToFormat(QImage::Format_RGB32) : QImage();
        // src begins at the corner of dst. When the picture's edge cuts dst on the left or top,
        // the same number of source columns or rows is passed over.
        const QPoint offset = area.topLeft() - dst.topLeft();
        for (int y = 0; y < area.height(); ++y) {
            auto* d = reinterpret_cast<uint32_t*>(under.scanLine(y));
            const auto* pt = reinterpret_cast<const uint32_t*>(pattern.constScanLine(y));
            const auto* s = src ? reinterpret_cast<const uint32_t*>(source.constScanLine(y + offset.y())) + offset.x()
                                : nullptr;
            for (int x = 0; x < area.width(); ++x)
                d[x] = 0xFF000000u | Rop3(rop, pt[x], s ? s[x] : 0, d[x]);
        }
        return Paint(dc, false, [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(area.topLeft(), under);
        }, area);
    }

    // The source picture of a blit from another context: its pixels of the
    // rectangle (black outside its picture); null image when it has none.
    static QImage SourcePixels(const CDC& src, const QRect& rect)
    {
        const QImage* image = Image(src);
        if (!image)
            return QImage();
        QImage out(rect.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Drawing copies the pixels, so a blit whose source and destination are the same context
        // reads from a snapshot.
        p.drawImage(QPoint(0, 0), *image, rect);
        return out;
    }

    // A 32-bit top-down DIB of a picture, for recorders.
    struct Dib {
        BITMAPINFO info;
        // Owns the pixels that the recorder is pointed to, so the Dib must outlive the recorder
        // call.
        QImage image;
    };
    static Dib DibOf(const QImage& image)
    {
        Dib dib;
        dib.image = image.convertToFormat(QImage::Format_RGB32);
        BITMAPINFOHEADER& h = dib.info.bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = dib.image.width();
        // A negative height marks the rows as top-down, which is how QImage stores them.
        h.biHeight = -dib.image.height();
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biSizeImage = DWORD(dib.image.sizeInBytes());
        return dib;
    }

    // A run-length coded 8-bit DIB (biSizeImage bytes, bottom-up) as a
    // top-down picture of its palette's colours (biClrUsed, or 256); an
    // index past the palette is black.
    static QImage Rle8DibImage(const uint8_t* bits, const BITMAPINFO* info, int height)
    {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        const int width = h.biWidth;
        std::vector<uint8_t> indices;
        DecodeRle8(bits, h.biSizeImage, width, height, indices);
        // 0 stands for the full 256 colours, and larger counts are cut to the size of the local
        // table.
        const size_t colours = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : h.biClrUsed;
        uint32_t palette[256] = {};
        // The palette follows the header at biSize. The caller's block must hold that many 4-byte
        // entries; entries not copied stay 0, which is black.
        std::memcpy(palette, reinterpret_cast<const uint8_t*>(info) + h.biSize, colours * 4);
        QImage out(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // The decoded rows are bottom-up, so output row 0 takes the last of them.
            const uint8_t* in = indices.data() + size_t(height - 1 - y) * size_t(width);
            auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = 0xFF000000u | (palette[in[x]] & 0xFFFFFFu);
        }
        return out;
    }

    // The DIB's rows as a top-down picture over the caller's bits (no copy);
    // null for a header that is refused.
    static QImage DibImage(const void* bits, const BITMAPINFO* info)
    {
        if (!bits || !info)
            return QImage();
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // Widened before the sign changes, as the negative of the lowest int does not fit an int.
        const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
        // The sizes of CreateDIBSection: 16,384 a side at the most.
        if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth < 1 || height < 1 || h.biWidth > 16384 || height > 16384)
            return QImage();
        // Run-length coding is accepted only with a positive height; a top-down one falls to the
        // check below and is refused.
        if (h.biBitCount == 8 && h.biCompression == BI_RLE8 && h.biHeight > 0)
            return Rle8DibImage(static_cast<const uint8_t*>(bits), info, int(height));
        if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32))
            return QImage();
        const int stride = DibRowBytes(h.biWidth, h.biBitCount);
        // The image points into the caller's memory, so bits must stay valid as long as the result
        // is used; only the turned-over and the decoded forms have pixels of their own.
        QImage view(static_cast<const uchar*>(bits), h.biWidth, int(height), stride,
                    h.biBitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        // Bottom-up rows are turned over in a copy; a DIB section's own bits
        // are stored top-down.
        return h.biHeight > 0 && !IsDIBSectionBits(bits) ? view.mirrored(false, true) : view;
    }

    // Scales the source part to the destination size by the stretch mode,
    // mirrored for negative sizes.
    static QImage Stretched(const QImage& src, int w, int h, int stretchMode)
    {
        QImage out = src.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio,
                                stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
        // Turned after scaling, because scaled takes positive sizes only.
        if (w < 0 || h < 0)
            out = out.mirrored(w < 0, h < 0);
        return out;
    }
    // Destinations of more pixels than this are stretched only where they
    // show, each pixel taking the source pixel nearest to its centre.
    static constexpr int64_t kWholeStretchLimit = int64_t(1) << 24;
    // The source stretched onto dst (w and h: its size, negative to mirror
    // that axis), made only for the part shown (inside dst).
    static QImage StretchedPart(const QImage& src, int w, int h, const QRect& dst, const QRect& shown,
                                int stretchMode)
    {
        // A source landing whole, pixel for pixel, is drawn as it stands:
        // copies of a frame cost more than the blit.
        if (w == src.width() && h == src.height() && shown == dst)
            return src;
        // Small enough to scale whole and cut afterwards, which lets smooth scaling see the source
        // beyond the visible edge. The translation makes shown relative to the corner of dst.
        if (int64_t(dst.width()) * dst.height() <= kWholeStretchLimit)
            return Stretched(src, w, h, stretchMode).copy(shown.translated(-dst.topLeft()));
        const QImage::Format format =
            src.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        // Both formats have 32 bits a pixel, so the loop below can copy pixels as whole words.
        const QImage from = src.convertToFormat(format);
        // The source index of a destination offset along an axis.
        const auto nearest = [](int64_t offset, int64_t size, bool mirror, int64_t srcSize) {
            const int64_t u = mirror ? size - 1 - offset : offset;
            // The centre of the pixel is (offset + 1/2) / size of the way along, written without
            // fractions. From 2 source pixels to 4, offsets 0 to 3 give 2/8, 6/8, 10/8 and 14/8,
            // so indices 0, 0, 1, 1.
            return int((2 * u + 1) * srcSize / (2 * size));
        };
        // The column choice is the same for every row and is worked out once.
        std::vector<int> columns(size_t(shown.width()));
        for (int x = 0; x < shown.width(); ++x)
            columns[size_t(x)] = nearest(int64_t(shown.left()) - dst.left() + x, dst.width(), w < 0, from.width());
        QImage out(shown.size(), format);
        for (int y = 0; y < shown.height(); ++y) {
            const int sy = nearest(int64_t(shown.top()) - dst.top() + y, dst.height(), h < 0, from.height());
            const auto* in = reinterpret_cast<const uint32_t*>(from.constScanLine(sy));
            auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                row[x] = in[columns[size_t(x)]];
        }
        return out;
    }
    // The part of a destination inside the picture; empty without one.
    static QRect Shown(const CDC& dc, const QRect& dst)
    {
        const QPaintDevice* device = Device(dc);
        return device ? dst.intersected(QRect(0, 0, device->width(), device->height())) : QRect();
    }
    static QRect DeviceRect(const CDC& dc, int x, int y, int w, int h)
    {
        // The far corner is added up in double, since x + w can pass the int range.
        const QPoint a = BoxCorner(ToDeviceInt(dc, x, y)), b = BoxCorner(ToDeviceInt(dc, double(x) + w, double(y) + h));
        // Unlike DeviceBox this passes a size, so no pixel is taken off: x from 10 with width 5
        // covers pixels 10 to 14. The rectangle is always normalised; the direction is lost here
        // and comes from Mirrors.
        return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    }
    static bool Mirrors(const CDC& dc, int w, int h, bool& mx, bool& my)
    {
        // An axis counts as mirrored when the far corner lands before the near one, be it by a
        // negative size or by a negative mapping scale; the two together cancel out.
        const QPoint a = ToDeviceInt(dc, 0, 0), b = ToDeviceInt(dc, w, h);
        mx = b.x() < a.x();
        my = b.y() < a.y();
        return true;
    }
};

CDC::CDC() : m_extra(std::make_unique<Extra>())
{
    m_pen.MarkContextCopy();
    m_brush.MarkContextCopy();
    m_font.MarkContextCopy();
    // Pens, brushes and fonts can be selected before there is a handle. Thanks to these, the first
    // object a caller selects gets a stock one back.
    for (int kind : {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT})
        SelectObject(GetStockObject(kind));
}

CDC::~CDC() { SetRecorder(nullptr); }

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // A context that already has a handle is refused and stays as it is.
    if (m_hDC)
        return FALSE;
    // No surface yet: drawing succeeds without effect until a bitmap is selected.
    CDCTargetAccess::Attach(*this, nullptr, 96);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Gives up the share in the selected bitmap's pixels. The pen, brush and font copies, the
    // drawing state and the saved levels stay.
    m_target.reset();
    m_bitmap = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return TRUE;
}

namespace {

// Passes deletions of drawing objects to a context's recorder.
class RecorderLink : public GdiDeleteListener {
public:
    // Listens for as long as the link exists. It holds a plain pointer, so SetRecorder has to be
    // called with another recorder or null before the recorder dies.
    explicit RecorderLink(DCRecorder* r) : m_recorder(r) { AddGdiDeleteListener(this); }
    ~RecorderLink() override { RemoveGdiDeleteListener(this); }
    void OnGdiObjectDeleted(const CGdiObject* obj) override { m_recorder->DeleteObject(*obj); }

private:
    DCRecorder* m_recorder;
};

// The place in m_selected for each kind; -1 for kinds that have no description copy.
int SlotOf(UINT type) { return type == OBJ_PEN ? 0 : type == OBJ_BRUSH ? 1 : type == OBJ_FONT ? 2 : -1; }

// What a memory context holds before a bitmap is selected: no pixels.
CBitmap* DefaultBitmap()
{
    // One object for all contexts, known by its address and never destroyed, so contexts may still
    // compare against it during static destruction.
    static CBitmap* const bitmap = new CBitmap;
    return bitmap;
}

} // namespace

void CDC::SetRecorder(DCRecorder* recorder)
{
    // The old link goes first, so the former recorder no longer hears of deletions.
    m_recorderLink.reset();
    m_recorder = recorder;
    if (recorder)
        m_recorderLink = std::make_unique<RecorderLink>(recorder);
}

void CDC::TakeDescription(const CGdiObject* obj)
{
    // The context holds objects of its own, rebuilt from the description. Deleting or changing the
    // selected object later does not alter what the context draws with.
    switch (obj->GetObjectType()) {
    case OBJ_PEN:
        m_pen.DeleteObject();
        m_pen.CreatePenIndirect(&static_cast<const CPen*>(obj)->Desc());
        break;
    case OBJ_BRUSH:
        m_brush.DeleteObject();
        m_brush.CreateBrushIndirect(&static_cast<const CBrush*>(obj)->Desc());
        break;
    case OBJ_FONT:
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&static_cast<const CFont*>(obj)->Desc());
        break;
    }
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    // Tested ahead of IsCreated, because the default bitmap is an empty object that only its
    // address tells apart.
    if (obj && obj == DefaultBitmap() && m_hDC) {
        // Back to no pixels.
        if (m_target)
            m_target->bitmap.reset();
        m_caps = DeviceCapsOf(m_caps.technology, 1, 1, m_dpi, m_dpi);
        // A null m_bitmap is shown to callers as the default bitmap, so the usual pattern of
        // keeping the old object and selecting it again at the end works for the first bitmap too.
        CBitmap* previous = m_bitmap ? m_bitmap : DefaultBitmap();
        m_bitmap = nullptr;
        return previous;
    }
    if (!obj || !obj->IsCreated())
        return nullptr;
    if (obj->GetObjectType() == OBJ_BITMAP) {
        auto* bitmap = static_cast<CBitmap*>(obj);
        if (!m_hDC || !bitmap->GetData())
            return nullptr;
        if (!m_target)
            m_target = std::make_unique<Target>();
        m_target->bitmap = bitmap->GetData();
        // The capabilities follow the bitmap's size, while the resolution stays that of the
        // context.
        m_caps = DeviceCapsOf(m_caps.technology, bitmap->GetData()->width, bitmap->GetData()->height, m_dpi, m_dpi);
        CBitmap* previous = m_bitmap ? m_bitmap : DefaultBitmap();
        m_bitmap = bitmap;
        return previous;
    }
    const int slot = SlotOf(obj->GetObjectType());
    if (slot < 0)
        return nullptr;
    // The copy is made even when the same object is selected again, so a changed description takes
    // effect by selecting it once more.
    TakeDescription(obj);
    if (m_recorder)
        m_recorder->SelectObject(*obj);
    CGdiObject* previous = m_selected[slot];
    m_selected[slot] = obj;
    return previous;
}

CGdiObject* CDC::GetCurrentObject(UINT type)
{
    // Gives the context's own copies, not the objects that were selected; changing one changes
    // what the context draws with, which UsePath makes use of. The bitmap is the selected object
    // itself, or null.
    switch (type) {
    case OBJ_PEN: return &m_pen;
    case OBJ_BRUSH: return &m_brush;
    case OBJ_FONT: return &m_font;
    case OBJ_BITMAP: return m_bitmap;
    default: return nullptr;
    }
}

int CDC::SetPolyFillMode(int mode)
{
    // The setters share one order: refuse a bad value with 0 and no change, tell the recorder,
    // then store the value and return the old one.
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    if (m_recorder)
        m_recorder->SetPolyFillMode(mode);
    return Exchange(m_state.fillMode, mode);
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    if (m_recorder)
        m_recorder->SetTextColor(c);
    return Exchange(m_state.textColor, c);
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    if (m_recorder)
        m_recorder->SetBkColor(c);
    return Exchange(m_state.bkColor, c);
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    if (m_recorder)
        m_recorder->SetBkMode(mode);
    return Exchange(m_state.bkMode, mode);
}

int CDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    if (m_recorder)
        m_recorder->SetROP2(mode);
    return Exchange(m_state.rop2, mode);
}

int CDC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    if (m_recorder)
        m_recorder->SetStretchBltMode(mode);
    return Exchange(m_state.stretchMode, mode);
}

// Mapping.

namespace {

// MM_ISOTROPIC: the viewport extent of the axis with the larger scale
// shrinks to the other's scale, signs kept.
void MakeIsotropic(CDC::State& s)
{
    if (s.mapMode != MM_ISOTROPIC)
        return;
    // Extents are never 0 here, as the setters refuse 0. With a window of 100 x 100 and a viewport
    // of 200 x 50 the scales are 2 and 0.5, so the viewport's width shrinks to 0.5 * 100 = 50.
    const double sx = std::abs(double(s.viewportExt.cx) / s.windowExt.cx);
    const double sy = std::abs(double(s.viewportExt.cy) / s.windowExt.cy);
    // The shrunk extent keeps its sign and at least one unit.
    const auto shrunk = [](LONG old, double scale, LONG windowExt) {
        // At least 1, because DPtoLP divides by the viewport extent.
        const double size = std::clamp(std::round(scale * std::fabs(double(windowExt))), 1.0, double(INT_MAX));
        return LONG(old < 0 ? -size : size);
    };
    if (sx < sy)
        s.viewportExt.cy = shrunk(s.viewportExt.cy, sx, s.windowExt.cy);
    else if (sy < sx)
        s.viewportExt.cx = shrunk(s.viewportExt.cx, sy, s.windowExt.cx);
}

} // namespace

int CDC::SetMapMode(int mode)
{
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        return 0;
    if (m_recorder)
        m_recorder->SetMapMode(mode);
    const int old = Exchange(m_state.mapMode, mode);
    // MM_TEXT is one to one. The reset also means that a later change to a scaling mode starts
    // from extents of 1.
    if (mode == MM_TEXT) {
        m_state.windowExt = CSize(1, 1);
        m_state.viewportExt = CSize(1, 1);
    }
    MakeIsotropic(m_state);
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    if (m_recorder)
        m_recorder->SetWindowOrg(x, y);
    return Exchange(m_state.windowOrg, CPoint(x, y));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    if (m_recorder)
        m_recorder->SetViewportOrg(x, y);
    return Exchange(m_state.viewportOrg, CPoint(x, y));
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_state.windowExt;
    // A metafile keeps the extent whatever the mode: its player's mode
    // decides (the usual WMF sets extents without a mode of its own).
    if (m_recorder && cx != 0 && cy != 0)
        m_recorder->SetWindowExt(cx, cy);
    // In MM_TEXT the extents are fixed, and an extent of 0 would be divided by; both leave the
    // state alone and return the current value.
    if (cx == 0 || cy == 0 || m_state.mapMode == MM_TEXT)
        return old;
    m_state.windowExt = CSize(cx, cy);
    // Run again after every change of an extent, as the other axis may now have the larger scale.
    MakeIsotropic(m_state);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_state.viewportExt;
    // A metafile keeps the extent whatever the mode: its player's mode
    // decides (the usual WMF sets extents without a mode of its own).
    if (m_recorder && cx != 0 && cy != 0)
        m_recorder->SetViewportExt(cx, cy);
    if (cx == 0 || cy == 0 || m_state.mapMode == MM_TEXT)
        return old;
    m_state.viewportExt = CSize(cx, cy);
    MakeIsotropic(m_state);
    return old;
}

void CDC::LPtoDP(POINT* pts, int n) const
{
    for (int i = 0; pts && i < n; ++i) {
        const QPoint p = CDCImpl::ToDeviceInt(*this, pts[i].x, pts[i].y);
        pts[i].x = p.x();
        pts[i].y = p.y();
    }
}

void CDC::DPtoLP(POINT* pts, int n) const
{
    const State& s = m_state;
    const bool text = s.mapMode == MM_TEXT;
    for (int i = 0; pts && i < n; ++i) {
        // The reverse of ToDevice, in double so that the differences cannot overflow. With the
        // values of the example there, 120 gives (120 - 20) * 1000 / 500 + 100 = 300. Rounding
        // both ways means that a point need not come back exactly.
        const double dx = double(pts[i].x) - s.viewportOrg.x, dy = double(pts[i].y) - s.viewportOrg.y;
        pts[i].x = CDCImpl::RoundedInt((text ? dx : dx * s.windowExt.cx / double(s.viewportExt.cx)) + s.windowOrg.x);
        pts[i].y = CDCImpl::RoundedInt((text ? dy : dy * s.windowExt.cy / double(s.viewportExt.cy)) + s.windowOrg.y);
    }
}

// Saving.

int CDC::SaveDC()
{
    if (!m_hDC)
        return 0;
    if (m_recorder)
        m_recorder->SaveDC();
    Extra::Saved saved;
    saved.state = m_state;
    // The context's own copies are described, so a change made to a selected object since then is
    // not picked up.
    saved.pen = m_pen.Desc();
    saved.brush = m_brush.Desc();
    saved.font = m_font.Desc();
    std::copy(std::begin(m_selected), std::end(m_selected), saved.selected);
    saved.clip = m_extra->clip;
    m_extra->saved.push_back(std::move(saved));
    return int(m_extra->saved.size());
}

BOOL CDC::RestoreDC(int level)
{
    const int depth = int(m_extra->saved.size());
    // A negative level counts back from the newest: with 3 saved, -1 is level 3 and -2 is level 2.
    // Anything outside 1 to depth fails without a change.
    const int target = level < 0 ? depth + level + 1 : level;
    if (!m_hDC || level == 0 || target < 1 || target > depth)
        return FALSE;
    if (m_recorder)
        m_recorder->RestoreDC(level);
    // Moved out before the resize, which destroys this level together with the newer ones. The
    // selected bitmap and a path under construction are not part of a saved level.
    Extra::Saved saved = std::move(m_extra->saved[size_t(target - 1)]);
    m_extra->saved.resize(size_t(target - 1));
    m_state = saved.state;
    m_pen.DeleteObject();
    m_pen.CreatePenIndirect(&saved.pen);
    m_brush.DeleteObject();
    m_brush.CreateBrushIndirect(&saved.brush);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&saved.font);
    std::copy(std::begin(saved.selected), std::end(saved.selected), m_selected);
    m_extra->clip = std::move(saved.clip);
    return TRUE;
}

// Lines and figures.

CPoint CDC::MoveTo(int x, int y)
{
    if (m_recorder)
        m_recorder->MoveTo(x, y);
    // Starts a new part of the open path; the stored position itself stays in logical units, so a
    // later change of the mapping applies to it.
    if (m_extra->pathOpen)
        m_extra->path.moveTo(QPointF(CDCImpl::ToDeviceInt(*this, x, y)));
    return Exchange(m_state.position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_hDC)
        return FALSE;
    // The position moves on before the recorder branch, so it stays right while recording.
    const CPoint from = Exchange(m_state.position, CPoint(x, y));
    if (m_recorder) {
        m_recorder->LineTo(x, y);
        return TRUE;
    }
    QPainterPath line;
    const QPointF a(CDCImpl::ToDeviceInt(*this, from.x, from.y)), b(CDCImpl::ToDeviceInt(*this, x, y));
    if (m_extra->pathOpen) {
        // Consecutive lines join into one figure, which CloseFigure can then close. A move is
        // added only when the path does not already end at the starting point.
        if (m_extra->path.elementCount() == 0 || m_extra->path.currentPosition() != a)
            m_extra->path.moveTo(a);
        m_extra->path.lineTo(b);
        return TRUE;
    }
    line.moveTo(a);
    line.lineTo(b);
    return CDCImpl::Figure(*this, QPainterPath(), line, false);
}

BOOL CDC::Polyline(const POINT* pts, int n)
{
    if (!m_hDC || !pts || n < 2)
        return FALSE;
    if (m_recorder) {
        m_recorder->Polyline(pts, n);
        return TRUE;
    }
    QPainterPath line;
    line.addPolygon(CDCImpl::DevicePolygon(*this, pts, n));
    return CDCImpl::Figure(*this, QPainterPath(), line, false);
}

BOOL CDC::Polygon(const POINT* pts, int n)
{
    if (!m_hDC || !pts || n < 2)
        return FALSE;
    if (m_recorder) {
        m_recorder->Polygon(pts, n);
        return TRUE;
    }
    // Drawn as a group of one, so both calls share the closing and the fill rule.
    const INT count = n;
    return PolyPolygon(pts, &count, 1);
}

BOOL CDC::PolyPolygon(const POINT* pts, const INT* counts, int n)
{
    if (!m_hDC || !pts || !counts || n < 1)
        return FALSE;
    // The counts are checked before anything is drawn or recorded, so a bad one leaves no partial
    // figure. Two points are the least.
    for (int i = 0; i < n; ++i)
        if (counts[i] < 2)
            return FALSE;
    if (m_recorder) {
        m_recorder->PolyPolygon(pts, counts, n);
        return TRUE;
    }
    QPainterPath path;
    path.setFillRule(m_state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const POINT* p = pts;
    for (int i = 0; i < n; ++i) {
        QPolygonF poly = CDCImpl::DevicePolygon(*this, p, counts[i]);
        // The first point is repeated so that the closing edge exists as a segment for the pixel
        // walk.
        poly << poly.front();
        path.addPolygon(poly);
        path.closeSubpath();
        p += counts[i];
    }
    // One path serves twice: the fill reads its points as pixel corners, the outline as pixel
    // indices.
    return CDCImpl::Figure(*this, path, path, false);
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    if (!m_hDC)
        return FALSE;
    if (m_recorder) {
        m_recorder->Rectangle(RECT{l, t, r, b});
        return TRUE;
    }
    const QRect box = CDCImpl::DeviceBox(*this, l, t, r, b);
    if (box.isEmpty())
        return TRUE;
    QPainterPath area, outline;
    // With a pen the brush fills inside the border only.
    const bool pen = !IsNullPen(m_pen.Desc()) && IsCosmetic(m_pen.Desc());
    // For a box of pixels 0 to 9 the border takes 0 and 9, and the brush fills 1 to 8. A mix mode
    // would otherwise act on the border pixels twice, once for the brush and once for the pen.
    // Without a thin pen the fill covers the whole box.
    area.addRect(pen ? QRectF(box.adjusted(1, 1, -1, -1)) : QRectF(box));
    if (box.width() == 1 || box.height() == 1)
        outline.addRect(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
    else
        outline.addPolygon(QPolygonF({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(),
                                      box.topLeft()}));
    if (m_extra->pathOpen) {
        QPainterPath whole;
        // A path takes the full box, since it has no border drawn inside it.
        whole.addRect(QRectF(box));
        return CDCImpl::Figure(*this, whole, outline, true);
    }
    return CDCImpl::Figure(*this, area, outline, true);
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    if (!m_hDC)
        return FALSE;
    if (m_recorder) {
        m_recorder->Ellipse(RECT{l, t, r, b});
        return TRUE;
    }
    const QRect box = CDCImpl::DeviceBox(*this, l, t, r, b);
    if (box.isEmpty())
        return TRUE;
    QPainterPath area, outline;
    area.addEllipse(QRectF(box.left(), box.top(), box.width(), box.height()));
    // One less each way, since the outline names pixels and has to end on the last one inside the
    // box.
    outline.addEllipse(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
    return CDCImpl::Figure(*this, area, outline, true);
}

BOOL CDC::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    return CDCImpl::ArcFigure(*this, CDCImpl::ArcKind::Arc, l, t, r, b, x3, y3, x4, y4);
}

BOOL CDC::Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    return CDCImpl::ArcFigure(*this, CDCImpl::ArcKind::Chord, l, t, r, b, x3, y3, x4, y4);
}

BOOL CDC::Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    return CDCImpl::ArcFigure(*this, CDCImpl::ArcKind::Pie, l, t, r, b, x3, y3, x4, y4);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    if (m_recorder) {
        m_recorder->SetPixel(x, y, color);
        // A recorder has no pixels to check against, so the colour comes back whatever the
        // position.
        return color & 0xFFFFFF;
    }
    QImage* image = CDCImpl::Image(*this);
    const QPoint p = CDCImpl::ToDeviceInt(*this, x, y);
    if (!image || !image->valid(p))
        return CLR_INVALID;
    // The clip is held in pixel edges, so the pixel is tested at its centre.
    if (m_extra->clip && !m_extra->clip->contains(QPointF(p) + QPointF(0.5, 0.5)))
        return CLR_INVALID;
    // The colour is stored as it is; the mix mode of SetROP2 has no part here.
    image->setPixel(p, ColorOf(color).rgb());
    m_target->Touch(QRect(p, QSize(1, 1)), image->size());
    return color & 0xFFFFFF;
}

void CDC::InvertRect(const RECT* rect)
{
    // DSTINVERT uses neither source nor pattern, so the selected brush does not matter.
    if (rect)
        PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!m_hDC || !rect || !brush || !brush->IsCreated())
        return;
    if (m_recorder) {
        m_recorder->FillRect(*rect, brush->Desc());
        return;
    }
    // Paints with the brush passed in and leaves the selected one alone. As DeviceBox has it, the
    // right and bottom edges are not filled.
    const QRect box = CDCImpl::DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
    const QBrush fill = BrushOf(brush->Desc());
    CDCImpl::Paint(*this, false, [&](QPainter& p) { p.fillRect(box, fill); }, box);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    CBrush brush(color);
    FillRect(rect, &brush);
}

// Text.

BOOL CDC::TextOut(int x, int y, const wchar_t* text, int n)
{
    if (m_recorder) {
        if (!m_hDC || !text || n < 0)
            return FALSE;
        m_recorder->ExtTextOut(x, y, 0, nullptr, text, n, nullptr);
        return TRUE;
    }
    return CDCImpl::Text(*this, x, y, text, n, nullptr);
}

namespace {

// The text without its prefix marks: "&&" is "&", a single "&" goes.
std::wstring WithoutPrefixes(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps the character after it, whatever it is, so "Save && &Exit"
        // becomes "Save & Exit". A mark at the very end has nothing after it and is dropped.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        out += text[i];
    }
    return out;
}

std::wstring TrimEnd(std::wstring s)
{
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
    return s;
}

// Where a line may break before position i: after a blank, or between
// characters of the CJK ranges, which break anywhere.
bool BreakBefore(const std::wstring& s, size_t i)
{
    // In "ab cd" the one place to break is before position 3, behind the blank.
    return i > 0 && (s[i - 1] == L' ' || s[i] >= 0x2E80 || s[i - 1] >= 0x2E80);
}

} // namespace

int CDC::DrawText(const wchar_t* text, int n, RECT* rect, UINT format)
{
    if (!m_hDC || !text || !rect)
        return 0;
    // A negative length means that the text ends at its terminator.
    std::wstring all = n < 0 ? std::wstring(text) : std::wstring(text, size_t(n));
    if (!(format & DT_NOPREFIX))
        all = WithoutPrefixes(all);
    TEXTMETRICW tm;
    if (!GetTextMetrics(&tm))
        return 0;
    const int width = rect->right - rect->left;
    const auto measure = [&](const std::wstring& s) { return int(GetTextExtent(s.c_str(), int(s.size())).cx); };
    // Lines at the line breaks (unless single-line), then word-wrapped.
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Runs up to and including the end, so empty text gives one empty line and a final line break
    // adds one; both count in the height.
    while (start <= all.size()) {
        size_t end = (format & DT_SINGLELINE) ? std::wstring::npos : all.find(L'\n', start);
        std::wstring line = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        // A single line keeps its breaks as blanks, so the words do not run together.
        if (format & DT_SINGLELINE)
            std::replace_if(line.begin(), line.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
        while ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && line.size() > 1 && measure(line) > width) {
            size_t cut = 0;
            // Tries every break and keeps the last that fits. Blanks at the cut are not measured,
            // since they are trimmed from the line as well.
            for (size_t i = 1; i < line.size(); ++i)
                if (BreakBefore(line, i) && measure(TrimEnd(line.substr(0, i))) <= width)
                    cut = i;
            // A first word wider than the rectangle is left whole and runs over the edge.
            if (cut == 0)
                break;
            lines.push_back(TrimEnd(line.substr(0, cut)));
            // The blanks at the break go, so that the next line begins with its first character.
            const size_t next = line.find_first_not_of(L' ', cut);
            line.erase(0, next == std::wstring::npos ? line.size() : next);
        }
        lines.push_back(line);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    const int lineHeight = tm.tmHeight;
    const int height = lineHeight * int(lines.size());
    // Only measures: the right and bottom edges of the caller's rectangle are moved to fit, and
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, measure(l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const bool clip = !(format & DT_NOCLIP);
    // The painter takes the clip in device pixels, while the recorder below gets the logical
    // rectangle.
    const QRect deviceClip = CDCImpl::DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
    for (const auto& line : lines) {
        const int w = measure(line);
        const int x = (format & DT_CENTER) ? rect->left + (width - w) / 2
                      : (format & DT_RIGHT) ? rect->right - w
                                            : rect->left;
        if (m_recorder)
            m_recorder->ExtTextOut(x, y, clip ? ETO_CLIPPED : 0, clip ? rect : nullptr, line.c_str(),
                                   int(line.size()), nullptr);
        else
            CDCImpl::Text(*this, x, y, line.c_str(), int(line.size()), clip ? &deviceClip : nullptr);
        y += lineHeight;
    }
    return height;
}

// Paths and clipping.

BOOL CDC::BeginPath()
{
    if (!m_hDC)
        return FALSE;
    if (m_recorder)
        m_recorder->BeginPath();
    // Starting again throws away an unfinished or unused path.
    m_extra->path = QPainterPath();
    m_extra->path.setFillRule(m_state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_extra->pathOpen = true;
    m_extra->pathClosed = false;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!m_extra->pathOpen)
        return FALSE;
    if (m_recorder)
        m_recorder->EndPath();
    m_extra->pathOpen = false;
    m_extra->pathClosed = true;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    if (m_recorder)
        m_recorder->AbortPath();
    m_extra->path = QPainterPath();
    m_extra->pathOpen = m_extra->pathClosed = false;
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (!m_extra->pathOpen)
        return FALSE;
    if (m_recorder)
        m_recorder->CloseFigure();
    m_extra->path.closeSubpath();
    return TRUE;
}

namespace {

enum class PathUse { Fill, Stroke, Both };

} // namespace

static BOOL UsePath(CDC& dc, PathUse use)
{
    CDC::Extra& x = CDCImpl::X(dc);
    if (!x.pathClosed)
        return FALSE;
    // Taken out and cleared before drawing: a path can be used once, and a second call finds
    // pathClosed false.
    QPainterPath path = x.path;
    // The fill mode at the time of use counts, not the one that BeginPath saw.
    path.setFillRule(dc.GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    x.path = QPainterPath();
    x.pathClosed = false;
    LOGPEN nullPen;
    nullPen.lopnStyle = PS_NULL;
    CBrush* brush = dc.GetCurrentBrush();
    if (use == PathUse::Stroke) {
        LOGBRUSH hollow;
        hollow.lbStyle = BS_NULL;
        // Figure reads the context's own brush, so that copy is made hollow for the call and then
        // rebuilt from its description. The selected object is not touched.
        const LOGBRUSH keep = brush->Desc();
        brush->DeleteObject();
        brush->CreateBrushIndirect(&hollow);
        const BOOL ok = CDCImpl::Figure(dc, QPainterPath(), path, false);
        brush->DeleteObject();
        brush->CreateBrushIndirect(&keep);
        return ok;
    }
    if (use == PathUse::Fill) {
        CPen* pen = dc.GetCurrentPen();
        const LOGPEN keep = pen->Desc();
        pen->DeleteObject();
        pen->CreatePenIndirect(&nullPen);
        // The outline is passed along, but the null pen in force keeps it from being drawn.
        const BOOL ok = CDCImpl::Figure(dc, path, path, false);
        pen->DeleteObject();
        pen->CreatePenIndirect(&keep);
        return ok;
    }
    return CDCImpl::Figure(dc, path, path, false);
}

BOOL CDC::FillPath()
{
    if (m_recorder && m_extra->pathClosed)
        m_recorder->FillPath();
    // When recording, the recorder holds the path; here only the closed flag is used up, and its
    // old value tells whether there was a path to fill.
    return m_recorder ? Exchange(m_extra->pathClosed, false) : UsePath(*this, PathUse::Fill);
}

BOOL CDC::StrokePath()
{
    if (m_recorder && m_extra->pathClosed)
        m_recorder->StrokePath();
    return m_recorder ? Exchange(m_extra->pathClosed, false) : UsePath(*this, PathUse::Stroke);
}

BOOL CDC::StrokeAndFillPath()
{
    if (m_recorder && m_extra->pathClosed)
        m_recorder->StrokeAndFillPath();
    return m_recorder ? Exchange(m_extra->pathClosed, false) : UsePath(*this, PathUse::Both);
}

BOOL CDC::SelectClipPath(int mode)
{
    // The mode is checked before the path is taken, so a refused call leaves the path usable.
    if (!m_extra->pathClosed || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    if (m_recorder)
        m_recorder->SelectClipPath(mode);
    QPainterPath area = m_extra->path;
    area.setFillRule(m_state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_extra->path = QPainterPath();
    m_extra->pathClosed = false;
    // With a recorder too the context's own clip changes, so GetClipBox answers in step.
    return CDCImpl::CombineClip(*this, area, mode);
}

int CDC::SelectClipRgn(CRgn* rgn)
{
    if (!rgn) {
        if (m_recorder)
            m_recorder->ClearClip();
        m_extra->clip.reset();
        return SIMPLEREGION;
    }
    if (!rgn->GetData())
        return RGN_ERROR;
    // The area is copied in pixel coordinates and not passed through the mapping; later changes to
    // the region do not reach the clip.
    m_extra->clip = rgn->GetData()->area;
    RECT box;
    return rgn->GetRgnBox(&box);
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect || !m_hDC)
        return RGN_ERROR;
    QRect box;
    // The clip's bounds, or the whole picture without a clip. With neither the box stays empty and
    // the result is NULLREGION.
    if (m_extra->clip)
        box = m_extra->clip->boundingRect().toAlignedRect();
    else if (const QPaintDevice* d = CDCImpl::Device(*this))
        box = QRect(0, 0, d->width(), d->height());
    // left + width is the edge after the last pixel, as a RECT wants it; QRect's right() would be
    // one short.
    POINT corners[2] = {{box.left(), box.top()}, {box.left() + box.width(), box.top() + box.height()}};
    DPtoLP(corners, 2);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // Any clip counts as complex here, even one that is a plain rectangle.
    return box.isEmpty() ? NULLREGION : m_extra->clip ? COMPLEXREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return RGN_ERROR;
    RECT r{left, top, right, bottom};
    LPtoDP(&r);
    QPainterPath area;
    // Normalised, because a mapping with a negative extent swaps the mapped edges.
    area.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
    CDCImpl::CombineClip(*this, area, RGN_AND);
    RECT box;
    return GetClipBox(&box);
}

// Pixels.

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, w, h, src, xSrc, ySrc, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop)
{
    if (!m_hDC)
        return FALSE;
    // Operations such as PATCOPY or DSTINVERT do not read a source, and for them src may be null.
    const bool needsSource = CDCImpl::UsesSource(rop);
    QImage source;
    if (needsSource) {
        if (!src || !src->m_hDC)
            return FALSE;
        const QRect srcRect = CDCImpl::DeviceRect(*src, xSrc, ySrc, wSrc, hSrc);
        // No source picture has more pixels than this (a DIB's limit).
        if (int64_t(srcRect.width()) * srcRect.height() > (int64_t(1) << 28))
            return FALSE;
        source = CDCImpl::SourcePixels(*src, srcRect);
        // An empty source rectangle also gives a null image; only a missing picture is an error.
        if (source.isNull() && !srcRect.isEmpty())
            return FALSE;
    }
    if (m_recorder) {
        // The recorder gets a snapshot of the pixels as a DIB, so the source context may change
        // afterwards.
        const CDCImpl::Dib dib = needsSource ? CDCImpl::DibOf(source) : CDCImpl::Dib();
        const BITMAPINFO* info = needsSource ? &dib.info : nullptr;
        const void* bits = needsSource ? dib.image.constBits() : nullptr;
        if (w == wSrc && h == hSrc)
            m_recorder->BitBlt(x, y, w, h, info, bits, rop);
        else
            m_recorder->StretchBlt(x, y, w, h, info, bits, wSrc, hSrc, rop);
        return TRUE;
    }
    const QRect dst = CDCImpl::DeviceRect(*this, x, y, w, h);
    const QRect shown = CDCImpl::Shown(*this, dst);
    // A destination wholly outside the picture, or no picture at all, is a success with nothing to
    // do.
    if (shown.isEmpty())
        return TRUE;
    bool mx = false, my = false;
    CDCImpl::Mirrors(*this, w, h, mx, my);
    if (needsSource)
        source = CDCImpl::StretchedPart(source, (wSrc < 0) != mx ? -dst.width() : dst.width(),
                                        (hSrc < 0) != my ? -dst.height() : dst.height(), dst, shown,
                                        m_state.stretchMode);
    // The source is already cut to the visible part, so shown serves as the destination rectangle.
    return CDCImpl::Blit(*this, shown, needsSource ? &source : nullptr, rop);
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    // There is no source to offer here, so operations that need one are refused.
    if (CDCImpl::UsesSource(rop))
        return FALSE;
    return StretchBlt(x, y, w, h, nullptr, 0, 0, w, h, rop);
}

int CDC::StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop)
{
    constexpr int kError = int(GDI_ERROR);
    if (!m_hDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kError;
    }
    const QImage dib = CDCImpl::DibImage(bits, info);
    // The checks come before the recorder branch, so a bad bitmap is not recorded either.
    if (dib.isNull() || wSrc == 0 || hSrc == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kError;
    }
    // The source rectangle, in 64 bits as the sums may pass the int range;
    // for a bottom-up DIB ySrc counts from the bottom.
    const int64_t left = std::min<int64_t>(xSrc, int64_t(xSrc) + wSrc);
    // Negative sizes run back from the starting point: xSrc 10 with wSrc -4 covers columns 6 to 9.
    const int64_t width = std::abs(int64_t(wSrc)), height = std::abs(int64_t(hSrc));
    const bool bottomUp = info->bmiHeader.biHeight > 0 && !IsDIBSectionBits(bits);
    // In a bottom-up DIB 100 rows high, ySrc 0 with hSrc 20 means the lowest 20 rows, so the top
    // one is 100 - 20 = 80 in the turned-over picture.
    const int64_t top = bottomUp ? dib.height() - std::max<int64_t>(ySrc, int64_t(ySrc) + hSrc)
                                 : std::min<int64_t>(ySrc, int64_t(ySrc) + hSrc);
    if (left < 0 || top < 0 || left + width > dib.width() || top + height > dib.height()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kError;
    }
    const QRect from{int(left), int(top), int(width), int(height)};
    if (m_recorder) {
        // The recorder gets the caller's own numbers and bits, not the converted rectangle.
        m_recorder->StretchDIBits(x, y, w, h, xSrc, ySrc, wSrc, hSrc, bits, info, usage, rop);
        return std::abs(hSrc);
    }
    const QRect dst = CDCImpl::DeviceRect(*this, x, y, w, h);
    const QRect shown = CDCImpl::Shown(*this, dst);
    if (shown.isEmpty())
        return std::abs(hSrc);
    bool mx = false, my = false;
    CDCImpl::Mirrors(*this, w, h, mx, my);
    // The whole DIB is used without a copy; a part is cut out first, so that scaling does not
    // blend in pixels from outside it.
    const QImage part = CDCImpl::StretchedPart(from == dib.rect() ? dib : dib.copy(from),
                                               (wSrc < 0) != mx ? -dst.width() : dst.width(),
                                               (hSrc < 0) != my ? -dst.height() : dst.height(), dst, shown,
                                               m_state.stretchMode);
    return CDCImpl::Blit(*this, shown, &part, rop) ? std::abs(hSrc) : kError;
}

// The source's 32-bit bytes of the rectangle as premultiplied pixels:
// colours above their alpha are held to it; without source alpha, opaque.
static QImage BlendSource(const QImage& picture, const QRect& rect, bool sourceAlpha)
{
    // Pictures of other depths carry no usable alpha and become opaque. The rectangle must lie
    // inside the picture, which AlphaBlend checks.
    const QImage from = picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    QImage part(rect.size(), QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < rect.height(); ++r) {
        const auto* in = reinterpret_cast<const uint32_t*>(from.constScanLine(rect.top() + r)) + rect.left();
        auto* out = reinterpret_cast<uint32_t*>(part.scanLine(r));
        for (int c = 0; c < rect.width(); ++c) {
            uint32_t p = in[c];
            if (!sourceAlpha) {
                out[c] = p | 0xFF000000u;
                continue;
            }
            const uint32_t a = p >> 24;
            // Premultiplied pixels cannot have a colour above their alpha: with alpha 128, a red
            // of 200 is held to 128.
            const uint32_t red = std::min(p >> 16 & 0xFF, a), green = std::min(p >> 8 & 0xFF, a),
                           blue = std::min(p & 0xFF, a);
            out[c] = a << 24 | red << 16 | green << 8 | blue;
        }
    }
    return part;
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                     BLENDFUNCTION blend)
{
    // Sizes below 1 are refused on both sides, so a blend does not mirror through its sizes.
    if (!m_hDC || !src || !src->m_hDC || w < 1 || h < 1 || wSrc < 1 || hSrc < 1)
        return FALSE;
    const QImage* picture = CDCImpl::Image(*src);
    const QRect from = CDCImpl::DeviceRect(*src, xSrc, ySrc, wSrc, hSrc);
    if (!picture || !picture->rect().contains(from))
        return FALSE;
    const QImage part = BlendSource(*picture, from, (blend.AlphaFormat & AC_SRC_ALPHA) != 0);
    // A constant alpha of 255 is 1.0; 128 gives about 0.5. It applies on top of the alpha in the
    // pixels.
    const double opacity = blend.SourceConstantAlpha / 255.0;
    if (m_recorder) {
        BITMAPINFO source{};
        source.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        source.bmiHeader.biWidth = part.width();
        source.bmiHeader.biHeight = -part.height();
        source.bmiHeader.biPlanes = 1;
        source.bmiHeader.biBitCount = 32;
        // The recorder decides: FALSE means that it has no record for a blend, and the copy below
        // stands in.
        if (m_recorder->AlphaBlend(x, y, w, h, &source, part.constBits(), part.width(), part.height(), blend))
            return TRUE;
        // Metafiles without a blend record get the blend over white as a
        // plain copy.
        QImage flat(part.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.setOpacity(opacity);
        p.drawImage(QPoint(0, 0), part);
        p.end();
        const CDCImpl::Dib dib = CDCImpl::DibOf(flat);
        m_recorder->StretchBlt(x, y, w, h, &dib.info, dib.image.constBits(), wSrc, hSrc, SRCCOPY);
        return TRUE;
    }
    const QRect dst = CDCImpl::DeviceRect(*this, x, y, w, h);
    const QRect shown = CDCImpl::Shown(*this, dst);
    if (shown.isEmpty())
        return TRUE;
    const QImage stretched =
        CDCImpl::StretchedPart(part, dst.width(), dst.height(), dst, shown, m_state.stretchMode);
    return CDCImpl::Paint(*this, false, [&](QPainter& p) {
        // A blend always lies over what is there; the mix mode of SetROP2 is not used.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(opacity);
        p.drawImage(shown.topLeft(), stretched);
    });
}

int CDC::GetDIBits(CBitmap* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) const
{
    if (!bitmap || !bitmap->GetData() || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const CBitmap::Data& data = *bitmap->GetData();
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a buffer the call only describes the bitmap. A depth already given in the header is
    // kept and decides the image size; 0 is replaced by the bitmap's own.
    if (!bits) {
        h.biWidth = data.width;
        h.biHeight = data.height;
        h.biPlanes = 1;
        if (h.biBitCount == 0)
            h.biBitCount = WORD(data.bitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(DibRowBytes(data.width, h.biBitCount)) * DWORD(data.height);
        return 1;
    }
    // The header must name the bitmap's exact size, as nothing is scaled; the sign of the height
    // picks the row order.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth != data.width
        || (h.biHeight != data.height && h.biHeight != -data.height) || start >= UINT(data.height))
        return 0;
    // Asking for more lines than remain gives those that remain. Since start is below the height,
    // the difference cannot wrap.
    const UINT count = std::min<UINT>(lines, UINT(data.height) - start);
    const QImage converted =
        data.image.convertToFormat(h.biBitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
    const int stride = DibRowBytes(data.width, h.biBitCount);
    // Only the pixels are copied, and the padding at the end of the caller's rows stays as it was:
    // 3 pixels at 24 bits are 9 bytes.
    const int rowBytes = data.width * h.biBitCount / 8;
    auto* out = static_cast<BYTE*>(bits);
    for (UINT i = 0; i < count; ++i) {
        // Scan line start + i in the caller's order; bottom-up counts from
        // the last row.
        const UINT scan = start + i;
        // In a bitmap 10 rows high, scan 0 is row 9 for a bottom-up header and row 0 for a
        // top-down one.
        const int row = h.biHeight > 0 ? data.height - 1 - int(scan) : int(scan);
        std::memcpy(out + size_t(i) * size_t(stride), converted.constScanLine(row), size_t(rowBytes));
    }
    return int(count);
}

// Measuring and capabilities.

BOOL CDC::GetTextMetrics(TEXTMETRICW* tm) const
{
    return m_hDC && tm && FontTextMetrics(m_font.Desc(), *tm);
}

CSize CDC::GetTextExtent(const wchar_t* text, int n) const
{
    SIZE size;
    // A failed measurement gives an empty size, so DrawText then treats the text as having no
    // width.
    return GetTextExtentPoint32W(text, n, &size) ? CSize(size) : CSize();
}

BOOL CDC::GetTextExtentPoint32W(const wchar_t* text, int n, SIZE* size) const
{
    return m_hDC && size && n >= 0 && FontTextExtent(m_font.Desc(), text, n, *size);
}

int CDC::GetDeviceCaps(int index) const
{
    if (!m_hDC)
        return 0;
    // The answers come from the attribute context when one is set, which may be another context
    // than the one that is drawn on.
    const CDC* attrib = m_hAttribDC ? FromHandle(m_hAttribDC) : this;
    const DeviceCaps& caps = attrib->m_caps;
    switch (index) {
    case LOGPIXELSX: return caps.logPixelsX;
    case LOGPIXELSY: return caps.logPixelsY;
    case TECHNOLOGY: return caps.technology;
    case HORZRES: return caps.horzRes;
    case VERTRES: return caps.vertRes;
    case HORZSIZE: return caps.horzSize;
    case VERTSIZE: return caps.vertSize;
    case NUMCOLORS: return caps.numColors;
    case BITSPIXEL: return caps.bitsPixel;
    case PLANES: return 1;
    default: return 0;
    }
}

DWORD CDC::GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer, const MAT2* mat) const
{
    if (!m_hDC)
        return GDI_ERROR;
    return FontGlyphOutline(m_font.Desc(), ch, format, gm, cb, buffer, mat);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* image = CDCImpl::Image(*this);
    const QPoint p = CDCImpl::ToDeviceInt(*this, x, y);
    // The clip plays no part in reading; only a missing image or a point outside it fails.
    if (!image || !image->valid(p))
        return CLR_INVALID;
    const QRgb c = image->pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

bool PaintSmooth(CDC& dc, const std::function<void(QPainter&)>& draw)
{
    QPaintDevice* device = CDCImpl::Device(dc);
    // A recorder cannot take what a painter draws, so the caller learns from false that it must
    // draw another way.
    if (!device || dc.GetRecorder())
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Set before the transform, as the clip is in device pixels.
    if (const auto& clip = CDCImpl::X(dc).clip)
        painter.setClipPath(*clip);
    const QPointF origin = CDCImpl::ToDevice(dc, 0, 0);
    const QPointF scale = CDCImpl::Scale(dc);
    // Lets draw work in logical units. With the example of ToDevice the scale is 0.5 and the
    // origin -30, so x = 300 lands on 150 - 30 = 120.
    painter.setTransform(QTransform(scale.x(), 0, 0, scale.y(), origin.x(), origin.y()));
    draw(painter);
    painter.end();
    return true;
}
