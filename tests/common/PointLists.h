// Point lists written out in tests.
#pragma once

#include <initializer_list>

#include "geometry/P3A.h"

inline P3A P3AOf(std::initializer_list<P3> list)
{
    P3A a;
    for (const P3& p : list)
        a.Add(p);
    return a;
}
