/*
 * Turns menu commands, clicks and the wheel into changes of the owner's Map2D, and keeps copies of
 * the resulting views in a ring. OnMessage dispatches; a zoom or pan either happens at once or
 * starts a picking mode, in which the window holds the mouse capture and shows rubber bands until
 * OnLButton completes it or the cursor leaves the client area. The mapping is changed first and
 * pushed second, because PushView copies it as it stands. The window and mapping must be attached
 * before messages have an effect.
 */
#include "view3d/Zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "view3d/EyeChange.h"
#include "view3d/MouseBands.h"

namespace {

constexpr const wchar_t* kSection = L"Zoom";
constexpr COLORREF kGreen = 0x008000;

int ProductSetting(const wchar_t* key) { return EyeProductProfile().GetInt(kSection, key, 0); }

} // namespace

int ReadZoomFactors()
{
    Profile& app = EyeAppProfile();
    Map2D::SetZoomFactors(app.GetDouble(kSection, L"ScaleFull", 0.9), app.GetDouble(kSection, L"ScaleIn", 1.4),
                          app.GetDouble(kSection, L"ScaleOut", 0.7));
    return 1;
}

int GetPointSelect() { return EyeAppProfile().GetInt(kSection, L"PointSelect", 0); }

// Only the profile is written. The factors in use stay as they are until ReadZoomFactors runs
// again, while GetPointSelect asks the profile at each zoom.
int SetZoomSettings(double margin, double zoomIn, double zoomOut, int pointSelect)
{
    Profile& app = EyeAppProfile();
    app.WriteDouble(kSection, L"ScaleFull", margin);
    app.WriteDouble(kSection, L"ScaleIn", zoomIn);
    app.WriteDouble(kSection, L"ScaleOut", zoomOut);
    app.WriteInt(kSection, L"PointSelect", pointSelect);
    return 1;
}

Zoom::Zoom() = default;

int Zoom::AttachEye(CWnd* wnd, Map2D* map, EyeChange* eye)
{
    m_wnd = wnd;
    m_map = map;
    m_eyeSource = eye;
    return ReadZoomFactors();
}

// An eye source from an earlier AttachEye stays in place.
int Zoom::Attach(CWnd* wnd, Map2D* map)
{
    m_wnd = wnd;
    m_map = map;
    return ReadZoomFactors();
}

int Zoom::SetZoomed(int zoomed)
{
    m_zoomed = zoomed;
    return 1;
}

CRect Zoom::ClientRect() const
{
    CRect r;
    if (m_wnd)
        m_wnd->GetClientRect(&r);
    return r;
}

void Zoom::Invalidate()
{
    if (m_wnd)
        m_wnd->Invalidate(TRUE);
}

void Zoom::ReleaseOwnCapture()
{
    // The capture is given up only when this window holds it, so another window's drag is not cut
    // off.
    if (m_wnd && GetCapture() == m_wnd->m_hWnd)
        ReleaseCapture();
}

int Zoom::PushView()
{
    m_zoomed = 1;
    // From -1 the first push lands in slot 0, and after slot 4 comes slot 0 again. After
    // RestoreView(1) the next push overwrites slot 2, whatever its age.
    m_current = (m_current + 1) % kRing;
    m_used[m_current] = 1;
    if (m_map)
        m_views[m_current].Assign(*m_map);
    if (m_eyeSource)
        m_eyes[m_current] = m_eyeSource->GetEye();
    return 1;
}

int Zoom::RestoreView(int i)
{
    // An index outside the ring or a slot never filled leaves the mapping, the eye and the current
    // slot untouched.
    if (!IsUsed(i))
        return 0;
    m_zoomed = 1;
    if (m_map)
        *m_map = m_views[i];
    if (m_eyeSource)
        m_eyeSource->SetEye(m_eyes[i]);
    m_current = i;
    return 1;
}

CPoint Zoom::CaptureAtCentre()
{
    const CRect r = ClientRect();
    const CPoint centre(r.right / 2, r.bottom / 2);
    if (m_wnd) {
        POINT screen = centre;
        m_wnd->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        SetCapture(m_wnd->m_hWnd);
    }
    return centre;
}

