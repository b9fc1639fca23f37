#include "geometry/CubicSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// A band row of the system: sub * z[i-1] + diag * z[i] + super * z[i+1] = rhs.
struct BandRow {
    double sub;
    double diag;
    double super;
    double rhs;
};

bool Fits(const SplineKnots& t, const SplineKnots& y) { return t.size() == y.size() && t.size() >= 2; }

// Row i of the spline equations; im and ip are the neighbouring knots' indices
// (wrapped round for the periodic system, where hPrev spans the wrap).
BandRow SplineRow(const SplineKnots& t, const SplineKnots& y, size_t im, size_t i, size_t ip, double hPrev)
{
    const double h = t[i + 1] - t[i];
    return {hPrev, 2 * (hPrev + h), h, (y[ip] - y[i]) / h - (y[i] - y[im]) / hPrev};
}

// Forward elimination and back substitution; rows[0].sub and rows.back().super are ignored.
std::vector<double> SolveBand(std::vector<BandRow> rows)
{
    const size_t n = rows.size();
    for (size_t i = 1; i < n; ++i) {
        const double m = rows[i].sub / rows[i - 1].diag;
        rows[i].diag -= m * rows[i - 1].super;
        rows[i].rhs -= m * rows[i - 1].rhs;
    }
    std::vector<double> z(n);
    for (size_t i = n; i-- > 0;)
        z[i] = (rows[i].rhs - (i + 1 < n ? rows[i].super * z[i + 1] : 0)) / rows[i].diag;
    return z;
}

// The cyclic band system: rows[0].sub couples z[n-1], rows[n-1].super couples z[0]
// (Sherman-Morrison on the band part).
std::vector<double> SolveCyclic(const std::vector<BandRow>& rows)
{
    const size_t n = rows.size();
    if (n == 1)
        return {rows[0].rhs / (rows[0].sub + rows[0].diag + rows[0].super)};
    if (n == 2) {
        const double a = rows[0].diag, b = rows[0].sub + rows[0].super;
        const double c = rows[1].sub + rows[1].super, d = rows[1].diag;
        const double det = a * d - b * c;
        return {(rows[0].rhs * d - b * rows[1].rhs) / det, (a * rows[1].rhs - c * rows[0].rhs) / det};
    }
    const double alpha = rows[n - 1].super, beta = rows[0].sub;
    const double gamma = -rows[0].diag;
    std::vector<BandRow> band = rows;
    band[0].diag -= gamma;
    band[n - 1].diag -= alpha * beta / gamma;
    const std::vector<double> x = SolveBand(band);
    for (BandRow& r : band)
        r.rhs = 0;
    band[0].rhs = gamma;
    band[n - 1].rhs = alpha;
    const std::vector<double> q = SolveBand(band);
    const double f = (x[0] + beta * x[n - 1] / gamma) / (1 + q[0] + beta * q[n - 1] / gamma);
    std::vector<double> z(n);
    for (size_t i = 0; i < n; ++i)
        z[i] = x[i] - f * q[i];
    return z;
}

// The interval i with t[i] <= u <= t[i+1]: the first knot not below u, minus one,
// kept within 0 .. N-1.
size_t IntervalOf(const SplineKnots& t, double u)
{
    const size_t first = size_t(std::lower_bound(t.begin(), t.end(), u) - t.begin());
    return std::min(first == 0 ? 0 : first - 1, t.size() - 2);
}

// The value of the cubic of interval i at u.
double CubicValue(const SplineKnots& t, double yi, double yj, const SplineKnots& z, size_t i, double u)
{
    const double h = t[i + 1] - t[i];
    const double d = u - t[i];
    return yi + d * ((yj - yi) / h - (2 * z[i] + z[i + 1]) * h + d * (3 * z[i] + d * (z[i + 1] - z[i]) / h));
}

bool TableFits(const SplineKnots& t, const SplineKnots& y, const SplineKnots& z)
{
    return Fits(t, y) && z.size() == t.size();
}

} // namespace

SplineKnots SplineNaturalTable(const SplineKnots& t, const SplineKnots& y)
{
    if (!Fits(t, y))
        return {};
    const size_t N = t.size() - 1;
    SplineKnots z(N + 1, 0.0);
    std::vector<BandRow> rows;
    for (size_t i = 1; i < N; ++i)
        rows.push_back(SplineRow(t, y, i - 1, i, i + 1, t[i] - t[i - 1]));
    const std::vector<double> inner = SolveBand(rows);
    std::copy(inner.begin(), inner.end(), z.begin() + 1);
    return z;
}

SplineKnots SplinePeriodicTable(const SplineKnots& t, const SplineKnots& y)
{
    if (!Fits(t, y))
        return {};
    const size_t N = t.size() - 1;
    // y[N] stands for y[0]; the interval before knot 0 is the last one.
    SplineKnots yw(y.begin(), y.end());
    yw[N] = y[0];
    std::vector<BandRow> rows;
    for (size_t i = 0; i < N; ++i) {
        const size_t im = i == 0 ? N - 1 : i - 1;
        const double hPrev = i == 0 ? t[N] - t[N - 1] : t[i] - t[i - 1];
        rows.push_back(SplineRow(t, yw, im, i, i + 1, hPrev));
    }
    SplineKnots z = SolveCyclic(rows);
    z.push_back(z[0]);
    return z;
}

double SplineNaturalValue(const SplineKnots& t, const SplineKnots& y, const SplineKnots& z, double u)
{
    if (!TableFits(t, y, z))
        return 0;
    const size_t i = IntervalOf(t, u);
    return CubicValue(t, y[i], y[i + 1], z, i, u);
}

double SplinePeriodicValue(const SplineKnots& t, const SplineKnots& y, const SplineKnots& z, double u)
{
    if (!TableFits(t, y, z))
        return 0;
    const size_t N = t.size() - 1;
    const double period = t[N] - t[0];
    if (period > 0 && std::isfinite(u)) {
        if (u > t[N])
            u -= period * std::ceil((u - t[N]) / period);
        else if (u < t[0])
            u += period * std::ceil((t[0] - u) / period);
    }
    const size_t i = IntervalOf(t, u);
    return CubicValue(t, y[i], i + 1 == N ? y[0] : y[i + 1], z, i, u);
}

SplineCurve2D SplineOpenSetup(const SplineKnots& t, const SplineKnots& x, const SplineKnots& y)
{
    return {t, x, y, SplineNaturalTable(t, x), SplineNaturalTable(t, y)};
}

P2 SplineOpenEval(const SplineCurve2D& c, double u)
{
    return {SplineNaturalValue(c.t, c.x, c.zx, u), SplineNaturalValue(c.t, c.y, c.zy, u)};
}

SplineCurve2D SplineClosedSetup(const SplineKnots& t, const SplineKnots& x, const SplineKnots& y)
{
    return {t, x, y, SplinePeriodicTable(t, x), SplinePeriodicTable(t, y)};
}

P2 SplineClosedEval(const SplineCurve2D& c, double u)
{
    return {SplinePeriodicValue(c.t, c.x, c.zx, u), SplinePeriodicValue(c.t, c.y, c.zy, u)};
}
