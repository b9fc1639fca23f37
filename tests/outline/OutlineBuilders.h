// Points and polygons of the outline tests, from their coordinates.
#pragma once

#include <initializer_list>

#include "parts/PartsA.h"

// A homogeneous point; w 1 unless given.
inline Vector4<double> Pt(double x, double y, double z = 0, double w = 1) { return {x, y, z, w}; }

inline P3A Polygon(std::initializer_list<P3> points)
{
    P3A out;
    for (const P3& p : points)
        out.Add(p);
    return out;
}
