#include "geometry/EqualPoints.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "geometry/FlatMap.h"
#include "geometry/FlatTable.h"
#include "geometry/PointIndex.h"
#include "system/TeamLoop.h"

namespace {

// About this many points a bucket: its table (8 bytes a slot, at most half
// full) stays within the core's own cache.
constexpr size_t kPointsPerBucket = 2048;
// Below this many points the list is parted on the calling thread.
constexpr int kTeamFrom = 1 << 15;

// The point's hash; false for a point with a NaN.
bool HashOfPoint(const P3& p, uint64_t& hash)
{
    point_index::Key<3> k = point_index::KeyOf(p);
    if (!point_index::Normalize<3>(k))
        return false;
    hash = SpreadHash64(point_index::KeyHash<3>{}(k));
    return true;
}

// A point in its bucket: the low bits of its hash (the table's place and
// tag) and its index.
struct BucketEntry {
    uint32_t tag;
    int at;
};

} // namespace

std::vector<int> FirstEqualPoints(const P3* points, int n)
{
    std::vector<int> first(size_t(std::max(n, 0)));
    if (n <= 0)
        return first;
    int bits = 0;
    while ((kPointsPerBucket << bits) < size_t(n) && bits < 20)
        ++bits;
    const size_t buckets = size_t(1) << bits;
    const auto bucketOf = [bits](uint64_t h) { return bits == 0 ? size_t(0) : size_t(h >> (64 - bits)); };
    // The list in contiguous shares, each counted into every bucket, so
    // that a bucket holds its points in ascending index order.
    const int shares = n < kTeamFrom ? 1 : std::max(1, omp_get_max_threads());
    const auto shareFrom = [n, shares](int s) { return int(int64_t(n) * s / shares); };
    std::vector<size_t> at(size_t(shares) * buckets, 0);
    ForEachIndex(shares, 2, [&](int s) {
        size_t* count = at.data() + size_t(s) * buckets;
        for (int i = shareFrom(s); i < shareFrom(s + 1); ++i) {
            uint64_t h = 0;
            if (HashOfPoint(points[i], h))
                ++count[bucketOf(h)];
        }
    });
    std::vector<size_t> bucketFrom(buckets + 1, 0);
    size_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
        bucketFrom[b] = total;
        for (int s = 0; s < shares; ++s) {
            const size_t count = at[size_t(s) * buckets + b];
            at[size_t(s) * buckets + b] = total;
            total += count;
        }
    }
    bucketFrom[buckets] = total;
    std::vector<BucketEntry> entries(total);
    ForEachIndex(shares, 2, [&](int s) {
        size_t* next = at.data() + size_t(s) * buckets;
        for (int i = shareFrom(s); i < shareFrom(s + 1); ++i) {
            uint64_t h = 0;
            if (HashOfPoint(points[i], h))
                entries[next[bucketOf(h)]++] = {uint32_t(h), i};
            else
                first[size_t(i)] = i;
        }
    });
    ForEachIndexWith<FlatTable<TaggedIndexSlot>>(int(buckets), 2, [&](int b, FlatTable<TaggedIndexSlot>& table) {
        const BucketEntry* from = entries.data() + bucketFrom[size_t(b)];
        const BucketEntry* to = entries.data() + bucketFrom[size_t(b) + 1];
        table.Reset(size_t(to - from));
        for (const BucketEntry* e = from; e != to; ++e) {
            const P3& p = points[e->at];
            TaggedIndexSlot& slot = table.Probe(e->tag, [&](const TaggedIndexSlot& s) {
                return s.tag == e->tag && points[s.at] == p;
            });
            if (!slot.Used()) {
                slot = TaggedIndexSlot{uint32_t(e->at), e->tag};
                table.Added();
            }
            first[size_t(e->at)] = int(slot.at);
        }
    });
    return first;
}
