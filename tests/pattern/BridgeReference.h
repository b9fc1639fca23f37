// The straightforward bridge search of an outline, the yardstick of the
// placed pattern's hashed search (tests and benchmark).
#pragma once

#include "geometry/P3A.h"

// The first i with a j >= 1 such that p[j] == p[i] and p[j-1] == p[i+1]; -1.
inline int StraightBridge(const P3A& p)
{
    const int n = p.GetSize();
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 1; j < n; ++j)
            if (p.GetAt(j) == p.GetAt(i) && p.GetAt(j - 1) == p.GetAt(i + 1))
                return i;
    return -1;
}