bool Zoom::CursorInClient(CPoint& point)
{
    POINT p;
    GetCursorPos(&p);
    if (m_wnd)
        m_wnd->ScreenToClient(&p);
    const CRect r = ClientRect();
    if (r.PtInRect(p)) {
        point = p;
        return true;
    }
    point = CPoint(r.right / 2, r.bottom / 2);
    return false;
}

CPoint Zoom::MessagePoint(const MSG& msg) const
{
    // The message's pt is in screen coordinates for buttons and wheel alike, whereas lParam is in
    // client coordinates for buttons and in screen coordinates for the wheel.
    POINT p = msg.pt;
    if (m_wnd)
        m_wnd->ScreenToClient(&p);
    return p;
}

int Zoom::CancelMode()
{
    if (m_mode == 0)
        return 0;
    m_tools.Remove(m_wnd);
    m_mode = 0;
    return 1;
}

int Zoom::OnMessage(const MSG& msg)
{
    if (!m_wnd)
        return 0;
    switch (msg.message) {
    case WM_COMMAND: return OnCommand(msg);
    case WM_MOUSEMOVE: return OnMouseMove(msg);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return OnLButton(msg);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return OnMButton(msg);
    case WM_MOUSEWHEEL: return OnMouseWheel(msg);
    default: return 0;
    }
}

int Zoom::OnCommand(const MSG& msg)
{
    const UINT id = LOWORD(DWORD(msg.wParam));
    // The id is checked before CancelMode, so a foreign command does not break off a picking in
    // progress.
    const bool known = (id >= 40000 && id <= 40006) || (id >= 40010 && id <= 40014) || id == 40020;
    if (!known)
        return 0;
    // A running picking ends here, so its bands do not remain beside those of the new command.
    CancelMode();
    switch (id) {
    case 40000: return Redraw(msg);
    case 40001: return FitAll(msg);
    case 40002: return Restore(msg);
    case 40003: return StartFrameZoom(msg);
    case 40004: return ZoomIn(msg);
    case 40005: return ZoomOut(msg);
    case 40006: return Pan(msg);
    case 40020: return ScaleSetting(msg);
    default: return PreviousView(msg);
    }
}

int Zoom::Redraw(const MSG&)
{
    Invalidate();
    return 1;
}

int Zoom::FitAll(const MSG&)
{
    // Nothing is pushed: the flag alone makes IsFit true for the owner's next paint, and the ring
    // keeps its views.
    m_zoomed = 0;
    Invalidate();
    return 1;
}

int Zoom::Restore(const MSG&)
{
    if (m_map)
        m_map->Refit();
    PushView();
    Invalidate();
    return 1;
}

int Zoom::StartFrameZoom(const MSG&)
{
    m_mode = 4;
    CaptureAtCentre();
    m_tools.Add(new MouseCrsF(m_wnd, nullptr, P2(0, 0), 0, kGreen));
    return 1;
}

int Zoom::ScaleSetting(const MSG&) { return 1; }

int Zoom::ZoomIn(const MSG& msg) { return ZoomAtPoint(msg, Kind::In); }
int Zoom::ZoomOut(const MSG& msg) { return ZoomAtPoint(msg, Kind::Out); }
int Zoom::Pan(const MSG& msg) { return ZoomAtPoint(msg, Kind::Pan); }

