#include "platform/CDC.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

#include "platform/CDCTarget.h"
#include "platform/FontEngine.h"
#include "platform/TTOutline.h"

struct CDC::Target {
    QPaintDevice* device = nullptr;
};

struct CDCTargetAccess {
    static void Attach(CDC& dc, QPaintDevice* device, int dpi)
    {
        if (!dc.m_target)
            dc.m_target = std::make_unique<CDC::Target>();
        dc.m_target->device = device;
        dc.m_dpi = dpi > 0 ? dpi : 96;
        dc.m_hDC = reinterpret_cast<HDC>(&dc);
    }
    static void Detach(CDC& dc)
    {
        if (dc.m_target)
            dc.m_target->device = nullptr;
    }
};

void AttachPaintDevice(CDC& dc, QPaintDevice* device, int dpi) { CDCTargetAccess::Attach(dc, device, dpi); }
void DetachPaintDevice(CDC& dc) { CDCTargetAccess::Detach(dc); }

namespace {

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QPen PenOf(const LOGPEN& lp)
{
    if (lp.lopnStyle == PS_NULL)
        return QPen(Qt::NoPen);
    // Width 0 and 1 are the one-pixel cosmetic pen.
    QPen pen(ColorOf(lp.lopnColor), lp.lopnWidth.x > 1 ? lp.lopnWidth.x : 0);
    pen.setStyle(lp.lopnStyle == PS_DASH ? Qt::DashLine : lp.lopnStyle == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush BrushOf(const LOGBRUSH& lb)
{
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                              Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    switch (lb.lbStyle) {
    case BS_SOLID: return QBrush(ColorOf(lb.lbColor));
    case BS_HATCHED: return QBrush(ColorOf(lb.lbColor), lb.lbHatch < 6 ? kHatches[lb.lbHatch] : Qt::SolidPattern);
    default: return QBrush(Qt::NoBrush);
    }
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
                    const QPointF end = i + 2 == curve.count ? PointOf(pts[i + 1])
                                                             : (PointOf(pts[i]) + PointOf(pts[i + 1])) / 2;
                    path.quadTo(PointOf(pts[i]), end);
                }
                i = curve.count;
            } else if (curve.type == TT_PRIM_CSPLINE) {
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

} // namespace

CDC::CDC()
{
    for (int kind : {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT})
        SelectObject(GetStockObject(kind));
}

CDC::~CDC() = default;

BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_hDC)
        return FALSE;
    CDCTargetAccess::Attach(*this, nullptr, 96);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    m_target.reset();
    m_hDC = nullptr;
    return TRUE;
}

namespace {

int SlotOf(UINT type) { return type == OBJ_PEN ? 0 : type == OBJ_BRUSH ? 1 : type == OBJ_FONT ? 2 : -1; }

} // namespace

void CDC::TakeDescription(const CGdiObject* obj)
{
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
    if (!obj || !obj->IsCreated())
        return nullptr;
    const int slot = SlotOf(obj->GetObjectType());
    if (slot < 0)
        return nullptr;
    TakeDescription(obj);
    CGdiObject* previous = m_selected[slot];
    m_selected[slot] = obj;
    return previous;
}

CGdiObject* CDC::GetCurrentObject(UINT type)
{
    switch (type) {
    case OBJ_PEN: return &m_pen;
    case OBJ_BRUSH: return &m_brush;
    case OBJ_FONT: return &m_font;
    default: return nullptr;
    }
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    const int old = m_fillMode;
    m_fillMode = mode;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_textColor;
    m_textColor = c;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bkColor;
    m_bkColor = c;
    return old;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

namespace {

// Runs draw with a painter on the context's picture; true when there is
// none to draw on (a memory context without a picture draws nothing, as
// Windows' one-pixel default bitmap does), false when painting fails.
template <typename Draw> bool Paint(CDC::Target* target, Draw draw)
{
    if (!target || !target->device)
        return true;
    QPainter painter;
    if (!painter.begin(target->device))
        return false;
    draw(painter);
    painter.end();
    return true;
}

} // namespace

BOOL CDC::Polyline(const POINT* pts, int n)
{
    if (!m_hDC || !pts || n < 2)
        return FALSE;
    QPolygon poly;
    poly.reserve(n);
    for (int i = 0; i < n; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    const QPen pen = PenOf(m_pen.Desc());
    return Paint(m_target.get(), [&](QPainter& p) {
        p.setPen(pen);
        p.drawPolyline(poly);
    });
}

BOOL CDC::PolyPolygon(const POINT* pts, const INT* counts, int n)
{
    if (!m_hDC || !pts || !counts || n < 1)
        return FALSE;
    QPainterPath path;
    path.setFillRule(m_fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const POINT* p = pts;
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 2)
            return FALSE;
        path.moveTo(p[0].x, p[0].y);
        for (int k = 1; k < counts[i]; ++k)
            path.lineTo(p[k].x, p[k].y);
        path.closeSubpath();
        p += counts[i];
    }
    const QPen pen = PenOf(m_pen.Desc());
    const QBrush brush = BrushOf(m_brush.Desc());
    return Paint(m_target.get(), [&](QPainter& painter) {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(path);
    });
}

BOOL CDC::TextOut(int x, int y, const wchar_t* text, int n)
{
    TEXTMETRICW tm;
    if (!text || n < 0 || !GetTextMetrics(&tm))
        return FALSE;
    // The glyphs in the font's frame: the baseline at y = 0, y up.
    QPainterPath glyphs;
    double advance = 0;
    for (int i = 0; i < n; ++i) {
        TTOutline outline;
        GLYPHMETRICS gm;
        if (!FontGlyph(m_font.Desc(), UINT(text[i]), outline, gm))
            continue;
        glyphs.addPath(PathOf(outline).translated(advance, 0));
        advance += gm.gmCellIncX;
    }
    glyphs.setFillRule(Qt::WindingFill);
    QTransform frame;
    frame.translate(x, y);
    frame.rotate(-m_font.Desc().lfEscapement / 10.0);
    frame.translate(0, tm.tmAscent);
    frame.scale(1, -1);
    const bool opaque = m_bkMode == OPAQUE;
    const QColor bk = ColorOf(m_bkColor), fg = ColorOf(m_textColor);
    return Paint(m_target.get(), [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setTransform(frame);
        if (opaque)
            p.fillRect(QRectF(0, -tm.tmDescent, advance, tm.tmHeight), bk);
        p.fillPath(glyphs, fg);
    });
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* tm) const
{
    return m_hDC && tm && FontTextMetrics(m_font.Desc(), *tm);
}

CSize CDC::GetTextExtent(const wchar_t* text, int n) const
{
    SIZE size;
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
    const QPaintDevice* device = m_target ? m_target->device : nullptr;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return m_dpi;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return device ? device->width() : 1;
    case VERTRES: return device ? device->height() : 1;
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
    const auto* image = m_target ? dynamic_cast<const QImage*>(m_target->device) : nullptr;
    if (!image || !image->valid(x, y))
        return CLR_INVALID;
    const QRgb c = image->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
