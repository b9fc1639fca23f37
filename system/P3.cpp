/*
 * Carries out the tolerant comparisons, vector arithmetic, angles and extents of the point
 * records. Lengths feed the unit vectors, and those feed the cosine and turn angles, where dot
 * products are clamped before use because rounding can push them just past 1. The box tests build
 * on NearlyEqual, so a gap below the tolerance counts as contact. The functions keep no state
 * between calls; apart from the in-place box scaling and Vector2CopyTo, results are returned by
 * value.
 */
#include "system/P3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

bool NearlyEqual(double a, double b, double tol)
{
    // The equality test comes first because two equal infinities differ by NaN, which is not below
    // any tolerance.
    return a == b || std::fabs(a - b) < tol;
}

namespace {

// Works in T throughout, so float coordinates are compared with a float tolerance and not widened
// to double.
template <typename T> bool CoordNear(T a, T b, T tol)
{
    return a == b || std::fabs(a - b) < tol;
}

} // namespace

// ---- Vector2 / Vector3 helpers ----

template <typename T> bool Vector2<T>::IsNear(const Vector2<double>& a, const Vector2<double>& b, double tol)
{
    return CoordNear(a.x, b.x, tol) && CoordNear(a.y, b.y, tol);
}
template <typename T> Vector2<double> Vector2<T>::FromFloat(const Vector2<float>& v) { return {v.x, v.y}; }
template <typename T> Vector2<float> Vector2<T>::ToFloat(const Vector2<double>& v)
{
    // The casts are required: braces reject an implicit narrowing from double to float.
    return {float(v.x), float(v.y)};
}
template <typename T> Vector2<double> Vector2<T>::FromVector3(const Vector3<double>& v) { return {v.x, v.y}; }

template <typename T> bool Vector3<T>::IsNear(const Vector3<double>& a, const Vector3<double>& b, double tol)
{
    return CoordNear(a.x, b.x, tol) && CoordNear(a.y, b.y, tol) && CoordNear(a.z, b.z, tol);
}
template <typename T> bool Vector3<T>::IsNearF(const Vector3<float>& a, const Vector3<float>& b, float tol)
{
    return CoordNear(a.x, b.x, tol) && CoordNear(a.y, b.y, tol) && CoordNear(a.z, b.z, tol);
}
template <typename T> float Vector3<T>::DistanceF(const Vector3<float>& a, const Vector3<float>& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

template <typename V> V UnitOf(const V& v)
{
    const auto len = Length3(v.x, v.y, v.z);
    // Written as a negated test so that a NaN length also returns v unchanged instead of dividing
    // by it.
    if (!(len > 0))
        return v;
    return {v.x / len, v.y / len, v.z / len};
}

} // namespace

template <typename T> Vector3<double> Vector3<T>::Unit(const Vector3<double>& v) { return UnitOf(v); }
template <typename T> Vector3<float> Vector3<T>::UnitF(const Vector3<float>& v) { return UnitOf(v); }
template <typename T> Vector3<double> Vector3<T>::FromFloat(const Vector3<float>& v) { return {v.x, v.y, v.z}; }
template <typename T> Vector3<float> Vector3<T>::ToFloat(const Vector3<double>& v)
{
    return {float(v.x), float(v.y), float(v.z)};
}
template <typename T> Vector3<double> Vector3<T>::FromVector4(const Vector4<double>& v) { return {v.x, v.y, v.z}; }

// The member bodies above are visible only here, so these instantiations are what other sources
// link against; another T would need its own line.
template struct Vector2<double>;
template struct Vector2<float>;
template struct Vector3<double>;
template struct Vector3<float>;

Vector2<double> Vector2Copy(const Vector2<double>& v) { return v; }
void Vector2CopyTo(const Vector2<double>& src, Vector2<double>& dst) { dst = src; }

// ---- P2 ----

bool P2::IsNear(const P2& o, double tol) const
{
    // Strict and without an equality test: a tol of 0 matches nothing, not even the point itself,
    // and equal infinite coordinates do not match.
    return std::fabs(x - o.x) < tol && std::fabs(y - o.y) < tol;
}

