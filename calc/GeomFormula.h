// Geometric formula functions: the plane routines behind the calculators'
// function codes 0x110-0x174 (chord radius, Pythagoras, points on lines and
// normals, line and circle crossings, offset corners, arc, pie and
// three-point arc points), and the evaluation of one such code.
//
// Points that coincide at the top of a routine are compared exactly; the
// other tolerances are the absolute 1e-7 of the geometry core. No routine
// throws; a crossing that cannot be computed as finite numbers is no hit.
#pragma once

#include "system/P3.h"

// An arc in the plane: centre, radius, start angle and the counter-clockwise
// sweep (radians, 0 to 2 pi) from the start angle to the end angle.
struct ArcRecord2D {
    double cx = 0;
    double cy = 0;
    double r = 0;
    double start = 0;
    double sweep = 0;
};

// Radius of the arc whose half chord is the larger and whose rise is the
// smaller of |a| and |b|: L when the rise S is 0, else (2L)^2 / (8S) + S / 2.
double RadiusFromChord(double a, double b);

// p1 + d u, u the unit direction p1 -> p2; p1 when the points are equal.
P2 PointAlong2D(const P2& p1, const P2& p2, double d);
// Foot of the perpendicular from q on the line p1-p2; p1 when p1 equals p2.
P2 FootPoint2D(const P2& p1, const P2& p2, const P2& q);
// p1 + d n, n the left normal of p1 -> p2; p1 when the points are equal.
P2 PerpPoint2D(const P2& p1, const P2& p2, double d);

// Arc about c of radius r (sign kept): start angle of p1, counter-clockwise
// sweep to the angle of p2; start and sweep 0 when p1 equals p2.
ArcRecord2D MakeArc2D(const P2& c, const P2& p1, const P2& p2, double r);
// Arc of radius r from p1 to p2 with its centre left of p1 -> p2; r = 0
// takes RadiusFromChord of |dx|, |dy|. Radius 0 and centre p1 when p1 equals p2.
ArcRecord2D ArcFromChord2D(const P2& p1, const P2& p2, double r);

// Point at t (0 at p1, 1 at p2) of the arc of radius |r| over the chord
// p1-p2, taken from p2 when dir or r is negative; the straight point when the
// half chord is longer than |r|.
P2 ArcChordPoint2D(const P2& p1, const P2& p2, double r, int dir, double t);
// Arc whose radius fits the box of p1-p2 (quarter circle for a square box);
// the straight point when dir is 0 or the box is flat.
P2 ArcBoxPoint2D(const P2& p1, const P2& p2, int dir, double t);
// Arc of radius |r| from p1 to p2, from the other side when r is negative.
P2 ArcRadiusPoint2D(const P2& p1, const P2& p2, double r, double t);
// Point at t of the arc about the centre left of p1 -> p2 at distance |r|
// from both; r keeps its sign, so a negative r gives the opposite point.
P2 PieRadiusPoint2D(const P2& p1, const P2& p2, double r, double t);
// Point at t of the arc about c from p1 counter-clockwise to p2, with the
// radius |c p2| (|c p1| when p2 is c).
P2 PieCentrePoint2D(const P2& c, const P2& p1, const P2& p2, double t);
// Corner of the polyline p1 p2 p3 with its legs moved d1 and d2 to their
// left; the mean of the moved ends when the legs do not cross.
P2 OffsetCorner2D(const P2& p1, const P2& p2, const P2& p3, double d1, double d2);

// Crossings of the circles (c1, |r1|) and (c2, |r2|); q1 is the one left of
// c1 -> c2. Without a crossing q1 and q2 are each centre moved its radius
// toward the other centre.
bool CircleCircleCross2D(const P2& c1, const P2& c2, double r1, double r2, P2& q1, P2& q2);
// Crossings of the line p1-p2 with the circle (c, r); q1 is the one nearer
// p1. A tangent is no crossing. Without a crossing q1 = p1 moved r toward c
// and q2 = c moved r toward p2, or both the foot of c on the line when the
// line misses the circle.
bool LineCircleCross2D(const P2& p1, const P2& p2, const P2& c, double r, P2& q1, P2& q2);

// Crossing of the line p1-p2 with the line q1-q2, end points lying on the
// other segment taken first. out (may be null) starts as the mean of the
// four points; point-like segments give their point. False for parallel
// lines and for two segments with the same ends.
bool SegCross2D(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2* out);

// Number of formula arguments of geometric function code 0x110-0x174; 0
// for any other code.
int GeomFormulaArgCount(int code);
// Value of geometric function code for its arguments in formula order
// (GeomFormulaArgCount(code) of them); 0 for a code that is not one.
double GeomFormulaValue(int code, const double* args);
