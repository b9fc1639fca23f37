// Interpolating cubic splines over increasing knots t[0..N] with values
// y[0..N]: natural end conditions for an open curve, periodic ones for a
// closed curve (y[N] is taken as y[0]). A table holds z[i], one sixth of the
// spline's second derivative at knot i; it has N + 1 entries, or none when
// t and y differ in length or hold fewer than two knots.
#pragma once

#include <vector>

#include "system/P3.h"

using SplineKnots = std::vector<double>;

// z[0] = z[N] = 0; the interior from the tridiagonal system.
SplineKnots SplineNaturalTable(const SplineKnots& t, const SplineKnots& y);
// The cyclic system of the same equations; z[N] = z[0].
SplineKnots SplinePeriodicTable(const SplineKnots& t, const SplineKnots& y);

// The spline at u on the interval t[i] <= u <= t[i+1] found by binary
// search (outside the knots, the first or the last interval's cubic).
// 0 for a table that does not fit the knots.
double SplineNaturalValue(const SplineKnots& t, const SplineKnots& y, const SplineKnots& z, double u);
// u first brought into [t[0], t[N]] by whole periods.
double SplinePeriodicValue(const SplineKnots& t, const SplineKnots& y, const SplineKnots& z, double u);

// One spline for x(t) and one for y(t) over the same knots.
struct SplineCurve2D {
    SplineKnots t;
    SplineKnots x;
    SplineKnots y;
    SplineKnots zx;
    SplineKnots zy;
};

// Natural splines through (t[i], x[i], y[i]).
SplineCurve2D SplineOpenSetup(const SplineKnots& t, const SplineKnots& x, const SplineKnots& y);
P2 SplineOpenEval(const SplineCurve2D& curve, double u);
// Periodic splines; the last knot's values are taken as the first's.
SplineCurve2D SplineClosedSetup(const SplineKnots& t, const SplineKnots& x, const SplineKnots& y);
P2 SplineClosedEval(const SplineCurve2D& curve, double u);
