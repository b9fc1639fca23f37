// Per-axis access to points and variable references, and the axis group
// of a variable's direction code, for the pattern editing operations.
#pragma once

#include "system/P3.h"

// Coordinate or reference a (0 X, 1 Y, 2 Z).
inline double AxisCoord(const P3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
inline int AxisRef(const Vector3<int>& r, int a) { return a == 0 ? r.x : a == 1 ? r.y : r.z; }
inline void SetAxisRef(Vector3<int>& r, int a, int v) { (a == 0 ? r.x : a == 1 ? r.y : r.z) = v; }

// The axis of a variable's direction: 0 X for 0, 1, '0', 'X' and 'a'; 1 Y
// for 2, 'Y' and 'b'; 2 Z for 3, 'Z' and 'h'; -1 for any other.
inline int VarDirectionGroup(int direction)
{
    switch (direction) {
    case 0: case 1: case '0': case 'X': case 'a': return 0;
    case 2: case 'Y': case 'b': return 1;
    case 3: case 'Z': case 'h': return 2;
    default: return -1;
    }
}
