// The straightforward de-duplicating adders and compaction of d3D_Polygons,
// with linear searches from both ends: the reference that the hashed
// versions must match exactly (tests) and the baseline they are timed
// against (benchmarks).
#pragma once

#include <climits>

#include "geometry/d3D_Polygons.h"

namespace plain {

inline int AddUnique(P3A& list, const P3& p, int limit)
{
    const int i = P3A::FindFromEnds(list, p, limit);
    return i >= 0 ? i : list.Add(p);
}

inline int AddUnique(P2A& list, const P2& p, int limit)
{
    const int i = P2A::FindFromEnds(list, p, limit);
    return i >= 0 ? i : list.Add(p);
}

// As d3D_Polygons::AddFacePoints.
inline void AddFacePoints(d3D_Polygons& s, const P3A& points)
{
    Pi3A face;
    for (const P3& p : points)
        face.Add(Pi3(AddUnique(s.Vertices(), p, INT_MAX), -1, -1));
    s.Faces().Add(face);
    Pi3A& last = s.Faces()[s.GetCount() - 1];
    const int k = AddUnique(s.Normals(), s.GetFacePoints(s.GetCount() - 1).GetAreaVector().Unit(), 1000);
    for (Pi3& c : last)
        c.n = k;
}

// As d3D_Polygons::Compact.
inline void Compact(d3D_Polygons& s)
{
    P3A v, n;
    P2A t;
    Pi3AArray faces;
    Pi2A edges;
    const bool hasV = s.GetVertexCount() > 0, hasN = s.GetNormalCount() > 0, hasT = s.GetTexCoordCount() > 0;
    for (const Pi3A& face : s.Faces()) {
        Pi3A out;
        for (const Pi3& c : face)
            out.Add(Pi3(c.v >= 0 && hasV ? AddUnique(v, s.Vertices().GetAt(c.v), INT_MAX) : -1,
                        c.n >= 0 && hasN ? AddUnique(n, s.Normals().GetAt(c.n), 1000) : -1,
                        c.t >= 0 && hasT ? AddUnique(t, s.TexCoords().GetAt(c.t), 1000) : -1));
        faces.Add(out);
    }
    for (const Pi2& e : s.Edges()) {
        const int a = AddUnique(v, s.Vertices().GetAt(e.a), INT_MAX);
        const int b = AddUnique(v, s.Vertices().GetAt(e.b), INT_MAX);
        edges.Add(Pi2(a, b));
    }
    s.SetVertices(v);
    s.SetNormals(n);
    s.SetTexCoords(t);
    s.SetFaces(faces);
    s.SetEdges(edges);
}

} // namespace plain
