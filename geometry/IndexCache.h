// A lazily built index over an auto-grow list, owned by the list's class.
// It follows the list by its change stamp and count: elements appended since
// the last use are taken in, any change in place (AutoGrowArray.h) rebuilds
// it. A copied cache starts empty, so a copied list builds its own.
//
// Index needs: void Append(const T* data, int from, int to), taking in
// elements from..to-1 in ascending order.
#pragma once

#include <cstdint>
#include <memory>

template <typename Index> class IndexCache {
public:
    IndexCache() = default;
    IndexCache(const IndexCache&) {}
    IndexCache& operator=(const IndexCache&)
    {
        m_index.reset();
        return *this;
    }
    IndexCache(IndexCache&&) noexcept = default;
    IndexCache& operator=(IndexCache&&) noexcept = default;

    // The index covering every element of list.
    template <typename List> Index& Get(const List& list)
    {
        const int count = list.GetSize();
        if (!m_index || list.ChangeStamp() != m_stamp || count < m_covered) {
            m_index = std::make_unique<Index>();
            m_covered = 0;
            m_stamp = list.ChangeStamp();
        }
        if (m_covered < count) {
            m_index->Append(list.GetData(), m_covered, count);
            m_covered = count;
        }
        return *m_index;
    }

private:
    std::unique_ptr<Index> m_index;
    uint64_t m_stamp = 0;
    int m_covered = 0;
};
