// Plane constructions on P2 and P3: segment crossings, a segment against a
// rectangle, circles through three points, line and circle crossings, arcs
// in space by radius and the crossing of a line with a plane. Results go to
// out parameters; failures answer false (or radius 0) and leave the out
// parameters at their starting values. P2::LineCross and P2::PerpFoot are
// declared with P2.
#pragma once

#include "system/P3.h"

// True when segment s crosses or touches segment t; collinear segments
// always count as crossing.
bool SegmentsCross2D(const P2 (&s)[2], const P2 (&t)[2]);
// True when the line of the segment (a, b)-(c, d) crosses a diagonal of the
// rectangle x e..g, y f..h inside the rectangle; out (may be null) receives
// that crossing. False at once when the rectangle lies beside the segment's box.
bool SegmentCrossesRect(double a, double b, double c, double d, double e, double f, double g, double h, P2* out);
// SegmentCrossesRect, or a single-point segment inside x0..x1, y0..y1.
bool SegmentInRect(const P2 (&seg)[2], double x0, double y0, double x1, double y1);

// Circle through the arc ends p0, p1 and the point p2 on the arc: centre,
// and start and end ordered so that the counter-clockwise arc from start to
// end passes through p2. Returns the radius; 0 when an out point is null or
// no circle exists.
double ArcBy3Points(const P2& p0, const P2& p1, const P2& p2, P2* centre, P2* start, P2* end);
// Crossings of two circles; o1 and o2 start as c1 and c2.
bool CircleCross2D(const P2& c1, double r1, const P2& c2, double r2, P2* o1, P2* o2);
// Crossings of the line p1-p2 with a circle, o1 the one nearer to p1; a
// tangent is no crossing. o1 and o2 start as p1.
bool LineCircleCross(const P2& p1, const P2& p2, const P2& c, double r, P2* o1, P2* o2);

// The arc of radius r from p1 to p2 in the plane with normal n: opening
// angle (0 when the chord is longer than the diameter), centre and the axes
// u (towards p1) and v = n x u. Always true.
bool ArcByRadius(double r, const P3& p1, const P3& p2, const P3& n, double* angle, P3* centre, P3* u, P3* v);
// centre + (u cos t + v sin t) * r.
P3 ArcPoint(const P3& centre, const P3& u, const P3& v, double r, double t);
P3 ArcPointByRadius(double r, const P3& p1, const P3& p2, const P3& n, double angle);
// Parameter t of the crossing p + t (q - p) with the plane through r with
// normal n; false (t = 0) when the line runs parallel to the plane.
bool LinePlaneParam(const P3& p, const P3& q, const P3& n, const P3& r, double* t);
