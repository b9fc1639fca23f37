/*
 * Merges hole contours with the contours around them into one ring that walks a bridge there and
 * back. PLF_Check_hole drives it: each pass puts the sides of the 'L' records into a HoleSegments,
 * asks ContourHoleBridge for a bridge from each contour and hands it to SpliceHole. The search
 * triangulates the contour, picks triangles that hold ends of other sides and looks there for a
 * line that no side crosses. The geometric tests share the HoleSegments, whose Near returns
 * indices into All() in one reused buffer. Bridge ends are looked up again by their x and y, so
 * they must be exact vertices and not computed crossing points.
 */
#include "outline/HoleBridge.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "calc/GeomFormula.h"
#include "geometry/BoxAround.h"
#include "geometry/LineCircle.h"
#include "geometry/PointOnSegment2D.h"
#include "geometry/Triangulation.h"
#include "system/Message.h"

namespace {

// Grid queries widen boxes by this much: the tests treat points within
// 1e-7 as touching.
constexpr double kBoxSlack = 1e-6;

Vector2<double> V2(const P2& p) { return {p.x, p.y}; }
bool Near(const P2& a, const P2& b) { return Vector2<double>::IsNear(V2(a), V2(b)); }
bool InTriangle(const P2& p, const P2& a, const P2& b, const P2& c) { return PointInTriangle2D(V2(p), V2(a), V2(b), V2(c)); }

// A box with an infinite or NaN value cannot be turned into cell numbers, so the constructor then
// builds no grid and HoleSegments::Near returns every segment.
bool Finite(const Box2& b)
{
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

std::vector<P2> XY(const Double4List& points)
{
    std::vector<P2> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

// The points without a closing repeat of the first.
std::vector<P2> Opened(const Double4List& points)
{
    std::vector<P2> out = XY(points);
    if (out.size() >= 2 && out.front().IsEqual(out.back()))
        out.pop_back();
    return out;
}

// The callers use only the sign: above zero counts as counter-clockwise. The points are laid at z
// 0, so heights in the records have no influence.
double NormalZ(const std::vector<P2>& pts)
{
    Vector3List v;
    v.reserve(pts.size());
    for (const P2& p : pts)
        v.push_back({p.x, p.y, 0});
    return PolygonNormal3(v).z;
}

int FindPoint(const std::vector<P2>& pts, const P2& p)
{
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].IsEqual(p))
            return int(i);
    return -1;
}

// Closed (first appended when the last differs in any value) and without
// consecutive repeats.
Double4List ClosedUnique(const Double4List& pts)
{
    // Closing comes before the removal of repeats, so a ring turned to B, C, A, A first becomes B,
    // C, A, A, B and then B, C, A, B. An empty list stays empty.
    Double4List closed = pts;
    if (!closed.empty() && !SameDouble4(closed.front(), closed.back()))
        closed.push_back(closed.front());
    Double4List out;
    out.reserve(closed.size());
    for (const auto& p : closed)
        if (out.empty() || !SameDouble4(out.back(), p))
            out.push_back(p);
    return out;
}

// Index of the first outline contour whose opened points hold p, and where.
std::pair<int, int> FirstContourWith(const PLF_List& list, const P2& p)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (!IsOutlineContour(list[i]))
            continue;
        // Opened drops at most the last point, so the index found also holds for the record's own
        // points; SpliceHole cuts the ring there.
        const int j = FindPoint(Opened(list[i].points), p);
        if (j >= 0)
            return {int(i), j};
    }
    return {-1, -1};
}

bool OnTriangleEdge(const P2& p, const P2& a, const P2& b, const P2& c)
{
    return PointOnSegment2D(p, c, a) || PointOnSegment2D(p, a, b) || PointOnSegment2D(p, b, c);
}

} // namespace

std::vector<int> ContoursThroughPoint(const PLF_List& list, const P2& p)
{
    std::vector<int> out;
    for (size_t i = 0; i < list.size(); ++i)
        if (IsOutlineContour(list[i]) && FindPoint(XY(list[i].points), p) >= 0)
            out.push_back(int(i));
    return out;
}

