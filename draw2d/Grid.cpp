/*
 * Keeps one box and one step per axis and uses them for rounding points, finding cells and
 * drawing. Mouse messages enter through OnMessage: in free mode TrackFree turns the window point
 * into a lattice point and back and moves the tools there, in list mode TrackList finds the cell
 * under the cursor and updates its tooltip. Attach supplies the window and the map for tracking,
 * and SetView, which Draw calls last, supplies the eye that ScreenToGrid works with.
 */
#include "draw2d/Grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "draw2d/UseGdiPlus.h"
#include "platform/CDC.h"
#include "platform/Wnd.h"
#include "system/Profile.h"

namespace {

constexpr double kTiny = 1e-7;

P3 TenthOf(const P3& min, const P3& max) { return P3((max.x - min.x) / 10, (max.y - min.y) / 10, (max.z - min.z) / 10); }

bool IsAutoStep(const P3& step) { return step.x == -1 && step.y == -1 && step.z == -1; }

// The values from min by step while not beyond max; min alone for a step of
// 0 or below, or when single.
template <typename F> void ForSteps(double min, double max, double step, bool single, F f)
{
    if (single || !(step > 0)) {
        f(min);
        return;
    }
    // Each value is computed from k and not by adding up, so rounding errors do not pile up. max
    // itself is included: 0 to 10 by 5 gives 0, 5 and 10.
    for (long k = 0;; ++k) {
        const double v = min + double(k) * step;
        if (v > max)
            break;
        f(v);
    }
}

void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

bool MultipleOfTenSteps(double v, double step) { return step == 0 || std::fmod(v, 10 * step) == 0; }

} // namespace

double Grid::RoundToStep(double value, double s)
{
    // For step 5, 7 leaves 2, below 2.5, and becomes 5; 8 leaves 3 and becomes 13 - 3 = 10. s must
    // not be 0, so the callers in this class compare it with kTiny first.
    const double r = std::fmod(value, s);
    if (r >= s / 2)
        return value + s - std::fmod(value + s, s);
    return value - r;
}

Grid::Grid(const P3& a, const P3& b, const P3& step, int listMode, std::unique_ptr<GridMouseTools> tools)
    : m_tools(std::move(tools)), m_min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      m_max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)), m_listMode(listMode)
{
    SnapBox(step);
    // The box is rounded before the tenth is taken, so an automatic step divides the final box: 0
    // to 100 gives a step of 10.
    m_step = IsAutoStep(step) ? TenthOf(m_min, m_max) : step;
}

Grid::~Grid() = default;

void Grid::AddCrossHairs()
{
    if (!m_tools)
        return;
    const int style = m_tools->DefaultPenStyle();
    const COLORREF color = m_tools->DefaultPenColor();
    m_tools->NewLinF(m_wnd, 0, POINT{0, 0}, POINT{0, 15}, POINT{0, -15}, style, color);
    m_tools->NewLinF(m_wnd, 0, POINT{0, 0}, POINT{15, 0}, POINT{-15, 0}, style, color);
}

void Grid::AddCellTool()
{
    if (!m_tools)
        return;
    m_tools->NewMtxR(m_wnd, POINT{int(m_min.x), int(m_min.y)}, POINT{int(m_max.x), int(m_max.y)},
                     POINT{int(m_step.x), int(m_step.y)});
}

bool Grid::BoxIsEmpty() const { return m_min == m_max; }

int Grid::Columns() const { return m_step.x == 0 ? 0 : int((m_max.x - m_min.x) / m_step.x); }

POINT Grid::ClientPointOf(const MSG& msg) const
{
    POINT p = msg.pt;
    if (m_wnd)
        m_wnd->ScreenToClient(&p);
    return p;
}

int Grid::Attach(CWnd* wnd, Map2D* map)
{
    m_wnd = wnd;
    // The map is kept as a plain pointer and not owned, so it must outlive the tracking.
    m_map = map;
    if (m_listMode) {
        if (m_step.x <= 0)
            m_step.x = -10;
        if (m_step.y <= 0)
            m_step.y = -10;
        AddCellTool();
    } else if (m_snap) {
        AddCrossHairs();
    }
    return 1;
}

