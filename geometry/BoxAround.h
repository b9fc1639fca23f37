// The extent of a few points given in place.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "system/P3.h"

// The box of the points (at least one).
inline Box2 BoxAround(std::initializer_list<P2> points)
{
    const P2& f = *points.begin();
    Box2 b{f.x, f.y, f.x, f.y};
    for (const P2& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}
