// A hashed index over a point list that answers exactly what the linear
// searches answer: EndsIndex::Find gives the result of the search from both
// ends (P3A::FindFromEnds) with any limit, EndsIndex::FindFirst the first
// exactly equal point. Points compare exactly (x == x, ...), so -0 equals 0
// and a point with a NaN coordinate is never found.
//
// The index follows the list by its count: entries appended since the last
// call are taken in on the next call, a shorter list is indexed anew. A
// caller that changes points in place calls Invalidate. Copies of an index
// start empty (they are rebuilt on first use).
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/FlatMap.h"
#include "system/P3.h"

namespace point_index {

template <size_t N> using Key = std::array<double, N>;

inline Key<3> KeyOf(const P3& p) { return {p.x, p.y, p.z}; }
inline Key<3> KeyOf(const Vector3<double>& p) { return {p.x, p.y, p.z}; }
inline Key<2> KeyOf(const P2& p) { return {p.x, p.y}; }
inline Key<2> KeyOf(const Vector2<double>& p) { return {p.x, p.y}; }

// False for a key with a NaN, which no exact comparison matches.
template <size_t N> bool Normalize(Key<N>& k)
{
    for (double& d : k) {
        if (std::isnan(d))
            return false;
        d += 0.0; // -0 becomes +0, the value exact comparison takes as equal
    }
    return true;
}

template <size_t N> struct KeyHash {
    size_t operator()(const Key<N>& k) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (double d : k) {
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return size_t(h ^ (h >> 31));
    }
};

// The position at which the search from both ends looks at index k of a
// list of n: front indices at even steps, back indices at odd steps.
inline bool VisitedWithin(int k, int n, int limit)
{
    return 2LL * k <= n - 1LL ? k < limit : (n - 1LL - k) < limit;
}
inline long long VisitStep(int k, int n)
{
    return 2LL * k <= n - 1LL ? 2LL * k : 2LL * (n - 1LL - k) + 1;
}

// What the search from both ends over a list of n with the limit finds of
// a value whose entries lie at first and last (the lowest and the highest
// of them): the one it meets first, -1 when it meets neither.
inline int FoundOfEnds(int first, int last, int n, int limit)
{
    int best = -1;
    long long bestStep = LLONG_MAX;
    for (int k : {first, last})
        if (VisitedWithin(k, n, limit) && VisitStep(k, n) < bestStep) {
            best = k;
            bestStep = VisitStep(k, n);
        }
    return best;
}

} // namespace point_index

template <typename Pt> class EndsIndex {
    using Key = decltype(point_index::KeyOf(Pt{}));
    static constexpr size_t N = std::tuple_size_v<Key>;

public:
    EndsIndex() = default;
    EndsIndex(const EndsIndex&) {}
    EndsIndex& operator=(const EndsIndex&)
    {
        Invalidate();
        return *this;
    }
    EndsIndex(EndsIndex&&) noexcept = default;
    EndsIndex& operator=(EndsIndex&&) noexcept = default;

    void Invalidate()
    {
        m_spans = {};
        m_covered = 0;
    }

    // FindFromEnds over data[0..count) with the limit; -1 when absent.
    int Find(const Pt* data, int count, const Pt& p, int limit = INT_MAX)
    {
        const Span* s = Lookup(data, count, p);
        return s ? point_index::FoundOfEnds(s->first, s->last, count, limit) : -1;
    }

    // Index of the first point equal to p; -1 when absent.
    int FindFirst(const Pt* data, int count, const Pt& p)
    {
        const Span* s = Lookup(data, count, p);
        return s ? s->first : -1;
    }

private:
    struct Span {
        int first;
        int last;
    };

    const Span* Lookup(const Pt* data, int count, const Pt& p)
    {
        Sync(data, count);
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return nullptr;
        return m_spans.Find(k);
    }

    void Sync(const Pt* data, int count)
    {
        if (count < m_covered)
            Invalidate();
        for (; m_covered < count; ++m_covered) {
            Key k = point_index::KeyOf(data[m_covered]);
            if (!point_index::Normalize<N>(k))
                continue;
            auto [span, added] = m_spans.TryEmplace(k, Span{m_covered, m_covered});
            if (!added)
                span->last = m_covered;
        }
    }

    FlatMap<Key, Span, point_index::KeyHash<N>> m_spans;
    int m_covered = 0;
};

