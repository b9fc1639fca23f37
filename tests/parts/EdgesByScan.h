// The edge generation done the straightforward way, with plain scans: each
// face side looks for its partner among all later sides, each known-edge
// test, face edge link and point edge list scans the edge list, and the
// face links of added edges come from the plain two-round face scan. The
// tests compare Parts::MakeEdges with it and the benchmark races it.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>

#include "parts/Parts.h"

namespace edges_by_scan {

// Derives a part's edges from its lines and faces with nested loops. MakeEdges turns face sides
// into provisional edges, pairs those running in opposite directions, discards the ones the part
// already has and adds the rest through AddEdge. MakeFaceEdgeLinks and MakePointEdgeLists come
// last because they store indices into the finished edge list. An edge whose kind is kEmptied is a
// hole that the loops skip, so entries can be dropped without shifting the others.
constexpr int kEmptied = '-';

// Parts::AddEdge with the face links searched by the plain scan.
inline void AddEdge(Parts& part, const P3& start, const P3& end, int kind, int face1, int face2, int attr)
{
    // Vertex indices from this count on were appended by this call, so no existing face can use
    // them and the face search is skipped.
    const int before = part.m_vertices.GetSize();
    Edge1 edge;
    edge.m_vertex1 = part.AddVertex(start, 1);
    edge.m_vertex2 = part.AddVertex(end, 1);
    if ((face1 == -1 || face2 == -1) && edge.m_vertex1 < before && edge.m_vertex2 < before)
        part.m_faces.FindFacesOfSideByScan(edge.m_vertex1, edge.m_vertex2, face1, face2);
    edge.m_kind = kind;
    edge.m_face1 = face1;
    edge.m_face2 = face2;
    edge.m_flag = attr;
    edge.m_extra = -1;
    part.m_edges.Add(edge);
}

inline void Empty(Edge1& e)
{
    e = Edge1();
    e.m_kind = kEmptied;
}

// Fills only the missing links. Each face is edited as a copy and written back only if a link was
// found, so a face without matches keeps its edge list as it was.
inline void MakeFaceEdgeLinks(Parts& part)
{
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        Face face = part.GetFace(i);
        const int n = int(face.m_vertices.GetSize());
        if (n < 2)
            continue;
        bool stored = false;
        for (int j = 0; j < n; ++j) {
            const int entry = j < face.m_edges.GetSize() ? face.m_edges[j] : -1;
            const int a = face.m_vertices[j], b = face.m_vertices[(j + 1) % n];
            if (entry >= 0 || a == b)
                continue;
            const int k = part.m_edges.FindByScan(a, b);
            if (k < 0)
                continue;
            // The list is padded with -1 up to one entry per corner so that index j exists before
            // it is assigned.
            while (face.m_edges.GetSize() < n)
                face.m_edges.Add(-1);
            face.m_edges[j] = k;
            stored = true;
        }
        if (stored)
            part.SetFace(i, face);
    }
}

inline void MakePointEdgeLists(Parts& part)
{
    for (int i = 0; i < part.GetPoint2Count(); ++i) {
        const Point old = part.GetPoint2(i);
        // Starting from a new Point discards the old edge list, so a repeated run does not collect
        // the same edges twice.
        Point point;
        point.m_vertex = old.m_vertex;
        point.m_value = old.m_value;
        for (int k = 0; k < part.GetEdgeCount(); ++k) {
            const Edge1 e = part.GetEdge(k);
            if (e.m_vertex1 == old.m_vertex || e.m_vertex2 == old.m_vertex)
                point.m_edges.Add(k);
        }
        part.SetPoint2(i, point);
    }
}

inline void MakeEdges(Parts& part)
{
    // Lines become edges only while the part has none; a later call finds edges and does not add
    // them again.
    if (part.GetEdgeCount() == 0)
        for (int i = 0; i < part.GetLineCount(); ++i)
            AddEdge(part, part.GetLineStart(i), part.GetLineEnd(i), 'l', -1, -1, 1);

    // Faces without area get an entry too, which keeps this list indexed by face number.
    P3A normals;
    for (int i = 0; i < part.GetFaceCount(); ++i)
        normals.Add(part.GetFacePolygon(i).GetAreaVector().Unit());

    EdgeA work;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        if (normals.GetAt(i).IsNear(P3()))
            continue;
        const Face face = part.GetFace(i);
        const int n = int(face.m_vertices.GetSize());
        for (int j = 0; j < n; ++j) {
            Edge1 e;
            e.m_vertex1 = face.m_vertices[j % n];
            e.m_vertex2 = face.m_vertices[(j + 1) % n];
            e.m_kind = 'D';
            e.m_face1 = i;
            if (e.m_vertex1 != e.m_vertex2)
                work.Add(e);
        }
    }

    for (int t = 0; t < work.GetSize(); ++t) {
        Edge1& e = work.At(t);
        if (e.m_kind == kEmptied)
            continue;
        for (int u = t + 1; u < work.GetSize(); ++u) {
            Edge1& r = work.At(u);
            // Neighbouring faces wound the same way run along their common side in opposite
            // directions. If face 0 has 1 to 2 and face 3 has 2 to 1, one edge with faces 0 and 3
            // remains. Sides running in the same direction are not paired.
            if (r.m_kind != kEmptied && r.m_vertex1 == e.m_vertex2 && r.m_vertex2 == e.m_vertex1) {
                e.m_face2 = r.m_face1;
                Empty(r);
                break;
            }
        }
    }

    EdgeA kept;
    for (int t = 0; t < work.GetSize(); ++t)
        if (work.GetAt(t).m_kind != kEmptied)
            kept.Add(work.GetAt(t));
    for (int t = 0; t < kept.GetSize(); ++t)
        if (part.m_edges.FindByScan(kept.GetAt(t).m_vertex1, kept.GetAt(t).m_vertex2) >= 0)
            Empty(kept.At(t));

    for (int t = 0; t < kept.GetSize(); ++t) {
        const Edge1 e = kept.GetAt(t);
        if (e.m_kind == kEmptied)
            continue;
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
        // hence the clamp.
        const double x = std::clamp(normals.At(e.m_face1).Dot(normals.At(e.m_face2)), -1.0, 1.0);
        const double angle = std::fabs(std::acos(x)) * 180.0 / std::numbers::pi;
        // Parallel normals give a dot product of 1, an angle of 0 and 'e'. Normals 20 degrees
        // apart give 'h', and perpendicular ones give 90 degrees and 'N', which also adds a line.
        const int kind = angle < 1e-7 ? 'e' : angle < 30.0 ? 'h' : 'N';
        const P3 start = part.GetVertex(e.m_vertex1), end = part.GetVertex(e.m_vertex2);
        AddEdge(part, start, end, kind, e.m_face1, e.m_face2, 0);
        if (kind == 'N')
            part.AddLine(start, end);
    }
    MakeFaceEdgeLinks(part);
    MakePointEdgeLists(part);
}

} // namespace edges_by_scan