std::vector<P2> MakeCounterClockwise(const std::vector<P2>& points)
{
    std::vector<P2> out = points;
    // Written as a negation so that a zero or NaN normal is reversed too; such a contour has no
    // orientation that this could establish.
    if (!(NormalZ(out) > 0))
        std::reverse(out.begin(), out.end());
    return out;
}

bool IsOutlineContour(const PLF_Rec& rec) { return rec.kind == 'L' && rec.points.size() >= 3; }

namespace {

// Whether the contour's normal (x, y, z 0) has z > 0.
bool IsCounterClockwiseContour(const PLF_Rec& rec) { return NormalZ(XY(rec.points)) > 0; }

} // namespace

// A contour whose normal is zero goes into the second list with the clockwise ones, and records
// that are no outline contours go into neither.
std::pair<PLF_List, PLF_List> SplitByOrientation(const PLF_List& list)
{
    std::pair<PLF_List, PLF_List> out;
    for (const PLF_Rec& r : list)
        if (IsOutlineContour(r))
            (IsCounterClockwiseContour(r) ? out.first : out.second).push_back(r);
    return out;
}

std::pair<size_t, size_t> CountByOrientation(const PLF_List& list)
{
    std::pair<size_t, size_t> out;
    for (const PLF_Rec& r : list)
        if (IsOutlineContour(r))
            ++(IsCounterClockwiseContour(r) ? out.first : out.second);
    return out;
}

bool IsSingleOrientation(const PLF_List& list)
{
    const auto [ccw, other] = CountByOrientation(list);
    // True for 3 and 0, false for 2 and 1, and also false for 0 and 0, where there is no contour
    // to have an orientation.
    return (ccw == 0) != (other == 0);
}

