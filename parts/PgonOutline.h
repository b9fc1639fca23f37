// The test a Pgon makes of its points, for a caller that needs only its
// answer.
#pragma once

#include "geometry/P3A.h"

// Whether a Pgon of the points is both planar and convex (m_planar and
// m_convex), worked out without making one.
bool IsPlanarConvexOutline(const P3A& points);
