/*
 * Turns the mouse messages of a window into a list of picked world points, guided by a mode
 * number. A press, or a release after a drag, is mapped to world units, snapped or adjusted where
 * helpers are attached, and stored by a step that also sets the next mode. Each such step rebuilds
 * the rubber bands, because their shape depends on the mode and the points stored so far. Attach
 * has to come first, since messages are refused without a window. The two switches, the last
 * position and the last mapping are shared by all instances.
 */
#include "view3d/MouseSel.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "parts/Parts.h"
#include "platform/CDC.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "system/SettingsLocations.h"
#include "view3d/MouseFigures.h"

namespace {

// Shared by every entry, as the switches and the last press are.
struct SharedState {
    int frameSelectIsDrag = 0;
    int navigateMouseMove = 0;
    // Device position of the last press, or of the last release while FrameSelectIsDrag is on; the
    // centre of the square that tells a click from a drag.
    CPoint lastPosition;
    // The mapping at the last unforced rebuild in SetBands; only its scale is compared.
    Map2D lastMap;
};

SharedState& Shared()
{
    static SharedState state;
    return state;
}

Env& SwitchEnv()
{
    static Env env(KAVO_ProfileName());
    return env;
}

double CrossZ(const P2& a, const P2& b)
{
    return a.x * b.y - a.y * b.x;
}

// The crossing of the lines a0-a1 and b0-b1; none when they are parallel.
std::optional<P2> Crossing(const P2& a0, const P2& a1, const P2& b0, const P2& b1)
{
    const P2 d = a1 - a0, e = b1 - b0;
    const double den = CrossZ(d, e);
    if (den == 0)
        return std::nullopt;
    const double t = CrossZ(b0 - a0, e) / den;
    return a0 + d * t;
}

// The foot of the perpendicular from p on the line a-b; none when a = b.
std::optional<P2> Foot(const P2& a, const P2& b, const P2& p)
{
    const P2 d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 == 0)
        return std::nullopt;
    const P2 q = p - a;
    // The factor is the projection of q on d as a fraction of a-b: for a = 0,0, b = 10,0 and p =
    // 3,4 it is 30 / 100, giving 3,0. It may fall outside 0..1.
    return a + d * ((q.x * d.x + q.y * d.y) / len2);
}

P2 Flat(const P3& p)
{
    return P2(p.x, p.y);
}

bool IsMouse(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

} // namespace

int MouseSel_SetFrameSelectIsDrag(int value)
{
    // Memory and profile are set together, so that the profile read in Attach finds the value set
    // last.
    Shared().frameSelectIsDrag = value;
    SwitchEnv().WriteInt(L"MouseSel", L"FrameSelectIsDrag", value);
    return 1;
}

int MouseSel_SetNavigateMouseMove(int value)
{
    Shared().navigateMouseMove = value;
    SwitchEnv().WriteInt(L"MouseSel", L"NavigateMouseMove", value);
    return 1;
}

int MouseSel_GetFrameSelectIsDrag() { return Shared().frameSelectIsDrag; }
int MouseSel_GetNavigateMouseMove() { return Shared().navigateMouseMove; }

MouseSel::MouseSel() : m_settings(KAVO_ProfileName()), m_preview(std::make_unique<Parts>()) {}

// Defined here, where Parts is a complete type, as unique_ptr needs to delete it.
MouseSel::~MouseSel() = default;

int MouseSel::Attach(CWnd* wnd, Map2D* map, MouseSelOwner* owner, MouseSelSnapper* snapper,
                     MouseSelReference* reference)
{
    m_wnd = wnd;
    m_map = map;
    m_owner = owner;
    m_snapper = snapper;
    m_reference = reference;
    // The window and the map must be set before this, because SetMode builds the bands from them
    // at once.
    SetMode(0);
    ClearPoints();
    MouseSel_SetFrameSelectIsDrag(m_settings.GetInt(L"MouseSel", L"FrameSelectIsDrag", 0));
    MouseSel_SetNavigateMouseMove(m_settings.GetInt(L"MouseSel", L"NavigateMouseMove", 0));
    return 1;
}

