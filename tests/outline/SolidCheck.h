// Closure and Euler characteristic of a solid given as 'F' records.
#pragma once

#include <map>
#include <set>
#include <tuple>

#include "geometry/PLF.h"

using Vertex = std::tuple<double, double, double>;

struct SolidCount {
    // Directed edges used other than once, or whose reverse is not used once.
    int openEdges = 0;
    int vertices = 0, edges = 0, faces = 0;
    int Euler() const { return vertices - edges + faces; }
};

inline Vertex VertexOf(const Vector4<double>& p) { return {p.x, p.y, p.z == 0 ? 0.0 : p.z}; }

// Each face is read as a ring (a closing repeat of the first point dropped).
inline SolidCount CountSolid(const PLF_Sets& sets)
{
    std::map<std::pair<Vertex, Vertex>, int> directed;
    std::set<Vertex> vertices;
    SolidCount c;
    for (const PLF_List& list : sets)
        for (const PLF_Rec& r : list) {
            if (r.points.size() < 3)
                continue;
            size_t n = r.points.size();
            if (SameDouble4(r.points.front(), r.points.back()))
                --n;
            ++c.faces;
            for (size_t i = 0; i < n; ++i) {
                const Vertex a = VertexOf(r.points[i]), b = VertexOf(r.points[(i + 1) % n]);
                vertices.insert(a);
                ++directed[{a, b}];
            }
        }
    std::set<std::pair<Vertex, Vertex>> undirected;
    for (const auto& [e, count] : directed) {
        const auto back = directed.find({e.second, e.first});
        if (count != 1 || back == directed.end() || back->second != 1)
            ++c.openEdges;
        undirected.insert(std::min(e, std::make_pair(e.second, e.first)));
    }
    c.vertices = int(vertices.size());
    c.edges = int(undirected.size());
    return c;
}
