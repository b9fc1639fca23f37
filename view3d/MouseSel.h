// Point entry by mouse on a 2D drawing window: clicks become world points of
// a drawing command (a point, a polyline, rectangle corners, a segment, a
// point swept from a segment or along a direction), with the rubber bands
// of the current step on screen, an optional snapper and an optional
// reference geometry that offers picked points and lines.
#pragma once

#include <memory>

#include "geometry/Map2D.h"
#include "geometry/P3A.h"
#include "platform/CmdUI.h"
#include "platform/WinGdiTypes.h"
#include "system/Message.h"
#include "system/P3.h"
#include "system/Profile.h"
#include "view3d/Mouse.h"

class CDC;
class CWnd;
class Parts;

// Told of the entry's mouse moves and paints.
class MouseSelOwner {
public:
    virtual ~MouseSelOwner() = default;
    virtual int OnMouseMove(CWnd* wnd, CPoint point) = 0;
    virtual int OnPaint(CWnd* wnd) = 0;
};

// Adjusts world points.
class MouseSelSnapper {
public:
    virtual ~MouseSelSnapper() = default;
    virtual int OnMouseMove(const MSG& msg) = 0;
    virtual P2 Snap(const P2& world) = 0;
};

// Geometry under the mouse: Pick is told first, Release ends every lookup.
class MouseSelReference {
public:
    struct Line {
        P3 start, end;
        P3 GetStart() const { return start; }
        P3 GetEnd() const { return end; }
    };
    virtual ~MouseSelReference() = default;
    virtual int Pick(const MSG& msg) = 0;
    virtual int PointIndicator() = 0;
    virtual int PointCount() = 0;
    virtual int LineIndicator() = 0;
    virtual int LineCount() = 0;
    virtual P3 GetPoint(int index) = 0;
    virtual Line GetLine(int index) = 0;
    virtual int Release() = 0;
};

class MouseSel {
public:
    MouseSel();
    virtual ~MouseSel();
    MouseSel(const MouseSel&) = delete;
    MouseSel& operator=(const MouseSel&) = delete;

    // Stores the five pointers, mode 0 with no points, and takes the
    // "MouseSel" switches from the settings. 1.
    virtual int Attach(CWnd* wnd, Map2D* map, MouseSelOwner* owner, MouseSelSnapper* snapper,
                       MouseSelReference* reference);
    // Commands and the mouse messages go to OnCommand and OnMouse; other
    // messages are refused ("無効なメッセージ"). 0 without a window.
    virtual int OnMessage(const MSG& msg);
    // Handles no command: "無効なメニューＩＤ" with the id. 0.
    virtual int OnCommand(const MSG& msg);
    int OnMenuCommand(const MSG& msg) { return OnCommand(msg); }
    // The same text with the message's id. 0.
    virtual int ReportMessage(const MSG& msg);
    // The preview, the bands again, the owner's paint. 1.
    virtual int OnPaint(CDC* dc, const Map2D& map);
    // Moves the bands; clicks enter points by mode. 0 without a window or
    // mapping, else 1.
    virtual int OnMouse(const MSG& msg);
    // The bands of the mode. With the flag clear they stay when the
    // mapping's scale equals the last one seen. 0 without a mapping.
    virtual int SetBands(int force);
    virtual int ClearPoints();
    virtual int SetRedrawLimit(int limit);
    virtual int GetCount() const;
    // (0, 0) outside the points.
    virtual P2 GetPoint(int index) const;
    virtual int SetUseReference(int use);
    virtual int GetUseReference() const { return m_useReference; }
    // Clears the points, sets the mode and its bands.
    virtual int SetMode(int mode);
    virtual int SetPoint0(int mode, const P2& p) { return SetPointAt(0, mode, p); }
    virtual int SetPoint1(int mode, const P2& p) { return SetPointAt(1, mode, p); }
    virtual int SetPoint2(int mode, const P2& p) { return SetPointAt(2, mode, p); }
    virtual int AddPoint(int mode, const P2& p);
    virtual int GetMode() const { return m_mode; }
    virtual P2 GetPoint0() const { return GetPoint(0); }
    virtual P2 GetPoint1() const { return GetPoint(1); }
    virtual P2 GetPoint2() const { return GetPoint(2); }
    virtual CPoint GetDevicePoint(int index) const;
    virtual CPoint GetDevicePoint0() const { return GetDevicePoint(0); }
    virtual CPoint GetDevicePoint1() const { return GetDevicePoint(1); }
    virtual CPoint GetDevicePoint2() const { return GetDevicePoint(2); }
    // The world point of a mouse message, snapped and adjusted by the
    // reference as the mode asks; (0, 0) without a window or mapping.
    virtual P2 PointFromMessage(const MSG& msg);

    Mouse& Bands() { return m_tools; }
    const Parts& Preview() const { return *m_preview; }

private:
    int SetPointAt(int index, int mode, const P2& p);
    CPoint ClientPoint(const MSG& msg) const;
    P2 ToWorld(CPoint device) const;
    bool AdjustByReference(P2& result);
    void RedrawPreview();
    int ShowRefusal(const wchar_t* text, UINT id);

    CWnd* m_wnd = nullptr;
    Map2D* m_map = nullptr;
    MouseSelOwner* m_owner = nullptr;
    MouseSelSnapper* m_snapper = nullptr;
    MouseSelReference* m_reference = nullptr;
    int m_useReference = 0;
    Mouse m_tools;
    int m_mode = 0;
    P2A m_points;
    Env m_settings;
    Message m_status;
    // The number of points below which a click redraws the entered polyline.
    int m_redrawLimit = 1000;
    std::unique_ptr<Parts> m_preview;
};

// Store the switch for every entry and in "MouseSel" of the product
// profile. 1.
int MouseSel_SetFrameSelectIsDrag(int value);
int MouseSel_SetNavigateMouseMove(int value);
int MouseSel_GetFrameSelectIsDrag();
int MouseSel_GetNavigateMouseMove();
