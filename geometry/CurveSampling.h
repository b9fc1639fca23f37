#pragma once

// Rational B-spline curves and surfaces sampled into polylines, and faces
// lofted between successive polylines. Control points are (x, y, z, w) with
// w the weight; a curve of n points and order k needs n + k knots.

#include <vector>

#include "geometry/PointList.h"

using Double4Grid = std::vector<Double4List>;
using Vector3Lists = std::vector<Vector3List>;

// N(i, k) at t by the Cox-de Boor rule (span ends within 1e-7 give no term;
// at the last knot the last non-empty span is closed). -1 when the knots
// have fewer than i + k + 1 values (or i < 0), 0 when k <= 0.
double BSplineBasis(double t, const std::vector<double>& knots, int k, int i);

// 0, 1, ..., n + k - 1 with k = min(order, n); empty for order <= 0.
std::vector<double> PeriodicKnots(const Double4List& points, int order);
// k - 1 zeros, 0 .. n - k, then k times n - k + 1; empty for order <= 0.
std::vector<double> ClampedKnots(const Double4List& points, int order);

// The curve point at t (clamped to the knot range); the zero point for an
// empty, decreasing or too short knot vector or an order <= 0.
Vector4<double> NurbsPoint(const Double4List& points, const std::vector<double>& knots, int k, double t);

// Samples the knot range in N = min(6 (n - 1), max(steps, n - 1)) pieces
// (steps < 0 means 6). The control points themselves for order < 2, fewer
// than three points or no knots; empty when the knots are too few.
Double4List KnotCurveToPolyline(const Double4List& points, const std::vector<double>& knots, int order, int steps);
// Knots made here: periodic for a closed curve (2..10 samples a span), clamped otherwise.
Double4List CurveToPolyline(const Double4List& points, int order, int steps);

// Columns sampled with knotsB/orderB, then rows with knotsA/orderA.
Double4Grid KnotCurvesToPolylines(const Double4Grid& grid, const std::vector<double>& knotsA,
                                  const std::vector<double>& knotsB, int orderA, int orderB, int steps);
Double4Grid CurvesToPolylines(const Double4Grid& grid, int orderA, int orderB, int steps);

// Rows and columns exchanged; as many columns as the first row has points,
// each taken down to the first row without that point.
Double4Grid TransposeGrid(const Double4Grid& rows);

// Faces joining each polyline to the next: fans from a single point, quads
// between equal lengths (split into four triangles about the centre when
// split is set and the quad is not flat).
Vector3Lists LoftPolylines(const Vector3Lists& lists, int orientation, int split);
