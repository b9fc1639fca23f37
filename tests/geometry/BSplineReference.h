// The straightforward forms that tests and benchmarks measure the B-spline
// sampling against.
#pragma once

#include <algorithm>
#include <vector>

#include "geometry/CurveSampling.h"

// The plain Cox-de Boor recursion, about 2^k calls per value.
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

// The curve point at t (clamped to the knots) with every control point
// weighed by basis(t, u, k, i).
template <typename Basis>
Vector4<double> EveryPointCurvePoint(const Double4List& points, const std::vector<double>& u, int k, double t,
                                     Basis basis)
{
    t = std::min(u.back(), std::max(u.front(), t));
    double x = 0, y = 0, z = 0, w = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double b = basis(t, u, k, static_cast<int>(i));
        w += points[i].w * b;
        x += points[i].x * b * points[i].w;
        y += points[i].y * b * points[i].w;
        z += points[i].z * b * points[i].w;
    }
    return w == 0 ? Vector4<double>{x, y, z, 0} : Vector4<double>{x / w, y / w, z / w, w};
}
