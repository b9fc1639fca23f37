// Hashed indexes over a part's face and edge lists (kept by FaceA and EdgeA
// through IndexCache.h): the faces running each directed side, and the first
// edge joining each pair of vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/FlatMap.h"

class Face;
class Edge1;

// Directed side (a, b) to the ascending list of faces whose corner cycle
// runs from a to b (each face once).
class FaceSideIndex {
public:
    void Append(const Face* faces, int from, int to);
    // The first face at or after start having the side, else the first face
    // of all having it; -1 when none.
    int FirstFrom(int a, int b, int start) const;

private:
    // The lowest face and the list of the later ones in m_more (-1: none).
    struct Faces {
        int first;
        int more;
    };
    FlatMap64<Faces> m_sides;
    std::vector<std::vector<int>> m_more;
};

// Unordered vertex pair to the first edge joining it.
class EdgePairIndex {
public:
    void Append(const Edge1* edges, int from, int to);
    // -1 when no edge joins a and b.
    int Find(int a, int b) const;

private:
    FlatMap64<int> m_first;
};
