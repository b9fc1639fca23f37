#include "geometry/EqualPoints.h"

#include <omp.h>

#include <algorithm>
#include <climits>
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
// Below this many points the list is parted and its buckets worked on the
// calling thread: a team's start and barriers outweigh the work.
constexpr int kTeamFrom = 1 << 18;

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

std::vector<int> FirstEqualPoints(const P3* points, int n) { return FirstEqualPoints(points, n, nullptr, 0); }

std::vector<int> FirstEqualPoints(const P3* list, int count, const P3* more, int moreCount)
{
    count = std::max(count, 0);
    const int n = count + std::max(moreCount, 0);
    // Point i of the two lists end to end.
    const auto pointAt = [list, count, more](int i) -> const P3& { return i < count ? list[i] : more[i - count]; };
    std::vector<int> first(static_cast<size_t>(n));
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
        size_t* tally = at.data() + size_t(s) * buckets;
        for (int i = shareFrom(s); i < shareFrom(s + 1); ++i) {
            uint64_t h = 0;
            if (HashOfPoint(pointAt(i), h))
                ++tally[bucketOf(h)];
        }
    });
    std::vector<size_t> bucketFrom(buckets + 1, 0);
    size_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
        bucketFrom[b] = total;
        for (int s = 0; s < shares; ++s) {
            const size_t inShare = at[size_t(s) * buckets + b];
            at[size_t(s) * buckets + b] = total;
            total += inShare;
        }
    }
    bucketFrom[buckets] = total;
    std::vector<BucketEntry> entries(total);
    ForEachIndex(shares, 2, [&](int s) {
        size_t* next = at.data() + size_t(s) * buckets;
        for (int i = shareFrom(s); i < shareFrom(s + 1); ++i) {
            uint64_t h = 0;
            if (HashOfPoint(pointAt(i), h))
                entries[next[bucketOf(h)]++] = {uint32_t(h), i};
            else
                first[size_t(i)] = i;
        }
    });
    const int teamBuckets = n < kTeamFrom ? INT_MAX : 2;
    ForEachIndexWith<FlatTable<TaggedIndexSlot>>(int(buckets), teamBuckets, [&](int b, FlatTable<TaggedIndexSlot>& table) {
        const BucketEntry* from = entries.data() + bucketFrom[size_t(b)];
        const BucketEntry* to = entries.data() + bucketFrom[size_t(b) + 1];
        table.Reset(size_t(to - from));
        for (const BucketEntry* e = from; e != to; ++e) {
            const P3& p = pointAt(e->at);
            TaggedIndexSlot& slot = table.Probe(e->tag, [&](const TaggedIndexSlot& s) {
                return s.tag == e->tag && pointAt(int(s.at)) == p;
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