int Grid::Reattach(CWnd* wnd)
{
    m_wnd = wnd;
    if (m_listMode)
        AddCellTool();
    // The tooltip is created once, here and not in Attach; until it exists RelayEvent and
    // TrackList leave it alone.
    if (m_tooltips && wnd && !m_toolTip.IsCreated()) {
        m_toolTip.Create(wnd);
        m_toolTip.AddTool(wnd, LPSTR_TEXTCALLBACK, nullptr, 0);
    }
    return 1;
}

int Grid::RelayEvent(MSG* msg)
{
    if (!msg || !m_toolTip.IsCreated() || !m_wnd || msg->hwnd != m_wnd->GetSafeHwnd())
        return 1;
    const UINT m = msg->message;
    if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDBLCLK)
        m_toolTip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    return 1;
}

int Grid::OnMessage(MSG* msg)
{
    if (!m_wnd || !msg)
        return 0;
    switch (msg->message) {
    case WM_CONTEXTMENU:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return OnButton(msg);
    case WM_COMMAND: return OnCommand(msg);
    case WM_MOUSEMOVE: return OnMouseMove(msg);
    default: return 0;
    }
}

int Grid::OnMouseMove(MSG* msg) { return m_listMode ? TrackList(msg) : TrackFree(msg); }

int Grid::OnButton(MSG* msg) { return m_listMode ? TrackList(msg) : 0; }

int Grid::OnCommand(MSG*) { return 0; }

int Grid::TrackFree(MSG* msg)
{
    POINT p = ClientPointOf(*msg);
    if (m_map) {
        const Map2D& map = *m_map;
        // Offset, scale and sign are taken off to get view coordinates, so the scale and the signs
        // must not be 0. ScreenToGrid rounds to the lattice while snapping is on, and projecting
        // the result back makes the cross-hairs jump from one lattice point to the next.
        const P2 view((p.x - (map.m_device.x0 + map.m_offsetX)) / (map.m_scale * map.m_signX),
                      (p.y - (map.m_device.y0 - map.m_offsetY)) / (map.m_scale * map.m_signY));
        P3 lattice;
        ScreenToGrid(lattice, view);
        const P2 projected = m_eye.ProjectPoint(lattice.x, lattice.y, lattice.z);
        p = map.ToDevice(projected.x, projected.y);
    }
    if (m_tools)
        m_tools->Move(m_wnd, p);
    return 0;
}

int Grid::TrackList(MSG* msg)
{
    const POINT p = ClientPointOf(*msg);
    const int i = CellIndexAt(p);
    if (i < m_flatStart && m_tools)
        m_tools->Move(m_wnd, p);
    if (m_tooltips && m_toolTip.IsCreated()) {
        // The text is replaced only when the cursor enters another cell; a cell beyond the stored
        // tips gets an empty text.
        if (i >= 0 && i != m_lastTipIndex)
            m_toolTip.UpdateTipText(i < m_tips.GetSize() ? m_tips[i] : CString(), m_wnd, 0);
        m_toolTip.SendMessage(TTM_ACTIVATE, i >= 0, 0);
        m_lastTipIndex = i;
    }
    return 0;
}

int Grid::ToggleShow()
{
    m_shown = !m_shown;
    if (m_wnd)
        m_wnd->Invalidate(TRUE);
    return 1;
}

int Grid::ToggleSnap()
{
    const bool wasOn = m_snap != 0;
    m_snap = !m_snap;
    if (wasOn) {
        if (m_tools)
            m_tools->Remove(m_wnd);
    } else {
        AddCrossHairs();
    }
    return 1;
}

int Grid::SetBoxAndStep(const P3& a, const P3& b, const P3& step)
{
    SetBox(a, b);
    return SetStep(step);
}

int Grid::SetBox(const P3& a, const P3& b)
{
    m_min = P3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    m_max = P3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    // In list mode the corners stay as given, so the cells start exactly at the lower corner.
    if (!m_listMode)
        SnapBox(m_step);
    return 1;
}

int Grid::SetListMode(const P2& a, const P2& b, const P2& step, int mode, int fill)
{
    m_listMode = mode;
    m_fillCells = fill;
    // m_listMode has to be set before this, because SetBox decides by it whether to round. SetStep
    // still rounds the old box, which SetBox then replaces.
    SetStep(P3(step.x, step.y, 0));
    SetBox(P3(a.x, a.y, 0), P3(b.x, b.y, 0));
    if (m_listMode) {
        // Move acts on every tool of the window, so those of the former mode or box have to go
        // before the new cell tool comes.
        if (m_tools)
            m_tools->Remove(m_wnd);
        if (m_step.x <= 0)
            m_step.x = -10;
        if (m_step.y <= 0)
            m_step.y = -10;
        AddCellTool();
    }
    return 1;
}

