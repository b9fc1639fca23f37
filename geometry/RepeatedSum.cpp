#include "geometry/RepeatedSum.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds a (finite, > 0) to s (>= a, on its binade's grid) up to n times while
// every exact sum stays below the binade's top, so that each rounds to the
// same grid; returns the additions made, 0 when the next one leaves the
// binade or its sum is a tie that is still to round to even.
uint64_t StepsInBinade(double& s, double a, uint64_t n)
{
    int e = 0;
    std::frexp(s, &e);
    // Grid spacing q and the top in grid units: 2^53 for normal binades.
    const int qExp = std::max(e - 53, -1074);
    const double q = std::ldexp(1.0, qExp);
    const int64_t top = int64_t(1) << std::min(53, e - qExp);
    const int64_t k = int64_t(s / q);
    const double units = a / q;
    const double whole = std::floor(units);
    const double frac = units - whole;
    const int64_t c = int64_t(whole);
    int64_t d = frac < 0.5 ? c : c + 1;
    if (frac == 0.5) {
        // A tie rounds to even: from an even k every step adds the even one
        // of c and c + 1.
        if (k % 2 != 0)
            return 0;
        d = c % 2 == 0 ? c : c + 1;
    }
    if (d == 0)
        return n; // s + a rounds back to s
    // Step j (from k + j d) stays below the top when k + j d + c + frac < top.
    const int64_t room = top - k - c - 1;
    if (room < 0)
        return 0;
    const uint64_t steps = std::min<uint64_t>(n, uint64_t(room / d) + 1);
    s = double(k + int64_t(steps) * d) * q;
    return steps;
}

} // namespace

double RepeatedSum(double x, uint64_t n)
{
    if (n == 0 || x == 0)
        return 0.0;
    if (!std::isfinite(x))
        return x;
    // Round to nearest even is symmetric: the sum of -a is minus that of a.
    const double a = std::fabs(x);
    double s = a;
    --n;
    while (n > 0 && std::isfinite(s)) {
        const uint64_t steps = StepsInBinade(s, a, n);
        if (steps == 0) {
            s += a;
            --n;
        }
        n -= steps;
    }
    return x < 0 ? -s : s;
}