// Every index of each exact position in ascending order (equality as above),
// for the searches that answer the lowest or the highest index at or above a
// window start. Each position takes a 32-byte slot of the table (key,
// lowest index, list of the later ones); Prefetch starts loading a
// position's slot ahead of its lookup.
template <typename Pt> class AscendingIndex {
    using Key = decltype(point_index::KeyOf(Pt{}));
    static constexpr size_t N = std::tuple_size_v<Key>;

public:
    // Takes in data[from..to), indices above every one taken so far.
    void Append(const Pt* data, int from, int to)
    {
        m_table.Reserve(m_table.Size() + size_t(to - from), [](const Slot& s) { return HashOf(s.key); });
        for (int i = from; i < to; ++i) {
            Key k = point_index::KeyOf(data[i]);
            if (!point_index::Normalize<N>(k))
                continue;
            Slot& slot = m_table.Probe(HashOf(k), Matches(k));
            if (!slot.Used()) {
                slot = Slot{k, i, -1};
                m_table.Added();
                continue;
            }
            if (slot.more < 0) {
                slot.more = int(m_more.size());
                m_more.emplace_back();
            }
            m_more[size_t(slot.more)].push_back(i);
        }
    }

    // The lowest index of a point equal to p at or above start; -1 when none.
    int LowestFrom(const Pt& p, int start) const
    {
        const Slot* h = Lookup(p);
        if (!h)
            return -1;
        if (h->first >= start)
            return h->first;
        if (h->more < 0)
            return -1;
        const std::vector<int>& more = m_more[size_t(h->more)];
        auto it = std::lower_bound(more.begin(), more.end(), start);
        return it == more.end() ? -1 : *it;
    }

    // The highest index of a point equal to p if it is at or above start; -1 otherwise.
    int HighestFrom(const Pt& p, int start) const
    {
        const Slot* h = Lookup(p);
        if (!h)
            return -1;
        const int last = h->more < 0 ? h->first : m_more[size_t(h->more)].back();
        return last >= start ? last : -1;
    }

    // Asks the processor for the slot where p's lookup starts.
    void Prefetch(const Pt& p) const
    {
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return;
        if (const Slot* home = m_table.Home(HashOf(k)))
            __builtin_prefetch(home);
    }

private:
    // first < 0: a free slot. more: the position's list of later indices
    // in m_more, -1 when none.
    struct Slot {
        Key key{};
        int first = -1;
        int more = -1;
        bool Used() const { return first >= 0; }
    };

    const Slot* Lookup(const Pt& p) const
    {
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return nullptr;
        return m_table.Find(HashOf(k), Matches(k));
    }

    static uint64_t HashOf(const Key& k)
    {
        uint64_t h = uint64_t(point_index::KeyHash<N>{}(k)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    }
    static auto Matches(const Key& k)
    {
        return [&k](const Slot& s) { return s.key == k; };
    }

    FlatTable<Slot> m_table;
    std::vector<std::vector<int>> m_more;
};

// The index of a list that only grows through Add, so that every value (by
// exact comparison as above) stands in it once: Add gives the index of the
// value's entry, appending it first when it is new. It answers what the
// whole-list search (FindFirst) answers, but holds only a position and a
// hash tag per entry (8 bytes) and reads keys back from the list.
template <typename Pt> class UniqueIndex {
    using Key = decltype(point_index::KeyOf(Pt{}));
    static constexpr size_t N = std::tuple_size_v<Key>;

public:
    // Room for n values without growing.
    void Reserve(size_t n)
    {
        m_table.Reserve(n, [](const TaggedIndexSlot& s) { return s.tag; });
    }

    int Add(std::vector<Pt>& list, const Pt& p)
    {
        return Insert(
            p, [&list](size_t i) -> const Pt& { return list[i]; },
            [&list, &p] {
                list.push_back(p);
                return int(list.size()) - 1;
            });
    }

    // Asks the processor for the slot where p's search starts.
    void Prefetch(const Pt& p) const
    {
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return;
        if (const TaggedIndexSlot* home = m_table.Home(Tag(k)))
            __builtin_prefetch(home);
    }

    // The same for a list kept in data[0..count) with room behind it: a new
    // value is written at data[count] and counted.
    int AddInPlace(Pt* data, size_t& count, const Pt& p)
    {
        return Insert(
            p, [data](size_t i) -> const Pt& { return data[i]; },
            [data, &count, &p] {
                data[count] = p;
                return int(count++);
            });
    }

private:
    template <typename At, typename Append> int Insert(const Pt& p, At at, Append append)
    {
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return append();
        Reserve(m_table.Size() + 1);
        const uint32_t tag = Tag(k);
        TaggedIndexSlot& s =
            m_table.Probe(tag, [&](const TaggedIndexSlot& s) { return s.tag == tag && point_index::KeyOf(at(size_t(s.at))) == k; });
        if (!s.Used()) {
            s = TaggedIndexSlot{uint32_t(append()), tag};
            m_table.Added();
        }
        return int(s.at);
    }

    static uint32_t Tag(const Key& k)
    {
        uint64_t h = uint64_t(point_index::KeyHash<N>{}(k)) * 0x9E3779B97F4A7C15ull;
        return uint32_t(h ^ (h >> 32));
    }

    FlatTable<TaggedIndexSlot> m_table;
};