int Grid::SetBox2D(const P2& a, const P2& b) { return SetBox(P3(a.x, a.y, 0), P3(b.x, b.y, 0)); }

int Grid::SetStep(const P3& step)
{
    m_step = step;
    SnapBox(step);
    return 1;
}

int Grid::SetStep2D(const P2& step) { return SetStep(P3(step.x, step.y, 0)); }

int Grid::SetStepAll(double step) { return SetStep(P3(step, step, step)); }

int Grid::SetMarks(int on)
{
    m_axisMarks = on;
    return 1;
}

int Grid::SetMajorMarks(int on)
{
    m_majorMarks = on;
    return 1;
}

int Grid::SetView(const EyeM& eye)
{
    const P2 o = eye.ProjectPoint(0, 0, 0);
    const P2 ex = eye.ProjectPoint(1, 0, 0), ey = eye.ProjectPoint(0, 1, 0);
    m_planeX = P2(ex.x - o.x, ex.y - o.y);
    m_planeY = P2(ey.x - o.x, ey.y - o.y);
    m_eye = eye;
    return 1;
}

int Grid::ScreenToGrid(P3& out, const P2& point)
{
    const double u = point.x, v = point.y;
    const P2& ex = m_planeX;
    const P2& ey = m_planeY;
    const auto far = [](double c) { return std::fabs(c) > kTiny; };
    // Solves u = x ex.x + y ey.x and v = x ex.y + y ey.y for a point with z = 0. With ex = (1,
    // 0.5), ey = (-1, 0.5) and the point (1, 1.5), x = (3 + 1) / (1 + 1) = 2 and y = (1 - 2) / -1
    // = 1.
    if (far(ex.x) && far(ex.y) && far(ey.x) && far(ey.y)) {
        const double x = (v / ey.y - u / ey.x) / (ex.y / ey.y - ex.x / ey.x);
        out = P3(x, (u - x * ex.x) / ey.x, 0);
    } else {
        // With a component near 0 the division is not possible, and the view code decides which
        // two coordinates the point gives. The third is 0, codes c and l mirror the first, and an
        // unknown code gives the origin.
        switch (m_eye.m_code) {
        case 'n': out = P3(u, v, 0); break;
        case 'f': out = P3(u, 0, v); break;
        case 'c': out = P3(-u, 0, v); break;
        case 'r': out = P3(0, u, v); break;
        case 'l': out = P3(0, -u, v); break;
        default: out = P3(0, 0, 0); break;
        }
    }
    if (m_snap) {
        // An axis without a step keeps its value (fmod by 0 is not a number).
        for (auto [v, s] : {std::pair{&out.x, m_step.x}, std::pair{&out.y, m_step.y}, std::pair{&out.z, m_step.z}})
            if (std::fabs(s) > kTiny)
                *v = RoundToStep(*v, s);
    }
    return 1;
}

int Grid::CellAtPoint(CPoint& cell, const POINT& point) { return CellAt(cell, P2(point.x, point.y)); }

int Grid::CellAt(CPoint& cell, const P2& point)
{
    // The bounds are strict and cut to whole numbers, so a point on the border belongs to no cell.
    // With a box from 0 to 100 and steps of 20, (45, 10) gives cell (2, 0) and (0, 10) gives (-1,
    // -1).
    const bool inside = point.x > int(m_min.x) && point.x < int(m_max.x) && point.y > int(m_min.y) &&
                        point.y < int(m_max.y) && m_step.x != 0 && m_step.y != 0;
    if (!inside) {
        cell = CPoint(-1, -1);
        return 0;
    }
    cell = CPoint(int((point.x - m_min.x) / m_step.x), int((point.y - m_min.y) / m_step.y));
    return 1;
}

int Grid::CellIndexAt(const POINT& point)
{
    if (m_step.x == 0)
        return -1;
    CPoint cell;
    CellAtPoint(cell, point);
    // With 5 columns a point outside the box has the cell (-1, -1) and so the index 5 * -1 - 1 =
    // -6; callers have to test for a negative value, not for -1.
    return Columns() * cell.y + cell.x;
}