HoleSegments::HoleSegments(std::vector<HoleSegment> segments, bool grid) : m_segments(std::move(segments))
{
    const int n = int(m_segments.size());
    // Starts the box at a real point, because growing it from a default box could take in a place
    // where no segment lies.
    if (n > 0)
        m_bounds = BoxAround({m_segments[0].s0});
    for (const HoleSegment& s : m_segments) {
        const Box2 b = BoxAround({s.s0, s.s1});
        m_bounds = {std::min(m_bounds.minX, b.minX), std::min(m_bounds.minY, b.minY), std::max(m_bounds.maxX, b.maxX),
                    std::max(m_bounds.maxY, b.maxY)};
    }
    m_grid = grid && n > 16 && Finite(m_bounds);
    // Without a grid the buffer is filled once with all the indices, and HoleSegments::Near
    // returns it unchanged for every box.
    if (!m_grid) {
        m_found.resize(size_t(n));
        std::iota(m_found.begin(), m_found.end(), 0);
        return;
    }
    // About one cell per segment: 100 segments give 10 by 10 cells, and the limit of 256 a side is
    // reached at 65536 segments.
    m_cols = m_rows = std::clamp(int(std::sqrt(double(n))), 1, 256);
    // The lower limit keeps the divisions below defined when all segments lie on one vertical or
    // horizontal line and the extent is 0.
    m_cellW = std::max((m_bounds.maxX - m_bounds.minX) / m_cols, 1e-9);
    m_cellH = std::max((m_bounds.maxY - m_bounds.minY) / m_rows, 1e-9);
    m_cells.resize(size_t(m_cols) * size_t(m_rows));
    m_stamp.assign(size_t(n), 0);
    // A segment is entered in every cell its box touches, so a long one is listed several times.
    // The clamp takes care of the far border: with bounds 0 to 10 and 10 columns, x = 10 gives 10
    // and is put into column 9.
    for (int i = 0; i < n; ++i) {
        const Box2 b = BoxAround({m_segments[size_t(i)].s0, m_segments[size_t(i)].s1});
        const int x0 = std::clamp(int((b.minX - m_bounds.minX) / m_cellW), 0, m_cols - 1);
        const int x1 = std::clamp(int((b.maxX - m_bounds.minX) / m_cellW), 0, m_cols - 1);
        const int y0 = std::clamp(int((b.minY - m_bounds.minY) / m_cellH), 0, m_rows - 1);
        const int y1 = std::clamp(int((b.maxY - m_bounds.minY) / m_cellH), 0, m_rows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_cells[size_t(y) * size_t(m_cols) + size_t(x)].push_back(i);
    }
}

// Collects the segments whose cells meet the widened box; these are candidates, and the caller
// still has to test them. The result is a reference to m_found, which the next grid query
// overwrites, so finish with it before asking again. Although const, a grid query changes the
// buffer and the stamps, so one object must not be queried from two threads at once.
const std::vector<int>& HoleSegments::Near(const Box2& box) const
{
    if (!m_grid)
        return m_found;
    m_found.clear();
    if (!Finite(box)) {
        m_found.resize(m_segments.size());
        std::iota(m_found.begin(), m_found.end(), 0);
        return m_found;
    }
    // Limits the value while it is still a double, since converting a quotient beyond the range of
    // int would be undefined for a box far outside the bounds.
    const auto cell = [](double v, double lo, double size, int count) {
        const double f = (v - lo) / size;
        return f <= 0 ? 0 : f >= count - 1 ? count - 1 : int(f);
    };
    const int x0 = cell(box.minX - kBoxSlack, m_bounds.minX, m_cellW, m_cols);
    const int x1 = cell(box.maxX + kBoxSlack, m_bounds.minX, m_cellW, m_cols);
    const int y0 = cell(box.minY - kBoxSlack, m_bounds.minY, m_cellH, m_rows);
    const int y1 = cell(box.maxY + kBoxSlack, m_bounds.minY, m_cellH, m_rows);
    // Each query has its own tick, which saves clearing the stamps. When the counter wraps to 0
    // they are cleared once, as old stamps could otherwise equal a new tick and hide segments.
    if (++m_tick == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_tick = 1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (const int i : m_cells[size_t(y) * size_t(m_cols) + size_t(x)])
                if (m_stamp[size_t(i)] != m_tick) {
                    m_stamp[size_t(i)] = m_tick;
                    m_found.push_back(i);
                }
    // Cells deliver the indices out of order. Ascending order matches the search without a grid,
    // and VisibleVertexInTriangle depends on the order because each segment can change its
    // candidate.
    std::sort(m_found.begin(), m_found.end());
    return m_found;
}

// Repeats whole passes until one finds no bridge, since a merged ring may still surround further
// holes. A merged hole leaves an emptied record in its place, so the list keeps its length and the
// index i stays valid after a splice.
PLF_List PLF_Check_hole(const PLF_List& input, HoleSearch search)
{
    if (input.size() < 2 || IsSingleOrientation(input))
        return input;
    PLF_List list = input;
    MessageMFC progress(L"穴の確認中 ...", UINT(3 * list.size()));
    for (size_t r = 0;; ++r) {
        // Limits the passes to the number of records but at least 5: a list of 3 gets up to 5
        // passes, a list of 8 up to 8. This also ends the loop when bridges are found that
        // SpliceHole declines.
        if (r >= list.size() && r > 4)
            break;
        // Built once per pass from the list as it stands now; bridge sides added by a splice are
        // seen from the next pass on.
        const HoleSegments segments(PLFSegments(list, 12, false), search == HoleSearch::Grid);
        bool changed = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!IsOutlineContour(list[i]))
                continue;
            progress.Step();
            const HoleBridge bridge = ContourHoleBridge(segments, list[i]);
            if (bridge.IsBridge()) {
                list = SpliceHole(list, bridge);
                changed = true;
            }
        }
        if (!changed)
            break;
        progress.Step();
    }
    return list;
}

std::vector<HoleSegment> PLFSegments(const PLF_List& list, int plane, bool faces)
{
    std::vector<HoleSegment> out;
    for (const PLF_Rec& r : list) {
        if (!(r.kind == 'L' || (faces && r.kind == 'F')) || r.points.size() < 2)
            continue;
        const Vector2List pts = Vector2ListByPlane(r.points, plane);
        // Pairs neighbours only, so 4 points give 3 segments; the closing side is there only if
        // the record repeats its first point.
        for (size_t i = 1; i < pts.size(); ++i)
            out.push_back({{pts[i - 1].x, pts[i - 1].y}, {pts[i].x, pts[i].y}});
    }
    return out;
}

