/*
 * Searches, extends, closes, converts and transforms vectors of points, mostly through a few
 * private templates that the public functions instantiate per element type. Exact comparison by
 * Same decides finding, append-unique and closing alike, so a point with a NaN coordinate matches
 * nothing, not even itself. Append-unique searches first, linearly or through an EndsIndex kept by
 * the caller, and appends only when the search gives -1. Scaling, normalising and rotating happen
 * in the in-place versions; the copying versions run those on a copy.
 */
#include "geometry/PointList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

bool Same(const Vector2<double>& a, const Vector2<double>& b) { return a.x == b.x && a.y == b.y; }
bool Same(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Vector4<double>& a, const Vector4<double>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool Same(int a, int b) { return a == b; }

// Among several equal entries the result is the one met first, not the lowest index. A list of 5
// is visited as 0, 4, 1, 3, 2, so equal entries at 1 and 4 give 4.
template <typename V> int FindBothEnds(const std::vector<V>& list, const V& p, int limit)
{
    // The limit is read as unsigned 32-bit: -1 means no limit.
    return FindFromBothEnds(list.data(), list.size(), p, uint32_t(limit),
                            [](const V& a, const V& b) { return Same(a, b); });
}

// found must come from a search of this same list with nothing added since; a negative value means
// absent.
template <typename V> int AppendUnlessFound(std::vector<V>& list, const V& p, int found)
{
    if (found >= 0)
        return found;
    list.push_back(p);
    return int(list.size() - 1);
}

// The limit can let duplicates in: with 6 entries and limit 1 only entries 0 and 5 are tested, so
// a point equal to entry 2 is appended as entry 6.
template <typename V> int AddUnique(std::vector<V>& list, const V& p, int limit)
{
    return AppendUnlessFound(list, p, FindBothEnds(list, p, limit));
}

// The index must belong to this list alone. The point appended here is not entered in it at once;
// the next Find sees the larger count and takes it in.
template <typename V> int AddUniqueIndexed(std::vector<V>& list, const V& p, int limit, EndsIndex<V>& index)
{
    // A limit read as unsigned 32-bit reaches past any list when negative.
    return AppendUnlessFound(list, p, index.Find(list.data(), int(list.size()), p, limit < 0 ? INT_MAX : limit));
}

template <typename V> V SafeAt(const std::vector<V>& list, int i)
{
    return i < 0 || size_t(i) >= list.size() ? V{} : list[size_t(i)];
}

// Comparison is exact, so a last point that misses the first by rounding still gets a closing
// copy. Indices 4, 7, 9 become 4, 7, 9, 4, while 4, 7, 4 stays as it is. The size test also keeps
// back() and front() off an empty list.
template <typename V> std::vector<V> Closed(const std::vector<V>& list)
{
    std::vector<V> out = list;
    if (out.size() >= 2 && !Same(out.back(), out.front()))
        out.push_back(out.front());
    return out;
}

// One output per input in the same order, so indices into the source list stay valid for the
// result.
template <typename To, typename From, typename F> std::vector<To> MapList(const std::vector<From>& list, F f)
{
    std::vector<To> out;
    out.reserve(list.size());
    for (const auto& v : list)
        out.push_back(f(v));
    return out;
}

} // namespace

int FindVector2(const Vector2List& list, const Vector2<double>& p, int limit) { return FindBothEnds(list, p, limit); }
int FindVector3(const Vector3List& list, const Vector3<double>& p, int limit) { return FindBothEnds(list, p, limit); }

// Unlike FindVector3 this gives the lowest matching index: equal entries at 1 and 4 of a list of 5
// give 1 here and 4 there. A limit of 0 tests nothing.
int FindVector3Fwd(const Vector3List& list, const Vector3<double>& p, int limit)
{
    const size_t n = std::min(list.size(), size_t(uint32_t(limit)));
    for (size_t i = 0; i < n; ++i)
        if (Same(list[i], p))
            return int(i);
    return -1;
}

