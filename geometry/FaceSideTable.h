// The faces running each directed side of a finished face list whose
// corners are numbered 0 .. vertices - 1: built once, the sides grouped by
// their start in two flat arrays (a fraction of a hashed index's memory).
#pragma once

#include <cstddef>
#include <vector>

class Face;

class FaceSideTable {
public:
    // Sides with an end outside 0 .. vertices - 1 are left out.
    FaceSideTable(const Face* faces, int count, int vertices);

    // As FaceA::FindFacesOfSide on the same list, with the calling thread's
    // remembered start moved the same way.
    bool FindFacesOfSide(int a, int b, int& forward, int& reverse) const;
    // The first face at or after start having the side a -> b, else the
    // first face of all having it; -1 when none.
    int FirstFrom(int a, int b, int start) const;

private:
    // The sides starting at vertex a: m_sides[m_begin[a] .. m_begin[a + 1]),
    // ordered by end, then face.
    std::vector<size_t> m_begin;
    struct Side {
        int end;
        int face;
    };
    static bool SideBefore(const Side& x, const Side& y) { return x.end != y.end ? x.end < y.end : x.face < y.face; }
    std::vector<Side> m_sides;
};
