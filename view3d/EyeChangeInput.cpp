// The mouse, wheel and timer handlers of EyeChange: turning by a left drag,
// the eye drag with its rubber line and box wireframe, recentring by the
// middle button, eye commands posted by the wheel, timer rotation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/CDC.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "view3d/EyeChange.h"

namespace {

constexpr UINT_PTR kInputTimerId = 10;
constexpr double kInputDeg = 3.14159265358979323846 / 180.0;
constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kNoPromptColor = COLORREF(-1);

constexpr const wchar_t* kPromptStart = L"視点を変更します   Shift 高さ方向   Ctrl 距離";
constexpr const wchar_t* kPromptHeight = L"視点の高さ方向を指定します   Ctrl 距離";
constexpr const wchar_t* kPromptDistance = L"視点の距離を指定します   Shift 高さ方向";
constexpr const wchar_t* kPromptDirection = L"視点のＸＹ方向を指定します   Shift 高さ方向   Ctrl 距離";

} // namespace

// The two diagonals lie in the plane y = y0 and mark the front, which the twelve edges alone could
// not show.
Parts BoxWireframe(const Box3& box)
{
    const double x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const double x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
    Parts parts;
    for (const double z : {z0, z1}) {
        parts.AddLine(P3(x0, y0, z), P3(x1, y0, z));
        parts.AddLine(P3(x1, y0, z), P3(x1, y1, z));
        parts.AddLine(P3(x1, y1, z), P3(x0, y1, z));
        parts.AddLine(P3(x0, y1, z), P3(x0, y0, z));
    }
    for (const P2& c : {P2(x0, y0), P2(x1, y0), P2(x1, y1), P2(x0, y1)})
        parts.AddLine(P3(c.x, c.y, z0), P3(c.x, c.y, z1));
    parts.AddLine(P3(x0, y0, z0), P3(x1, y0, z1));
    parts.AddLine(P3(x0, y0, z1), P3(x1, y0, z0));
    return parts;
}

// msg.pt is in screen coordinates, hence the conversion; without a window the point is returned
// unconverted.
CPoint EyeChange::ClientPoint(const MSG& msg) const
{
    POINT p = msg.pt;
    if (m_wnd)
        m_wnd->ScreenToClient(&p);
    return CPoint(p);
}

CRect EyeChange::ClientRect() const
{
    CRect r;
    if (m_wnd)
        m_wnd->GetClientRect(&r);
    return r;
}

void EyeChange::ReleaseOwnCapture()
{
    if (m_wnd && GetCapture() == m_wnd->m_hWnd)
        ReleaseCapture();
}

// Posted, not sent: the command runs after the current handler has returned, and several commands
// are taken up in the order of the calls.
int EyeChange::PostCommand(UINT id)
{
    return m_wnd ? PostMessage(m_wnd->m_hWnd, WM_COMMAND, id, 0) : 0;
}

int EyeChange::OnSetCursor(const MSG& msg)
{
    if (m_dragCursor && LOWORD(DWORD(msg.lParam)) == HTCLIENT && m_dragTurn) {
        SetCursor(m_dragCursor);
        return 1;
    }
    return 0;
}

// Posts 40931 only on a change between turning and not turning, so repeated calls with the same
// value post nothing. m_notified remembers that the start was posted, so the end is posted too
// even if m_notifyTurn was switched off during the turn.
int EyeChange::SetTurning(int on)
{
    if ((on != 0) != (IsTurning() != 0)) {
        if (!on) {
            if (m_notified)
                PostCommand(40931);
            m_notified = 0;
        } else if (m_notifyTurn) {
            PostCommand(40931);
            m_notified = 1;
        }
    }
    m_mode = on ? 5 : 0;
    return 1;
}

int EyeChange::OnLButton(const MSG& msg)
{
    const CPoint p = ClientPoint(msg);
    if (m_mode != 2) {
        if (msg.message == WM_LBUTTONDOWN) {
            SetPressPoint(p.x, p.y);
            if (m_dragTurn || GetAsyncKeyState(VK_MENU) < 0) {
                SetTurning(1);
                SetPressEye(m_eye);
                SetTurning(1);
                SetCapture(m_wnd->m_hWnd);
                return 1;
            }
        } else if (msg.message == WM_LBUTTONUP && m_mode == 5) {
            SetTurning(0);
            PostCommand(40909);
            Invalidate();
            if (p.x != m_pressX || p.y != m_pressY)
                m_changed = 1;
            SetTurning(0);
            ReleaseCapture();
            return 1;
        }
    }
    if (m_mode == 0)
        return 0;
    m_tools.Remove(m_wnd);
    ReleaseOwnCapture();
    if (m_mode == 2) {
        ClearDragHint();
        // DragEyeTo may have switched the kind from 'P' to '3' for the drag, so the kind of m_eye
        // is put back before the drag eye replaces it.
        m_dragEye.m_kind = m_eye.m_kind;
        m_eye = m_dragEye;
        m_mode = 0;
    }
    if (m_mode == 0)
        Invalidate();
    return 1;
}

