/*
 * Keeps a list of rubber bands and moves them with the cursor. DrawBand paints in a mode where
 * drawing the same figure twice restores the pixels, so MoveTo erases by drawing at the old point,
 * then stores the new point and draws there. The New functions fill in a band and hand it to Add;
 * Move then places it, and Remove erases and deletes the bands of one window. If something else
 * paints over a band between two draws, the erasing draw leaves traces.
 */
#include "view3d/Mouse.h"

#include <cmath>

#include "platform/CDC.h"
#include "platform/IntCast.h"
#include "platform/Wnd.h"
#include "view3d/MouseBands.h"

namespace {

constexpr double kPlacedTol = 1e-7;

} // namespace

Mouse0::Mouse0(CWnd* wnd) : m_wnd(wnd) {}

Mouse0::Mouse0(CWnd* wnd, Map2D* map, const P2& offset, int penStyle, COLORREF penColor)
    : m_wnd(wnd), m_map(map), m_penStyle(penStyle), m_penColor(penColor), m_offset(offset)
{
}

Mouse0::Mouse0(CWnd* wnd, Map2D* map, int penStyle, COLORREF penColor)
    : m_wnd(wnd), m_map(map), m_penStyle(penStyle), m_penColor(penColor)
{
}

Mouse0::Mouse0() : m_penStyle(2) {}

Mouse0::~Mouse0()
{
    m_wnd = nullptr;
    m_map = nullptr;
}

// A band at (0, 0) counts as not placed and DrawBand skips its figure, so a cursor exactly at that
// point shows no band.
bool Mouse0::IsPlaced() const { return !(std::fabs(m_cur.x) < kPlacedTol && std::fabs(m_cur.y) < kPlacedTol); }

// With draw 0 the point is ignored and m_cur stays: the single Draw erases a visible band, but
// would show an erased one again.
int Mouse0::MoveTo(CPoint point, int draw)
{
    if (!m_wnd)
        return 0;
    Draw();
    if (draw) {
        m_cur = P2(point.x, point.y);
        Draw();
    }
    return 1;
}

int Mouse0::Draw() { return m_wnd ? 1 : 0; }

int Mouse0::DrawBand(bool hollow, const std::function<void(CDC& dc)>& figure)
{
    if (!m_wnd)
        return 0;
    CClientDC dc(m_wnd);
    CPen pen(m_penStyle, m_penWidth, m_penColor);
    CPen* oldPen = dc.SelectObject(&pen);
    // Without the null brush, closed figures would have their interior painted as well.
    CGdiObject* oldBrush = hollow ? dc.SelectStockObject(NULL_BRUSH) : nullptr;
    dc.SetROP2(R2_NOTXORPEN);
    if (IsPlaced())
        figure(dc);
    if (oldBrush)
        dc.SelectObject(oldBrush);
    // The pen is destroyed before dc at the end of the scope, so it must be deselected first.
    dc.SelectObject(oldPen);
    return 1;
}

// Without a map the coordinates are taken as device pixels already.
CPoint Mouse0::DeviceOf(const P2& p) const
{
    if (m_map)
        return CPoint(m_map->ToDevice(p.x, p.y));
    return CPoint(TruncToInt32(p.x), TruncToInt32(p.y));
}

CPoint Mouse0::Current() const { return CPoint(TruncToInt32(m_cur.x), TruncToInt32(m_cur.y)); }

Mouse::Mouse() { m_tools.SetSize(0, 5); }

Mouse::~Mouse()
{
    // Deletes without erasing: a band still visible stays on its window unless Remove was called
    // before.
    for (INT_PTR i = 0; i < m_tools.GetSize(); ++i)
        delete m_tools.GetAt(i);
    m_tools.RemoveAll();
    m_count = 0;
}

// Takes ownership: the tool is later deleted by Remove or the destructor. A null slot is reused
// before the list grows.
int Mouse::Add(Mouse0* tool)
{
    tool->MoveTo(CPoint(0, 0), 0);
    for (int i = 0; i < m_count; ++i) {
        if (!m_tools.GetAt(i)) {
            m_tools.SetAt(i, tool);
            return 1;
        }
    }
    m_tools.SetAtGrow(m_count, tool);
    ++m_count;
    return 1;
}

int Mouse::Remove(CWnd* wnd)
{
    // Without a window nothing is removed; the answer only tells whether the list is empty.
    if (!wnd)
        return m_tools.GetSize() == 0 ? 1 : 0;
    for (INT_PTR i = 0; i < m_tools.GetSize();) {
        Mouse0* tool = m_tools.GetAt(i);
        if (tool && tool->m_wnd == wnd) {
            tool->MoveTo(CPoint(0, 0), 0);
            delete tool;
            // RemoveAt shifts the rest down, so i must not advance. With bands of windows A, B, A
            // and a call for A, the first goes, B is kept at index 0, and the last is removed at
            // index 1.
            m_tools.RemoveAt(i);
            continue;
        }
        ++i;
    }
    m_count = int(m_tools.GetSize());
    return 1;
}

int Mouse::Move(CWnd* wnd, CPoint point)
{
    if (!wnd)
        return 0;
    for (int i = 0; i < m_count; ++i)
        if (Mouse0* tool = m_tools.GetAt(i); tool && tool->m_wnd == wnd)
            tool->MoveTo(point, 1);
    return 1;
}

