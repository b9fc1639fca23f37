// Holes of a glyph joined to their enclosing contour by zero-width bridges:
// the outer contour runs out along the bridge, once around the hole and
// back, so the pair becomes one contour. 2D (x, y); exact comparisons for
// identity, 1e-7 for position tests.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/PLF.h"
#include "system/P3.h"

// Outline contours: records of kind 'L' with at least 3 points.
bool IsOutlineContour(const PLF_Rec& rec);

// The contours whose normal (x, y, z 0) has z > 0 (counter-clockwise), and
// all other outline contours.
std::pair<PLF_List, PLF_List> SplitByOrientation(const PLF_List& list);
// SplitByOrientation's two counts, without the copies.
std::pair<size_t, size_t> CountByOrientation(const PLF_List& list);
// Exactly one of SplitByOrientation's lists is empty.
bool IsSingleOrientation(const PLF_List& list);

struct HoleSegment {
    P2 s0, s1;
};

// The segments of a sweep with a grid over them, so that a test near a
// triangle or a query segment looks only at the segments whose box meets
// its box, still in list order. Without the grid (scan) every segment is
// visited: the plain form the grid must answer alike.
class HoleSegments {
public:
    HoleSegments() = default;
    HoleSegments(std::vector<HoleSegment> segments, bool grid);

    const std::vector<HoleSegment>& All() const { return m_segments; }
    // The indices, ascending, of the segments whose box may meet the box
    // (minX, minY, maxX, maxY); every index without a grid.
    const std::vector<int>& Near(const Box2& box) const;

private:
    std::vector<HoleSegment> m_segments;
    bool m_grid = false;
    Box2 m_bounds;
    int m_cols = 0, m_rows = 0;
    double m_cellW = 1, m_cellH = 1;
    std::vector<std::vector<int>> m_cells;
    mutable std::vector<int> m_found;
    mutable std::vector<unsigned> m_stamp;
    mutable unsigned m_tick = 0;
};

struct HoleBridge {
    P2 p, q;
    // P and Q differ in x or y.
    bool IsBridge() const { return p.x != q.x || p.y != q.y; }
};

struct HoleHit {
    P2 s0, s1, at;
};

enum class HoleSearch { Grid, Scan };

// Joins every contour lying inside another to it, in sweeps over the list
// (at most max(record count, 5)). A list of fewer than 2 records or of one
// orientation comes back unchanged. Joined holes stay as emptied records
// of kind 0.
PLF_List PLF_Check_hole(const PLF_List& list, HoleSearch search = HoleSearch::Grid);

// One segment per consecutive point pair of every 'L' record (and 'F' with
// faces) of at least 2 points, projected by the plane code (12: x, y).
std::vector<HoleSegment> PLFSegments(const PLF_List& list, int plane, bool faces);

HoleBridge ContourHoleBridge(const HoleSegments& segments, const PLF_Rec& rec);
HoleBridge GetHoleConnect(const HoleSegments& segments, const std::vector<std::vector<P2>>& triangles);
HoleBridge BridgeFromTriangle(const HoleSegments& segments, const P2& a, const P2& b, const P2& c);
bool TriangleHasSegmentEnd(const P2& a, const P2& b, const P2& c, const HoleSegments& segments);
P2 VisibleVertexInTriangle(const HoleSegments& segments, const P2& a, const P2& b, const P2& c);
std::vector<HoleHit> SegmentHits(const HoleSegments& segments, const P2& qs, const P2& qe);
// The hits whose point is near neither end of its segment.
std::vector<HoleHit> SegmentCrossings(const HoleSegments& segments, const P2& qs, const P2& qe);
P2 NearestInnerEnd(const std::vector<HoleHit>& hits, const P2& a, const P2& b, const P2& c);
// The points in reverse order when their polygon does not turn
// counter-clockwise (normal z not above 0).
std::vector<P2> MakeCounterClockwise(const std::vector<P2>& points);
// The outline contours holding a point exactly equal to p (x and y).
std::vector<int> ContoursThroughPoint(const PLF_List& list, const P2& p);
// The ear-clipping triangles of the counter-clockwise points.
std::vector<std::vector<P2>> TriangulatePolygon2D(const std::vector<P2>& points);
// The list with the contour through Q spliced into the one through P; the
// list unchanged unless each lies on exactly one contour and they differ.
PLF_List SpliceHole(const PLF_List& list, const HoleBridge& bridge);
// Which occurrence of P (opened points) takes the hole: j when P occurs at
// most once, else the one whose neighbouring edge turns back most nearly
// along the bridge.
int PickBridgeVertex(const std::vector<P2>& points, const HoleBridge& bridge, int j);