int EyeChange::OnMButton(const MSG& msg)
{
    const UINT keys = UINT(msg.wParam);
    if (!(keys & MK_SHIFT) || !(keys & MK_CONTROL))
        return 0;
    // Storing the same box again is done for its side effect: SetBox puts the view centre back at
    // the middle of the box.
    SetBox(GetBox());
    Invalidate();
    return 1;
}

int EyeChange::OnMouseMove(const MSG& msg)
{
    if (m_mode == 0 || m_mode == 3 || m_mode == 4)
        return 0;
    const CPoint p = ClientPoint(msg);
    if (m_mode == 5)
        return TurnFromPress(p);
    if (m_mode == 1 || m_mode == 2)
        return DragEyeTo(msg, p);
    return 0;
}

// The turn is worked out from the press point and m_pressEye, not from the last move, so rounding
// does not add up. The full width stands for 180 degrees, the full height for 120. At a width of
// 800, a drag of 200 pixels to the right gives a = -200 * 180 / 800 = -45; 4 pixels give 0, since
// the division drops fractions.
int EyeChange::TurnFromPress(CPoint p)
{
    const CRect r = ClientRect();
    // A client area without width or height gives no angle.
    if (r.Width() == 0 || r.Height() == 0)
        return 1;
    const bool inverse = EyeProductProfile().GetInt(L"EyeChg", L"InverseDrag", 0) != 0;
    const int a = int((int64_t(m_pressX) - p.x) * 180 / r.Width());
    const int b = int((int64_t(m_pressY) - p.y) * 120 / r.Height());
    const int turn = inverse ? -a : a, tilt = inverse ? b : -b;
    m_eye = m_pressEye.RotateH(turn * kInputDeg).RotateV(tilt * kInputDeg);
    Invalidate();
    if (p.x != m_pressX || p.y != m_pressY)
        m_changed = 1;
    return 1;
}

// Abandons the drag: m_eye still holds the eye from before it and overwrites m_dragEye.
// ClearDragHint has to run before m_hint is emptied, since it erases the wireframe by drawing
// m_hint again.
void EyeChange::LeaveEyeDrag()
{
    ClearDragHint();
    m_hint.RemoveAll();
    m_tools.Remove(m_wnd);
    ReleaseOwnCapture();
    m_mode = 0;
    m_dragEye = m_eye;
    Invalidate();
}

int EyeChange::DragEyeTo(const MSG& msg, CPoint p)
{
    const CRect r = ClientRect();
    const int w = r.Width(), h = r.Height();
    if (!r.PtInRect(p)) {
        // The drag is over: drawing a new hint and band here would leave
        // them on the window with nothing to remove them.
        LeaveEyeDrag();
        return 1;
    }
    m_tools.Move(m_wnd, p);
    if (m_dragEye.m_kind == 'P')
        m_dragEye.m_kind = '3';
    const UINT keys = UINT(msg.wParam);
    CPoint ref;
    const wchar_t* prompt;
    if (keys & MK_SHIFT) {
        // The sideways offset has no sign, so the angle stays within -90 to 90 degrees. At 800 x
        // 600 the reference point is (400, 480); a cursor at (700, 180) gives offsets 300 and 300,
        // thus 45 degrees, and an eye at elevation 30 is rotated by the missing 15.
        double angle = P2::AngleFromX(P2(std::abs(p.x - w / 2), int(h * 0.8) - p.y));
        if (angle > kPi)
            angle -= 2 * kPi;
        m_dragEye = m_dragEye.RotateV(angle - m_dragEye.Elevation());
        ref = CPoint(w / 2, int(h * 0.8));
        prompt = kPromptHeight;
    } else if (keys & MK_CONTROL) {
        const double dmin = EyeLimits().DistanceMin(), dmax = EyeLimits().DistanceMax();
        // The distance grows with the cursor's way from the top left corner, while the direction
        // of m_pos is kept. At 800 x 600 with limits 1.5 and 1000, a cursor at (300, 400) has
        // reach 500 and gives 500 * 1000 / 800 + 1.5 = 626.5.
        const double reach = std::hypot(double(std::abs(p.x)), double(std::abs(p.y - int(h * 0.0))));
        const double distance = reach * dmax / std::max(1, std::max(w, h)) + dmin;
        m_dragEye.m_pos = m_dragEye.m_pos.Unit() * distance;
        ref = CPoint(0, int(h * 0.0));
        prompt = kPromptDistance;
    } else {
        // Client y grows downward, so it is subtracted: a cursor straight above the centre gives
        // 90 degrees, and an eye standing at 30 is rotated by 60.
        const double angle = P2::AngleFromX(P2(p.x - w / 2, int(h * 0.5) - p.y));
        const double now = P2::AngleFromX(P2(m_dragEye.m_pos.x, m_dragEye.m_pos.y));
        m_dragEye = m_dragEye.RotateH(angle - now);
        ref = CPoint(w / 2, int(h * 0.5));
        prompt = kPromptDirection;
    }
    // DrawDragHint also clears the status text and removes the window's bands, so the new line and
    // the prompt must follow it. The line is made anew on each move because its start depends on
    // the keys; the last Move makes it visible.
    DrawDragHint();
    m_tools.NewLineDefault(m_wnd, ref);
    m_status.SetText(prompt, kNoPromptColor, kNoPromptColor);
    m_tools.Move(m_wnd, p);
    return 1;
}

