// The corners a quadrilateral face keeps (Parts::AddQuad): the last corner
// equal to the first dropped, then each corner equal to the one before it.
#pragma once

#include <algorithm>

#include "system/P3.h"

// The kept corners in order at the front of corners; their count (below 3:
// no face). A dropped slot is gone, not a marker position that a real
// corner could equal.
inline int QuadCorners(const P3& p0, const P3& p1, const P3& p2, const P3& p3, P3 (&corners)[4])
{
    corners[0] = p0;
    corners[1] = p1;
    corners[2] = p2;
    corners[3] = p3;
    int c = 4;
    auto drop = [&](int slot) {
        std::move(corners + slot + 1, corners + c, corners + slot);
        --c;
    };
    if (p0 == p3)
        drop(0);
    // Each step compares the slots as they stand after the steps before.
    for (int slot : {1, 2, 3})
        if (slot < c && corners[slot] == corners[slot - 1])
            drop(slot);
    return c;
}
