// Zoom control of a view: zoom in or out about a point, pan a point to the
// centre, zoom to a frame dragged with the mouse, fit the whole model, and
// a ring of the last five views (with the eye of each when an eye source is
// given). It changes the owner's Map2D; the owner paints with it and refits
// it while IsFit says the view is not zoomed. Settings: section "Zoom" of
// the application profile ("ScaleFull", "ScaleIn", "ScaleOut",
// "PointSelect") and of the product profile ("DisableFitByMButton",
// "FitByMButtonDoubleClick", "InverseWheel").
#pragma once

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/CmdUI.h"
#include "platform/WinGdiTypes.h"
#include "view3d/Mouse.h"

class CWnd;
class EyeChange;

// A saved view: a copy of every field of a mapping.
class ZoomView : public Map2D {
public:
    void Assign(const Map2D& map) { static_cast<Map2D&>(*this) = map; }
};

class Zoom {
public:
    static constexpr int kRing = 5;

    Zoom();
    virtual ~Zoom() = default;
    Zoom(const Zoom&) = delete;
    Zoom& operator=(const Zoom&) = delete;

    // Store the window, the mapping (and the eye source), then set the
    // program-wide zoom factors from the settings; 1.
    virtual int AttachEye(CWnd* wnd, Map2D* map, EyeChange* eye);
    virtual int Attach(CWnd* wnd, Map2D* map);
    virtual int Reset();
    virtual int CancelMode();
    // Dispatches the message; 0 without a window or for other messages.
    virtual int OnMessage(const MSG& msg);
    virtual int OnUpdateCommand(CCmdUI& ui);
    virtual int IsFit() { return m_zoomed == 0; }
    virtual int SetZoomed(int zoomed);
    virtual int OnLButton(const MSG& msg);
    virtual int OnMButton(const MSG& msg);
    virtual int OnMouseMove(const MSG& msg);
    virtual int OnMouseWheel(const MSG& msg);
    virtual int OnCommand(const MSG& msg);
    virtual int Redraw(const MSG& msg);
    virtual int FitAll(const MSG& msg);
    virtual int Restore(const MSG& msg);
    virtual int StartFrameZoom(const MSG& msg);
    virtual int ZoomIn(const MSG& msg);
    virtual int ZoomOut(const MSG& msg);
    virtual int Pan(const MSG& msg);
    virtual int ScaleSetting(const MSG& msg);
    virtual int PreviousView(const MSG& msg);

    // Saves the mapping (and the eye) into the next ring slot; zoomed 1.
    int PushView();
    // The mapping (and eye) of slot i; 0 when the slot is unused.
    int RestoreView(int i);
    // The client centre; the cursor goes there and the window captures the
    // mouse.
    CPoint CaptureAtCentre();
    // The cursor in client coordinates; false (and the client centre) when
    // it is outside the client area.
    bool CursorInClient(CPoint& point);
    CPoint MessagePoint(const MSG& msg) const;

    int GetMode() const { return m_mode; }
    int GetCurrentView() const { return m_current; }
    bool IsUsed(int i) const { return i >= 0 && i < kRing && m_used[i]; }
    const ZoomView& SavedView(int i) const { return m_views[i]; }
    const EyeV& SavedEye(int i) const { return m_eyes[i]; }
    Mouse& Tools() { return m_tools; }
    CPoint FirstCorner() const { return m_first; }

private:
    enum class Kind { In, Out, Pan };
    int ZoomAtPoint(const MSG& msg, Kind kind);
    int StartPicking(Kind kind);
    CRect ClientRect() const;
    void Invalidate();
    void ReleaseOwnCapture();

    int m_zoomed = 0;
    int m_mode = 0;
    int m_current = -1;
    int m_used[kRing] = {};
    CWnd* m_wnd = nullptr;
    Map2D* m_map = nullptr;
    Mouse m_tools;
    CPoint m_first{0, 0};
    ZoomView m_views[kRing];
    EyeChange* m_eyeSource = nullptr;
    EyeV m_eyes[kRing];
};

// "ScaleFull" (0.9), "ScaleIn" (1.4), "ScaleOut" (0.7) to
// Map2D::SetZoomFactors, which keeps a factor out of its range unchanged.
int ReadZoomFactors();
// "PointSelect" (0): 1 lets menu zoom commands wait for a click.
int GetPointSelect();
// Writes the four settings; 1.
int SetZoomSettings(double margin, double zoomIn, double zoomOut, int pointSelect);
