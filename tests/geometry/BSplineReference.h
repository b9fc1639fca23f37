// The plain Cox-de Boor recursion (about 2^k calls per value): the reference
// that tests and benchmarks measure the B-spline basis against.
#pragma once

#include <vector>

#include "geometry/P3.h"

inline double ReferenceBasis(double t, const std::vector<double>& u, int k, int i)
{
    if (k == 1) {
        if (t == u.back())
            return u[i] <= t && t <= u[i + 1] ? 1 : 0;
        return u[i] <= t && t < u[i + 1] ? 1 : 0;
    }
    const double d1 = u[i + k - 1] - u[i];
    const double d2 = u[i + k] - u[i + 1];
    double r = 0;
    if (!NearlyEqual(d1, 0))
        r = (t - u[i]) * ReferenceBasis(t, u, k - 1, i) / d1;
    if (!NearlyEqual(d2, 0))
        r += (u[i + k] - t) * ReferenceBasis(t, u, k - 1, i + 1) / d2;
    return r;
}
