/*
 * Implements the geometry of point lists in the plane and in space, together with their conversion
 * to text lines and plain vectors. The transforms change a list in place and return 1, while the
 * conversions build new lists. Smoothing first thins the points to distinct plane positions with
 * chord-length parameters, then samples a curve through them. Points go to text and back through
 * one pair of line functions, which must agree on the token order.
 */
#include "geometry/P3A.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "geometry/CubicSpline.h"
#include "geometry/LineCircle.h"
#include "geometry/MatrixD.h"
#include "geometry/PartsTextLine.h"
#include "geometry/PointList.h"
#include "geometry/PointOnSegment2D.h"

namespace {

// Reverses the order when keepOrientation is set and the flag sum is odd.
template <typename A> void KeepOrientation(A& list, int keepOrientation, int flagSum)
{
    // Mirroring one axis turns the winding round, mirroring both is a half turn that keeps it:
    // flags 1 and 0 reverse the order, 1 and 1 do not.
    if (keepOrientation && flagSum % 2 != 0)
        std::reverse(list.begin(), list.end());
}

// c + (r, 0) turned by the angle in degrees, exact at the special angles.
P2 ArcPoint2D(const P2& c, double r, double degrees)
{
    const double rad = degrees * M_PI / 180;
    double s = std::sin(rad), co = std::cos(rad);
    ExactSinCosDeg(degrees, &s, &co);
    return {c.x + r * co, c.y + r * s};
}

// Step in degrees for a span above 0: 4 gives 0.8 and so five steps, 8 gives 2, 60 gives 3, a full
// circle 5.
double AutoArcStep(double span)
{
    if (span < 5)
        return span / 5;
    if (span < 10)
        return 2;
    return span < 90 ? 3 : 5;
}

// Within [lo, hi] of a and b, unless they are equal.
bool WithinSpan(double v, double a, double b)
{
    // An axis-parallel segment has no width in one coordinate, where a computed crossing may miss
    // it by rounding, so the other coordinate decides alone.
    return a == b || (std::min(a, b) <= v && v <= std::max(a, b));
}

} // namespace

// ---- P2A ----

