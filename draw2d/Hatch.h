// Hatch line sets and the drawing of every hatch code inside a clip path.
// A line set is a point list whose points 2j and 2j + 1 end line j; j is
// the line number k of the period codes. Device drawing is in pixels.
#pragma once

#include "geometry/P3A.h"
#include "platform/Gdi.h"

class CDC;

// Empties points and fills it with horizontal lines 1.02 d long (d the box
// diagonal, at most 30000) about the box's middle, from middle - 0.51 d
// down by spacing, in groups of three while the next line lies within
// middle + 0.51 d, an odd number of groups; then turned by
// RotateHatchLines. A spacing that is not positive gives no lines; one
// below 1/50000 of the half length is raised to it, so the set stays
// bounded. Returns points.
P2A& MakeHatchLines(P2A& points, double minX, double minY, double maxX, double maxY, int code, double angle,
                    double spacing);
// Turns the horizontal lines about the middle of their extent into the set
// of the code: 0, 1, 2, 3 by 0, 90, 45, 135 degrees; 4 the lines and a copy
// turned by 90; 5 by 45 and a copy by 135; 17 by angle and a copy by angle
// + 90; 18 by angle, + 60 and + 120; any other code by angle.
void RotateHatchLines(P2A& points, int code, double angle);
// Every point turned counter-clockwise about the centre by the angle in
// degrees (reduced modulo 360; exact at multiples of 30 and 90).
void RotatePointsAbout(P2A& points, double cx, double cy, double angle);

// How line k of a period code is drawn: PS_SOLID, PS_DASH or PS_NULL
// (codes 21 to 23 by k mod 2, 41 to 53 by k mod 4); PS_NULL for others.
UINT HatchLineStyle(int code, int k);
// True for the codes drawn with symbols along the lines (81 to 89, 105,
// 107, 110, 114, 120).
bool IsSymbolHatch(int code);
// The lattice slope t of codes 150 to 170 (lines at plus and minus atan t
// to the hatch direction); 0 for other codes.
double DiagHatchSlope(int code);

// Draws the hatch of brush.lbHatch over the area (pixels) with pen giving
// the line style: codes 0 to 5 and 16 to 18 with a pen of the brush colour
// and the current hatch line width; 11 nothing; 12 the area filled; 6 to
// 10, 13 to 15, 19 and 20 with the selected pen; 21 and above (unsigned)
// by DrawPatternHatch. Every line goes through DrawLineStyled. True.
bool DrawHatchLines(CDC* dc, const RECT& area, const LOGPEN& pen, const LOGBRUSH& brush, double angle,
                    double spacing);
// The codes 21 and above on the moved line set: period lines with their own
// pens, symbols at spacing along the lines (those that cannot reach the
// area, when given, are left out: the clip path hides them), the diagonal
// lattices, and white over the set's extent for any other code. False for
// an empty set, else true.
bool DrawPatternHatch(CDC* dc, const P2A& lines, const LOGPEN& pen, const LOGBRUSH& brush, double angle,
                      double spacing, const RECT* area = nullptr);
