// A spatial index of the vertices of a layout's placed parts, for finding the
// first vertex (in part and vertex order) near a point. Cells are cubes of
// the nearness tolerance (1e-7), so a point's near vertices lie in the few
// cells around it; the order of the entries within a cell is the order they
// were added in.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "system/P3.h"

class PlacedVertexIndex {
public:
    // The tolerance of nearness: below it on every axis (P3::IsNear).
    static constexpr double kNear = 1e-7;

    // Adds vertex `vertex` of part `part` at `pos`. Entries must come in
    // ascending (part, vertex) order. A point with a coordinate that is not
    // finite is near nothing and is not kept.
    void Add(int part, int vertex, const P3& pos);

    // The first entry in (part, vertex) order whose point is near `pos` and
    // whose part `accept` takes: true with part and vertex set; false (both
    // unchanged) when there is none. `accept(part)` is asked only of parts
    // with a near vertex.
    template <typename Accept> bool FindFirst(const P3& pos, Accept accept, int& part, int& vertex) const;

    std::size_t GetCount() const { return m_count; }

private:
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        int part;
        int vertex;
        P3 pos;
    };
    // The cell of a coordinate: monotone in the coordinate, saturated far out.
    static int64_t Cell(double v);

    std::unordered_map<Key, std::vector<Entry>, KeyHash> m_cells;
    std::size_t m_count = 0;
};

template <typename Accept>
bool PlacedVertexIndex::FindFirst(const P3& pos, Accept accept, int& part, int& vertex) const
{
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z))
        return false;
    // A near coordinate lies strictly between pos - kNear and pos + kNear;
    // rounded to doubles these bounds still enclose it, and Cell is monotone,
    // so the near vertices are in the cells between the bounds' cells.
    const int64_t x0 = Cell(pos.x - kNear), x1 = Cell(pos.x + kNear);
    const int64_t y0 = Cell(pos.y - kNear), y1 = Cell(pos.y + kNear);
    const int64_t z0 = Cell(pos.z - kNear), z1 = Cell(pos.z + kNear);
    bool found = false;
    int bestPart = 0, bestVertex = 0;
    for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t z = z0; z <= z1; ++z) {
                const auto cell = m_cells.find(Key{x, y, z});
                if (cell == m_cells.end())
                    continue;
                for (const Entry& e : cell->second) {
                    if (found && (e.part > bestPart || (e.part == bestPart && e.vertex >= bestVertex)))
                        break;
                    if (!e.pos.IsNear(pos, kNear) || !accept(e.part))
                        continue;
                    found = true;
                    bestPart = e.part;
                    bestVertex = e.vertex;
                    break;
                }
            }
    if (found) {
        part = bestPart;
        vertex = bestVertex;
    }
    return found;
}