double P2::Distance(const P2& o) const { return (o - *this).Length(); }
double P2::Length() const { return std::sqrt(x * x + y * y); }

double P2::Angle(const P2& o) const
{
    const double dx = o.x - x, dy = o.y - y;
    if (dx == 0)
        return dy > 0 ? M_PI / 2 : -M_PI / 2;
    return std::atan2(dy, dx);
}

namespace {

// asin of the sine, mirrored to pi - a for a negative x; 0 for a zero vector.
double AsinAngle(const P2& v)
{
    // The result runs from -pi/2 to 3 pi/2. For (-1, -1) the asin is -pi/4, and mirroring gives pi
    // + pi/4 = 5 pi/4.
    const double len = v.Length();
    const double a = len == 0 ? 0.0 : std::asin(std::clamp(v.y / len, -1.0, 1.0));
    return v.x < 0 ? M_PI - a : a;
}

} // namespace

double P2::AngleBetween(const P2& a, const P2& b) const
{
    if (a.IsEqual(b))
        return 0;
    // Both angles lie in -pi/2..3 pi/2, so their difference is at least -2 pi and one added turn
    // makes it non-negative. Seen from the origin, a = (1, 0) and b = (0, -1) give -pi/2 - 0,
    // which becomes 3 pi/2.
    double r = AsinAngle(b - *this) - AsinAngle(a - *this);
    if (r < 0)
        r += 2 * M_PI;
    return r;
}

double P2::AngleFromX(const P2& v) { return P2().AngleBetween(P2(1, 0), v); }

P2 P2::Rotate(const P2& src, double angle) const
{
    // The ordinary values must be computed first: ExactSinCosRad overwrites them only at special
    // angles and otherwise leaves them as they are.
    double s = std::sin(angle), c = std::cos(angle);
    ExactSinCosRad(angle, &s, &c);
    const P2 d = src - *this;
    return {x + d.x * c - d.y * s, y + d.x * s + d.y * c};
}

// ---- P3 ----

bool P3::IsNear(const P3& o, double tol) const
{
    return std::fabs(x - o.x) < tol && std::fabs(y - o.y) < tol && std::fabs(z - o.z) < tol;
}

namespace {

bool SameAtDigits(double a, double b, int digits)
{
    if (a == b)
        return true;
    // Beyond 40 digits two doubles print alike only if they are equal.
    digits = digits < 0 ? 6 : std::min(digits, 40);
    // Large enough for the longest text: sign, digit, point, 40 decimals and a five-character
    // exponent, 48 characters and the terminator.
    char ta[80], tb[80];
    std::snprintf(ta, sizeof ta, "%.*e", digits, a);
    std::snprintf(tb, sizeof tb, "%.*e", digits, b);
    return std::strcmp(ta, tb) == 0;
}

} // namespace

bool P3::EqualDigits(const P3& o, int digits) const
{
    // The exact test is not redundant: it accepts equal infinite coordinates, which IsNear
    // rejects.
    if (*this == o || IsNear(o))
        return true;
    // Keeps coarse digits from merging distant points: 1000000 and 1000001 both print as 1.000e+06
    // at 3 digits, yet differ by 1 and are unequal here.
    if (std::fabs(x - o.x) >= 1 || std::fabs(y - o.y) >= 1 || std::fabs(z - o.z) >= 1)
        return false;
    return SameAtDigits(x, o.x, digits) && SameAtDigits(y, o.y, digits) && SameAtDigits(z, o.z, digits);
}

double P3::Distance(const P3& o) const { return (o - *this).Length(); }
double P3::Length() const { return Length3(x, y, z); }

P3 P3::Unit() const
{
    const double len = Length();
    return len == 0 ? P3() : P3(x / len, y / len, z / len);
}

