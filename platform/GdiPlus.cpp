/*
 * Turns the brushes of the drawing interface into Qt brushes and fills rectangles and pies with
 * them. Each fill checks the context and the brush, then hands PaintSmooth a lambda that sets up
 * the painter and draws, and turns the bool that comes back into a status. The smoothing flag is
 * applied anew in each fill, so SetSmoothingMode affects only later fills.
 */
#include "platform/GdiPlus.h"

#include <QLinearGradient>
#include <QPainter>

#include <atomic>

#include "platform/CDC.h"
#include "platform/CDCTarget.h"

namespace Gdiplus {

namespace {

QColor QColorOf(const Color& c)
{
    // The alpha byte is on top, but QColor takes it last: 0x80102030 gives red 16, green 32, blue
    // 48, alpha 128.
    const DWORD v = c.GetValue();
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24);
}

QGradient::Spread SpreadOf(WrapMode mode)
{
    // The three flip modes share the mirrored spread.
    return mode == WrapModeClamp ? QGradient::PadSpread
           : mode == WrapModeTile ? QGradient::RepeatSpread
                                  : QGradient::ReflectSpread;
}

QBrush QBrushOf(const Brush* brush)
{
    if (const auto* solid = dynamic_cast<const SolidBrush*>(brush))
        return QBrush(QColorOf(solid->GetColor()));
    if (const auto* linear = dynamic_cast<const LinearGradientBrush*>(brush)) {
        QLinearGradient g(linear->P1().X, linear->P1().Y, linear->P2().X, linear->P2().Y);
        g.setColorAt(0, QColorOf(linear->C1()));
        g.setColorAt(1, QColorOf(linear->C2()));
        g.setSpread(SpreadOf(linear->GetWrapMode()));
        return QBrush(g);
    }
    return QBrush();
}

} // namespace

Status GdiplusStartup(UINT_PTR* token, const GdiplusStartupInput* input, void*)
{
    // Atomic, so that start-ups on several threads get different tokens; the first is 1.
    static std::atomic<UINT_PTR> next{0};
    if (!token || !input || input->GdiplusVersion != 1)
        return InvalidParameter;
    *token = ++next;
    return Ok;
}

void GdiplusShutdown(UINT_PTR) {}

Status Graphics::FillRectangle(const Brush* brush, int x, int y, int width, int height)
{
    if (!m_dc || !brush)
        return InvalidParameter;
    const bool painted = PaintSmooth(*m_dc, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, m_smooth);
        p.fillRect(QRectF(x, y, width, height), QBrushOf(brush));
    });
    return painted ? Ok : GenericError;
}

Status Graphics::FillPie(const Brush* brush, int x, int y, int width, int height, float startAngle,
                         float sweepAngle)
{
    if (!m_dc || !brush)
        return InvalidParameter;
    // A start of 0 and a sweep of 90 reach drawPie as 0 and -1440, the quarter clockwise from
    // three o'clock.
    const bool painted = PaintSmooth(*m_dc, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, m_smooth);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrushOf(brush));
        // Qt counts angles counter-clockwise in sixteenths of a degree.
        p.drawPie(QRectF(x, y, width, height), int(-startAngle * 16), int(-sweepAngle * 16));
    });
    return painted ? Ok : GenericError;
}

} // namespace Gdiplus