int MouseSel::ShowRefusal(const wchar_t* text, UINT id)
{
    CString line;
    // An id of 40 is shown as "0x0028 (40)". The result is 0, so that callers can hand the refusal
    // straight back.
    line.Format(L"%s0x%04X (%d)", text, id, int(id));
    m_status.SetText(line);
    return 0;
}

int MouseSel::OnMessage(const MSG& msg)
{
    if (!m_wnd)
        return 0;
    if (msg.message == WM_COMMAND)
        return OnCommand(msg);
    if (IsMouse(msg.message))
        return OnMouse(msg);
    m_status.SetText(L"無効なメッセージ");
    return 0;
}

int MouseSel::OnCommand(const MSG& msg)
{
    // The low word of wParam holds the command id; the high word carries the notification code and
    // is cut off.
    return ShowRefusal(L"無効なメニューＩＤ", LOWORD(DWORD(msg.wParam)));
}

int MouseSel::ReportMessage(const MSG& msg)
{
    return ShowRefusal(L"無効なメニューＩＤ", msg.message);
}

int MouseSel::OnPaint(CDC* dc, const Map2D& map)
{
    m_preview->DrawDC(dc, EyeM::EyeM_PresetCenter('n', P3()), map, -1);
    m_tools.Redraw(m_wnd);
    if (m_owner)
        m_owner->OnPaint(m_wnd);
    // Unforced, so the bands are rebuilt only when the scale has changed since the last unforced
    // rebuild; they hold device positions that a new scale makes stale.
    SetBands(0);
    return 1;
}

CPoint MouseSel::ClientPoint(const MSG& msg) const
{
    // MSG.pt is in screen coordinates, unlike the lParam of a mouse message, hence the conversion.
    // The caller must have checked m_wnd.
    POINT p = msg.pt;
    ScreenToClient(m_wnd->GetSafeHwnd(), &p);
    return CPoint(p.x, p.y);
}

P2 MouseSel::ToWorld(CPoint device) const
{
    return DeviceToWorld(*m_map, device);
}

int MouseSel::OnMouse(const MSG& msg)
{
    if (!m_wnd || !m_map)
        return 0;
    CPoint p = ClientPoint(msg);
    if (m_snapper) {
        // Snapping works in world units, so the pixel goes to world and back. The result p serves
        // the bands, the owner and the drag test; the stored point is worked out afresh in
        // PointFromMessage and is not rounded to a pixel.
        const P2 w = m_snapper->Snap(ToWorld(p));
        const POINT d = m_map->ToDevice(w.x, w.y);
        p = CPoint(d.x, d.y);
    }
    if (msg.message == WM_MOUSEMOVE) {
        if (m_snapper)
            m_snapper->OnMouseMove(msg);
        m_tools.Move(m_wnd, p);
        if (m_owner)
            m_owner->OnMouseMove(m_wnd, p);
        return 1;
    }
    SharedState& shared = Shared();
    if (msg.message == WM_LBUTTONUP) {
        if (!shared.frameSelectIsDrag)
            return 1;
        const int r = m_settings.GetMouseSearchPixels();
        // The square must be built before lastPosition is overwritten. A release inside it belongs
        // to the click already handled by the press; one outside goes on as a second pick.
        // PtInRect leaves out the right and bottom edges: with r = 5 and a press at x = 100, x
        // from 95 to 104 still counts as the click.
        CRect square(shared.lastPosition.x - r, shared.lastPosition.y - r, shared.lastPosition.x + r,
                     shared.lastPosition.y + r);
        square.NormalizeRect();
        shared.lastPosition = p;
        if (square.PtInRect(p))
            return 1;
    }
    shared.lastPosition = p;
    // Taken before the switch, because the adjustment depends on the mode in which the pick was
    // made.
    const P2 q = PointFromMessage(msg);
    // The first argument of each step is the next mode. Mode 1 stays and collects points, 2 leads
    // to 3 and then 4, and modes without a case, such as 4, 7, 9 and 11, add the point and return
    // to 0. Mode 0 stores nothing.
    switch (m_mode) {
    case 0: break;
    case 1: AddPoint(1, q); break;
    case 2: SetPoint0(3, q); break;
    case 3: SetPoint1(4, q); break;
    case 5:
    case 6: SetPoint2(7, q); break;
    case 8: SetPoint1(9, q); break;
    case 10: SetPoint1(11, q); break;
    default: AddPoint(0, q); break;
    }
    if (msg.message == WM_LBUTTONDOWN && GetCount() < m_redrawLimit)
        RedrawPreview();
    return 1;
}