HoleBridge ContourHoleBridge(const HoleSegments& segments, const PLF_Rec& rec)
{
    if (!IsOutlineContour(rec))
        return {};
    const Vector2List v = Vector2ListByPlane(rec.points, 12);
    std::vector<P2> pts;
    pts.reserve(v.size());
    for (const auto& p : v)
        pts.emplace_back(p.x, p.y);
    // The closing repeat is removed before triangulation; the check at the top guarantees that
    // front and back exist.
    if (pts.front().IsEqual(pts.back()))
        pts.pop_back();
    return GetHoleConnect(segments, TriangulatePolygon2D(MakeCounterClockwise(pts)));
}

std::vector<std::vector<P2>> TriangulatePolygon2D(const std::vector<P2>& points)
{
    Vector2List v;
    v.reserve(points.size());
    for (const P2& p : points)
        v.push_back(V2(p));
    const Poly_1_2D poly = Poly_1_2D::Poly_1_2D_Points(v);
    // The triangle indices count in the polygon's own point list, so the corners are read from
    // there and not from the argument.
    const Vector2List stored = poly.GetPoints();
    const auto at = [&](int i) {
        return i >= 0 && size_t(i) < stored.size() ? P2(stored[size_t(i)].x, stored[size_t(i)].y) : P2();
    };
    std::vector<std::vector<P2>> out;
    for (const auto& t : poly.Triangulate()) {
        std::vector<P2> tri;
        for (const int i : t)
            tri.push_back(at(i));
        out.push_back(std::move(tri));
    }
    return out;
}

HoleBridge GetHoleConnect(const HoleSegments& segments, const std::vector<std::vector<P2>>& triangles)
{
    MessageMFC progress(L"穴の接続中 ...", UINT(triangles.size()));
    HoleBridge bridge;
    for (const auto& t : triangles) {
        progress.Step();
        // This test uses the same rules as the first step of VisibleVertexInTriangle, so once it
        // passes, that search is sure to find a vertex other than c.
        if (t.size() < 3 || !TriangleHasSegmentEnd(t[0], t[1], t[2], segments))
            continue;
        bridge = BridgeFromTriangle(segments, t[0], t[1], t[2]);
        if (bridge.IsBridge())
            break;
    }
    return bridge;
}

bool TriangleHasSegmentEnd(const P2& a, const P2& b, const P2& c, const HoleSegments& segments)
{
    const auto& all = segments.All();
    for (const int i : segments.Near(BoxAround({a, b, c}))) {
        const HoleSegment& s = all[size_t(i)];
        const auto nearCorner = [&](const P2& p) { return Near(p, a) || Near(p, b) || Near(p, c); };
        // Sides that end at a corner of the triangle, such as the contour's own sides meeting
        // there, say nothing about a hole. In (0,0), (4,0), (0,4) the segment (0,0)-(1,1) is
        // passed over, while (1,1)-(2,1) counts.
        if (nearCorner(s.s0) || nearCorner(s.s1))
            continue;
        if (InTriangle(s.s1, a, b, c) || InTriangle(s.s0, a, b, c))
            return true;
        if (OnTriangleEdge(s.s0, a, b, c) || OnTriangleEdge(s.s1, a, b, c))
            return true;
    }
    return false;
}

