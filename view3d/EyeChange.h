// The eye of one 3D view window and the extent of the model shown there,
// changed by eye commands (presets, user eyes, moves, projection kinds,
// timer rotation), by mouse drags, wheel turns and timer ticks. The owner
// reads the eye back and paints the model with it; EyeChange keeps the
// eye's distance and target inside limits from the model's extent and asks
// the window to repaint. Settings live in section "EyeChg" of the
// application profile and of the product profile.
#pragma once

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "parts/Parts.h"
#include "parts/PartsA.h"
#include "platform/CString.h"
#include "platform/CmdUI.h"
#include "platform/Cursors.h"
#include "system/Message.h"
#include "system/P3.h"
#include "system/Profile.h"
#include "view3d/Mouse.h"

class CWnd;

// The eye limits of the product profile, section "EyeChg".
class EnvEye : public Env {
public:
    explicit EnvEye(const wchar_t* name) : Env(name) {}
    // "DistanceMax" (1000) and "DistanceMin" (1.5) as multiples of the box
    // diagonal. A value that is not finite or not above 0, or a minimum
    // above the maximum, gives the defaults of both.
    double DistanceMax();
    double DistanceMin();

private:
    void Limits(double& dmin, double& dmax);
};

class EyeChange {
public:
    // Default eye, box (0,0,0)-(1,1,1), mode 0, no window, changed 1; the
    // wheel flag from the application profile "EyeChg"/"UseMWheel".
    EyeChange();
    virtual ~EyeChange();
    EyeChange(const EyeChange&) = delete;
    EyeChange& operator=(const EyeChange&) = delete;

    virtual int Attach(CWnd* wnd, const EyeV& eye);
    // A second call shows "EyeChange の  Wnd  が既に初期化されてる" and
    // resets the eye to the default.
    virtual int SetWnd(CWnd* wnd);
    virtual int RedrawOverlay();
    virtual int CancelMode();
    // Dispatches the message to its handler; without a window logs once
    // per object and answers 0. Non-zero: handled.
    virtual int OnMessage(const MSG& msg);
    // The menu state of the command; true when the id is known.
    virtual int OnUpdateCommand(CCmdUI& ui);
    virtual int GetEyeTo(EyeV& eye);
    virtual EyeV GetEye();
    virtual int SetEye(const EyeV& eye);
    virtual int SetParts(const PartsA& parts);
    virtual int SetFirstPart(const Parts& part);
    virtual Box3 GetBox();
    // Stores the box and puts the view centre at its middle.
    virtual int SetBox(const Box3& box);
    virtual int TakeChanged();
    virtual int SetChanged(int changed);
    virtual int OnTimer(const MSG& msg);
    virtual int OnLButton(const MSG& msg);
    virtual int OnMButton(const MSG& msg);
    virtual int OnMouseMove(const MSG& msg);
    virtual int OnMouseWheel(const MSG& msg);
    virtual int OnSetCursor(const MSG& msg);
    virtual int OnEyeCommand(const MSG& msg);
    virtual int Repaint(const MSG& msg);
    virtual int StartEyeDrag(const MSG& msg);
    virtual int DrawDragHint();
    virtual int ToggleDragHint();
    virtual int ClearDragHint();
    virtual int GetUseWheel() { return m_useWheel; }
    virtual int SetNotifyTurn(int on);
    virtual int GetNotifyTurn() { return m_notifyTurn; }
    virtual int IsTurning() { return m_mode == 5; }
    virtual int SetTurning(int on);
    virtual int PushDragTurn(int on);
    virtual int PopDragTurn();
    virtual int GetDragTurn() { return m_dragTurn; }
    virtual int SetDragTurn(int on);
    virtual int SetPressPoint(int x, int y);
    virtual int GetPressPoint(int& x, int& y);
    virtual int SetPressEye(const EyeV& eye);
    virtual EyeV GetPressEye();