Box2 P2A::GetExtent() const
{
    if (IsEmpty())
        return {};
    const P2& f = Items()[0];
    Box2 b{f.x, f.y, f.x, f.y};
    for (const P2& p : *this) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

int P2A::Rotate(double angle)
{
    // The same numbers as the row (x, y, 0, 1) times the rotation about Z.
    if (angle != 0)
        for (P2& p : *this)
            p = P2().Rotate(p, angle);
    return 1;
}

int P2A::Mirror(int flagX, int flagY, int keepOrientation)
{
    if (!flagX && !flagY)
        return 1;
    for (P2& p : *this)
        p = P2(flagX ? -p.x : p.x, flagY ? -p.y : p.y);
    KeepOrientation(*this, keepOrientation, flagX + flagY);
    return 1;
}

int P2A::Move(const P2& offset)
{
    if (offset.x != 0 || offset.y != 0)
        for (P2& p : *this)
            p = p + offset;
    return 1;
}

int P2A::Transform(const P2& factors)
{
    for (P2& p : *this)
        p = p.Mul(factors);
    return 1;
}

// The end angle is raised by 360 unless it lies past the start: angles of 350 and 10 become 350 to
// 370, and the automatic step of 3 adds 350, 353 and on to 368, then 370. The distance of end from
// centre plays no part.
int P2A::AddArc(const P2& centre, const P2& start, const P2& end, double step)
{
    const double r = centre.Distance(start);
    double a0 = centre.Angle(start) * 180 / M_PI;
    double a1 = centre.Angle(end) * 180 / M_PI;
    if (a0 >= a1)
        a1 += 360;
    if (a1 - a0 > 360)
        a1 -= 360;
    // This circle begins at angle 0, not at start, and its first and last points share one place,
    // at 0 and 360 degrees.
    if (end.IsEqual(start)) {
        a0 = 0;
        a1 = 360;
    }
    // A step of 0 would never reach the end.
    if (!(step > 0))
        step = AutoArcStep(a1 - a0);
    double a = a0;
    // The running sum may step over a1, so the loop notes whether its last point hit it: a span of
    // 10 with step 4 adds 0, 4 and 8, and the end follows separately.
    bool endAdded = false;
    for (; a <= a1; a += step) {
        Add(ArcPoint2D(centre, r, a));
        endAdded = a == a1;
    }
    if (!endAdded)
        Add(ArcPoint2D(centre, r, a1));
    return 1;
}

// The search starts with to as the best point and replaces it only by a nearer crossing. A
// crossing exactly at to therefore gives the same out as no crossing, and only the return value
// tells them apart.
int P2A::NearestCrossing(const P2& from, const P2& to, P2& out) const
{
    std::vector<P2> q(begin(), end());
    if (!q.empty() && q.back().IsDifferent(q.front()))
        q.push_back(q.front());
    P2 best = to;
    bool any = false;
    for (size_t k = 0; k + 1 < q.size(); ++k) {
        P2 x;
        if (!P2::LineCross(from, to, q[k], q[k + 1], &x))
            continue;
        if (!WithinSpan(x.x, from.x, to.x) || !WithinSpan(x.y, from.y, to.y) ||
            !WithinSpan(x.x, q[k].x, q[k + 1].x) || !WithinSpan(x.y, q[k].y, q[k + 1].y))
            continue;
        any = true;
        if (from.Distance(x) < from.Distance(best))
            best = x;
    }
    out = best;
    return any ? 1 : 0;
}

int P2A::Contains(const P2& p) const
{
    const int n = GetSize();
    if (n < 3)
        return 0;
    const Box2 ext = GetExtent();
    if ((ext.maxX != ext.minX && (p.x < ext.minX || p.x > ext.maxX)) ||
        (ext.maxY != ext.minY && (p.y < ext.minY || p.y > ext.maxY)))
        return 0;
    // Crossing-number test along +x, right for concave polygons too; points
    // on an edge count as inside.
    const CArray<P2>& v = Items();
    bool inside = false;
    // j trails i, so the closing edge comes first. Using > for both ends counts a vertex at p's
    // height on one side only and skips level edges, so the division never meets a zero. In the
    // square (0,0), (4,0), (4,4), (0,4) the point (1,2) flips once, at x = 4, and is inside.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const P2& a = v[j];
        const P2& b = v[i];
        if (OnSegment2D(p, a, b))
            return 1;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside ? 1 : 0;
}

int P2A::IndexInBox(const Box2& box) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const P2& p = GetData()[i];
        if (box.minX < p.x && p.x < box.maxX && box.minY < p.y && p.y < box.maxY)
            return i;
    }
    return -1;
}

// ---- P3A ----

namespace {

// The points of src as P3, each one equal to the last kept left out; auto-grow
// on, grow-by the source's count.
template <typename Src, typename ToP3> P3A WithoutRepeats(const Src& src, ToP3 toP3)
{
    // Only neighbours are compared: A, A, B, A becomes A, B, A, so the closing point stays.
    P3A out(0, src.GetSize());
    out.SetAutoGrow(1);
    for (const auto& p : src) {
        const P3 q = toP3(p);
        if (out.IsEmpty() || out.GetData()[out.GetSize() - 1] != q)
            out.Add(q);
    }
    return out;
}

} // namespace

P3A P3A::P3A_FromP2A(const P2A& src)
{
    return WithoutRepeats(src, [](const P2& p) { return P3(p.x, p.y, 0); });
}

P3A P3A::P3A_FromP3List(const P3A& src)
{
    return WithoutRepeats(src, [](const P3& p) { return p; });
}

P3A P3A::P3A_CopyPoints(const P3A& src)
{
    P3A out(0, 4);
    out.Items().Vector() = src.Items().Vector();
    return out;
}

P3A P3A::AssignPoints(const P3A& src)
{
    SetSize(src.GetSize(), 4);
    std::copy(src.begin(), src.end(), begin());
    return P3A_CopyPoints(*this);
}

