// The straightforward forms of the searches the mesh export runs over whole
// lists, written as their rules read: the triangulation of one face that
// finds the first equal point with a linear search over the point list, and
// the index-aligned point and texture-coordinate lists found by a linear
// search over every entry appended so far. The reference that the indexed
// forms must match exactly (tests) and the baseline they are timed against
// (benchmarks).
#pragma once

#include <array>
#include <map>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/PointList.h"
#include "geometry/Triangulation.h"

namespace plain {

inline GonsFaceList Face_Triangulate(const Vector3List& points, const GonsFace& face)
{
    GonsFaceList out;
    const size_t m = face.size();
    if (m < 3)
        return out;
    if (m == 3 || (m == 4 && SameCorner(face[3], face[0]))) {
        out.push_back(face);
        return out;
    }
    IndexList polygon;
    std::map<int, GonsCorner> kept;
    for (const GonsCorner& c : face) {
        const int h = FindVector3Fwd(points, Vector3At(points, c.x), -1);
        if (h < 0)
            continue;
        polygon.push_back(h);
        kept[h] = c;
    }
    for (const std::vector<int>& t : TriangulatePolygon(points, polygon))
        if (t.size() == 3)
            out.push_back({kept.at(t[0]), kept.at(t[1]), kept.at(t[2])});
    return out;
}

inline std::vector<std::array<int, 4>> to_pnt_uv(const Gons1& set, Vector3List& points, Vector2List& texCoords)
{
    points.clear();
    texCoords.clear();
    std::vector<std::array<int, 4>> out;
    for (const GonsFace face : set.Faces()) {
        if (face.size() < 3)
            continue;
        std::array<int, 4> f{0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const Vector3<double> p = Vector3At(set.Points(), face[size_t(k)].x);
            const Vector2<double> t = Vector2At(set.TexCoordList(), face[size_t(k)].z);
            int i = FindVertexWithUV(points, texCoords, p, t);
            if (i < 0) {
                points.push_back(p);
                texCoords.push_back(t);
                i = int(points.size()) - 1;
            }
            f[size_t(k)] = i;
        }
        out.push_back(f);
    }
    return out;
}

} // namespace plain