// Starts with c and replaces it by each segment end found in the triangle a, b, cand, so the
// triangle shrinks as the loop goes on. The box of the first triangle still covers the smaller
// ones, so one query is enough.
P2 VisibleVertexInTriangle(const HoleSegments& segments, const P2& a, const P2& b, const P2& c)
{
    P2 cand = c;
    const auto& all = segments.All();
    for (const int i : segments.Near(BoxAround({a, b, c}))) {
        const HoleSegment& s = all[size_t(i)];
        const auto skip = [&](const P2& p) { return Near(p, a) || Near(p, b) || Near(p, cand); };
        if (skip(s.s0) || skip(s.s1))
            continue;
        const auto inside = [&](const P2& p) { return InTriangle(p, a, b, cand) || OnTriangleEdge(p, a, b, cand); };
        const bool in0 = inside(s.s0), in1 = inside(s.s1);
        // With both ends inside, the one nearer to a wins: for a = (0,0), b = (4,0), c = (0,4) the
        // segment (1,1)-(1,2) gives (1,1), at 1.41 against 2.24.
        if (in0 && in1)
            cand = s.s0.Distance(a) < s.s1.Distance(a) ? s.s0 : s.s1;
        else if (in0)
            cand = s.s0;
        else if (in1)
            cand = s.s1;
    }
    return cand;
}

// Tries up to three lines: from the nearer of a and b to q, from the farther one to q, then from
// the nearer one to an end of a side that blocked the second. If all are crossed, the empty bridge
// sends GetHoleConnect to the next triangle.
HoleBridge BridgeFromTriangle(const HoleSegments& segments, const P2& a, const P2& b, const P2& c)
{
    const P2 q = VisibleVertexInTriangle(segments, a, b, c);
    const bool aNearer = a.Distance(q) < b.Distance(q);
    const P2 nearCorner = aNearer ? a : b, farCorner = aNearer ? b : a;
    if (SegmentCrossings(segments, nearCorner, q).empty())
        return {nearCorner, q};
    const std::vector<HoleHit> crossings = SegmentCrossings(segments, farCorner, q);
    if (crossings.empty())
        return {farCorner, q};
    const P2 q2 = NearestInnerEnd(crossings, a, b, c);
    if (SegmentCrossings(segments, nearCorner, q2).empty())
        return {nearCorner, q2};
    return {};
}

// Gives at most one hit per segment. An end of the query lying on the segment is taken before a
// computed crossing, so the hit is then exactly that end.
std::vector<HoleHit> SegmentHits(const HoleSegments& segments, const P2& qs, const P2& qe)
{
    std::vector<HoleHit> hits;
    const Box2 qbox = BoxAround({qs, qe});
    const P2 q[2] = {qs, qe};
    const auto& all = segments.All();
    for (const int i : segments.Near(qbox)) {
        const HoleSegment& s = all[size_t(i)];
        if (Near(s.s0, s.s1))
            continue;
        const Box2 sbox = BoxAround({s.s0, s.s1});
        const P2 seg[2] = {s.s0, s.s1};
        const bool touches = Near(s.s0, qs) || Near(s.s0, qe) || Near(s.s1, qs) || Near(s.s1, qe);
        if (!touches && !(Box2::Overlaps(sbox, qbox) && SegmentsCross2D(seg, q)))
            continue;
        if (PointOnSegment2D(qs, s.s0, s.s1)) {
            hits.push_back({s.s0, s.s1, qs});
        } else if (PointOnSegment2D(qe, s.s0, s.s1)) {
            hits.push_back({s.s0, s.s1, qe});
        } else {
            P2 x;
            if (SegCross2D(s.s0, s.s1, qs, qe, &x) && InRect2D(V2(x), sbox))
                hits.push_back({s.s0, s.s1, x});
        }
    }
    return hits;
}

// Drops hits at a segment's own ends; otherwise the sides that meet at q would block every bridge
// to it. For the query (0,0)-(4,0), the segment (2,-1)-(2,1) remains with (2,0), while (4,0)-(4,2)
// is dropped.
std::vector<HoleHit> SegmentCrossings(const HoleSegments& segments, const P2& qs, const P2& qe)
{
    std::vector<HoleHit> out;
    for (const HoleHit& h : SegmentHits(segments, qs, qe))
        if (!Near(h.at, h.s0) && !Near(h.at, h.s1))
            out.push_back(h);
    return out;
}