void MouseSel::RedrawPreview()
{
    m_preview->RemoveAll();
    for (int i = 1; i < GetCount(); ++i) {
        const P2 a = GetPoint(i - 1), b = GetPoint(i);
        m_preview->AddPoint(P3(a.x, a.y, 0));
        m_preview->AddLine(P3(a.x, a.y, 0), P3(b.x, b.y, 0));
    }
    CClientDC dc(m_wnd);
    m_preview->DrawDC(&dc, EyeM::EyeM_PresetCenter('n', P3()), *m_map, -1);
}

int MouseSel::SetBands(int force)
{
    if (!m_map)
        return 0;
    SharedState& shared = Shared();
    if (!force) {
        if (m_map->m_scale == shared.lastMap.m_scale)
            return 1;
        // Recorded only on the unforced path; a forced rebuild leaves the remembered scale as it
        // was.
        shared.lastMap = *m_map;
    }
    m_tools.Remove(m_wnd);
    const int r = m_settings.GetMouseSearchPixels();
    const int h = r / 2;
    switch (m_mode) {
    case 0:
        // Two crossing diagonals around the mouse: r = 10 gives h = 5, so this one runs from -5,-5
        // to 6,6.
        m_tools.NewLinFDefault(m_wnd, CPoint(0, 0), P2(-h, -h), P2(h + 1, h + 1));
        m_tools.NewLinFDefault(m_wnd, CPoint(0, 0), P2(-h, h), P2(h + 1, -h - 1));
        break;
    case 1:
        if (GetCount() > 0)
            m_tools.NewLineDefault(m_wnd, GetDevicePoint(GetCount() - 1));
        break;
    case 2: break;
    case 3: m_tools.NewRectDefault(m_wnd, GetDevicePoint0()); break;
    case 5: m_tools.NewRc2VDefault(m_wnd, GetDevicePoint0(), GetDevicePoint1()); break;
    case 6: m_tools.NewRc2HDefault(m_wnd, GetDevicePoint0(), GetDevicePoint1()); break;
    case 8: m_tools.NewLineDefault(m_wnd, GetDevicePoint0()); break;
    case 10: {
        const CPoint a = GetDevicePoint0(), b = GetDevicePoint1();
        // Points a = 0,0 and b = 10,0 give pi, b = 0,10 gives pi / 2; equal points count as
        // direction 0 and give pi.
        m_tools.NewLinSDefault(m_wnd, a, std::numbers::pi - std::atan2(double(b.y - a.y), double(b.x - a.x)));
        break;
    }
    default: m_tools.NewRctFDefault(m_wnd, CPoint(0, 0), 0, 0, r, r); break;
    }
    return 1;
}

int MouseSel::ClearPoints()
{
    m_preview->RemoveAll();
    m_points.RemoveAll();
    return 1;
}

int MouseSel::SetRedrawLimit(int limit)
{
    m_redrawLimit = limit;
    return 1;
}

int MouseSel::GetCount() const
{
    return m_points.GetSize();
}

P2 MouseSel::GetPoint(int index) const
{
    // An index out of range gives a default P2, so the bands can ask for a point that is not there
    // yet.
    return index >= 0 && index < GetCount() ? m_points.GetAt(index) : P2();
}

int MouseSel::SetUseReference(int use)
{
    m_useReference = use;
    return 1;
}