    int GetMode() const { return m_mode; }
    CWnd* GetWnd() const { return m_wnd; }
    const EyeV& DragEye() const { return m_dragEye; }
    Mouse& Tools() { return m_tools; }
    const Parts& Hint() const { return m_hint; }
    const Message& Status() const { return m_status; }
    HCURSOR DragCursor() const { return m_dragCursor; }

protected:
    // The ends of the eye commands.
    int Finish(const P3& centre);
    int InvalidWindowOnce();
    void Invalidate();
    // The message's cursor point in client coordinates.
    CPoint ClientPoint(const MSG& msg) const;
    CRect ClientRect() const;
    void ReleaseOwnCapture();
    int PresetCommand(UINT id);
    int UserEyeCommand(UINT id);
    int MoveCommand(UINT id);
    int TargetCommand(UINT id, P3& centre);
    int KindCommand(UINT id);
    int ToggleRotation(UINT id);
    int OtherCommand(UINT id, const MSG& msg);
    // The drag-turn and eye-drag parts of the mouse handlers.
    int TurnFromPress(CPoint point);
    int DragEyeTo(const MSG& msg, CPoint point);
    void LeaveEyeDrag();
    int PostCommand(UINT id);

    CWnd* m_wnd = nullptr;
    int m_mode = 0;
    EyeV m_eye;
    Box3 m_box{P3(0, 0, 0), P3(1, 1, 1)};
    PartsA m_parts;
    int m_changed = 1;
    Mouse m_tools;
    EyeV m_dragEye;
    Parts m_hint;
    Map2D m_hintMap;
    Box2 m_hintExtent;
    Message m_status;
    int m_useWheel = 0;
    int m_savedDragTurn = 0;
    int m_dragTurn = 0;
    int m_pressX = 0, m_pressY = 0;
    EyeV m_pressEye;
    int m_notified = 0;
    int m_notifyTurn = 0;
    HCURSOR m_dragCursor = nullptr;
    // The box "no window" is shown once per object.
    bool m_reportedNoWindow = false;
};

// The application's eye control.
class EyeChg : public EyeChange {
public:
    int Repaint(const MSG& msg) override;
};

// The 14 lines of the box: bottom and top edges, the four vertical edges
// and the two diagonals of the front face (smallest y).
Parts BoxWireframe(const Box3& box);

// Preset or user eye of the name for a model of the box size (extents).
EyeV EyeFromName(const CString& name, const P3& boxSize);
EyeV EyeFromLegacyName(const CString& name, const P3& boxSize);
// "Pln" -> "PlnF", "PlL" -> "PlnL", "Rgt" -> "Rght", "Lft" -> "Left",
// "Frt" -> "Frnt", "Bck" -> "Back"; other names unchanged.
CString NormalizeEyeName(const CString& name);
// max(1, 3 x the largest extent).
double EyeScale(const P3& boxSize);
// Stores the user eye as "%d %f %f %f" (kind, position / scale, or as it
// is with "PointIsFix"); true.
int SaveUserEye(const CString& name, const P3& boxSize, double x, double y, double z, int kind);
int SaveUserEyeLegacy(const CString& name, const P3& boxSize, const P3& pos, int kind);
// "RotateDeg" (3) within 1..180 and "RotateTiming" (100 ms) within
// 1..10000, from the store "RegIsLocal" selects.
int GetRotateDeg();
int GetRotateTiming();
int SetRotateDeg(int degrees);
int SetRotateTiming(int ms);
// Tracks the first submenu of the menu resource at the point (client
// coordinates of the window, screen without one) for the main window,
// with the default item (0: none); true when it was shown.
int ShowPopupMenu(CWnd* wnd, UINT menuId, POINT point, UINT defaultItem, UINT flags);
// The menu resources 4001, 4002, 4101, 4111 and 4112 (registered once).
void RegisterViewMenus();

// The settings stores: the application profile and the product profile.
Profile& EyeAppProfile();
Env& EyeProductProfile();
EnvEye& EyeLimits();
