/*
 * Evaluates rational B-spline curves through one shared evaluator, which clamps the parameter,
 * narrows the control points to those that matter and blends them with basis values built
 * bottom-up. The polyline functions choose knots and step counts and call that evaluator
 * repeatedly. Grids reuse them line by line: the columns are sampled first and the rows of that
 * result after them, with a transpose before each pass. Lofting is separate and turns neighbouring
 * polylines into triangles and quads.
 */
#include "geometry/CurveSampling.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// N(first + j, k) at t for j = 0 .. count - 1 into out, built level by level
// from the order-1 values instead of by recursion. The knots must hold at
// least first + count + k values.
void BasisRange(double t, const std::vector<double>& u, int k, int first, int count, std::vector<double>& out)
{
    const bool atEnd = t == u.back();
    // Each level uses up one value, so count results of order k need count + k - 1 values of order
    // 1; the last of these reads knot first + count + k - 1.
    const int m = count + k - 1;
    out.assign(m, 0.0);
    for (int j = 0; j < m; ++j) {
        const size_t i = static_cast<size_t>(first) + j;
        // At the last knot spans count as closed, or the curve's end would get no basis at all.
        // With knots 0 0 1 1, k = 2 and t = 1, the order-2 values come out as 0 and 1, so the last
        // point is met exactly.
        const bool inside = u[i] <= t && (t < u[i + 1] || (atEnd && t <= u[i + 1]));
        out[j] = inside ? 1.0 : 0.0;
    }
    for (int level = 2; level <= k; ++level)
        for (int j = 0; j + level - 1 < m; ++j) {
            const size_t i = static_cast<size_t>(first) + j;
            const double d1 = u[i + level - 1] - u[i];
            const double d2 = u[i + level] - u[i + 1];
            double v = 0.0;
            if (!NearlyEqual(d1, 0.0))
                v = (t - u[i]) * out[j] / d1;
            if (!NearlyEqual(d2, 0.0))
                v += (u[i + level] - t) * out[j + 1] / d2;
            // Overwriting in place works because j rises: entry j needs only the old entries j and
            // j + 1.
            out[j] = v;
        }
    out.resize(count);
}

bool KnotsCover(const std::vector<double>& knots, long long n, int k)
{
    // The sum is taken in 64 bits so that a huge order cannot overflow int.
    return static_cast<long long>(knots.size()) >= n + k;
}

// Evaluates one curve at many parameters. With finite, non-decreasing knots
// only the control points whose basis can be nonzero at t are visited (at most
// k of them inside the range), which gives the same sums as visiting all.
class CurveEvaluator {
public:
    CurveEvaluator(const Double4List& points, const std::vector<double>& knots, int k)
        : m_points(points), m_knots(knots), m_k(k)
    {
        const long long n = static_cast<long long>(points.size());
        // A NaN at either end of the knots fails the comparison and makes the curve unusable, so
        // At can rely on an ordered range when it clamps.
        m_usable = !knots.empty() && knots.front() <= knots.back() && k > 0 && n > 0 && KnotsCover(knots, n, k);
        // Window searches by bisection, which needs sorted knots; otherwise At visits all the
        // control points.
        m_windowed = m_usable && std::is_sorted(knots.begin(), knots.end()) &&
                     std::all_of(knots.begin(), knots.end(), [](double v) { return std::isfinite(v); });
    }

    // The curve point at t (clamped to the knot range); the zero point when
    // the knots or the order cannot serve.
    Vector4<double> At(double t)
    {
        if (!m_usable)
            return {};
        // A NaN parameter ends up at the first knot, because std::max keeps its first argument
        // when the comparison fails.
        t = std::min(m_knots.back(), std::max(m_knots.front(), t));
        int first = 0, last = static_cast<int>(m_points.size()) - 1;
        if (m_windowed)
            Window(t, first, last);
        double x = 0, y = 0, z = 0, w = 0;
        // The window is empty when there are more than n + k knots and t lies past the spans that
        // the points reach.
        if (first > last)
            return {x, y, z, w};
        BasisRange(t, m_knots, m_k, first, last - first + 1, m_basis);
        for (int i = first; i <= last; ++i) {
            const double b = m_basis[static_cast<size_t>(i - first)];
            const Vector4<double>& p = m_points[static_cast<size_t>(i)];
            // Points are stored undivided, so each is multiplied by its weight here and the sums
            // are divided by the total weight below; that total is returned as w.
            w += p.w * b;
            x += p.x * b * p.w;
            y += p.y * b * p.w;
            z += p.z * b * p.w;
        }
        if (w == 0)
            return {x, y, z, 0};
        return {x / w, y / w, z / w, w};
    }

private:
    // Narrows first..last to the basis functions that reach the span (or, at
    // the last knot, the closed spans) holding t.
    void Window(double t, int& first, int& last) const
    {
        const auto begin = m_knots.begin();
        int lo, hi;
        if (t == m_knots.back()) {
            // Steps back from the first knot equal to the end value to the last non-empty span;
            // the max covers knots that are all equal. For 0 0 1 1 this gives lo = 1 and hi = 2.
            lo = std::max(0, static_cast<int>(std::lower_bound(begin, m_knots.end(), t) - begin) - 1);
            hi = static_cast<int>(m_knots.size()) - 2;
        } else {
            lo = hi = static_cast<int>(std::upper_bound(begin, m_knots.end(), t) - begin) - 1;
        }
        // Basis function i reaches spans i to i + k - 1, so span lo is touched from i = lo - k + 1
        // on.
        first = std::max(first, lo - m_k + 1);
        last = std::min(last, hi);
    }

