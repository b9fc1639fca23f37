// The subdivision's lookups done the plain way, as references for the
// hashed ones: the copy of second points by a backward scan of the positions
// copied so far and of edges with a flag table of vertex pairs, the edge and
// vertex moves by scanning every edge midpoint and every second point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "parts/Parts.h"

namespace ccs_scans {

// Rewrites the faces of one part by looking their corners up in another, with nested loops.
// EdgeMoveByScan and VertexMoveByScan replace polygon corners in place, gather the new faces in r
// and the new edges in h, and pass both to CopyByScan. That adds the distinct second points and
// edges of h to a copy of r and has MakeEdges complete the result. The moves test vertex indices
// read from the list elements with IsVertex before matching on them, as unset links are stored as
// -1.
inline bool IsVertex(const Parts& p, int v) { return v >= 0 && v < p.GetVertexCount(); }

inline P3 Mid(const P3& a, const P3& b)
{
    // EdgeMoveByScan compares this result with a corner by ==, so a midpoint formula that rounds
    // differently could stop matching.
    const P3 s = a + b;
    return {s.x / 2, s.y / 2, s.z / 2};
}

// Table: the flag table of (vertex count)^2 entries. Hashed: a set of pairs,
// for parts whose table would not fit in memory.
enum class PairFlags { Table, Hashed };

// Repeats are looked for only among the elements of other, never against those already in source.
// The faces of other are not taken over.
inline Parts CopyByScan(const Parts& source, const Parts& other, PairFlags pairs = PairFlags::Table)
{
    Parts result(source);
    std::vector<P3> copied;
    for (int k = 0; k < other.GetPoint2Count(); ++k) {
        const P3 p = other.GetPoint2Pos(k);
        bool seen = false;
        for (size_t j = copied.size(); j-- > 0 && !seen;)
            seen = copied[j] == p;
        if (!seen) {
            // The first second point at a position supplies the value; later ones at the same
            // position are dropped with theirs.
            result.AddPoint2(p, other.Points2().GetData()[k].m_value);
            copied.push_back(p);
        }
    }
    const size_t n = size_t(other.GetVertexCount());
    std::vector<bool> table(pairs == PairFlags::Table ? n * n : 0);
    std::unordered_set<uint64_t> set;
    // The key a * n + b is unique because b stays below n: with n = 10 the pair (2, 7) gives 27
    // and (7, 2) gives 72. The edges of other must therefore name its own vertices, since the
    // casts to size_t check nothing.
    auto flagged = [&](size_t a, size_t b) { return pairs == PairFlags::Table ? bool(table[a * n + b]) : set.count(a * n + b) > 0; };
    auto flag = [&](size_t a, size_t b) {
        if (pairs == PairFlags::Table)
            table[a * n + b] = true;
        else
            set.insert(a * n + b);
    };
    for (int i = 0; i < other.GetEdgeCount(); ++i) {
        const Edge1& e = other.m_edges.GetData()[i];
        const size_t a = size_t(e.m_vertex1), b = size_t(e.m_vertex2);
        if (flagged(a, b) || flagged(b, a))
            continue;
        result.AddEdge(other.GetEdgeStart(i), other.GetEdgeEnd(i), e.m_kind, -1, -1, e.m_flag);
        flag(a, b);
        flag(b, a);
    }
    result.MakeEdges();
    return result;
}

inline Parts EdgeMoveByScan(const Parts& m, const Parts& d, PairFlags pairs = PairFlags::Table)
{
    Parts r, h;
    for (int i = 0; i < d.GetFaceCount(); ++i) {
        P3A polygon = d.GetFacePolygon(i);
        for (P3& p : polygon)
            for (int e = 0; e < m.GetEdgeCount(); ++e) {
                const Edge1& edge = m.m_edges.GetData()[e];
                if (!IsVertex(m, edge.m_vertex1) || !IsVertex(m, edge.m_vertex2) ||
                    Mid(m.GetVertex(edge.m_vertex1), m.GetVertex(edge.m_vertex2)) != p)
                    continue;
                // A usable m_extra is the vertex the midpoint moves to, and both halves of the
                // edge are recorded towards it. Without one the corner keeps its place.
                if (IsVertex(m, edge.m_extra)) {
                    p = m.GetVertex(edge.m_extra);
                    const int kind = edge.m_flag ? 'N' : 'h';
                    h.AddEdge(m.GetVertex(edge.m_vertex1), p, kind, -1, -1, edge.m_flag);
                    h.AddEdge(m.GetVertex(edge.m_vertex2), p, kind, -1, -1, edge.m_flag);
                }
                // The first edge with this midpoint ends the search even when it moved nothing.
                // Going on would compare the remaining edges with the already moved p.
                break;
            }
        r.AddFace(polygon, d.m_faces.GetData()[i].m_attr);
    }
    return CopyByScan(r, h, pairs);
}

inline Parts VertexMoveByScan(const Parts& m, const Parts& e, PairFlags pairs = PairFlags::Table)
{
    Parts r, h;
    for (int i = 0; i < e.GetFaceCount(); ++i) {
        P3A polygon = e.GetFacePolygon(i);
        const int n = polygon.GetSize();
        if (n < 3)
            continue;
        for (P3& p : polygon) {
            int attr = 0;
            for (int k = 0; k < m.GetPoint2Count(); ++k) {
                const Point& pt = m.Points2().GetData()[k];
                // Corners are matched by position because e and m number their vertices
                // separately.
                if (IsVertex(m, pt.m_vertex) && m.GetVertex(pt.m_vertex) == p) {
                    p = m.GetVertex(pt.m_extra);
                    attr = pt.m_value;
                    break;
                }
            }
            // Corners shared by several faces arrive here repeatedly; the first arrival fixes the
            // attribute of the second point.
            bool present = false;
            for (int k = 0; k < r.GetPoint2Count() && !present; ++k)
                present = r.GetVertex(r.Points2().GetData()[k].m_vertex) == p;
            if (!present)
                r.AddPoint2(p, attr);
        }
        const Face& face = e.m_faces.GetData()[i];
        r.AddFace(polygon, face.m_attr);
        const P3* points = std::as_const(polygon).GetData();
        // Entry j belongs to the side from corner j to the next, wrapping at the end: with n = 4,
        // side 3 runs from corner 3 to corner 0. The polygon is already rewritten, so the edges
        // get the moved positions.
        for (int j = 0; j < std::min(int(face.m_edges.GetSize()), n); ++j) {
            const int entry = face.m_edges[j];
            if (entry >= 0 && entry < e.GetEdgeCount()) {
                const Edge1& edge = e.m_edges.GetData()[entry];
                h.AddEdge(points[j], points[(j + 1) % n], edge.m_kind, -1, -1, edge.m_flag);
            }
        }
    }
    return CopyByScan(r, h, pairs);
}

} // namespace ccs_scans
