// The program's own line drawing on a device context: segments in the
// platform's dash styles laid out by the program, the band styles (10 and
// above) of the current drawing record (LOG_PBH.h), arcs, and the bracket
// of a hatched area. Points are device pixels. The pattern phase and the
// short-segment choice are per thread, as the drawing record is.
#pragma once

#include "platform/Collections.h"
#include "platform/Gdi.h"
#include "platform/WinGdiTypes.h"

class CDC;

using CPointArray = CArray<CPoint>;

// One segment with the selected pen. Equal points draw nothing. The ends
// are exchanged when the second lies left of or above the first. A solid
// pen (or a style other than 1 to 4), a segment whose box misses the
// device area enlarged by its size on every side, or a metafile draw it
// plainly; otherwise the dash pattern is laid out with a solid pen of the
// same width and colour, continuing when the segment starts at the current
// position and restarting elsewhere. A short segment of a pen that is not
// solid is lengthened first (at least 2.5 times). False without a context.
bool DrawLineSegment(CDC* dc, POINT from, POINT to);
// One segment in the current record's pen style: band styles cell by cell
// of the unit length along a band of the unit width (cells off a raster
// display skipped, cells far off the device left out), a segment shorter
// than a cell as one of six lines in turn; other styles, a unit width below
// 1 or below the pen width go to DrawLineSegment.
bool DrawLineStyled(CDC* dc, POINT from, POINT to);
// Each pair of consecutive points through DrawLineStyled, in order.
bool DrawPolylineStyled(CDC* dc, const POINT* pts, int n);
// The outline left-top, left-bottom, right-bottom, right-top, left-top.
bool DrawRectStyled(CDC* dc, const RECT& rect);

// out receives the points (truncated) of the arc about centre from start
// to end with increasing angle (start equal to end: the full circle), at a
// step of 360 / r degrees (about two cells for a band style), 5 to 120.
bool ArcToPoints(CPointArray& out, POINT centre, POINT start, POINT end);
// The arc as straight pieces through DrawLineSegment.
bool DrawArcSegments(CDC* dc, POINT centre, POINT start, POINT end);
// A circle or arc in the current pen style: with a solid style the
// platform's Ellipse (start equal to end) or Arc with a hollow brush, else
// the points of ArcToPoints through DrawPolylineStyled.
bool DrawArcStyled(CDC* dc, POINT centre, POINT start, POINT end);

// With a hatched brush selected, begins a path (the caller's outline
// becomes it) and returns true; else false.
bool BeginPathIfHatched(CDC* dc);
// With a hatched brush selected: ends the path, clips to it, draws the
// hatch over the area (the spacing and angle from the current record and
// the view's scale in pixels per model unit and angle offset in degrees),
// removes the clip and returns true. False, changing nothing, otherwise.
bool FillPathHatch(CDC* dc, const RECT& area, double scale, double angleOffset);
