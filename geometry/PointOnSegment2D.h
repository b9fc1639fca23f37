// Point against a segment in the plane, with the geometry tolerance.
#pragma once

#include "geometry/P3.h"

// True when p lies on the segment a-b, its ends included: p near an end, on a
// horizontal or vertical segment within its range, or inside the segment's
// box with the slope from a equal to the segment's within 1e-7.
bool PointOnSegment2D(const P2& p, const P2& a, const P2& b);
