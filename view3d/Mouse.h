// Mouse tools: small figures drawn over a window with an inverting pen while
// the mouse moves (drawing a figure twice restores the pixels under it), and
// the list of tools of one owner. Mouse0 is the base of every tool, Mouse1
// adds one reference point and Mouse2 a second; the concrete tools are in
// MouseBands.h. Tools are found by their window only.
#pragma once

#include <functional>

#include "draw2d/Grid.h"
#include "geometry/Map2D.h"
#include "platform/Collections.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

class CDC;
class CWnd;

class Mouse0 {
public:
    // No mapping, pen style 0, colour 0.
    explicit Mouse0(CWnd* wnd);
    Mouse0(CWnd* wnd, Map2D* map, const P2& offset, int penStyle, COLORREF penColor);
    Mouse0(CWnd* wnd, Map2D* map, int penStyle, COLORREF penColor);
    // No window, no mapping, pen style 2, colour 0 (the matrix tool).
    Mouse0();
    // Clears the window and the mapping.
    virtual ~Mouse0();
    Mouse0(const Mouse0&) = delete;
    Mouse0& operator=(const Mouse0&) = delete;

    // 0 without a window. Otherwise draws once (removing the figure at the
    // current point); with draw set the point becomes the current point and
    // the figure is drawn there. 1.
    virtual int MoveTo(CPoint point, int draw);
    // The mapping, possibly null.
    virtual Map2D* GetMap() const { return m_map; }
    // The figure at the current point; 0 without a window, else 1. The base
    // draws nothing.
    virtual int Draw();

    // The mapping when set, else the tool's own one.
    Map2D* GetMapOrOwn() { return m_map ? m_map : &m_ownMap; }
    // False while the current point is (0, 0) within 1e-7: nothing is shown.
    bool IsPlaced() const;

    CWnd* m_wnd = nullptr;
    Map2D* m_map = nullptr;
    int m_penStyle = 0;
    int m_penWidth = 1;
    COLORREF m_penColor = 0;
    P2 m_cur;
    P2 m_offset;
    Map2D m_ownMap;

protected:
    // The drawing discipline of every band: no window gives 0; else a client
    // DC with the tool's pen in R2_NOTXORPEN (and the stock null brush when
    // hollow), figure run when the tool is placed; 1.
    int DrawBand(bool hollow, const std::function<void(CDC& dc)>& figure);
    // A reference point in device pixels: mapped when the tool has a
    // mapping, truncated otherwise.
    CPoint DeviceOf(const P2& p) const;
    // The current point truncated.
    CPoint Current() const;
};

class Mouse1 : public Mouse0 {
public:
    using Mouse0::Mouse0;
    P2 m_ref1;
};

class Mouse2 : public Mouse1 {
public:
    using Mouse1::Mouse1;
    P2 m_ref2;
};

class Mouse {
public:
    Mouse();
    // Deletes every tool.
    virtual ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Takes the tool (toggled once at (0, 0), which shows nothing) into the
    // first free entry, else at the end. 1.
    virtual int Add(Mouse0* tool);
    // Null window: 1 when the list is empty, else 0, nothing changed.
    // Otherwise each tool of the window is erased and deleted; 1.
    virtual int Remove(CWnd* wnd);
    // Every tool of the window follows the point; 0 for a null window.
    virtual int Move(CWnd* wnd, CPoint point);
    // Every tool of the window draws once more at its point (shows the
    // figures after a repaint, or removes them); 0 for a null window.
    virtual int Redraw(CWnd* wnd);

    // Factories: each builds the tool, adds it and returns Add's result.
    int NewLine(CWnd* wnd, Map2D* map, const P2& start, int penStyle, COLORREF penColor);
    int NewLineDefault(CWnd* wnd, CPoint start);
    int NewRect(CWnd* wnd, Map2D* map, const P2& corner, int penStyle, COLORREF penColor);
    int NewRectDefault(CWnd* wnd, CPoint corner);
    // ref1 = (x0, y1), ref2 = (x1, y0).
    int NewRctF(CWnd* wnd, Map2D* map, const P2& offset, double x0, double y0, double x1, double y1, int penStyle,
                COLORREF penColor);
    int NewRctFDefault(CWnd* wnd, CPoint offset, int left, int top, int right, int bottom);
    int NewLinF(CWnd* wnd, Map2D* map, const P2& offset, const P2& end1, const P2& end2, int penStyle,
                COLORREF penColor);
    int NewLinFDefault(CWnd* wnd, CPoint offset, const P2& end1, const P2& end2);
    // A line from start in the direction at angle pi - angle (radians).
    int NewLinS(CWnd* wnd, Map2D* map, const P2& start, double angle, int penStyle, COLORREF penColor);
    int NewLinSDefault(CWnd* wnd, CPoint start, double angle);
    int NewRc2H(CWnd* wnd, Map2D* map, const P2& p1, const P2& p2, int penStyle, COLORREF penColor);
    int NewRc2HDefault(CWnd* wnd, CPoint p1, CPoint p2);
    int NewRc2V(CWnd* wnd, Map2D* map, const P2& p1, const P2& p2, int penStyle, COLORREF penColor);
    int NewRc2VDefault(CWnd* wnd, CPoint p1, CPoint p2);
    // The cell of the matrix from origin to far corner under the mouse is
    // shown inverted.
    int NewMtxR(CWnd* wnd, CPoint origin, CPoint farCorner, CPoint cellSize);

    // The pen of the Default factories: style 50 (drawn as its low four
    // bits, a dotted pen), colour 0x000031, width 1.
    static int DefaultPenStyle() { return 50; }
    static COLORREF DefaultPenColor() { return 0x000031; }

    int GetCount() const { return m_count; }
    Mouse0* GetTool(int i) const { return m_tools.GetAt(i); }

private:
    int m_count = 0;
    CArray<Mouse0*> m_tools;
};

// The grid's tool interface on a Mouse list (the grid owns it).
class MouseGridTools : public GridMouseTools {
public:
    // key 0: no mapping (the only one the grid passes).
    void NewLinF(CWnd* wnd, int key, POINT ref, POINT a, POINT b, int penStyle, COLORREF penColor) override;
    void NewMtxR(CWnd* wnd, POINT min, POINT max, POINT step) override;
    void Remove(CWnd* wnd) override { m_mouse.Remove(wnd); }
    void Move(CWnd* wnd, POINT p) override { m_mouse.Move(wnd, CPoint(p.x, p.y)); }
    int DefaultPenStyle() const override { return Mouse::DefaultPenStyle(); }
    COLORREF DefaultPenColor() const override { return Mouse::DefaultPenColor(); }
    Mouse& Tools() { return m_mouse; }

private:
    Mouse m_mouse;
};