int Grid::CellRectAt(CRect& rect, const POINT& point)
{
    CPoint cell;
    CellAtPoint(cell, point);
    return CellRect(rect, cell);
}

int Grid::CellRectOf(CRect& rect, int index)
{
    const int columns = Columns();
    // Guards the remainder and division by columns below. With 5 columns, index 7 is column 2 of
    // row 1, and with steps of 20 from 0 its rectangle is 40, 20, 60, 40.
    const bool none = m_step.x == 0 || int(m_max.x - m_min.x) == 0 || columns == 0;
    const CPoint cell = none ? CPoint(-1, -1) : CPoint(index % columns, index / columns);
    CellRect(rect, cell);
    return none ? 0 : 1;
}

int Grid::CellRect(CRect& rect, const CPoint& cell)
{
    rect = CRect(int(cell.x * m_step.x + m_min.x), int(cell.y * m_step.y + m_min.y),
                 int((cell.x + 1) * m_step.x + m_min.x), int((cell.y + 1) * m_step.y + m_min.y));
    return 1;
}

int Grid::SetTipText(int index, const wchar_t* text)
{
    const bool list = m_listMode != 0;
    Log_WriteOrDelete(L"Grid_SetTipText_1", L"リスト形式以外はサポートされていません", !list);
    Log_WriteOrDelete(L"Grid_SetTipText_2", L"または設定する前にモード変更が必要です", !list);
    if (!list || index < 0)
        return 0;
    m_tooltips = 1;
    if (index >= m_tips.GetSize())
        m_tips.SetSize(index + 1);
    m_tips[index] = text ? text : L"";
    return 1;
}

int Grid::SetFlatStart(int index)
{
    const bool list = m_listMode != 0;
    Log_WriteOrDelete(L"Grid_SetFlatStart_1", L"リスト形式以外はサポートされていません", !list);
    Log_WriteOrDelete(L"Grid_SetFlatStart_2", L"または設定する前にモード変更が必要です", !list);
    // Unlike a tip text, the value is stored in free mode too; DrawList raises the cells before
    // this index and sinks the rest.
    m_flatStart = index;
    return 1;
}

int Grid::DrawList(CDC* dc)
{
    if (!m_listMode || !dc)
        return 0;
    if (!m_shown)
        return 1;
    if (BoxIsEmpty())
        return 0;
    // The tools are erased before the grid is painted; AddCellTool at the end makes a new one from
    // the current box and step.
    if (m_wnd && m_tools)
        m_tools->Remove(m_wnd);
    // R2_NOT inverts what is on the surface, so the pen colour does not matter and drawing the
    // same line a second time removes it.
    const int oldRop = dc->SetROP2(R2_NOT);
    if (m_step.x > 0)
        ForSteps(m_min.x, m_max.x, m_step.x, false,
                 [&](double x) { Line(*dc, int(x), int(m_min.y), int(x), int(m_max.y)); });
    if (m_step.y > 0)
        ForSteps(m_min.y, m_max.y, m_step.y, false,
                 [&](double y) { Line(*dc, int(m_min.x), int(y), int(m_max.x), int(y)); });
    // The old mode must be back before the panels are drawn, or they would be inverted too.
    dc->SetROP2(oldRop);
    if (m_fillCells && m_step.x > 0 && m_step.y > 0) {
        int i = 0;
        // i counts row by row, as CellRectOf expects. The far edge is left out here, unlike for
        // the lines: 0 to 100 by 20 has 6 lines but 5 cells across.
        for (long r = 0; m_min.y + double(r) * m_step.y < m_max.y; ++r)
            for (long c = 0; m_min.x + double(c) * m_step.x < m_max.x; ++c, ++i) {
                CRect rect;
                CellRectOf(rect, i);
                const bool raised = i < m_flatStart;
                DrawBevelPanel(dc, rect, m_cellColor, raised ? 'U' : 'D', raised ? 2 : 1, raised ? 2 : 1);
            }
    }
    if (m_wnd)
        AddCellTool();
    return 1;
}

