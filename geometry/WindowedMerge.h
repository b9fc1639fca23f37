// The merge of a long run of points into lists, answered for the whole run
// at once: what AddUniqueVector3(list, p, limit, index) gives for each point
// added in order, with the run cut into lists (a new list at each cut).
//
// Points are given as keys of exact comparison: words of the values with
// -0 made +0 (equal keys <=> equal values), and no key for a value with a
// NaN (it equals nothing). EqualGroups finds, for each point, the first
// earlier point with the same key (recent repeats on each thread, the rest
// hashed in partitions, on several threads); WindowedWalk then takes the
// points in order (or a long run on several threads, with the same
// answers) and applies the search-from-both-ends rule to the first and last
// list entry of each group, which is all the search can meet first.
#pragma once

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/FlatTable.h"
#include "geometry/PointIndex.h"

namespace windowed_merge {

// Below this many points everything runs on one thread.
inline constexpr size_t kParallelFrom = 32768;

template <typename W, size_t N> uint32_t HashOf(const std::array<W, N>& key)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (W w : key) {
        h = (h ^ uint64_t(w)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return uint32_t(h >> 32);
}

// Keys equal word for word (without a call to memcmp).
template <typename W, size_t N> bool SameKey(const std::array<W, N>& a, const std::array<W, N>& b)
{
    W differ = 0;
    for (size_t k = 0; k < N; ++k)
        differ |= a[k] ^ b[k];
    return differ == 0;
}

// The key of a point of doubles.
using DoubleKey = std::array<uint64_t, 3>;

inline bool DoubleKeyOf(const Vector3<double>& p, DoubleKey& key)
{
    point_index::Key<3> k = point_index::KeyOf(p);
    if (!point_index::Normalize<3>(k))
        return false;
    std::memcpy(key.data(), k.data(), sizeof key);
    return true;
}

// Groups count entries in index order with a table of their positions,
// placed by hashOf(entry): the first entry of each key is its own group, a
// later one that is the same (same(seen, entry)) takes the first one's.
template <typename Entry, typename HashOfEntry, typename Same>
void GroupPartition(const Entry* entries, size_t count, FlatTable<IndexSlot>& table, uint32_t* group, const HashOfEntry& hashOf,
                    const Same& same)
{
    table.Reset(count);
    for (size_t e = 0; e < count; ++e) {
        const Entry& entry = entries[e];
        IndexSlot& s = table.Probe(hashOf(entry), [&](const IndexSlot& s) { return same(entries[s.at], entry); });
        if (s.Used()) {
            group[entry.index] = entries[s.at].index;
        } else {
            s.at = uint32_t(e);
            table.Added();
            group[entry.index] = entry.index;
        }
    }
}

// The first point met of each key among the recent ones, one key a slot
// (a key pushes out the one in its slot): a thread's walk through its share
// finds most repeats here, close behind, without entering a partition.
template <typename Key> class RecentHeads {
public:
    // Room for about 256 KiB of slots, fewer for fewer points.
    explicit RecentHeads(size_t points)
    {
        size_t size = 64;
        while (size < points && (2 * size) * sizeof(Slot) <= (size_t(256) << 10))
            size *= 2;
        m_slots.reset(new Slot[size]);
        m_mask = size - 1;
        for (size_t s = 0; s < size; ++s)
            m_slots[s].head = kNone;
    }

    // The point held for key, else point, now held for it.
    uint32_t HeadOf(const Key& key, uint32_t hash, uint32_t point)
    {
        Slot& s = m_slots[hash & m_mask];
        if (s.head != kNone && SameKey(s.key, key))
            return s.head;
        s.key = key;
        s.head = point;
        return point;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Slot {
        Key key;
        uint32_t head;
    };
    std::unique_ptr<Slot[]> m_slots;
    size_t m_mask = 0;
};

// The bits of a hash that choose one of the partitions of n points: about
// 2048 points a partition, so that each table stays in cache.
inline int PartitionBits(uint32_t n)
{
    int bits = 0;
    while (bits < 12 && (size_t(2048) << bits) < n)
        ++bits;
    return bits;
}

// The partitions of the points' copies for EqualGroupsInto and
// EqualGroupsLean: places hold each thread's count in each partition, then
// its first place there (LayOut); starts each partition's first place (then
// the end), passes the first partition of each pass (then parts).
template <typename Place> struct Partitions {
    size_t parts;
    int most; // threads of the team
    std::vector<size_t> starts, passes;
    std::vector<Place> places;

    Partitions(uint32_t n, int bits)
        : parts(size_t(1) << bits), most(n >= kParallelFrom ? std::max(1, omp_get_max_threads()) : 1), starts(parts + 1),
          places(size_t(most) * parts)
    {
    }
    Place* Mine(size_t t) { return places.data() + t * parts; }

    // The most copies a pass holds. Each partition holds its points in
    // index order: thread by thread, each thread's in order.
    size_t LayOut(size_t threads, size_t passEntries)
    {
        size_t at = 0;
        for (size_t p = 0; p < parts; ++p) {
            starts[p] = at;
            for (size_t u = 0; u < threads; ++u)
                at += std::exchange(places[u * parts + p], Place(at));
        }
        starts[parts] = at;
        size_t largest = 0;
        for (size_t p = 0; p < parts; ++p) {
            if (passes.empty() || starts[p + 1] - starts[passes.back()] > passEntries)
                passes.push_back(p);
            largest = std::max(largest, starts[p + 1] - starts[passes.back()]);
        }
        passes.push_back(parts);
        return largest;
    }
};

// The first point of thread t's share of n among threads.
inline uint32_t ShareStart(uint32_t n, size_t t, size_t threads) { return uint32_t(uint64_t(n) * t / threads); }

// For each of n points (n below UINT32_MAX), the lowest index whose key
// equals its key; its own index when it has no key. keyAt(i, key) fills the
// key of point i and answers whether it has one; it is called from several
// threads, in index order within each thread's share. Each thread first
// meets its share's points in order: a point whose key a recent point of
// the share had takes that point (its head); the others are heads, dealt
// out by their hash into partitions, each copied with its keys and
// searched on its own in index order; a head takes the lowest head of its
// key (the lowest point of a key is always a head), the others then take
// their head's group. The copies are made in passes over ranges of
// partitions of at most passEntries heads (0: as many as take 16 bytes a
// point, at least 65536), a single partition above that in a pass of its
// own. The result does not depend on the number of threads or passes.
// Every group is written before it is read: group needs no zeroing.
template <typename Key, typename KeyAt>
void EqualGroupsInto(uint32_t n, const KeyAt& keyAt, uint32_t* group, size_t passEntries = 0)
{
    // Partition numbers; the two highest mark points that enter none.
    constexpr uint16_t kNoKey = UINT16_MAX, kHeaded = UINT16_MAX - 1;
    const int bits = PartitionBits(n);
    const int shift = 32 - bits;
    struct Entry {
        Key key;
        uint32_t index;
    };
    if (passEntries == 0)
        passEntries = std::max<size_t>(size_t(n) * 16 / sizeof(Entry), 65536);
    // Written before read: not zeroed first.
    std::unique_ptr<uint16_t[]> partOf(new uint16_t[n]);
    std::unique_ptr<Entry[]> entries;
    Partitions<size_t> parts(n, bits);
    const std::vector<size_t>& starts = parts.starts;
    const std::vector<size_t>& passes = parts.passes;
#pragma omp parallel num_threads(parts.most) if (parts.most > 1)
    {
        const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
        const uint32_t lo = ShareStart(n, t, threads), hi = ShareStart(n, t + 1, threads);
        size_t* mine = parts.Mine(t);
        {
            RecentHeads<Key> recent(hi - lo);
            Key key;
            for (uint32_t i = lo; i < hi; ++i) {
                uint16_t& p = partOf[i];
                if (!keyAt(i, key)) {
                    p = kNoKey;
                    group[i] = i;
                    continue;
                }
                const uint32_t hash = HashOf(key), head = recent.HeadOf(key, hash, i);
                if (head != i) {
                    p = kHeaded;
                    group[i] = head;
                } else {
                    p = uint16_t(bits ? hash >> shift : 0);
                    ++mine[p];
                }
            }
        }
#pragma omp barrier
        // On the team's first thread, whose heap keeps the copies' room for
        // the next time.
#pragma omp master
        entries.reset(new Entry[parts.LayOut(threads, passEntries)]);
#pragma omp barrier
        FlatTable<IndexSlot> table;
        for (size_t pass = 0; pass + 1 < passes.size(); ++pass) {
            const size_t from = passes[pass], to = passes[pass + 1], base = starts[from];
            for (uint32_t i = lo; i < hi; ++i) {
                const size_t p = partOf[i];
                if (p >= from && p < to) {
                    Entry& e = entries[mine[p]++ - base];
                    keyAt(i, e.key);
                    e.index = i;
                }
            }
#pragma omp barrier
            // The first head of each key is its group; a later one takes it.
#pragma omp for schedule(dynamic, 1)
            for (size_t p = from; p < to; ++p)
                GroupPartition(
                    entries.get() + (starts[p] - base), starts[p + 1] - starts[p], table, group,
                    [](const Entry& e) { return HashOf(e.key); }, [](const Entry& a, const Entry& b) { return SameKey(a.key, b.key); });
        }
        // A head of this share, whose group is known now.
        for (uint32_t i = lo; i < hi; ++i)
            if (partOf[i] == kHeaded)
                group[i] = group[group[i]];
    }
}

// The groups EqualGroupsInto gives for n below 2^31, with little memory
// beside group: a point's group word holds its hash (31 bits, the highest
// choosing its partition) until its group is known, and the copies hold a
// point's hash and index, its key read again only where two hashes meet.
// The copies are made in passes of at most passEntries points (a single
// partition above that in a pass of its own).
template <typename Key, typename KeyAt>
void EqualGroupsLean(uint32_t n, const KeyAt& keyAt, uint32_t* group, size_t passEntries)
{
    // Marks a group word that holds the point's hash.
    constexpr uint32_t kHashed = 0x80000000u;
    const int bits = PartitionBits(n);
    const auto partOf = [bits](uint32_t hash) { return bits ? hash >> (31 - bits) : 0; };
    struct Entry {
        uint32_t hash;
        uint32_t index;
    };
    std::unique_ptr<Entry[]> entries;
    Partitions<uint32_t> parts(n, bits);
#pragma omp parallel num_threads(parts.most) if (parts.most > 1)
    {
        const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
        const uint32_t lo = ShareStart(n, t, threads), hi = ShareStart(n, t + 1, threads);
        uint32_t* mine = parts.Mine(t);
        Key key{}, other{};
        for (uint32_t i = lo; i < hi; ++i) {
            if (!keyAt(i, key)) {
                group[i] = i;
                continue;
            }
            const uint32_t hash = HashOf(key) >> 1;
            group[i] = kHashed | hash;
            ++mine[partOf(hash)];
        }
#pragma omp barrier
#pragma omp master
        entries.reset(new Entry[parts.LayOut(threads, passEntries)]);
#pragma omp barrier
        FlatTable<IndexSlot> table;
        for (size_t pass = 0; pass + 1 < parts.passes.size(); ++pass) {
            const size_t from = parts.passes[pass], to = parts.passes[pass + 1], base = parts.starts[from];
            for (uint32_t i = lo; i < hi; ++i) {
                if (!(group[i] & kHashed))
                    continue;
                const uint32_t hash = group[i] ^ kHashed, p = partOf(hash);
                if (p >= from && p < to)
                    entries[mine[p]++ - base] = {hash, i};
            }
#pragma omp barrier
            // The first point of each key is its group; a later one takes it.
#pragma omp for schedule(dynamic, 1)
            for (size_t p = from; p < to; ++p)
                GroupPartition(
                    entries.get() + (parts.starts[p] - base), parts.starts[p + 1] - parts.starts[p], table, group,
                    [](const Entry& e) { return e.hash; },
                    [&](const Entry& a, const Entry& b) {
                        return a.hash == b.hash && keyAt(a.index, key) && keyAt(b.index, other) && SameKey(key, other);
                    });
        }
    }
}

// EqualGroupsInto a list of its own.
template <typename Key, typename KeyAt>
std::vector<uint32_t> EqualGroups(uint32_t n, const KeyAt& keyAt, size_t passEntries = 0)
{
    std::vector<uint32_t> group(n);
    EqualGroupsInto<Key>(n, keyAt, group.data(), passEntries);
    return group;
}

// The list positions of points taken in index order, from their groups
// (EqualGroups). Positions count across all lists; a list starts where
// StartList is called.
class WindowedWalk {
public:
    WindowedWalk(const std::vector<uint32_t>& groups, int limit) : WindowedWalk(uint32_t(groups.size()), limit)
    {
        std::copy(groups.begin(), groups.end(), m_first.get());
    }

    // The walk over the groups of n points (EqualGroupsInto).
    template <typename Key, typename KeyAt> static WindowedWalk OfKeys(uint32_t n, const KeyAt& keyAt, int limit)
    {
        WindowedWalk walk(n, limit);
        EqualGroupsInto<Key>(n, keyAt, walk.m_first.get());
        return walk;
    }

    void StartList()
    {
        m_base = m_next;
        m_added.clear();
    }
    // Lets the group tables go once no point is to be added any more; the
    // current list's Added() stays.
    void ReleaseTables()
    {
        m_first.reset();
        m_last.reset();
    }
    // The entries of the current list.
    int Size() const { return int(m_next - m_base); }
    // The point each entry of the current list was added from.
    const std::vector<uint32_t>& Added() const { return m_added; }

    // The index in the current list that point i takes: the entry the
    // search meets, else a new entry at the end.
    int Add(uint32_t i)
    {
        // m_first[g] of a group already met holds its lowest position;
        // the group entry of point i is read before it is overwritten.
        // m_last[g] is written when its group is first met.
        const uint32_t g = m_first[i];
        if (g != i && m_first[g] >= m_base) {
            const int n = int(m_next - m_base);
            const int found = point_index::FoundOfEnds(int(m_first[g] - m_base), int(m_last[g] - m_base), n, m_limit);
            if (found >= 0)
                return found;
            m_last[g] = m_next;
        } else {
            m_first[g] = m_last[g] = m_next;
        }
        m_added.push_back(i);
        return int(m_next++ - m_base);
    }

    // Points from (the next one) up to end to be added, put(i, index)
    // handed each index.
    template <typename Put> struct Run {
        WindowedWalk& walk;
        uint32_t from, end;
        const Put& put;
    };

    // Add(i) for each point of a run, put(i, index) handed each index.
    // Called by every thread of a team, or by one thread outside any.
    template <typename Put> void AddRun(uint32_t from, uint32_t end, const Put& put) { AddRuns(Run<Put>{*this, from, end, put}); }

    // The runs of different walks, side by side. A long run is walked on
    // all the threads at once on the guess that every point finds the entry
    // of its group's first point, made in this list and within the window:
    // that entry is then its group's only one. From the first point where
    // the guess fails the run is walked again in order. A short run is
    // walked in order on one thread.
    template <typename... Puts> static void AddRuns(const Run<Puts>&... runs)
    {
        const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
        const bool apart = threads == 1 || threads >= kMostThreads;
        const auto split = [apart](const auto& r) { return !apart && r.end - r.from >= kParallelFrom; };
        if (!(split(runs) || ...)) {
#pragma omp single
            (runs.walk.AddInOrder(runs.from, runs.end, runs.put), ...);
            return;
        }
        std::array<Share, sizeof...(Puts)> shares;
        // phase(run, share) for each run walked on all threads.
        const auto each = [&](const auto& phase) {
            size_t k = 0;
            ((split(runs) ? phase(runs, shares[k]) : void(), ++k), ...);
        };
        each([&](const auto& r, Share& share) { r.walk.CountShare(r.from, r.end, t, threads, share); });
#pragma omp barrier
#pragma omp single
        each([&](const auto& r, Share&) { r.walk.TakeCounts(r.end, threads); });
        each([&](const auto& r, Share& share) { r.walk.WalkShare(r.from, share, r.put); });
#pragma omp barrier
        each([&](const auto& r, Share& share) { r.walk.WalkLater(r.from, r.end, share, r.put); });
#pragma omp barrier
#pragma omp single
        {
            each([&](const auto& r, Share&) { r.walk.Finish(r.end, r.put); });
            ((split(runs) ? void() : runs.walk.AddInOrder(runs.from, runs.end, runs.put)), ...);
        }
    }

private:
    static constexpr size_t kMostThreads = 256;

    // Neither list zeroed: each is written before it is read.
    WindowedWalk(uint32_t n, int limit) : m_first(new uint32_t[n]), m_last(new uint32_t[n]), m_limit(limit) {}

    // A thread's share of a run: its points, its first point that fails
    // the guess with the size it sees, and the range of the points whose
    // group's first point lies in an earlier share, with the size the first
    // of them sees.
    struct Share {
        uint32_t lo = 0, hi = 0, miss = 0, missSize = 0;
        uint32_t laterFrom = 0, laterTo = 0, laterSize = 0;
    };

    template <typename Put> void AddInOrder(uint32_t from, uint32_t end, const Put& put)
    {
        for (uint32_t i = from; i < end; ++i)
            put(i, Add(i));
    }

    // The first points of their groups in thread t's share.
    void CountShare(uint32_t from, uint32_t end, size_t t, size_t threads, Share& share)
    {
        share.lo = from + uint32_t(uint64_t(end - from) * t / threads);
        share.hi = from + uint32_t(uint64_t(end - from) * (t + 1) / threads);
        share.miss = end;
        share.laterFrom = share.laterTo = share.hi;
        uint32_t firsts = 0;
        for (uint32_t i = share.lo; i < share.hi; ++i)
            firsts += m_first[i] == i;
        m_counts[t + 1] = firsts;
    }

    // The entries before each share; room for them all.
    void TakeCounts(uint32_t end, size_t threads)
    {
        m_counts[0] = m_next - m_base;
        for (size_t u = 0; u < threads; ++u)
            m_counts[u + 1] += m_counts[u];
        m_added.resize(m_counts[threads]);
        m_miss = end;
    }

    // Point i, whose group's first point g made its entry, with n entries
    // before it.
    template <typename Put> void Find(uint32_t i, uint32_t g, uint32_t n, Share& share, const Put& put)
    {
        const int k = int(m_last[g] - m_base);
        if (point_index::FoundOfEnds(k, k, int(n), m_limit) == k) {
            put(i, k);
        } else if (i < share.miss) {
            share.miss = i;
            share.missSize = n;
        }
    }

    template <typename Put> void WalkShare(uint32_t from, Share& share, const Put& put)
    {
        uint32_t size = m_counts[omp_get_thread_num()];
        for (uint32_t i = share.lo; i < share.hi; ++i) {
            const uint32_t g = m_first[i];
            if (g == i) {
                m_added[size] = i;
                m_first[i] = m_last[i] = m_base + size;
                put(i, int(size++));
            } else if (g >= share.lo) {
                Find(i, g, size, share, put);
            } else if (g >= from) {
                if (share.laterFrom == share.hi) {
                    share.laterFrom = i;
                    share.laterSize = size;
                }
                share.laterTo = i + 1;
            } else if (i < share.miss) {
                share.miss = i;
                share.missSize = size;
            }
        }
    }

    template <typename Put> void WalkLater(uint32_t from, uint32_t end, Share& share, const Put& put)
    {
        // A point that made an entry points to it (no other point does),
        // and the list then holds the entries up to it.
        uint32_t size = share.laterSize;
        for (uint32_t i = share.laterFrom; i < share.laterTo; ++i) {
            const uint32_t g = m_first[i], k = g - m_base;
            if (k < m_added.size() && m_added[k] == i)
                size = k + 1;
            else if (g < share.lo && g >= from)
                Find(i, g, size, share, put);
        }
        if (share.miss < end) {
#pragma omp critical(windowed_walk_miss)
            if (share.miss < m_miss) {
                m_miss = share.miss;
                m_missSize = share.missSize;
            }
        }
    }

    template <typename Put> void Finish(uint32_t end, const Put& put)
    {
        m_next = m_base + uint32_t(m_added.size());
        if (m_miss < end)
            WalkAgain(m_miss, m_missSize, end, put);
    }

    // Undoes the entries made from point j on (the list had size entries
    // before it) and walks from there in order.
    template <typename Put> void WalkAgain(uint32_t j, uint32_t size, uint32_t end, const Put& put)
    {
        // A point that made an entry points to it; no other point does.
        for (uint32_t i = j; i < end; ++i) {
            const uint32_t k = m_first[i] - m_base;
            if (k < m_added.size() && m_added[k] == i)
                m_first[i] = i;
        }
        m_added.resize(size);
        m_next = m_base + size;
        AddInOrder(j, end, put);
    }

    std::unique_ptr<uint32_t[]> m_first;
    std::unique_ptr<uint32_t[]> m_last; // see Add
    std::vector<uint32_t> m_added;
    uint32_t m_base = 0;
    uint32_t m_next = 0;
    int m_limit;
    // AddRun's entries before each thread's share, and its first point
    // that fails the guess with the size it sees.
    std::array<uint32_t, kMostThreads + 1> m_counts{};
    uint32_t m_miss = 0, m_missSize = 0;
};

} // namespace windowed_merge
