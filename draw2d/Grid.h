// A grid over a view window. Free mode: a 3D lattice of points in a box with
// a step per axis, drawn through an eye and a 2D mapping as inverted dots
// with axis marks, followed by cross-hair tools, and window points turned
// back into lattice points. List mode: a matrix of cells (columns by the x
// step, rows by the y step) drawn as inverted lines with raised or sunken
// cell panels, with a cell-selection tool and a tooltip per cell.
#pragma once

#include <memory>

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/ToolTipCtrl.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

class CDC;
class CWnd;

// The four mouse-tool operations the grid uses, owned by the grid.
class GridMouseTools {
public:
    virtual ~GridMouseTools() = default;
    // A line tool following the cursor from a to b relative to it.
    virtual void NewLinF(CWnd* wnd, int key, POINT ref, POINT a, POINT b, int penStyle, COLORREF penColor) = 0;
    // A matrix-cell selection tool over the box with the step.
    virtual void NewMtxR(CWnd* wnd, POINT min, POINT max, POINT step) = 0;
    // Erases and deletes every tool of the window.
    virtual void Remove(CWnd* wnd) = 0;
    // Moves every tool of the window to the point.
    virtual void Move(CWnd* wnd, POINT p) = 0;
    // The tools' default pen.
    virtual int DefaultPenStyle() const = 0;
    virtual COLORREF DefaultPenColor() const = 0;
};

class Grid {
public:
    // Box from the corners (snapped to the step); a step of (-1, -1, -1)
    // is a tenth of the box per axis. The mouse tools draw the cross-hairs
    // and rubber bands (a view passes a Mouse list's, MouseGridTools of
    // view3d/Mouse.h); null: none.
    Grid(const P3& a, const P3& b, const P3& step, int listMode, std::unique_ptr<GridMouseTools> tools = nullptr);
    virtual ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // The mouse tools from now on (null: none).
    void SetMouseTools(std::unique_ptr<GridMouseTools> tools) { m_tools = std::move(tools); }

    virtual int Attach(CWnd* wnd, Map2D* map);
    virtual int Reattach(CWnd* wnd);
    virtual int RelayEvent(MSG* msg);
    virtual int OnMessage(MSG* msg);
    virtual int OnMouseMove(MSG* msg);
    virtual int TrackFree(MSG* msg);
    virtual int TrackList(MSG* msg);
    virtual int OnButton(MSG* msg);
    virtual int OnCommand(MSG* msg);
    virtual int ToggleShow();
    virtual int ToggleSnap();
    virtual int Refresh() { return 1; }
    virtual int SetBoxAndStep(const P3& a, const P3& b, const P3& step);
    virtual int SetBox(const P3& a, const P3& b);
    virtual int SetListMode(const P2& a, const P2& b, const P2& step, int mode, int fill);
    virtual int SetBox2D(const P2& a, const P2& b);
    virtual int SetStep(const P3& step);
    virtual int SetStep2D(const P2& step);
    virtual int SetStepAll(double step);
    virtual int SetMarks(int on);
    virtual int SetMajorMarks(int on);
    virtual int SetView(const EyeM& eye);
    virtual int ScreenToGrid(P3& out, const P2& point);
    // Cells are (column, row); (-1, -1) outside the box.
    virtual int CellAtPoint(CPoint& cell, const POINT& point);
    virtual int CellAt(CPoint& cell, const P2& point);
    // columns x row + column; -1 for a zero x step.
    virtual int CellIndexAt(const POINT& point);
    virtual int CellRectAt(CRect& rect, const POINT& point);
    // The rectangle of the cell of the index; the cell is (-1, -1) (result
    // 0) when step x is 0 or the box has no whole column.
    virtual int CellRectOf(CRect& rect, int index);
    virtual int CellRect(CRect& rect, const CPoint& cell);
    // Keeps the text at the index, later tips kept; list mode only.
    virtual int SetTipText(int index, const wchar_t* text);
    virtual int SetFlatStart(int index);
    virtual int DrawList(CDC* dc);
    virtual int Draw(CDC* dc, const EyeM& eye, const Map2D& map);
    virtual int SnapBox(const P3& step);

    const P3& BoxMin() const { return m_min; }
    const P3& BoxMax() const { return m_max; }
    const P3& Step() const { return m_step; }
    int IsListMode() const { return m_listMode; }
    int IsShown() const { return m_shown; }
    int IsSnap() const { return m_snap; }
    const CStringArray& Tips() const { return m_tips; }
    CToolTipCtrl& ToolTip() { return m_toolTip; }

    // value rounded to a multiple of s (half and above rounds up).
    static double RoundToStep(double value, double s);

private:
    void AddCrossHairs();
    void AddCellTool();
    bool BoxIsEmpty() const;
    int Columns() const;
    // The window point of a message.
    POINT ClientPointOf(const MSG& msg) const;
    void DrawLatticePoint(CDC& dc, const P3& p, const EyeM& eye, const Map2D& map);
    void DrawMatrixLines(CDC& dc, const EyeM& eye, const Map2D& map);

    CWnd* m_wnd = nullptr;
    std::unique_ptr<GridMouseTools> m_tools;
    P3 m_min, m_max, m_step;
    int m_listMode = 0;
    Map2D* m_map = nullptr;
    int m_shown = 1;
    int m_snap = 1;
    int m_axisMarks = 1;
    int m_majorMarks = 1;
    EyeM m_eye;
    P2 m_planeX, m_planeY;
    CStringArray m_tips;
    int m_fillCells = 1;
    COLORREF m_cellColor = 0xC0C0C0;
    int m_tooltips = 1;
    int m_flatStart = 0;
    CToolTipCtrl m_toolTip;
    // Per grid: a grid's tooltip never depends on another grid's last cell.
    int m_lastTipIndex = 0;
};
