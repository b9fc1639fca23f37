// The straightforward passes over polygon sets and outlines, written as
// plainly as their rules read: the de-duplicating adders and compaction of
// d3D_Polygons with linear searches from both ends, ear clipping that
// rescans the whole work outline on every try, and crease-angle vertex
// normals that look at every face listed at a vertex. They are the
// reference that the library's indexed passes must match exactly (tests)
// and the baseline they are timed against (benchmarks).
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "geometry/Normals.h"
#include "geometry/Triangulation.h"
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
    const auto in = [](int i, int count) { return i >= 0 && i < count; };
    for (const Pi3A& face : s.Faces()) {
        Pi3A out;
        for (const Pi3& c : face)
            out.Add(Pi3(in(c.v, s.GetVertexCount()) ? AddUnique(v, s.Vertices().GetAt(c.v), INT_MAX) : -1,
                        in(c.n, s.GetNormalCount()) ? AddUnique(n, s.Normals().GetAt(c.n), 1000) : -1,
                        in(c.t, s.GetTexCoordCount()) ? AddUnique(t, s.TexCoords().GetAt(c.t), 1000) : -1));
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

// As EarClipOutline, on a work list rescanned by every test of every try.
inline EarCut EarClipOutline(const Vector2List& points, const IndexList& outline)
{
    const bool closed = outline.size() >= 4 && outline.front() == outline.back();
    const auto at = [&](int i) {
        const Vector2<double> p = Vector2At(points, i);
        return P2(p.x, p.y);
    };
    IndexList w = outline;
    EarCut cut;
    for (size_t tries = 0; tries < 3 * w.size(); ++tries) {
        if (w.size() > 2)
            w = RemoveSpikes(w);
        if (w.size() <= 2)
            continue;
        const int a = w[0], b = w[1], c = w[2];
        if (a == b) {
            w.erase(w.begin() + 1);
        } else if (b == c) {
            w.erase(w.begin() + 2);
        } else if (c == a) {
            w.erase(w.begin() + 1);
        } else if (CornerIsConvex(at(a), at(b), at(c)) && !EarContainsPoint(points, w) && !HasReversedTriple(w) &&
                   !DiagonalCrosses(points, w)) {
            cut.triangles.push_back({a, b, c});
            tries = 0;
            w.erase(w.begin() + 1);
        }
        if (w.size() <= 2)
            continue;
        // One turn; a closed outline stays closed.
        if (closed)
            w.pop_back();
        std::rotate(w.begin(), w.begin() + 1, w.end());
        if (closed)
            w.push_back(w.front());
    }
    cut.rest = w;
    return cut;
}

// As EarClipOutline on a ring (cyclic), on a work list rescanned by every
// test of every try: its triples and spikes wrap round.
inline EarCut EarClipRing(const Vector2List& points, const IndexList& ring)
{
    const auto at = [&](int i) {
        const Vector2<double> p = Vector2At(points, i);
        return P2(p.x, p.y);
    };
    const auto entry = [](const IndexList& w, size_t i) { return w[i % w.size()]; };
    const auto hasSpike = [&](const IndexList& w) {
        for (size_t i = 0; i < w.size(); ++i)
            if (entry(w, i + w.size() - 1) == entry(w, i + 1))
                return true;
        return false;
    };
    const auto reversedTriple = [&](const IndexList& w) {
        for (size_t i = 0; i < w.size() && w.size() >= 4; ++i)
            if (entry(w, i + w.size() - 1) == w[2] && w[i] == w[1] && entry(w, i + 1) == w[0])
                return true;
        return false;
    };
    IndexList w = ring;
    EarCut cut;
    for (size_t tries = 0; tries < 3 * w.size(); ++tries) {
        if (w.size() > 2 && hasSpike(w))
            w = RemoveRingSpikes(w);
        if (w.size() <= 2)
            continue;
        const int a = w[0], b = w[1], c = w[2];
        if (a == b || c == a) {
            w.erase(w.begin() + 1);
        } else if (b == c) {
            w.erase(w.begin() + 2);
        } else if (CornerIsConvex(at(a), at(b), at(c)) &&
                   (w.size() < 4 || (!EarContainsPoint(points, w) && !reversedTriple(w) && !DiagonalCrosses(points, w)))) {
            cut.triangles.push_back({a, b, c});
            tries = 0;
            w.erase(w.begin() + 1);
        }
        if (w.size() > 2)
            std::rotate(w.begin(), w.begin() + 1, w.end());
    }
    cut.rest = w;
    return cut;
}

// As d3D_Pgons1::CalcVertexNormals: a face list per vertex, and for every
// corner a scan of every listed face for its corners at the vertex.
inline d3D_Pgons1 CalcVertexNormals(const d3D_Pgons1& s, double angle)
{
    const bool flat = angle <= 0 || angle >= 180;
    const double limit = std::cos((angle + 0.1) * M_PI / 180);
    d3D_Pgons1 c = s;
    if (c.GetCount() == 0)
        return c;
    Pi3AArray faces;
    const P3A vertices = c.GetAll(&faces);
    std::map<int, std::vector<int>> facesAt;
    std::vector<P3> area(size_t(faces.GetSize()));
    int k = 0;
    for (int i = 0; i < faces.GetSize(); ++i) {
        P3A points;
        for (Pi3& corner : faces[i]) {
            points.Add(vertices.GetAt(corner.v));
            facesAt[corner.v].push_back(i);
            corner.n = k++;
        }
        area[size_t(i)] = points.GetAreaVector();
    }
    std::vector<P3> normals(static_cast<size_t>(k));
    if (flat) {
        normals = area;
        for (int i = 0; i < faces.GetSize(); ++i)
            for (Pi3& corner : faces[i])
                corner.n = i;
    }
    const auto compatible = [limit](const P3& e, const P3& j) {
        return (e.DirectionClass() == j.DirectionClass() || e.AxisCode() == j.AxisCode()) &&
               P3::CosAngle(e, j) >= limit;
    };
    for (int i = 0; i < faces.GetSize() && !flat; ++i) {
        const P3& e = area[size_t(i)];
        for (const Pi3& corner : faces[i]) {
            P3& own = normals[size_t(corner.n)];
            for (const int other : facesAt[corner.v])
                for (const Pi3& oc : faces[other])
                    if (oc.v == corner.v && compatible(e, area[size_t(other)])) {
                        own = own + area[size_t(other)];
                        normals[size_t(oc.n)] = normals[size_t(oc.n)] + e;
                    }
            if (own == P3())
                own = e;
        }
    }
    P3A out;
    for (const P3& n : normals)
        out.Add(n.Unit());
    c.SetNormals(out);
    c.SetFaces(faces);
    return c;
}

} // namespace plain

// A set over the points with one face per index list, each corner
// (index, -1, texCoord); no normals.
inline d3D_Pgons1 SetOfFaces(const std::vector<P3>& points, const std::vector<std::vector<int>>& faces,
                             int texCoord = -1)
{
    d3D_Pgons1 s;
    P3A v;
    for (const P3& p : points)
        v.Add(p);
    s.SetVertices(v);
    for (const auto& f : faces) {
        Pi3A face;
        for (const int i : f)
            face.Add(Pi3(i, -1, texCoord));
        s.AddFace(face);
    }
    return s;
}