int MouseSel::SetMode(int mode)
{
    ClearPoints();
    m_mode = mode;
    return SetBands(1);
}

int MouseSel::SetPointAt(int index, int mode, const P2& p)
{
    // The mode and the point must both be set before SetBands, which reads them to choose and
    // place the band.
    m_mode = mode;
    m_points.At(index) = p;
    return SetBands(1);
}

int MouseSel::AddPoint(int mode, const P2& p)
{
    m_mode = mode;
    m_points.Add(p);
    return SetBands(1);
}

CPoint MouseSel::GetDevicePoint(int index) const
{
    if (!m_map)
        return CPoint(0, 0);
    const P2 p = GetPoint(index);
    const POINT d = m_map->ToDevice(p.x, p.y);
    return CPoint(d.x, d.y);
}

P2 MouseSel::PointFromMessage(const MSG& msg)
{
    if (!m_wnd || !m_map)
        return P2();
    // A button release returns this plain world point, without snapping or reference.
    P2 result = ToWorld(ClientPoint(msg));
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONDOWN)
        return result;
    if (m_snapper)
        result = m_snapper->Snap(result);
    if (!m_reference || !m_useReference || m_mode == 0)
        return result;
    // Pick fills the lists that AdjustByReference reads, so the lookup must stay between Pick and
    // Release.
    m_reference->Pick(msg);
    AdjustByReference(result);
    // One release for the one pick, whichever way the lookup ended.
    m_reference->Release();
    return result;
}

bool MouseSel::AdjustByReference(P2& result)
{
    MouseSelReference& ref = *m_reference;
    // Keeps the result on the line through points 0 and 1: first its crossing with a picked line,
    // then the foot of the first picked point, then the foot of the result itself. When both
    // points are equal none of these exists and the general rules below apply.
    if (m_mode == 10) {
        const P2 d0 = GetPoint0(), d1 = GetPoint1();
        if (ref.LineIndicator() && ref.LineCount() > 0)
            for (int i = 0; i < ref.LineCount(); ++i) {
                const MouseSelReference::Line l = ref.GetLine(i);
                if (const auto x = Crossing(d0, d1, Flat(l.GetStart()), Flat(l.GetEnd()))) {
                    result = *x;
                    return true;
                }
            }
        if (ref.PointIndicator() && ref.PointCount() > 0)
            if (const auto f = Foot(d0, d1, Flat(ref.GetPoint(0)))) {
                result = *f;
                return true;
            }
        if (const auto f = Foot(d0, d1, result)) {
            result = *f;
            return true;
        }
    }
    // Two picked lines give their crossing; parallel ones fall through to the rules below.
    if (m_mode == 8 && ref.LineCount() == 2) {
        const MouseSelReference::Line a = ref.GetLine(0), b = ref.GetLine(1);
        if (const auto x = Crossing(Flat(a.GetStart()), Flat(a.GetEnd()), Flat(b.GetStart()), Flat(b.GetEnd()))) {
            result = *x;
            return true;
        }
    }
    if (ref.PointIndicator() == 1) {
        result = Flat(ref.GetPoint(0));
        return true;
    }
    if (ref.LineIndicator() != 1)
        return false;
    const MouseSelReference::Line l = ref.GetLine(0);
    // A line that leaves the plane z = 0 at either end is not used.
    if (l.GetStart().z != 0 || l.GetEnd().z != 0)
        return false;
    const P2 candidates[3] = {Flat(l.GetStart()), Flat(l.GetEnd()), (Flat(l.GetStart()) + Flat(l.GetEnd())) * 0.5};
    int best = 0, ties = 0;
    double bestDistance = result.Distance(candidates[0]);
    for (int i = 1; i < 3; ++i) {
        const double d = result.Distance(candidates[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            ties = 0;
        } else if (d == bestDistance) {
            ++ties;
        }
    }
    // With a shared smallest distance the result stays as it was: 2.5,3 is equally far from the
    // start 0,0 and the middle 5,0. The return value is true even then.
    if (ties == 0)
        result = candidates[best];
    return true;
}
