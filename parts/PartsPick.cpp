// Picking lines, points, texts and vertices by a rectangle or a region in
// view coordinates (x across, z up in the view-coordinate cache; x and y of
// the region's points).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/LineCircle.h"
#include "geometry/PointIndex.h"
#include "geometry/PointOnSegment2D.h"
#include "parts/Parts.h"

namespace {

// The compares are strict, so a point on the border is outside and a rectangle without width or
// height holds nothing. The view's z is tested against the rectangle's y range.
bool StrictlyInside(const P3& v, const Box2& r) { return v.x > r.minX && v.x < r.maxX && v.z > r.minY && v.z < r.maxY; }

P2 RegionPoint(const P3A& region, int j) { return P2(region.GetData()[j].x, region.GetData()[j].y); }

// Strictly inside a triangle of consecutive region points.
bool InRegion(const P3A& region, const P2& p)
{
    // Each j closes the triangle j-2, j-1, j. The closed region 0 1 2 3 0 gives the triangles
    // 0-1-2, 1-2-3 and 2-3-0; fewer than three points give none, and the answer is false.
    for (int j = 2; j < region.GetSize(); ++j)
        if (InsideTriangle2D(p, RegionPoint(region, j - 2), RegionPoint(region, j - 1), RegionPoint(region, j)))
            return true;
    return false;
}

// Five points drawn as an axis-parallel rectangle: 0 and 3, 1 and 2 share x;
// 0 and 1, 3 and 2 share y.
bool IsRectangleRegion(const P3A& r)
{
    if (r.GetSize() != 5)
        return false;
    const P3* q = r.GetData();
    // The compares are exact: a frame turned by the smallest amount is an ordinary region, for
    // which PickLineInRegion wants both ends inside.
    return q[0].x == q[3].x && q[1].x == q[2].x && q[0].y == q[1].y && q[3].y == q[2].y;
}

bool WithinSpan(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The crossing c of the lines through side s0-s1 and segment a-b lies on
// both: a vertical side takes c's x exactly, every other span without extent
// within the tolerance.
bool CrossingOnBoth(const P2& c, const P2& s0, const P2& s1, const P2& a, const P2& b)
{
    // For the side (0,0)-(0,10) and the segment (-5,5)-(5,5), c is (0,5): x equals the side's x, 5
    // lies within 0 to 10, 0 within -5 to 5, and the flat segment's y agrees within the tolerance.
    const bool sideX = s0.x == s1.x ? c.x == s0.x : WithinSpan(c.x, s0.x, s1.x);
    const bool sideY = s0.y == s1.y ? std::abs(c.y - s0.y) < kGeomTol : WithinSpan(c.y, s0.y, s1.y);
    const bool segmentX = a.x == b.x ? std::abs(c.x - a.x) < kGeomTol : WithinSpan(c.x, a.x, b.x);
    const bool segmentY = a.y == b.y ? std::abs(c.y - a.y) < kGeomTol : WithinSpan(c.y, a.y, b.y);
    return sideX && sideY && segmentX && segmentY;
}

bool CrossesRectangleSide(const P3A& rect, const P2& a, const P2& b)
{
    // The fourth side runs from point 3 to point 4, so the region must hold its closing point;
    // IsRectangleRegion has made sure of five points.
    for (int j = 1; j <= 4; ++j) {
        const P2 s0 = RegionPoint(rect, j - 1), s1 = RegionPoint(rect, j);
        P2 c;
        if (P2::LineCross(a, b, s0, s1, &c) && CrossingOnBoth(c, s0, s1, a, b))
            return true;
    }
    return false;
}

// A region needs more than three points.
bool IsRegion(const P3A& region) { return region.GetSize() > 3; }

} // namespace

// Gives the lowest index inside, or -1 when no point is.
int P3A::FindInRect(const P3A& view, const Box2& rect)
{
    for (int i = 0; i < view.GetSize(); ++i)
        if (StrictlyInside(view.GetData()[i], rect))
            return i;
    return -1;
}

// Tests against the cache's own size, not the vertex count, because the two differ while the cache
// is out of date. It has to come before a cached point is read.
bool Parts::IsCached(int vertex) const { return vertex >= 0 && vertex < ViewCache().GetSize(); }

P2 Parts::CachedViewPoint(int vertex) const
{
    const P3 v = ViewCache().GetAt(vertex);
    return P2(v.x, v.z);
}

// Being const, this can't call EnsureViewCache and reads the cache as it stands; an empty cache
// gives -1.
int Parts::PickVertexInRect(const Box2& rect) const { return P3A::FindInRect(ViewCache(), rect); }

// Passing the last result plus one as start finds the next line; a negative start counts as 0.
int Parts::PickLineInRect(const Box2& rect, int start)
{
    // The result is not looked at: should the cache still be short, IsCached passes over the lines
    // whose ends it lacks.
    EnsureViewCache();
    for (int i = std::max(start, 0); i < GetLineCount(); ++i) {
        const Line1& line = m_lines.GetData()[i];
        if (!IsCached(line.m_vertex1) || !IsCached(line.m_vertex2))
            continue;
        const P2 seg[2] = {CachedViewPoint(line.m_vertex1), CachedViewPoint(line.m_vertex2)};
        if (SegmentInRect(seg, rect.minX, rect.minY, rect.maxX, rect.maxY))
            return i;
    }
    return -1;
}

int Parts::PickPointInRect(const Box2& rect, int start)
{
    EnsureViewCache();
    for (int i = std::max(start, 0); i < GetPointCount(); ++i) {
        const int v = m_points.GetData()[i].m_vertex;
        if (IsCached(v) && StrictlyInside(std::as_const(*this).ViewCache().GetData()[v], rect))
            return i;
    }
    return -1;
}

// Takes no start, so it gives the first hit only, and it leaves refreshing the cache to the
// caller.
int Parts::PickText0InRect(const Box2& rect) const
{
    for (int i = 0; i < GetText0Count(); ++i) {
        const int v = Texts0().GetData()[i].m_vertex;
        if (IsCached(v) && StrictlyInside(ViewCache().GetData()[v], rect))
            return i;
    }
    return -1;
}

// Steps through the lines pickLine offers until one has a point of the part at both ends. pickLine
// gets the index to search from and must return a line at or after it, or a negative number when
// there is none left.
int Parts::PickLineOnPoints(const std::function<int(int)>& pickLine, int start, int* point1, int* point2) const
{
    // Set before the search, so both stay -1 when no line is found. Either pointer may be null.
    if (point1)
        *point1 = -1;
    if (point2)
        *point2 = -1;
    EndsIndex<P3> index;
    std::vector<P3> positions;
    positions.reserve(size_t(GetPointCount()));
    for (int i = 0; i < GetPointCount(); ++i)
        positions.push_back(GetPointPos(i));
    const int n = int(positions.size());
    // Going on at line + 1 keeps the loop moving past a line whose ends lack a point.
    for (int line = pickLine(start); line >= 0; line = pickLine(line + 1)) {
        const int a = index.FindFirst(positions.data(), n, GetLineStart(line));
        const int b = index.FindFirst(positions.data(), n, GetLineEnd(line));
        if (a >= 0 && b >= 0) {
            if (point1)
                *point1 = a;
            if (point2)
                *point2 = b;
            return line;
        }
    }
    return -1;
}

int Parts::PickLineOnPointsInRect(const Box2& rect, int start, int* point1, int* point2)
{
    return PickLineOnPoints([&](int from) { return PickLineInRect(rect, from); }, start, point1, point2);
}

int Parts::PickLineInRegion(const P3A& region, int start)
{
    if (!IsRegion(region))
        return -1;
    EnsureViewCache();
    const bool rectangle = IsRectangleRegion(region);
    for (int i = std::max(start, 0); i < GetLineCount(); ++i) {
        const Line1& line = m_lines.GetData()[i];
        if (!IsCached(line.m_vertex1) || !IsCached(line.m_vertex2))
            continue;
        const P2 a = CachedViewPoint(line.m_vertex1), b = CachedViewPoint(line.m_vertex2);
        // The two ends may lie in different triangles of the region.
        const bool inA = InRegion(region, a), inB = InRegion(region, b);
        if (inA && inB)
            return i;
        // Only a rectangle also takes lines partly inside. With a frame from 0 to 10, the line
        // (-5,5)-(15,5) has both ends outside and is found through the sides it crosses.
        if (rectangle && (inA || inB || CrossesRectangleSide(region, a, b)))
            return i;
    }
    return -1;
}

int Parts::PickPointInRegion(const P3A& region, int start)
{
    if (!IsRegion(region))
        return -1;
    EnsureViewCache();
    for (int i = std::max(start, 0); i < GetPointCount(); ++i) {
        const int v = m_points.GetData()[i].m_vertex;
        if (IsCached(v) && InRegion(region, CachedViewPoint(v)))
            return i;
    }
    return -1;
}

// Like PickText0InRect, this relies on a view cache already made.
int Parts::PickText0InRegion(const P3A& region) const
{
    if (!IsRegion(region))
        return -1;
    for (int i = 0; i < GetText0Count(); ++i) {
        const int v = Texts0().GetData()[i].m_vertex;
        if (IsCached(v) && InRegion(region, CachedViewPoint(v)))
            return i;
    }
    return -1;
}

int Parts::PickLineOnPointsInRegion(const P3A& region, int start, int* point1, int* point2)
{
    return PickLineOnPoints([&](int from) { return PickLineInRegion(region, from); }, start, point1, point2);
}