int EyeChange::OnMouseWheel(const MSG& msg)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
    const UINT keys = GET_KEYSTATE_WPARAM(msg.wParam);
    const auto perspectiveNearFar = [&] {
        if (m_eye.m_kind == 'P') {
            PostCommand(41002);
            PostCommand(41003);
        }
        if (delta < 0)
            PostCommand(41330);
        else if (delta > 0)
            PostCommand(41331);
    };
    // The wheel message carries the state of Shift and Ctrl but not of Alt, so Alt is asked for
    // directly. It works even with the wheel flag off.
    if (GetAsyncKeyState(VK_MENU) < 0) {
        perspectiveNearFar();
        return 1;
    }
    if (!GetUseWheel())
        return 0;
    const bool shift = keys & MK_SHIFT, control = keys & MK_CONTROL;
    if (shift && control) {
        if (delta == 0)
            return 0;
        perspectiveNearFar();
        return 1;
    }
    if (!shift && !control)
        return 0;
    if (delta == 0)
        return 0;
    if (shift)
        PostCommand(delta < 0 ? 41311 : 41310);
    else
        PostCommand(delta < 0 ? 41304 : 41305);
    return 1;
}

int EyeChange::OnTimer(const MSG&)
{
    int step = GetRotateDeg();
    if (m_mode == 3) {
        step = -step;
    } else if (m_mode != 4 && m_wnd) {
        KillTimer(m_wnd->m_hWnd, kInputTimerId);
    }
    SetEye(m_eye.RotateH(step * kInputDeg));
    m_changed = 1;
    Invalidate();
    MSG queued;
    // Drops the timer ticks already waiting for this window, whatever their timer id, so that slow
    // painting does not make them pile up.
    while (m_wnd && PeekMessage(&queued, m_wnd->m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return 1;
}

// The drag works on the copy m_dragEye; m_eye changes only when OnLButton accepts it. The capture
// keeps moves outside the window coming, which DragEyeTo needs to cancel the drag.
int EyeChange::StartEyeDrag(const MSG&)
{
    m_dragEye = m_eye;
    m_hint.RemoveAll();
    m_tools.Remove(m_wnd);
    m_mode = 2;
    const CRect r = ClientRect();
    POINT centre{r.right / 2, r.bottom / 2};
    if (m_wnd) {
        m_wnd->ClientToScreen(&centre);
        SetCursorPos(centre.x, centre.y);
        SetCapture(m_wnd->m_hWnd);
    }
    m_status.SetText(kPromptStart, kNoPromptColor, kNoPromptColor);
    return 1;
}

int EyeChange::DrawDragHint()
{
    EyeM eye = EyeM::EyeM_Copy(m_dragEye);
    eye.BuildMatrix();
    Box2 extent;
    eye.ProjectBox(m_box.min, m_box.max, extent);
    const CRect r = ClientRect();
    Map2D map;
    // Bottom is passed before top, so that the smallest y of the projected box lands on the lower
    // edge.
    map.SetRects(r.left, r.bottom, r.right, r.top, extent.minX, extent.minY, extent.maxX, extent.maxY);
    Parts hint = BoxWireframe(m_box);
    // The old wireframe can only be erased with its own m_hint and m_hintMap, so this comes before
    // both are replaced.
    ClearDragHint();
    if (m_wnd) {
        CClientDC dc(m_wnd);
        dc.SetROP2(R2_NOT);
        hint.DrawDC(&dc, eye, map, -1);
    }
    m_hint = hint;
    m_hintMap = map;
    m_hintExtent = extent;
    return 1;
}

// R2_NOT inverts the pixels under the lines: one call erases a visible wireframe, a second would
// bring it back. ClearDragHint therefore empties m_hint right after its call.
int EyeChange::ToggleDragHint()
{
    if (m_wnd) {
        CClientDC dc(m_wnd);
        dc.SetROP2(R2_NOT);
        m_hint.Draw(&dc, m_hintMap, -1);
    }
    m_status.Show();
    return 1;
}

int EyeChange::ClearDragHint()
{
    ToggleDragHint();
    m_hint.RemoveAll();
    m_tools.Remove(m_wnd);
    m_status.Clear();
    return 1;
}
