// The display character of a pattern edge from the normals of its two
// faces: 'e' for faces in one plane, 'h' for a shallow fold, 'N' where an
// axis or plane relation makes the fold a visible outline, 'w' where the
// fold turns across a principal direction.
#pragma once

#include "system/P3.h"

// The new character from the left and right face normals and the current
// character: 'e' when the angle is below 1e-7 degrees; below 30 degrees, or
// when current is already 'h', 'h' refined by the axis codes ('N') and the
// sign tests along (0,0,1), (0,-1,0), (1,0,0) ('w'); else current unchanged.
char EdgeDispChar(const P3& left, const P3& right, char current);