    // Points and knots are held by reference and must outlive the evaluator. m_basis is scratch
    // space reused between calls, so one evaluator must not serve two threads at once.
    const Double4List& m_points;
    const std::vector<double>& m_knots;
    int m_k;
    bool m_usable = false;
    bool m_windowed = false;
    std::vector<double> m_basis;
};

// Applies sample to every column with at least two points, then to every
// row with at least two points.
using CurveSampler = std::function<Double4List(const Double4List&, bool alongRows)>;

// The second transpose takes its row count from the first sampled column, so if that column comes
// back empty the whole result is empty.
Double4Grid SampleGrid(const Double4Grid& grid, const CurveSampler& sample)
{
    Double4Grid columns = TransposeGrid(grid);
    for (Double4List& c : columns)
        if (c.size() >= 2)
            c = sample(c, false);
    Double4Grid rows = TransposeGrid(columns);
    for (Double4List& r : rows)
        if (r.size() >= 2)
            r = sample(r, true);
    return rows;
}

Vector3<double> Sub(const Vector3<double>& a, const Vector3<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3<double> Cross(const Vector3<double>& a, const Vector3<double>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Q as one face, or four triangles about its centre when split and twisted.
void AddQuad(const Vector3List& q, int split, Vector3Lists& faces)
{
    // g and h are the unit normals of the triangles 0-1-2 and 0-2-3; when they agree the quad is
    // treated as flat and stays whole.
    const Vector3<double> g = Vector3<double>::Unit(Cross(Sub(q[1], q[0]), Sub(q[2], q[0])));
    const Vector3<double> h = Vector3<double>::Unit(Cross(Sub(q[2], q[0]), Sub(q[3], q[0])));
    if (split == 0 || Vector3<double>::IsNear(g, h, 1e-7)) {
        faces.push_back(q);
        return;
    }
    const Vector3<double> m{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4,
                            (q[0].z + q[1].z + q[2].z + q[3].z) / 4};
    for (int i = 0; i < 4; ++i)
        faces.push_back({m, q[i], q[(i + 1) % 4]});
}

// Both fans and the quads wind the same way for a given orientation, and orientation 0 reverses
// them all. Two single points, or two longer lines of different lengths, give no faces.
void LoftPair(const Vector3List& a, const Vector3List& b, int orientation, int split, Vector3Lists& faces)
{
    if (a.empty() || b.empty())
        return;
    if (a.size() == 1 && b.size() > 1) {
        for (size_t j = 1; j < b.size(); ++j)
            faces.push_back(orientation ? Vector3List{a[0], b[j], b[j - 1]} : Vector3List{a[0], b[j - 1], b[j]});
    } else if (b.size() == 1 && a.size() > 1) {
        for (size_t i = 1; i < a.size(); ++i)
            faces.push_back(orientation ? Vector3List{b[0], a[i - 1], a[i]} : Vector3List{b[0], a[i], a[i - 1]});
    } else if (a.size() == b.size() && a.size() > 1) {
        for (size_t i = 1; i < a.size(); ++i)
            AddQuad(orientation ? Vector3List{a[i - 1], a[i], b[i], b[i - 1]}
                                : Vector3List{b[i - 1], b[i], a[i], a[i - 1]},
                    split, faces);
    }
}

} // namespace

double BSplineBasis(double t, const std::vector<double>& knots, int k, int i)
{
    // This test comes first, so too short a knot vector gives -1 even when k is 0.
    if (knots.empty() || i < 0 || static_cast<long long>(knots.size()) < static_cast<long long>(i) + k + 1)
        return -1;
    if (k <= 0)
        return 0;
    std::vector<double> out;
    BasisRange(t, knots, k, i, 1, out);
    return out[0];
}

std::vector<double> PeriodicKnots(const Double4List& points, int order)
{
    std::vector<double> knots;
    if (order <= 0)
        return knots;
    // Five points of order 3 give the 8 knots 0 to 7.
    const size_t total = points.size() + std::min<size_t>(order, points.size());
    for (size_t i = 0; i < total; ++i)
        knots.push_back(static_cast<double>(i));
    return knots;
}

std::vector<double> ClampedKnots(const Double4List& points, int order)
{
    std::vector<double> knots;
    const size_t n = points.size();
    if (order <= 0 || n == 0)
        return knots;
    // Five points of order 3 give 0 0 0 1 2 3 3 3: k - 1 + (n - k + 1) + k = n + k values, with k
    // equal knots at each end so that the curve starts and ends at its end points.
    const size_t k = std::min<size_t>(order, n);
    knots.assign(k - 1, 0.0);
    for (size_t i = 0; i <= n - k; ++i)
        knots.push_back(static_cast<double>(i));
    knots.insert(knots.end(), k, static_cast<double>(n - k + 1));
    return knots;
}

// The knots are checked anew on each call; the sampling loops below keep one evaluator instead.
Vector4<double> NurbsPoint(const Double4List& points, const std::vector<double>& knots, int k, double t)
{
    return CurveEvaluator(points, knots, k).At(t);
}

Double4List KnotCurveToPolyline(const Double4List& points, const std::vector<double>& knots, int order, int steps)
{
    const long long n = static_cast<long long>(points.size());
    if (order < 2 || n < 3 || knots.empty())
        return points;
    const int k = static_cast<int>(std::min<long long>(order, n));
    if (!KnotsCover(knots, n, k))
        return {};
    const long long s = steps < 0 ? 6 : steps;
    // Four points with steps = -1 give min(18, max(6, 3)) = 6 pieces; steps = 100 is cut to 18.
    const long long pieces = std::min(6 * (n - 1), std::max(s, n - 1));
    const double first = knots.front(), last = knots.back();
    const double h = (last - first) / static_cast<double>(pieces);
    Double4List result;
    CurveEvaluator curve(points, knots, k);
    double r = first;
    for (long long i = 0; i <= pieces; ++i, r += h) {
        if (!(r < 1.0001 * last))
            break;
        // r gathers rounding from repeated adding, so the final piece uses the last knot itself.
        result.push_back(curve.At(i == pieces ? last : r));
    }
    return result;
}

Double4List CurveToPolyline(const Double4List& points, int order, int steps)
{
    const long long n = static_cast<long long>(points.size());
    if (order < 2 || n < 3)
        return points;
    const int k = static_cast<int>(std::min<long long>(order, n));
    if (!IsClosedDouble4List(points))
        return KnotCurveToPolyline(points, ClampedKnots(points, k), k, steps);
    // The first k - 2 points after the repeated start wrap the curve round.
    Double4List extended = points;
    extended.insert(extended.end(), points.begin() + 1, points.begin() + (k - 1));
    const long long n2 = static_cast<long long>(extended.size());
    const std::vector<double> knots = PeriodicKnots(extended, k);
    const long long c = std::clamp(steps, 2, 10);
    Double4List result;
    CurveEvaluator curve(extended, knots, k);
    // Samples run from knot k - 1 to knot n2, where k basis functions overlap fully. For n = 5, k
    // = 3 and c = 2, n2 is 6 and t goes from 2 to 6 in 9 samples. The integer test keeps rounding
    // from losing the last one.
    for (long long j = 0; (k - 1) * c + j <= n2 * c; ++j)
        result.push_back(curve.At((k - 1) + static_cast<double>(j) / c));
    return result;
}

Double4Grid KnotCurvesToPolylines(const Double4Grid& grid, const std::vector<double>& knotsA,
                                  const std::vector<double>& knotsB, int orderA, int orderB, int steps)
{
    // knotsA must fit the number of points in a row and knotsB the number in a column; sampling a
    // full grid's columns changes the number of rows, not their length.
    return SampleGrid(grid, [&](const Double4List& line, bool alongRows) {
        return alongRows ? KnotCurveToPolyline(line, knotsA, orderA, steps)
                         : KnotCurveToPolyline(line, knotsB, orderB, steps);
    });
}

Double4Grid CurvesToPolylines(const Double4Grid& grid, int orderA, int orderB, int steps)
{
    // Each line gets its own knots, so a closed and an open column can return different numbers of
    // points; the transpose then cuts rows short where a column ends.
    return SampleGrid(grid, [&](const Double4List& line, bool alongRows) {
        return CurveToPolyline(line, alongRows ? orderA : orderB, steps);
    });
}

Double4Grid TransposeGrid(const Double4Grid& rows)
{
    Double4Grid columns;
    if (rows.empty())
        return columns;
    columns.resize(rows.front().size());
    for (size_t j = 0; j < columns.size(); ++j)
        for (const Double4List& row : rows) {
            // Stopping, rather than skipping the short row, keeps entry i of a column belonging to
            // row i. Rows of 3, 1 and 3 points give columns of 3, 1 and 1.
            if (j >= row.size())
                break;
            columns[j].push_back(row[j]);
        }
    return columns;
}

Vector3Lists LoftPolylines(const Vector3Lists& lists, int orientation, int split)
{
    Vector3Lists faces;
    // Fewer than two polylines leave nothing to join and give no faces.
    for (size_t i = 1; i < lists.size(); ++i)
        LoftPair(lists[i - 1], lists[i], orientation, split, faces);
    return faces;
}
