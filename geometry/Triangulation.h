// Ear-clipping triangulation of polygons in the plane (Poly_1_2D) and in
// space (Poly_1), the outline tests it is built from, and the extents of the
// curve sets of text outlines.
//
// An outline is a list of indices into the polygon's point list; it may
// repeat indices, so a polygon with holes arrives as one outline that runs
// out to each hole along a cut and back along the same cut. Triangles come
// back as index triples into the caller's point list, in the orientation of
// the outline. An index that names no point reads as the zero point.
#pragma once

#include <array>
#include <vector>

#include "geometry/PointList.h"

using IndexList = std::vector<int>;
using TriangleList = std::vector<std::vector<int>>;

// A polygon in the plane.
class Poly_1_2D {
public:
    Poly_1_2D() = default;
    Poly_1_2D(Vector2List points, IndexList indices) : m_points(std::move(points)), m_indices(std::move(indices)) {}
    // The outline through the points in order; exactly equal points are
    // stored once, so a last point equal to the first closes the outline.
    static Poly_1_2D Poly_1_2D_Points(const Vector2List& outline);

    Vector2List GetPoints() const { return m_points; }
    IndexList GetIndices() const { return m_indices; }
    // Appends to the point list only; true.
    bool AddPoint(const Vector2<double>& p);
    // Ear clipping. A clockwise outline is cut in reversed order and its
    // triangles turned back, so they keep the outline's orientation. The rest
    // of an outline that ear cutting cannot finish is cut by CutStalledOutline;
    // when the triangles then cover more or less than the outline (ears cut
    // before the stall overlap), the whole outline is. *simple (when given)
    // is false when the last of these needed its fan.
    TriangleList Triangulate(bool* simple = nullptr) const;

private:
    Vector2List m_points;
    IndexList m_indices;
};

// A polygon in space, cut in the plane of its outline.
class Poly_1 {
public:
    Poly_1() = default;
    Poly_1(Vector3List points, IndexList indices) : m_points(std::move(points)), m_indices(std::move(indices)) {}

    Vector3List GetPoints() const { return m_points; }
    IndexList GetIndices() const { return m_indices; }
    // Twice the area vector of the outline, along the normal of a
    // counter-clockwise outline. Pairs with an index that names no point are
    // left out; when the first index names no point (or there is no index)
    // the points in list order are taken as the outline.
    Vector3<double> GetNormal() const;
    // The closed outline mapped into the frame that looks at it from the side
    // of its normal, then cut as a Poly_1_2D (same flag).
    TriangleList Triangulate(bool* simple = nullptr) const;

private:
    Vector3List m_points;
    IndexList m_indices;
};

TriangleList TriangulatePolygon(const Vector3List& points, const IndexList& outline, bool* simple = nullptr);

// Every point as the column (x, y, z, 1) times the row-major 4 x 4 matrix;
// the first three results.
Vector3List TransformVector3List(const std::array<double, 16>& matrix, const Vector3List& points);
// The same, each point replaced where it stands.
void TransformVector3ListInPlace(const std::array<double, 16>& matrix, Vector3List& points);

// True when p lies strictly inside the triangle (not on a side or corner,
// 1e-7 tolerance); false for a degenerate triangle.
bool PointInTriangle2D(const Vector2<double>& p, const Vector2<double>& a, const Vector2<double>& b,
                       const Vector2<double>& c);

// The first test of an ear at b: a strict left turn from a-b to b-c (inner
// angle strictly between 0 and 180 degrees), and no corner on the segment
// of the other two (1e-7 tolerance).
bool CornerIsConvex(const P2& a, const P2& b, const P2& c);

// The tests of one ear try on a work outline W, whose first three entries
// are the candidate triangle; each is false for fewer than four entries.
// Another outline point (index other than the three) inside or on the triangle.
bool EarContainsPoint(const Vector2List& points, const IndexList& w);
// The three first entries occur again in reverse order.
bool HasReversedTriple(const IndexList& w);
// An outline edge that touches neither W[0] nor W[2] meets the diagonal W[0]-W[2].
bool DiagonalCrosses(const Vector2List& points, const IndexList& w);
// W with cut spikes at its ends and back-and-forth spikes (x, e, x) removed.
IndexList RemoveSpikes(const IndexList& w);
// W read as a ring (no closing repeat) without repeated neighbours and
// spikes (x, e, x), taken away until none is left, across the seam too;
// empty when fewer than three entries remain.
IndexList RemoveRingSpikes(const IndexList& w);

// The ear-cutting pass alone, on the outline in its own orientation: the
// ears in cutting order and the work outline left when no ear was found in
// three rounds (two entries or fewer when the outline was used up). The
// outline is kept as a ring with a count of its triples and grids of its
// points and edges, so a try looks only near the candidate ear; the result
// is that of rescanning the whole work list on every try.
// With cyclic, the outline is read as a ring without a closing repeat and
// the spike and reversed-triple tests look across the seam as well.
struct EarCut {
    TriangleList triangles;
    IndexList rest;
};
EarCut EarClipOutline(const Vector2List& points, const IndexList& outline, bool cyclic = false);

// Cuts a counter-clockwise outline on which EarClipOutline stalled, or the
// rest it left, appending to triangles: entries at exactly equal points are
// merged into one index (the first of the list at that point), repeats and
// spikes dropped, the ring cut with the cyclic tests; then local
// self-intersections (a-p crossing q-b in a run a, p, q, b) are cut off and
// the ring split along a diagonal that lies inside it and meets no edge, each
// part cut again. What remains after that, or once a budget of n log n steps
// is spent, is closed with a fan that keeps only counter-clockwise
// triangles. No triangle turns clockwise; for a simple or weakly simple
// outline none overlaps another and they cover the outline. False when the
// fan was needed.
bool CutStalledOutline(const Vector2List& points, const IndexList& outline, TriangleList& triangles);

// A curve of a text outline: control points and one value the extent ignores.
struct OutlineCurve {
    Double4List points;
    int tag = 0;
};
using CurveSet = std::vector<OutlineCurve>;

// Box over the curves' boxes, skipping boxes that are all zero; the zeroed
// box when none is left.
Box3 BoundsOfCurveSet(const CurveSet& curves);
Box3 BoundsOfCurveSets(const std::vector<CurveSet>& sets);