int Zoom::ZoomAtPoint(const MSG& msg, Kind kind)
{
    // The high word is the signed wheel delta for a wheel message; in a command it is 0 from a
    // menu and 1 from an accelerator. So the wheel and accelerators act at once while the cursor
    // is inside. A menu zoom waits for a click only when "PointSelect" is not 0, and a menu pan
    // always waits.
    const int k = short(HIWORD(DWORD(msg.wParam)));
    CPoint p;
    const bool inside = CursorInClient(p);
    const bool now = kind == Kind::Pan ? inside && k != 0 : (inside && k != 0) || GetPointSelect() == 0;
    if (!now)
        return StartPicking(kind);
    const bool wheel = msg.message == WM_MOUSEWHEEL;
    // One notch is a delta of 120. With a zoom-in factor of 1.4, two notches give 2 * 0.4 + 1 =
    // 1.8; with a zoom-out factor of 0.7, one notch gives 0.7 and two about 0.54.
    const double notches = std::abs(k) / 120.0;
    if (m_map) {
        if (kind == Kind::In && wheel)
            m_map->ZoomAt(p.x, p.y, notches * (Map2D::ZoomInFactor() - 1) + 1);
        else if (kind == Kind::In)
            m_map->ZoomInAt(p.x, p.y);
        else if (kind == Kind::Out && wheel)
            m_map->ZoomAt(p.x, p.y, 1 / (notches * (1 / Map2D::ZoomOutFactor() - 1) + 1));
        else if (kind == Kind::Out)
            m_map->ZoomOutAt(p.x, p.y);
        else
            m_map->PanToCenter(p.x, p.y);
    }
    PushView();
    if (kind != Kind::Pan && k != 0) {
        // The cursor stays over the model point that moved to the centre.
        CaptureAtCentre();
        // Only the cursor move was wanted, so the capture that came with it is returned at once.
        ReleaseCapture();
    }
    Invalidate();
    return 1;
}

int Zoom::StartPicking(Kind kind)
{
    // Modes 1, 2 and 3 wait for the point of a zoom in, a zoom out or a pan; 4 and 5 wait for the
    // first and second corner of a frame; 0 is idle.
    m_mode = kind == Kind::In ? 1 : kind == Kind::Out ? 2 : 3;
    const CPoint c = CaptureAtCentre();
    m_tools.NewLine(m_wnd, nullptr, P2(c.x, c.y), 0, kGreen);
    const double f = kind == Kind::In ? Map2D::ZoomInFactor() : kind == Kind::Out ? Map2D::ZoomOutFactor() : 1.0;
    // The frame is the client size divided by the factor, the part that will fill the window: 700
    // pixels at 1.4 give 500. A factor of 0 gives an empty frame instead of a division by zero.
    const double d = f != 0 ? 2.0 * c.x / f : 0, e = f != 0 ? 2.0 * c.y / f : 0;
    m_tools.NewRctF(m_wnd, nullptr, P2(0, 0), std::min(0.0, d), std::min(0.0, e), std::max(0.0, d), std::max(0.0, e), 2,
                    kGreen);
    return 1;
}

int Zoom::OnLButton(const MSG& msg)
{
    if (m_mode == 0)
        return 0;
    // Bands and capture go first in every mode; the frame steps that need another point set both
    // up again.
    m_tools.Remove(m_wnd);
    ReleaseOwnCapture();
    const CPoint p = MessagePoint(msg);
    switch (m_mode) {
    case 1:
    case 2:
    case 3:
        if (m_map) {
            if (m_mode == 1)
                m_map->ZoomInAt(p.x, p.y);
            else if (m_mode == 2)
                m_map->ZoomOutAt(p.x, p.y);
            else
                m_map->PanToCenter(p.x, p.y);
        }
        PushView();
        m_mode = 0;
        break;
    case 4:
        m_first = p;
        m_tools.NewRect(m_wnd, nullptr, P2(p.x, p.y), 2, kGreen);
        m_mode = 5;
        SetCapture(m_wnd->m_hWnd);
        break;
    case 5:
        // Button down and button up both come here. A drag of more than 20 pixels on either axis
        // therefore completes the frame on release, while a plain click keeps the first corner and
        // waits for another click. From (100, 100), a release at (130, 105) zooms and one at (115,
        // 110) does not.
        if (std::abs(m_first.x - p.x) > 20 || std::abs(m_first.y - p.y) > 20) {
            if (m_map)
                m_map->ZoomToRect(m_first, p);
            PushView();
            m_mode = 0;
        } else {
            m_tools.NewRect(m_wnd, nullptr, P2(m_first.x, m_first.y), 0, kGreen);
            SetCapture(m_wnd->m_hWnd);
        }
        break;
    default: return 0;
    }
    if (m_mode == 0)
        Invalidate();
    return 1;
}