int AddUniqueVector2(Vector2List& list, const Vector2<double>& p, int limit) { return AddUnique(list, p, limit); }
int AddUniqueVector3(Vector3List& list, const Vector3<double>& p, int limit) { return AddUnique(list, p, limit); }
int AddUniqueVector2(Vector2List& list, const Vector2<double>& p, int limit, EndsIndex<Vector2<double>>& index)
{
    return AddUniqueIndexed(list, p, limit, index);
}
int AddUniqueVector3(Vector3List& list, const Vector3<double>& p, int limit, EndsIndex<Vector3<double>>& index)
{
    return AddUniqueIndexed(list, p, limit, index);
}

Vector2<double> Vector2At(const Vector2List& list, int i) { return SafeAt(list, i); }
Vector3<double> Vector3At(const Vector3List& list, int i) { return SafeAt(list, i); }
Vector3<double> Vector3At_3ds(const Vector3List& list, int i) { return SafeAt(list, i); }
Vector3<double> Vector3At_Out(const Vector3List& list, int i) { return SafeAt(list, i); }

Vector3List ClosePolyline3(const Vector3List& list) { return Closed(list); }
std::vector<int> CloseIndexList(const std::vector<int>& list) { return Closed(list); }

bool IsClosedDouble4List(const Double4List& list)
{
    // The size test must come first, since back(), front() and begin() + 1 need entries to refer
    // to.
    if (list.size() < 2 || !Same(list.back(), list.front()))
        return false;
    // A list that repeats a single point has equal ends but encloses nothing, so some entry must
    // differ.
    return std::any_of(list.begin() + 1, list.end(), [&](const auto& v) { return !Same(v, list.front()); });
}

Vector2List Vector2ListOffset(const Vector2List& list, const Vector2<double>& d)
{
    if (d.x == 0 && d.y == 0)
        return list;
    return MapList<Vector2<double>>(list, [&](const auto& p) { return Vector2<double>{p.x + d.x, p.y + d.y}; });
}

Vector3List Vector3ListOffset(const Vector3List& list, const Vector3<double>& d)
{
    if (d.x == 0 && d.y == 0 && d.z == 0)
        return list;
    return MapList<Vector3<double>>(list,
                                    [&](const auto& p) { return Vector3<double>{p.x + d.x, p.y + d.y, p.z + d.z}; });
}

void ScaleVector3ListInPlace(Vector3List& list, const Vector3<double>& f, bool keepOrientation)
{
    if (f.x == 1 && f.y == 1 && f.z == 1)
        return;
    for (Vector3<double>& p : list)
        p = {p.x * f.x, p.y * f.y, p.z * f.z};
    // An odd number of negative factors is a reflection, which flips the winding; reversing the
    // order restores it. Factors (-1, 1, 1) reverse the list, (-1, -1, 1) amount to a half turn
    // and do not. A zero factor does not count as negative.
    const int negatives = (f.x < 0) + (f.y < 0) + (f.z < 0);
    if (keepOrientation && negatives % 2 == 1)
        std::reverse(list.begin(), list.end());
}

Vector3List ScaleVector3List(const Vector3List& list, const Vector3<double>& f, bool keepOrientation)
{
    Vector3List out = list;
    ScaleVector3ListInPlace(out, f, keepOrientation);
    return out;
}

void NormalizeVector3ListInPlace(Vector3List& list)
{
    for (Vector3<double>& v : list)
        v = Vector3<double>::Unit(v);
}

Vector3List NormalizeVector3List(const Vector3List& list)
{
    Vector3List out = list;
    NormalizeVector3ListInPlace(out);
    return out;
}