double P3::CosAngle(const P3& u, const P3& v)
{
    const P3 a = u.Unit(), b = v.Unit();
    // Unit gives the zero vector for zero length, so this catches a missing direction; the 0
    // returned then reads the same as a right angle.
    if (a == P3() || b == P3())
        return 0;
    return std::clamp(a.Dot(b), -1.0, 1.0);
}

// ---- Extents ----

void Box2::ScaleAbout(double f, const P2& c)
{
    // Sides move independently and are not reordered, so min stays below max only for a positive
    // f. With c at 1 and f = 2, the range 0..2 becomes -1..3.
    minX = c.x + (minX - c.x) * f;
    minY = c.y + (minY - c.y) * f;
    maxX = c.x + (maxX - c.x) * f;
    maxY = c.y + (maxY - c.y) * f;
}

bool Box2::Overlaps(const Box2& a, const Box2& b)
{
    // A plain lo > hi would separate boxes whose shared edge was shifted by rounding; 1.00000005
    // against 1 still counts as touching.
    const auto apart = [](double lo, double hi) { return !NearlyEqual(lo, hi) && lo > hi; };
    return !(apart(a.minX, b.maxX) || apart(b.minX, a.maxX) || apart(a.minY, b.maxY) || apart(b.minY, a.maxY));
}

void Box3::ScaleAbout(double f, const P3& c)
{
    min = c + (min - c) * f;
    max = c + (max - c) * f;
}

Box3 Box3::OfPoints(const P3* points, int n)
{
    if (n <= 0 || !points)
        return {};
    // Seeded with the first point, not a zeroed box, which would pull the origin into the extent.
    Box3 b{points[0], points[0]};
    for (int i = 1; i < n; ++i)
        b = Union(b, Box3{points[i], points[i]});
    return b;
}

// A zeroed box is not neutral here: it counts as a box at the origin and stretches the result to
// it.
Box3 Box3::Union(const Box3& a, const Box3& b)
{
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

bool InRect2D(const Vector2<double>& p, const Box2& r)
{
    const Vector2<double> corners[4] = {{r.minX, r.minY}, {r.maxX, r.minY}, {r.minX, r.maxY}, {r.maxX, r.maxY}};
    for (const auto& c : corners)
        if (Vector2<double>::IsNear(p, c))
            return true;
    const auto beyond = [](double v, double side, bool below) {
        // A coordinate may lie outside by less than the tolerance: with the right side at 5, x =
        // 5.00000005 passes and 5.001 fails.
        return !NearlyEqual(v, side) && (below ? v < side : v > side);
    };
    return !(beyond(p.x, r.minX, true) || beyond(p.y, r.minY, true) || beyond(p.x, r.maxX, false) ||
             beyond(p.y, r.maxY, false));
}

P3 PolygonNormalP3(const P3* p, int n)
{
    // Fewer than three corners give the zero vector. The unit square taken counter-clockwise in
    // the XY plane adds 1 for each of its two triangles, so z is 2, twice its area.
    FanNormal fan;
    for (int i = 0; i < n; ++i)
        fan.Add(p[i]);
    return fan.Sum();
}

double TurnAngle2D(const P2 (&s1)[2], const P2 (&s2)[2])
{
    const P2& a = s1[0];
    const P2& b = s1[1];
    // Picks the end of s2 away from the joint b, so s2 may be given in either direction when it
    // meets s1 there.
    const P2& far = s2[0].IsNear(b) ? s2[1] : s2[0];
    const auto unit = [](const P2& d) {
        const double len = d.Length();
        return len > 0 ? d.Scale(1 / len) : d;
    };
    const P2 d1 = unit(b - a), d2 = unit(far - b);
    double angle = std::acos(std::clamp(d1.x * d2.x + d1.y * d2.y, -1.0, 1.0));
    // acos gives only the size of the turn; the sign comes from the cross product. From (1, 0) to
    // (0, -1) the dot is 0 and the cross is -1, so pi/2 becomes -pi/2.
    const double sine = std::clamp(d1.x * d2.y - d1.y * d2.x, -1.0, 1.0);
    if (std::asin(sine) < 0)
        angle = -angle;
    return angle;
}
