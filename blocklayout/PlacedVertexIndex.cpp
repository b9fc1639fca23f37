#include "blocklayout/PlacedVertexIndex.h"

#include <cmath>

std::size_t PlacedVertexIndex::KeyHash::operator()(const Key& k) const
{
    // Neighbouring cells differ by one in a coordinate: mixed, so that they
    // do not fall into neighbouring buckets of the table in runs.
    uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(k.z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return std::size_t(h);
}

int64_t PlacedVertexIndex::Cell(double v)
{
    // Saturated well inside int64_t, so that the neighbours' loop never wraps.
    constexpr double kLimit = 4e18;
    const double c = std::floor(v / kNear);
    if (c >= kLimit)
        return int64_t(kLimit);
    if (c <= -kLimit)
        return -int64_t(kLimit);
    return int64_t(c);
}

void PlacedVertexIndex::Add(int part, int vertex, const P3& pos)
{
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z))
        return;
    m_cells[Key{Cell(pos.x), Cell(pos.y), Cell(pos.z)}].push_back(Entry{part, vertex, pos});
    ++m_count;
}