bool P3A::CopyTo(P3A& dst) const
{
    dst.SetSize(GetSize(), 10);
    std::copy(begin(), end(), dst.begin());
    return true;
}

std::wstring P3A::ToText() const { return WritePartsBlock(*this, L"P3A_", P3_ToLineText); }

bool P3A::FromLines(PartsLines lines)
{
    return ReadPartsBlockInto(*this, lines, [](P3& p, const std::wstring& line) { p = P3_FromLineText(line); });
}

// Sums a fan of triangles from point 0. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) adds
// zero at i = 1 and (0,0,1) at i = 2 and 3. Fewer than three points give zero.
P3 P3A::GetAreaVector() const
{
    const P3* p = GetData();
    P3 sum;
    for (int i = 1; i < GetSize(); ++i)
        sum = sum + (p[i - 1] - p[0]).Cross(p[i] - p[0]);
    return sum;
}

Box3 P3A::GetExtent() const { return Box3::OfPoints(GetData(), GetSize()); }

int P3A::Rotate(const P3& angles)
{
    if (angles != P3())
        RotateP3Array(GetData(), GetSize(), angles);
    return 1;
}

int P3A::Mirror(int flagX, int flagY, int flagZ, int keepOrientation)
{
    MirrorP3Array(GetData(), GetSize(), {flagX, flagY, flagZ}, keepOrientation != 0);
    return 1;
}

int P3A::Move(const P3& offset)
{
    if (offset != P3())
        TranslateP3Array(GetData(), GetSize(), offset);
    return 1;
}

namespace {

// The x and y of the points, each one whose x and y equal the last kept left
// out, with chord-length parameters running from 0 to 1.
struct SplineInput {
    SplineKnots t, x, y;
};

// Needs at least one point. For (0,0), (3,4), (3,9) both chords are 5, so t is 0, 5, 10 and then
// 0, 0.5, 1. A repeat would give two equal parameters. With one position kept the total is 0 and t
// is NaN, so the caller must not use t then.
SplineInput SplineKnotsOf(const P3A& points)
{
    SplineInput in;
    for (const P3& p : points) {
        if (!in.x.empty() && in.x.back() == p.x && in.y.back() == p.y)
            continue;
        in.t.push_back(in.x.empty() ? 0 : in.t.back() + std::hypot(p.x - in.x.back(), p.y - in.y.back()));
        in.x.push_back(p.x);
        in.y.push_back(p.y);
    }
    const double total = in.t.back();
    for (double& t : in.t)
        t /= total;
    return in;
}

} // namespace

bool P3A::SplineToP2A(P2A& out, int steps) const
{
    const int n = GetSize();
    if (n == 0)
        return false;
    out.RemoveAll();
    out.SetSize(0, 10);
    if (n <= 2 || steps <= 0) {
        for (const P3& p : *this)
            out.Add(P2(p.x, p.y));
        return true;
    }
    // The product is taken in 64 bits because it may pass the int range. Five points with 10 steps
    // give N = 40 and 42 output points. A failure here leaves out already emptied.
    const long long N = (long long)(n - 1) * steps;
    if (N + 2 > INT_MAX)
        return false;
    // z counts too, so a helix turn that comes back to the same x and y at another height is open.
    const bool closed = GetData()[0] == GetData()[n - 1];
    const SplineInput in = SplineKnotsOf(*this);
    out.Add(P2(in.x[0], in.y[0]));
    // One distinct position has no curve through it: it stands for every sample.
    if (in.x.size() < 2) {
        for (long long k = 0; k <= N; ++k)
            out.Add(P2(in.x[0], in.y[0]));
        return true;
    }
    // A closed list keeps at least three positions, the last one on the first.
    const bool periodic = closed && in.x.size() >= 3;
    const SplineCurve2D curve = periodic ? SplineClosedSetup(in.t, in.x, in.y) : SplineOpenSetup(in.t, in.x, in.y);
    // Each parameter is k times this step, not a running sum, so rounding errors do not pile up.
    const double step = 1.0 / double(N);
    for (long long k = 0; k <= N; ++k)
        out.Add(periodic ? SplineClosedEval(curve, step * double(k)) : SplineOpenEval(curve, step * double(k)));
    return true;
}