namespace {

using Mat4 = double[4][4];

// Sine and cosine of an angle in radians, exact at whole special degrees.
void SinCosByDegrees(double angle, double& s, double& c)
{
    // The angle goes through degrees so that whole values can be recognised. The sine and cosine
    // computed next stand for all other angles.
    const double deg = angle * 180 / M_PI;
    s = std::sin(deg * M_PI / 180);
    c = std::cos(deg * M_PI / 180);
    // The magnitude bound keeps the conversion to int in range; a NaN or infinite angle fails the
    // condition and never reaches it.
    if (deg == std::floor(deg) && std::fabs(deg) < 2147483647.0)
        ExactSinCosWhole(int(deg), &s, &c);
}

// out must be a different matrix from a and b, because its cells are written while theirs are
// still being read.
void MulInto(const Mat4& a, const Mat4& b, Mat4& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[r][k] * b[k][c];
            out[r][c] = sum;
        }
}

// Rz x Ry x Rx in the column-vector convention.
void RotationXYZ(const Vector3<double>& angles, Mat4& m)
{
    double sx, cx, sy, cy, sz, cz;
    SinCosByDegrees(angles.x, sx, cx);
    SinCosByDegrees(angles.y, sy, cy);
    SinCosByDegrees(angles.z, sz, cz);
    const Mat4 rx = {{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}, {0, 0, 0, 1}};
    const Mat4 ry = {{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}, {0, 0, 0, 1}};
    const Mat4 rz = {{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // With column vectors the rightmost factor acts first, so X is applied before Y and Y before
    // Z. Swapping the factors changes the result whenever more than one angle is in play.
    Mat4 zy;
    MulInto(rz, ry, zy);
    MulInto(zy, rx, m);
}

} // namespace

void RotateVector3ListInPlace(Vector3List& list, const Vector3<double>& angles)
{
    if (angles.x == 0 && angles.y == 0 && angles.z == 0)
        return;
    // The matrix is complete before the loop and only read inside it, and each pass writes just
    // its own point, so the passes can run in any order.
    Mat4 m;
    RotationXYZ(angles, m);
    // Long lists are turned on several threads.
    const long long n = (long long)list.size();
#pragma omp parallel for schedule(static) if (n >= 65536)
    for (long long i = 0; i < n; ++i) {
        Vector3<double>& p = list[size_t(i)];
        // The coordinates are copied before p is overwritten. For a quarter turn about X, (0, 1,
        // 0) gives row 1 = cos = 0 and row 2 = sin = 1, hence (0, 0, 1).
        const double v[4] = {p.x, p.y, p.z, 1};
        double r[3];
        for (int row = 0; row < 3; ++row)
            r[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2] + m[row][3] * v[3];
        p = {r[0], r[1], r[2]};
    }
}

Vector3List RotateVector3List(const Vector3List& list, const Vector3<double>& angles)
{
    Vector3List out = list;
    RotateVector3ListInPlace(out, angles);
    return out;
}

bool MirrorP3Array(P3* points, int n, const int (&flags)[3], bool keepOrientation)
{
    if (n <= 0 || !points)
        return false;
    // With no flag set there is nothing to do, which still counts as success, unlike a null or
    // empty array.
    if (!flags[0] && !flags[1] && !flags[2])
        return true;
    for (int i = 0; i < n; ++i) {
        if (flags[0])
            points[i].x = -points[i].x;
        if (flags[1])
            points[i].y = -points[i].y;
        if (flags[2])
            points[i].z = -points[i].z;
    }
    // The parity is that of the flag values added up. With flags of 0 or 1, one or three mirrored
    // axes reverse the order and two leave it.
    if (keepOrientation && (flags[0] + flags[1] + flags[2]) % 2 != 0)
        std::reverse(points, points + n);
    return true;
}

bool TranslateP3Array(P3* points, int n, const P3& d)
{
    if (n <= 0 || !points)
        return false;
    for (int i = 0; i < n; ++i)
        points[i] = points[i] + d;
    return true;
}

namespace {

// Only x, y and z are read, so the w of a four-component point is ignored, not divided out. Codes
// 13 and 31 give the same plane with the axes swapped, which reverses the winding of a polygon.
template <typename V> Vector2<double> ByPlane(const V& p, int plane)
{
    switch (plane) {
    case 13: return {p.x, p.z};
    case 23: return {p.y, p.z};
    case 31: return {p.z, p.x};
    default: return {p.x, p.y};
    }
}

} // namespace

Vector2List Vector2ListByPlane(const Double4List& list4, int plane)
{
    return MapList<Vector2<double>>(list4, [&](const auto& p) { return ByPlane(p, plane); });
}

Vector2List Vector2ListByPlane(const Vector3List& list, int plane)
{
    return MapList<Vector2<double>>(list, [&](const auto& p) { return ByPlane(p, plane); });
}

Vector2List Vector2ListPick(const Vector2List& list, const std::vector<int>& indices)
{
    // Going through SafeAt keeps the result as long as indices even when some are out of range; a
    // repeated index repeats its point.
    return MapList<Vector2<double>>(indices, [&](int i) { return SafeAt(list, i); });
}

std::vector<Vector2<double>> Vector2ListFromFloat(const std::vector<Vector2<float>>& list)
{
    return MapList<Vector2<double>>(list, Vector2<double>::FromFloat);
}
std::vector<Vector2<float>> Vector2ListToFloat(const Vector2List& list)
{
    // Points that differ by less than float precision can become equal here, so uniqueness among
    // the doubles need not survive.
    return MapList<Vector2<float>>(list, Vector2<double>::ToFloat);
}
std::vector<Vector3<double>> Vector3ListFromFloat(const std::vector<Vector3<float>>& list)
{
    return MapList<Vector3<double>>(list, Vector3<double>::FromFloat);
}
std::vector<Vector3<float>> Vector3ListToFloat(const Vector3List& list)
{
    return MapList<Vector3<float>>(list, Vector3<double>::ToFloat);
}
Vector2List Vector2ListFromVector3(const Vector3List& list)
{
    return MapList<Vector2<double>>(list, Vector2<double>::FromVector3);
}
Vector3List Vector3ListFromDouble4(const Double4List& list)
{
    return MapList<Vector3<double>>(list, Vector3<double>::FromVector4);
}
std::vector<Vector3List> Vector3ListsFromDouble4(const std::vector<Double4List>& lists)
{
    return MapList<Vector3List>(lists, Vector3ListFromDouble4);
}
Double4List Double4ListFromVector3(const Vector3List& list)
{
    return MapList<Vector4<double>>(list, [](const auto& p) { return Vector4<double>{p.x, p.y, p.z, 1}; });
}
std::vector<Double4List> Double4ListsFromVector3(const std::vector<Vector3List>& lists)
{
    return MapList<Double4List>(lists, Double4ListFromVector3);
}
Double4List Double4ListOf4(const Vector4<double>& a, const Vector4<double>& b, const Vector4<double>& c,
                           const Vector4<double>& d)
{
    return {a, b, c, d};
}

Box3 BoundsOfVector3(const Vector3List& list)
{
    if (list.empty())
        return {};
    Box3 b;
    // The box starts at the first point, not at zero, since otherwise the origin would always be
    // included: x values 2 and 5 must give 2 to 5, not 0 to 5.
    b.min = b.max = P3(list[0].x, list[0].y, list[0].z);
    for (const auto& v : list) {
        const P3 p(v.x, v.y, v.z);
        b = Box3::Union(b, Box3{p, p});
    }
    return b;
}

Vector3<double> PolygonNormal3(const Vector3List& list)
{
    std::vector<P3> pts = MapList<P3>(list, [](const auto& v) { return P3(v.x, v.y, v.z); });
    const P3 n = PolygonNormalP3(pts.data(), int(pts.size()));
    return {n.x, n.y, n.z};
}