int Zoom::OnMouseMove(const MSG& msg)
{
    if (!m_wnd || GetCapture() != m_wnd->m_hWnd || m_mode == 0)
        return 0;
    const CPoint p = MessagePoint(msg);
    m_tools.Move(m_wnd, p);
    // Leaving the client area abandons the picking without touching the mapping or the ring.
    if (!ClientRect().PtInRect(p)) {
        m_tools.Remove(m_wnd);
        ReleaseCapture();
        m_mode = 0;
    }
    return 1;
}

int Zoom::OnMButton(const MSG& msg)
{
    if (ProductSetting(L"DisableFitByMButton"))
        return 0;
    // With this setting on, single presses and releases are ignored and only the double click
    // fits.
    if (ProductSetting(L"FitByMButtonDoubleClick") && msg.message != WM_MBUTTONDBLCLK)
        return 0;
    CancelMode();
    return FitAll(msg);
}

int Zoom::OnMouseWheel(const MSG& msg)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
    if (delta < 0 || (delta > 0 && ProductSetting(L"InverseWheel")))
        ZoomIn(msg);
    else
        ZoomOut(msg);
    return 1;
}

int Zoom::PreviousView(const MSG& msg)
{
    const UINT id = LOWORD(DWORD(msg.wParam));
    // The ids name fixed slots, not ages: 40012 is slot 2 even when the newest view lies in slot
    // 0.
    const int i = id >= 40010 && id <= 40014 ? int(id - 40010) : 0;
    Invalidate();
    return RestoreView(i);
}

int Zoom::Reset()
{
    // Without an eye source there is no model box to measure, so the ring is emptied and the next
    // push starts at slot 0.
    if (!m_eyeSource) {
        CancelMode();
        m_zoomed = 0;
        m_current = -1;
        std::fill(std::begin(m_used), std::end(m_used), 0);
        return 1;
    }
    EyeM eye = EyeM::EyeM_Copy(m_eyeSource->GetEye());
    eye.BuildMatrix();
    const Box3 box = m_eyeSource->GetBox();
    Box2 extent;
    eye.ProjectBox(box.min, box.max, extent);
    if (m_map) {
        m_map->SetWorld(extent.minX, extent.minY, extent.maxX, extent.maxY);
        // The window rectangle is set only before the first push. Bottom goes with the smallest y,
        // since client y runs downwards and world y upwards.
        if (m_current == -1) {
            const CRect r = ClientRect();
            m_map->SetRects(r.left, r.bottom, r.right, r.top, extent.minX, extent.minY, extent.maxX, extent.maxY);
        }
    }
    PushView();
    // This has to follow PushView, which sets the flag to 1; otherwise IsFit would be false after
    // a reset.
    m_zoomed = 0;
    return 1;
}

int Zoom::OnUpdateCommand(CCmdUI& ui)
{
    const UINT id = ui.m_nID;
    switch (id) {
    case 40000:
    case 40002: return 1;
    case 40001: ui.Enable(m_zoomed == 1); return 1;
    case 40003: ui.SetRadio(m_mode == 4 || m_mode == 5); return 1;
    case 40004: ui.SetRadio(m_mode == 1); return 1;
    case 40005: ui.SetRadio(m_mode == 2); return 1;
    case 40006: ui.SetRadio(m_mode == 3); return 1;
    case 40020: ui.SetRadio(m_mode == 6); return 1;
    default: break;
    }
    if (id >= 40010 && id <= 40014) {
        const int i = int(id - 40010);
        ui.SetRadio(m_current == i);
        // A slot that was never filled is greyed, so the menu does not offer a view that
        // RestoreView would refuse.
        ui.Enable(m_used[i] != 0);
        return 1;
    }
    return 0;
}