void Grid::DrawLatticePoint(CDC& dc, const P3& p, const EyeM& eye, const Map2D& map)
{
    const P2 v = eye.ProjectPoint(p.x, p.y, p.z);
    const POINT d = map.ToDevice(v.x, v.y);
    const int X = d.x, Y = d.y;
    dc.SetPixelV(X, Y, RGB(0, 0, 0));
    // The comparisons with 0 are exact. The origin fails the first two tests and passes onZ, so it
    // gets the mark of the z axis.
    const bool onX = p.y == 0 && p.z == 0 && p.x != 0;
    const bool onY = p.x == 0 && p.z == 0 && p.y != 0;
    const bool onZ = p.x == 0 && p.y == 0;
    if (m_axisMarks) {
        if (onX) {
            // LineTo leaves out its end point, so the ends lie one pixel further to make a mark
            // three pixels wide.
            Line(dc, X - 1, Y - 1, X + 2, Y + 2);
            Line(dc, X - 1, Y + 1, X + 2, Y - 2);
        } else if (onY) {
            Line(dc, X - 1, Y - 1, X, Y);
            Line(dc, X + 1, Y - 1, X, Y);
            dc.LineTo(X, Y + 2);
        } else if (onZ) {
            dc.MoveTo(X - 1, Y - 1);
            dc.LineTo(X + 1, Y - 1);
            dc.LineTo(X - 1, Y + 1);
            dc.LineTo(X + 2, Y + 1);
        }
    }
    if (m_majorMarks && !onX && !onY && !onZ) {
        // A coordinate of 0 counts as a multiple, and so does an axis with step 0. With steps of
        // 10 the point (100, 30, 0) therefore reaches 2 and gets a plus, while (30, 40, 0) reaches
        // only 1.
        const int multiples = int(MultipleOfTenSteps(p.x, m_step.x)) + int(MultipleOfTenSteps(p.y, m_step.y)) +
                              int(MultipleOfTenSteps(p.z, m_step.z));
        if (multiples >= 2) {
            Line(dc, X - 1, Y, X + 2, Y);
            Line(dc, X, Y - 1, X, Y + 2);
        }
    }
}

void Grid::DrawMatrixLines(CDC& dc, const EyeM& eye, const Map2D& map)
{
    const auto mapped = [&](double x, double y) {
        const P2 v = eye.ProjectPoint(x, y, m_min.z);
        return map.ToDevice(v.x, v.y);
    };
    const auto line = [&](POINT a, POINT b) { Line(dc, a.x, a.y, b.x, b.y); };
    ForSteps(m_min.x, m_max.x, m_step.x, false, [&](double x) { line(mapped(x, m_min.y), mapped(x, m_max.y)); });
    ForSteps(m_min.y, m_max.y, m_step.y, false, [&](double y) { line(mapped(m_min.x, y), mapped(m_max.x, y)); });
}

int Grid::Draw(CDC* dc, const EyeM& eye, const Map2D& map)
{
    if (!m_shown)
        return 1;
    if (BoxIsEmpty() || !dc)
        return 0;
    const int oldRop = dc->SetROP2(R2_NOT);
    const int code = eye.m_code;
    // For the codes named here one axis is held at its lowest value. A box from 0 to 100 with
    // steps of 10 has 11 values per axis, so those codes draw 121 points and others 1331.
    ForSteps(m_min.z, m_max.z, m_step.z, code == 'n', [&](double z) {
        ForSteps(m_min.y, m_max.y, m_step.y, code == 'f' || code == 'c', [&](double y) {
            ForSteps(m_min.x, m_max.x, m_step.x, code == 'r' || code == 'l',
                     [&](double x) { DrawLatticePoint(*dc, P3(x, y, z), eye, map); });
        });
    });
    if (m_listMode)
        DrawMatrixLines(*dc, eye, map);
    dc->SetROP2(oldRop);
    // Keeping the eye makes later mouse points convert with the view just drawn; a hidden or empty
    // grid returns earlier and keeps the former one.
    return SetView(eye);
}

int Grid::SnapBox(const P3& step)
{
    const P3 s = IsAutoStep(step) ? TenthOf(m_min, m_max) : step;
    const auto snap = [](double& lo, double& hi, double st) {
        // An axis without a step keeps its ends. With step 10, 3 to 98 becomes 0 to 100, while 1
        // to 4 collapses to 0.
        if (std::fabs(st) > kTiny) {
            lo = RoundToStep(lo, st);
            hi = RoundToStep(hi, st);
        }
    };
    snap(m_min.x, m_max.x, s.x);
    snap(m_min.y, m_max.y, s.y);
    snap(m_min.z, m_max.z, s.z);
    return 1;
}
