/*
 * Cuts polygon outlines into triangles and computes boxes around curve sets. A 3D outline is
 * turned into the plane of its own normal and passed to the 2D class, whose triangles refer to
 * points by index and so fit the 3D points as well. CutOutline does the 2D work: it brings the
 * outline into counter-clockwise order, cuts ears, hands what is left to CutStalledOutline and
 * restores the caller's turning sense. The box functions share MergeBoxes, which passes over
 * all-zero boxes.
 */
#include "geometry/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "geometry/MatrixD.h"

namespace {

// Exact-equality key of a 2D point: -0 and 0 meet, NaN never matches.
struct ExactKey {
    size_t operator()(const Vector2<double>& p) const noexcept
    {
        const auto bits = [](double v) {
            uint64_t b;
            // -0 and 0 compare equal but differ in their bits, so both must hash as 0.0 for the
            // map to find them.
            v = v == 0 ? 0.0 : v;
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        const uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull ^ bits(p.y);
        // Doubles of small whole numbers have zeros in their low bits; the shift folds the varied
        // high bits down into them.
        return size_t(h ^ (h >> 29));
    }
    bool operator()(const Vector2<double>& a, const Vector2<double>& b) const { return a.x == b.x && a.y == b.y; }
};

// A negative index becomes a huge unsigned value, so one comparison rejects both ends.
bool Names(const Vector3List& points, int i) { return unsigned(i) < points.size(); }

// Twice the signed area of the outline taken as a closed ring (counter-clockwise positive).
double SignedArea(const Vector2List& points, const IndexList& outline)
{
    if (outline.empty())
        return 0;
    // A fan of cross products from the first corner: the unit square gives 1 + 1 = 2. Measuring
    // from that corner keeps the products small far from the origin, and a closing repeat of it
    // adds 0.
    const Vector2<double> o = Vector2At(points, outline[0]);
    double sum = 0;
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        const Vector2<double> p = Vector2At(points, outline[i]), q = Vector2At(points, outline[i + 1]);
        sum += (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    }
    return sum;
}

// Whether the absolute areas of the triangles add up to the outline's
// (twice the signed area given), to rounding.
bool CoverOnce(const Vector2List& points, double area, const TriangleList& triangles)
{
    // Overlapping triangles raise the sum and gaps lower it. A unit square has area value 2, so
    // two halves of 1 each pass, while one more triangle of 1 makes 3 and fails.
    double sum = 0;
    for (const auto& t : triangles) {
        const Vector2<double> a = Vector2At(points, t[0]), b = Vector2At(points, t[1]), c = Vector2At(points, t[2]);
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return std::fabs(sum - std::fabs(area)) <= 1e-9 * std::max(sum, std::fabs(area));
}

TriangleList CutOutline(const Vector2List& points, IndexList outline, bool* simple)
{
    // The cutters work on counter-clockwise outlines. The outline was passed by value, so
    // reversing it does not touch the caller's list.
    const bool clockwise = SignedArea(points, outline) < 0;
    if (clockwise)
        std::reverse(outline.begin(), outline.end());
    EarCut cut = EarClipOutline(points, outline);
    bool done = cut.rest.size() <= 2;
    if (!done) {
        // The new triangles are added behind the ears already cut, so the area test below sees
        // both together.
        done = CutStalledOutline(points, cut.rest, cut.triangles);
        // Ears cut before the stall may overlap what was left: then all is cut anew.
        if (!CoverOnce(points, SignedArea(points, outline), cut.triangles)) {
            cut.triangles.clear();
            done = CutStalledOutline(points, outline, cut.triangles);
        }
    }
    // Swapping two corners turns each triangle round, (0, 1, 2) into (2, 1, 0), so the triangles
    // turn the same way as the outline given.
    if (clockwise)
        for (auto& t : cut.triangles)
            std::swap(t[0], t[2]);
    if (simple)
        *simple = done;
    return cut.triangles;
}

} // namespace

// Equal points are stored once, while the indices keep one entry per input point: (0,0), (1,0),
// (0,0) gives two points and the indices 0, 1, 0.
Poly_1_2D Poly_1_2D::Poly_1_2D_Points(const Vector2List& outline)
{
    Poly_1_2D poly;
    // Every stored point is unique, so a hash lookup finds what a full search would.
    std::unordered_map<Vector2<double>, int, ExactKey, ExactKey> seen;
    seen.reserve(outline.size());
    for (const auto& p : outline) {
        // False for NaN, which is unequal to itself. Such a point skips the map and gets an entry
        // of its own.
        const bool comparable = p.x == p.x && p.y == p.y;
        const auto found = comparable ? seen.find(p) : seen.end();
        if (found != seen.end()) {
            poly.m_indices.push_back(found->second);
            continue;
        }
        const int index = int(poly.m_points.size());
        poly.m_points.push_back(p);
        poly.m_indices.push_back(index);
        if (comparable)
            seen.emplace(p, index);
    }
    return poly;
}

// Extends the points only; m_indices, which Triangulate follows, stays unchanged.
bool Poly_1_2D::AddPoint(const Vector2<double>& p)
{
    m_points.push_back(p);
    return true;
}

TriangleList Poly_1_2D::Triangulate(bool* simple) const { return CutOutline(m_points, m_indices, simple); }

// Sums the cross products of neighbouring corners. The result is not of unit length but twice the
// area long: a counter-clockwise unit square in the x-y plane gives (0, 0, 2).
Vector3<double> Poly_1::GetNormal() const
{
    // Without a usable first index there is no origin to measure from, so the normal comes from
    // the whole point list.
    if (m_indices.empty() || !Names(m_points, m_indices[0]))
        return PolygonNormal3(m_points);
    const P3 origin = P3(m_points[m_indices[0]].x, m_points[m_indices[0]].y, m_points[m_indices[0]].z);
    const auto rel = [&](int i) {
        const auto& v = m_points[size_t(i)];
        return P3(v.x, v.y, v.z) - origin;
    };
    P3 sum;
    // The edge from the last corner back to the first needs no step, since the first is the origin
    // and its product is 0. Edges with an index outside the points are skipped.
    for (size_t i = 1; i < m_indices.size(); ++i)
        if (Names(m_points, m_indices[i - 1]) && Names(m_points, m_indices[i]))
            sum = sum + rel(m_indices[i - 1]).Cross(rel(m_indices[i]));
    return {sum.x, sum.y, sum.z};
}

TriangleList Poly_1::Triangulate(bool* simple) const
{
    const Vector3<double> n = GetNormal();
    const auto frame = PlaneFrame(P3(n.x, n.y, n.z), P3(0, 0, 0), P3(0, 0, 1));
    const Vector2List flat = Vector2ListFromVector3(TransformVector3List(frame, m_points));
    return Poly_1_2D(flat, CloseIndexList(m_indices)).Triangulate(simple);
}

TriangleList TriangulatePolygon(const Vector3List& points, const IndexList& outline, bool* simple)
{
    return Poly_1(points, outline).Triangulate(simple);
}

Vector3List TransformVector3List(const std::array<double, 16>& m, const Vector3List& points)
{
    Vector3List out = points;
    TransformVector3ListInPlace(m, out);
    return out;
}

// m is stored row by row with the shift in m[3], m[7] and m[11]; the last row is not read. All
// three sums are formed before p is assigned, so y and z still see the old x.
void TransformVector3ListInPlace(const std::array<double, 16>& m, Vector3List& points)
{
    for (auto& p : points)
        p = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
             m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

namespace {

// Such a box is taken as empty, which also passes over a lone point at the origin.
bool AllZero(const Box3& b) { return b.min == P3() && b.max == P3(); }

template <typename Item, typename BoxOf> Box3 MergeBoxes(const std::vector<Item>& items, BoxOf boxOf)
{
    Box3 result;
    // The first box that counts replaces result instead of being united with it; otherwise the
    // default box would take part in the union.
    bool taken = false;
    for (const auto& item : items) {
        const Box3 box = boxOf(item);
        if (AllZero(box))
            continue;
        result = taken ? Box3::Union(result, box) : box;
        taken = true;
    }
    return result;
}

} // namespace

Box3 BoundsOfCurveSet(const CurveSet& curves)
{
    return MergeBoxes(curves, [](const OutlineCurve& c) { return BoundsOfVector3(Vector3ListFromDouble4(c.points)); });
}

Box3 BoundsOfCurveSets(const std::vector<CurveSet>& sets) { return MergeBoxes(sets, BoundsOfCurveSet); }
