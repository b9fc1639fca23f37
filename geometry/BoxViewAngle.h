// The view angle that a camera needs to see a whole box.
#pragma once

#include "system/P3.h"

// 2 atan2(m, r): m the largest distance from the centre to a corner of the
// box (the first such corner k in the order min-min-min, max-min-min,
// min-max-min, max-max-min, then the same four at max z), r the distance
// from the point "from" to corner k (1 when 0). Radians.
double BoxViewAngle(const P3& center, const P3& from, const Box3& box);
