// The straightforward forms of the shared-corner triangulation: whole-array
// scans for the find-or-add lookups and the face-point mapping, and the
// set conversion built on them. The tests compare the hashed forms with
// these; the benchmarks race them.
#pragma once

#include "geometry/d3D_Polygons.h"
#include "meshio/PolygonsTriangulate.h"
#include "parts/Pgon.h"

namespace shared_corners_reference {

inline int FindOrAddPoint(P3A& V, const P3& p)
{
    for (int j = 0; j < V.GetSize(); ++j)
        if (V.GetAt(j) == p)
            return j;
    return V.Add(p);
}

inline bool SameTex(const P2& a, const P2& b) { return a.x == b.x && a.y == b.y; }

inline int FindOrAddPointNormal(P3A& V, P3A& N, const P3& p, const P3& n)
{
    if (V.GetSize() != N.GetSize())
        return 0;
    for (int j = 0; j < V.GetSize(); ++j)
        if (V.GetAt(j) == p && N.GetAt(j) == n)
            return j;
    N.Add(n);
    return V.Add(p);
}

inline int FindOrAddPointTexCoord(P3A& V, P2A& T, const P3& p, const P2& t)
{
    if (V.GetSize() != T.GetSize())
        return 0;
    for (int j = 0; j < V.GetSize(); ++j)
        if (V.GetAt(j) == p && SameTex(T.GetAt(j), t))
            return j;
    T.Add(t);
    return V.Add(p);
}

inline int FindOrAddPointNormalTexCoord(P3A& V, P3A& N, P2A& T, const P3& p, const P3& n, const P2& t)
{
    if (V.GetSize() != N.GetSize() || V.GetSize() != T.GetSize())
        return 0;
    for (int j = 0; j < V.GetSize(); ++j)
        if (V.GetAt(j) == p && N.GetAt(j) == n && SameTex(T.GetAt(j), t))
            return j;
    N.Add(n);
    T.Add(t);
    return V.Add(p);
}

// The first face point exactly equal to p; -1 when none.
inline int FirstEqualPoint(const P3A& points, const P3& p)
{
    for (int j = 0; j < points.GetSize(); ++j)
        if (points.GetAt(j) == p)
            return j;
    return -1;
}

// The triangles of a face of four points or more as the scan maps the
// division's pieces (pieces that do not map whole left out), corners (i, i, i)
// with the normal and texture indices as TriangulateFaceCorners gives them.
inline Pi3AArray DividedByScan(const P3A& points, bool normals, bool texCoords)
{
    Pi3AArray out;
    Pgon pgon(points);
    pgon.Divide(Pgon::kTriangles);
    P3A piece;
    for (int k = 0; k < pgon.GetPieceCount(); ++k) {
        if (!pgon.GetPiece(k, piece) || piece.GetSize() != 3)
            continue;
        Pi3A triangle;
        for (int c = 0; c < 3; ++c) {
            const int i = FirstEqualPoint(points, piece.GetAt(c));
            if (i < 0)
                break;
            triangle.Add(Pi3(i, normals ? i : -1, texCoords ? i : -1));
        }
        if (triangle.GetSize() == 3)
            out.Add(triangle);
    }
    return out;
}

// Polygons_Triangulate with the scans: the same faces and corners (the
// face's triangles from TriangulateFaceCorners itself), the shared arrays
// kept parallel the same way.
inline d3D_Polygons Triangulate(d3D_Polygons set)
{
    d3D_Polygons result;
    if (set.GetCount() == 0)
        return result;
    Pi3AArray faces;
    Pi2A edges;
    P3A normals;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, &edges, &normals, &texCoords);
    P3A V, N;
    P2A T;
    Pi3AArray F;
    bool usesN = false, usesT = false;
    auto pad = [&](int count) {
        while (usesN && N.GetSize() < count)
            N.Add(P3());
        while (usesT && T.GetSize() < count)
            T.Add(P2());
    };
    for (int f = 0; f < faces.GetSize(); ++f) {
        P3A fp, fn;
        P2A ft;
        bool allN = true, allT = true;
        for (const Pi3& c : faces[f]) {
            if (c.v < 0)
                continue;
            fp.Add(vertices.GetAt(c.v));
            allN = allN && c.n >= 0;
            allT = allT && c.t >= 0;
            if (c.n >= 0)
                fn.Add(normals.GetAt(c.n));
            if (c.t >= 0)
                ft.Add(texCoords.GetAt(c.t));
        }
        if (!allN)
            fn.RemoveAll();
        if (!allT)
            ft.RemoveAll();
        Pi3AArray tris;
        if (!TriangulateFaceCorners(fp, fn, ft, tris))
            continue;
        usesN = usesN || !fn.IsEmpty();
        usesT = usesT || !ft.IsEmpty();
        pad(V.GetSize());
        for (int k = 0; k < tris.GetSize(); ++k) {
            Pi3A tri;
            for (const Pi3& c : tris[k]) {
                const P3 p = fp.GetAt(c.v);
                int i;
                if (c.n < 0 && c.t < 0)
                    i = FindOrAddPoint(V, p);
                else if (c.t < 0)
                    i = FindOrAddPointNormal(V, N, p, fn.GetAt(c.n));
                else if (c.n < 0)
                    i = FindOrAddPointTexCoord(V, T, p, ft.GetAt(c.t));
                else
                    i = FindOrAddPointNormalTexCoord(V, N, T, p, fn.GetAt(c.n), ft.GetAt(c.t));
                tri.Add(Pi3(i, c.n < 0 ? -1 : i, c.t < 0 ? -1 : i));
                pad(V.GetSize());
            }
            F.Add(tri);
        }
    }
    result.Vertices() = V;
    for (const Pi2& e : edges)
        result.AddEdge(vertices.GetAt(e.a), vertices.GetAt(e.b));
    pad(result.GetVertexCount());
    result.Normals() = N;
    result.TexCoords() = T;
    result.Faces() = F;
    return result;
}

} // namespace shared_corners_reference
