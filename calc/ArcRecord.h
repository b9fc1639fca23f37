// The arc record through three points in the plane.
#pragma once

#include "calc/GeomFormula.h"

// Arc about the circle through a, b and c running counter-clockwise from a to
// c (it passes through b only when a, b, c turn counter-clockwise). The
// record of centre b and radius 0 when two points are equal or the three lie
// on one line.
ArcRecord2D ArcRecordBy3Points(const P2& a, const P2& b, const P2& c);