bool CloseP3A(P3A& points)
{
    if (points.GetSize() < 2)
        return false;
    // This is a copy, because Add may move the storage holding the first point.
    const P3 first = points.GetAt(0);
    if (points.GetAt(points.GetSize() - 1) != first)
        points.Add(first);
    return true;
}

// ---- DoubleArray ----

int DoubleArray::SortUnique(int flag)
{
    std::vector<double>& a = Vector();
    // The order an exchange sort leaves: no comparison moves a NaN, so NaNs
    // keep their places and the other values fill the rest in ascending order.
    std::vector<double> values;
    // NaNs must stay out of std::sort, which needs a consistent order that a NaN breaks.
    values.reserve(a.size());
    std::copy_if(a.begin(), a.end(), std::back_inserter(values), [](double v) { return !std::isnan(v); });
    std::sort(values.begin(), values.end());
    auto next = values.begin();
    for (double& v : a)
        if (!std::isnan(v))
            v = *next++;
    if (flag && !a.empty()) {
        // Each value is compared with the last one kept, not with its neighbour: of 0, 0.6e-7 and
        // 1.2e-7 only the middle one goes. The negated test also keeps every NaN.
        size_t kept = 0;
        for (size_t j = 1; j < a.size(); ++j)
            if (!(std::fabs(a[j] - a[kept]) < kGeomTol))
                a[++kept] = a[j];
        a.resize(kept + 1);
    }
    return 1;
}

// ---- Conversions ----

namespace {

// f of every element through GetAt, in order.
template <typename Out, typename A, typename F> std::vector<Out> ConvertedList(const A& array, F f)
{
    std::vector<Out> out;
    out.reserve(size_t(array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i)
        out.push_back(f(array.GetAt(i)));
    return out;
}

} // namespace

std::vector<Vector2<double>> Vector2ListFromP2A(const P2A& points)
{
    return ConvertedList<Vector2<double>>(points, [](const P2& p) { return Vector2<double>{p.x, p.y}; });
}

std::vector<Vector2<int>> Int2ListFromPi2A(const Pi2A& pairs)
{
    return ConvertedList<Vector2<int>>(pairs, [](const Pi2& e) { return Vector2<int>{e.a, e.b}; });
}

std::vector<Vector3<int>> Int3ListFromPi3A(const Pi3A& triples)
{
    return ConvertedList<Vector3<int>>(triples, [](const Pi3& c) { return Vector3<int>{c.v, c.n, c.t}; });
}

namespace {

// A negative limit cast straight to size_t would become a huge one.
size_t SearchLimit(int limit) { return limit < 0 ? 0 : size_t(limit); }

} // namespace

// The answer need not be the lowest index: with equal points at 1 and 4 in a list of five, index 4
// is looked at first.
int P2A::FindFromEnds(const P2A& list, const P2& p, int limit)
{
    return FindFromBothEnds(list.GetData(), size_t(list.GetSize()), p, SearchLimit(limit),
                            [](const P2& a, const P2& b) { return a.IsEqual(b); });
}

int P3A::FindFromEnds(const P3A& list, const P3& p, int limit)
{
    return FindFromBothEnds(list.GetData(), size_t(list.GetSize()), p, SearchLimit(limit),
                            [](const P3& a, const P3& b) { return a == b; });
}

std::wstring P3_ToLineText(const P3& p) { return PartsDoubleText(p.x) + PartsDoubleText(p.y) + PartsDoubleText(p.z); }

P3 P3_FromLineText(const std::wstring& line)
{
    const PartsTokens tokens = CutPartsGroup(line);
    return P3(PartsTokenDouble(tokens, 0, 0), PartsTokenDouble(tokens, 1, 0), PartsTokenDouble(tokens, 2, 0));
}

std::wstring P3AToText(const P3A& points)
{
    std::wstring text;
    for (const P3& p : points)
        text += P3_ToLineText(p) + L'\t';
    return text;
}
