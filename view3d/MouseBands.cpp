/*
 * Draws the simple rubber bands and keeps one matrix cell inverted under the mouse. Each band
 * hands a lambda to DrawBand, which supplies the device context and pen, and the lambda turns the
 * stored points into pixels. The same Draw both shows and removes a figure, so the pixels must
 * follow from the tool's stored state alone. The matrix tool bypasses DrawBand: its MoveTo
 * compares the cell under the mouse with the one held in m_cur and inverts cells directly.
 */
#include "view3d/MouseBands.h"

#include <cmath>

#include "platform/CDC.h"
#include "platform/IntCast.h"
#include "platform/Wnd.h"
#include "system/P3.h"

namespace {

void Line(CDC& dc, CPoint a, CPoint b)
{
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
}

CPoint Sum(CPoint a, CPoint b) { return CPoint(a.x + b.x, a.y + b.y); }

CPoint Trunc(double x, double y) { return CPoint(TruncToInt32(x), TruncToInt32(y)); }

} // namespace

int MouseCrsF::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        CRect client;
        m_wnd->GetClientRect(&client);
        const CPoint p = Trunc(m_cur.x + m_offset.x, m_cur.y + m_offset.y);
        Line(dc, CPoint(client.left, p.y), CPoint(client.right, p.y));
        Line(dc, CPoint(p.x, client.bottom), CPoint(p.x, client.top));
    });
}

int MouseLine::Draw()
{
    return DrawBand(false, [this](CDC& dc) { Line(dc, DeviceOf(m_ref1), Current()); });
}

int MouseRect::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1), c = Current();
        dc.Rectangle(a.x, a.y, c.x, c.y);
    });
}

int MouseRctF::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1), b = DeviceOf(m_ref2);
        const double px = m_cur.x + m_offset.x, py = m_cur.y + m_offset.y;
        // Both corners are placed by their distance from the middle of A and B. With A (10, 10)
        // and B (30, 20) the middle is (20, 15), so the corners land at +(10, 5) and -(10, 5) from
        // C + O.
        const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
        const CPoint c1 = Trunc(px + mx - a.x, py + my - a.y);
        const CPoint c2 = Trunc(px + mx - b.x, py + my - b.y);
        dc.Rectangle(c1.x, c1.y, c2.x, c2.y);
    });
}

int MouseLinF::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const CPoint c = Current();
        auto end = [&](const P2& ref) {
            const double ox = m_offset.x + ref.x, oy = m_offset.y + ref.y;
            if (!m_map)
                return Trunc(m_cur.x + ox, m_cur.y + oy);
            // Offset and ends are world lengths.
            return Sum(c, Trunc(m_map->m_scale * ox * m_map->m_signX, m_map->m_scale * oy * m_map->m_signY));
        };
        Line(dc, end(m_ref1), end(m_ref2));
    });
}

int MouseLinS::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1);
        // u (at pi/2 - theta) and v (at pi - theta) are unit and orthogonal,
        // so C - X is the part of C - A along v.
        // Exact at the right angles, so that pi/2 gives a vertical line.
        double sine = std::sin(m_angle), cosine = std::cos(m_angle);
        ExactSinCosRad(m_angle, &sine, &cosine);
        const double vx = -cosine, vy = sine;
        // Projects C - A onto the unit vector v. For a right angle v is (0, 1), so A (10, 10) and
        // C (17, 30) give along = 20 and an end at (10, 30).
        const double along = (m_cur.x - a.x) * vx + (m_cur.y - a.y) * vy;
        Line(dc, a, Trunc(a.x + along * vx, a.y + along * vy));
    });
}

int MouseRc2H::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1), b = DeviceOf(m_ref2), c = Current();
        Line(dc, a, b);
        Line(dc, a, CPoint(c.x, a.y));
        Line(dc, b, CPoint(c.x, b.y));
        Line(dc, CPoint(c.x, a.y), CPoint(c.x, b.y));
    });
}

int MouseRc2V::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1), b = DeviceOf(m_ref2), c = Current();
        Line(dc, a, b);
        Line(dc, a, CPoint(a.x, c.y));
        Line(dc, b, CPoint(b.x, c.y));
        Line(dc, CPoint(a.x, c.y), CPoint(b.x, c.y));
    });
}

MouseMtxR::MouseMtxR(CWnd* wnd, CPoint origin, CPoint farCorner, CPoint cellSize)
    : m_x0(origin.x), m_y0(origin.y), m_x1(farCorner.x), m_y1(farCorner.y), m_w(cellSize.x), m_h(cellSize.y)
{
    m_wnd = wnd;
    m_ref1 = P2(origin.x, origin.y);
    // Here m_cur is a cell index, not a pixel, and starts as "no cell" so that the first move has
    // nothing to invert back.
    m_cur = P2(-1, -1);
}

CPoint MouseMtxR::CellAt(CPoint p) const
{
    // The origin edges are outside too, because the comparisons are strict. With x0 = 10 and width
    // 20, x = 30 falls in column 1 while x = 10 gives no cell. The zero tests guard the divisions
    // below.
    if (m_x0 < p.x && p.x < m_x1 && m_y0 < p.y && p.y < m_y1 && m_w != 0 && m_h != 0)
        return CPoint(int((int64_t(p.x) - m_x0) / m_w), int((int64_t(p.y) - m_y0) / m_h));
    return CPoint(-1, -1);
}

CPoint MouseMtxR::CurrentCell() const { return Trunc(m_cur.x, m_cur.y); }

void MouseMtxR::InvertCell(CDC& dc, CPoint cell) const
{
    const int64_t l = m_x0 + int64_t(m_w) * cell.x, t = m_y0 + int64_t(m_h) * cell.y;
    // InvertRect leaves out the right and bottom edges, so neighbouring cells share no pixels.
    const RECT box{LONG(l), LONG(t), LONG(l + m_w), LONG(t + m_h)};
    dc.InvertRect(&box);
}

int MouseMtxR::MoveTo(CPoint point, int draw)
{
    if (!m_wnd)
        return 1;
    if (!IsWindow(m_wnd->m_hWnd))
        return 0;
    CClientDC dc(m_wnd);
    const CPoint cell = CellAt(point), current = CurrentCell();
    // A move within one cell leaves the screen alone, since inverting it again would remove the
    // highlight.
    if (cell == current)
        return 1;
    const CPoint none(-1, -1);
    if (current != none)
        InvertCell(dc, current);
    if (draw) {
        m_cur = P2(cell.x, cell.y);
        if (cell != none)
            InvertCell(dc, cell);
    }
    return 1;
}