// Toggles the bands at their present place, so calls belong in pairs, for instance before and
// after painting.
int Mouse::Redraw(CWnd* wnd)
{
    if (!wnd)
        return 0;
    for (int i = 0; i < m_count; ++i)
        if (Mouse0* tool = m_tools.GetAt(i); tool && tool->m_wnd == wnd)
            tool->MoveTo(CPoint(0, 0), 0);
    return 1;
}

namespace {

P2 PointOf(CPoint p) { return P2(p.x, p.y); }

} // namespace

int Mouse::NewLine(CWnd* wnd, Map2D* map, const P2& start, int penStyle, COLORREF penColor)
{
    auto* tool = new MouseLine(wnd, map, penStyle, penColor);
    tool->m_ref1 = start;
    return Add(tool);
}

int Mouse::NewLineDefault(CWnd* wnd, CPoint start)
{
    return NewLine(wnd, nullptr, PointOf(start), DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewRect(CWnd* wnd, Map2D* map, const P2& corner, int penStyle, COLORREF penColor)
{
    auto* tool = new MouseRect(wnd, map, penStyle, penColor);
    tool->m_ref1 = corner;
    return Add(tool);
}

int Mouse::NewRectDefault(CWnd* wnd, CPoint corner)
{
    return NewRect(wnd, nullptr, PointOf(corner), DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewRctF(CWnd* wnd, Map2D* map, const P2& offset, double x0, double y0, double x1, double y1,
                   int penStyle, COLORREF penColor)
{
    auto* tool = new MouseRctF(wnd, map, offset, penStyle, penColor);
    // Called through NewRctFDefault with left 10, top 20, right 110, bottom 70, y0 is 70 and y1 is
    // 20, so m_ref1 becomes (10, 20) and m_ref2 (110, 70).
    tool->m_ref1 = P2(x0, y1);
    tool->m_ref2 = P2(x1, y0);
    return Add(tool);
}

int Mouse::NewRctFDefault(CWnd* wnd, CPoint offset, int left, int top, int right, int bottom)
{
    return NewRctF(wnd, nullptr, PointOf(offset), left, bottom, right, top, DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewLinF(CWnd* wnd, Map2D* map, const P2& offset, const P2& end1, const P2& end2, int penStyle,
                   COLORREF penColor)
{
    auto* tool = new MouseLinF(wnd, map, offset, penStyle, penColor);
    tool->m_ref1 = end1;
    tool->m_ref2 = end2;
    return Add(tool);
}

int Mouse::NewLinFDefault(CWnd* wnd, CPoint offset, const P2& end1, const P2& end2)
{
    return NewLinF(wnd, nullptr, PointOf(offset), end1, end2, DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewLinS(CWnd* wnd, Map2D* map, const P2& start, double angle, int penStyle, COLORREF penColor)
{
    auto* tool = new MouseLinS(wnd, map, penStyle, penColor);
    tool->m_ref1 = start;
    tool->m_angle = angle;
    return Add(tool);
}

int Mouse::NewLinSDefault(CWnd* wnd, CPoint start, double angle)
{
    return NewLinS(wnd, nullptr, PointOf(start), angle, DefaultPenStyle(), DefaultPenColor());
}

namespace {

// Serves band classes that share these constructor arguments and need two reference points. The
// result belongs to the caller until Add takes it.
template <typename Tool>
Tool* NewSpan(CWnd* wnd, Map2D* map, const P2& p1, const P2& p2, int penStyle, COLORREF penColor)
{
    auto* tool = new Tool(wnd, map, penStyle, penColor);
    tool->m_ref1 = p1;
    tool->m_ref2 = p2;
    return tool;
}

} // namespace

int Mouse::NewRc2H(CWnd* wnd, Map2D* map, const P2& p1, const P2& p2, int penStyle, COLORREF penColor)
{
    return Add(NewSpan<MouseRc2H>(wnd, map, p1, p2, penStyle, penColor));
}

int Mouse::NewRc2HDefault(CWnd* wnd, CPoint p1, CPoint p2)
{
    return NewRc2H(wnd, nullptr, PointOf(p1), PointOf(p2), DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewRc2V(CWnd* wnd, Map2D* map, const P2& p1, const P2& p2, int penStyle, COLORREF penColor)
{
    return Add(NewSpan<MouseRc2V>(wnd, map, p1, p2, penStyle, penColor));
}

int Mouse::NewRc2VDefault(CWnd* wnd, CPoint p1, CPoint p2)
{
    return NewRc2V(wnd, nullptr, PointOf(p1), PointOf(p2), DefaultPenStyle(), DefaultPenColor());
}

int Mouse::NewMtxR(CWnd* wnd, CPoint origin, CPoint farCorner, CPoint cellSize)
{
    return Add(new MouseMtxR(wnd, origin, farCorner, cellSize));
}

// The int argument is ignored. The null map means that ref, passed on as the offset, and both ends
// are device pixels.
void MouseGridTools::NewLinF(CWnd* wnd, int, POINT ref, POINT a, POINT b, int penStyle, COLORREF penColor)
{
    m_mouse.NewLinF(wnd, nullptr, P2(ref.x, ref.y), P2(a.x, a.y), P2(b.x, b.y), penStyle, penColor);
}

void MouseGridTools::NewMtxR(CWnd* wnd, POINT min, POINT max, POINT step)
{
    m_mouse.NewMtxR(wnd, CPoint(min), CPoint(max), CPoint(step));
}