P2 NearestInnerEnd(const std::vector<HoleHit>& hits, const P2& a, const P2& b, const P2& c)
{
    P2 result = c;
    // An end must be nearer to b than c is, or c is returned. With b = (4,0) and c = (0,4) the
    // limit starts at 5.66; of (1,1) and (2,1), at 3.16 and 2.24, the second wins.
    double best = c.Distance(b);
    for (const HoleHit& h : hits)
        for (const P2& end : {h.s0, h.s1})
            if (InTriangle(end, a, b, c) && end.Distance(b) < best) {
                result = end;
                best = end.Distance(b);
            }
    return result;
}

PLF_List SpliceHole(const PLF_List& input, const HoleBridge& bridge)
{
    PLF_List list = input;
    if (list.size() == 1)
        return list;
    const std::vector<int> outer = ContoursThroughPoint(list, bridge.p);
    const std::vector<int> inner = ContoursThroughPoint(list, bridge.q);
    // Each bridge end must lie on exactly one contour, as otherwise it is not clear which rings to
    // join; the list is then returned unchanged.
    if (outer.size() != 1 || inner.size() != 1)
        return list;
    const Double4List& o = list[size_t(outer[0])].points;
    const Double4List& n = list[size_t(inner[0])].points;
    // Also catches a bridge with both ends on the same contour, which would be spliced into
    // itself. Both contours have at least three points here, so the first two can be read.
    if (o.size() == n.size() && SameDouble4(o[0], n[0]) && SameDouble4(o[1], n[1]))
        return list;

    const auto [hi, hj] = FirstContourWith(list, bridge.q);
    if (hi < 0)
        return list;
    PLF_Rec& holeRec = list[size_t(hi)];
    // Turns the hole so that it starts at q, and ClosedUnique then makes it end there too.
    Double4List ring(holeRec.points.begin() + hj, holeRec.points.end());
    ring.insert(ring.end(), holeRec.points.begin(), holeRec.points.begin() + hj);
    const Double4List hole = ClosedUnique(ring);
    // Emptied before the search for p, so that the hole cannot be found as its own outer contour.
    holeRec = PLF_Rec();

    const auto [oi, oj] = FirstContourWith(list, bridge.p);
    if (oi < 0)
        return list;
    PLF_Rec& outerRec = list[size_t(oi)];
    const size_t k = size_t(PickBridgeVertex(Opened(outerRec.points), bridge, oj));
    const Double4List& pts = outerRec.points;
    // With the outer ring A, B, C, D, A, p = B and the hole Q, R, S, Q this gives A, B, Q, R, S,
    // Q, B, B, C, D, A; ClosedUnique then removes the doubled B.
    Double4List joined(pts.begin(), pts.begin() + std::ptrdiff_t(k));
    joined.push_back(pts[k]);
    joined.insert(joined.end(), hole.begin(), hole.end());
    joined.push_back(pts[k]);
    joined.insert(joined.end(), pts.begin() + std::ptrdiff_t(k), pts.end());
    outerRec.points = ClosedUnique(joined);
    outerRec.kind = 'L';
    return list;
}

// After an earlier splice the outer ring passes a bridge vertex twice: in A, B, Q, R, S, Q, B, C,
// D the point B stands at 1 and 6. The choice decides between which sides the new bridge is
// inserted; with a single occurrence j is kept.
int PickBridgeVertex(const std::vector<P2>& pts, const HoleBridge& bridge, int j)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].IsEqual(bridge.p))
            at.push_back(i);
    if (at.size() <= 1)
        return j;
    const size_t n = pts.size();
    double best = 180;
    int result = j;
    for (const size_t c : at) {
        const P2& prev = pts[(c + n - 1) % n];
        const P2& next = pts[(c + 1) % n];
        for (const P2& side : {prev, next}) {
            const P2 s1[2] = {bridge.q, pts[c]}, s2[2] = {pts[c], side};
            // Measures how far the turn from q through the vertex to a neighbour is from 180
            // degrees, the smallest value winning: turns of 150 and 200 give 30 and 20, so the
            // second is taken. Values under 1e-7 are left out, and j remains if nothing qualifies.
            const double d = std::fabs(180 - TurnAngle2D(s1, s2) * 180 / 3.141592653589793);
            if (d < best && d >= 1e-7) {
                best = d;
                result = int(c);
            }
        }
    }
    return result;
}
