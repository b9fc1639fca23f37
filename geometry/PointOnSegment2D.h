// Point against a segment or a triangle in the plane.
#pragma once

#include "system/P3.h"

// p on the segment a-b by exact tests: false outside the segment's box; true
// on a vertical or horizontal segment in line with it; false when any of
// b - a, p - a has a zero coordinate otherwise; else true when the slopes
// from a agree within 1e-7.
bool OnSegment2D(const P2& p, const P2& a, const P2& b);

// True when p lies on the segment a-b, its ends included: p near an end, on a
// horizontal or vertical segment within its range, or else OnSegment2D.
bool PointOnSegment2D(const P2& p, const P2& a, const P2& b);

// p strictly inside the triangle a-b-c by exact tests: false when p equals a
// corner, two corners are equal or the triangle has no area; else by the
// barycentric coordinates u > 0, v > 0, u + v < 1.
bool InsideTriangle2D(const P2& p, const P2& a, const P2& b, const P2& c);
// The barycentric part of the strict tests: false when (b - a) x (c - a) is
// 0, else u > 0, v > 0 and u + v < 1.
bool InsideByBarycentric(const P2& p, const P2& a, const P2& b, const P2& c);
