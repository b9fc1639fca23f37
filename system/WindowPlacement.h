// Monitors, rectangle fitting, child-window layout and pane splitting. The
// placement saves and restores of Profile live in WindowPlacement.cpp too.
#pragma once

#include "platform/Collections.h"
#include "platform/Monitors.h"
#include "platform/WinGdiTypes.h"
#include "platform/Wnd.h"

// Four sides: flags (non-zero = chosen) or margins in pixels.
struct Sides {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// When the window's DPI differs from the saved "Position"/"DPI" of the
// application's profile, deletes the subkeys of its Position, Bar and
// WindowLayout keys (a key that still has subkeys at its turn stays) and
// saves the current DPI, so one change clears once. True.
bool ClearPositionsOnDpiChange(CWnd* window);
// The number of monitors, at least 1.
int GetMonitorCount();
// The work area (and monitor rectangle) of the monitor nearest the point:
// with one monitor the primary work area and an empty monitor rectangle,
// result 1; else the monitor's own, result 1 for the primary monitor, 0 for
// another. Outputs may be null.
int GetMonitorAreas(POINT point, RECT* monitor, RECT* work);
bool IsOnPrimaryMonitor(POINT point);
// The rectangle cut to the area's size where larger and moved inside it.
CRect FitRectInto(const CRect& rect, const CRect& area);
// Pixels per millimetre of the main window's client area: the truncated
// mean of 1,000 mm in x and y, divided by 1,000; 3 when the calling thread
// has no main window.
double PixelsPerMM();

// The chosen edges of the child set to the container's client edges moved
// in by the margins; the child is moved there (container client
// coordinates) and the rectangle returned; empty without both windows.
CRect AnchorChildEdges(CWnd* container, CWnd* child, const Sides& sides, const Sides& margins);
CRect AnchorChildEdgesMask(CWnd* container, CWnd* child, int mask, const Sides& margins);
CRect AnchorChildEdgesUniform(CWnd* container, CWnd* child, int mask, int margin);
// The same keeping the child's size: a chosen edge moves the child against
// that client edge (plus margin); both edges of an axis centre it there
// (integer halves, margins ignored).
CRect AlignChild(CWnd* container, CWnd* child, const Sides& sides, const Sides& margins);
CRect AlignChildMask(CWnd* container, CWnd* child, int mask, const Sides& margins);
CRect AlignChildUniform(CWnd* container, CWnd* child, int mask, int margin);
// left mask & 0x1, top & 0x10, right & 0x100, bottom & 0x1000.
Sides SideFlags(int mask);

using CRectArray = CArray<CRect, const CRect&>;
// The panes of layout code 21, 22, 31, 32, 36, 37, 41 or 42 (any other: the
// four panes of the default) of rect split at point, appended to the emptied
// array in the layout's order; 1, 0 without an array.
int SplitPaneRects(int code, const CRect& rect, POINT split, CRectArray* panes);
