// The search from both ends with a limit (P3A::FindFromEnds(list, p,
// limit)) over a list that only grows, answered from the entries it can
// reach: the first `limit` and the last `limit`. It holds three small maps
// whatever the list's length, where an index of the whole list grows with it.
// Points compare exactly (-0 equals 0, a NaN matches nothing).
#pragma once

#include <climits>

#include "geometry/FlatMap.h"
#include "geometry/PointIndex.h"

template <typename Pt> class EndsWindow {
    using Key = decltype(point_index::KeyOf(Pt{}));
    static constexpr size_t N = std::tuple_size_v<Key>;

public:
    // The window over the count points at data, searched with the limit (above 0).
    EndsWindow(const Pt* data, int count, int limit) : m_limit(limit)
    {
        for (int i = 0; i < count; ++i)
            Added(data[i]);
    }

    // What FindFromEnds of p over the points added so far answers; -1 when absent.
    int Find(const Pt& p) const
    {
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return -1;
        // The lowest index among the first entries and the highest among
        // the last: the only two entries of the value the search can meet.
        const int* first = m_front.Find(k);
        int last = -1;
        if (const int* at = m_current.Find(k))
            last = *at;
        else if (const int* before = m_previous.Find(k); before && *before >= m_count - m_limit)
            last = *before;
        if (!first && last < 0)
            return -1;
        return point_index::FoundOfEnds(first ? *first : last, last >= 0 ? last : *first, m_count, m_limit);
    }

    // Notes the point appended to the list.
    void Added(const Pt& p)
    {
        const int i = m_count++;
        // The last entries lie in the current block of `limit` and the one before it.
        if (i % m_limit == 0 && i > 0) {
            m_previous = std::move(m_current);
            m_current = {};
        }
        Key k = point_index::KeyOf(p);
        if (!point_index::Normalize<N>(k))
            return;
        if (i < m_limit)
            m_front.TryEmplace(k, i);
        *m_current.TryEmplace(k, i).first = i;
    }

private:
    using Map = FlatMap<Key, int, point_index::KeyHash<N>>;

    int m_limit;
    int m_count = 0;
    Map m_front;    // lowest index of each value among the first entries
    Map m_current;  // highest index of each value in the current block
    Map m_previous; // the same in the block before
};
