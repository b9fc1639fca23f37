// Lists sized with no spare room. An array's grow-by step reserves room
// beyond what SetSize asks (MFC's rule: a first allocation takes at least
// the step), which a model of many small parts pays once per list of each
// part. These size a list exactly where its final size is known; later
// growth keeps the list's own step.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/AutoGrowArray.h"
#include "platform/Collections.h"

// Room for n elements in all (none given back when there is more).
template <typename T, typename ArgT> void ReserveExactly(CArray<T, ArgT>& list, INT_PTR n)
{
    if (n > 0)
        list.Vector().reserve(size_t(n));
}

template <typename T, typename Traits> void ReserveExactly(AutoGrowArray<T, Traits>& list, int n)
{
    if (n > list.GetSize())
        ReserveExactly(list.Items(), n);
}

// SetSize(n) with room for n elements, unless the list had more already.
template <typename List> void SetSizeExactly(List& list, int n)
{
    ReserveExactly(list, n);
    list.SetSize(n);
}

// Gives the list's spare room back when it is more than the list holds (a
// few elements under a large grow-by step); a list grown by doubling keeps
// its room.
template <typename T, typename ArgT> void TrimSpareRoom(CArray<T, ArgT>& list)
{
    std::vector<T>& items = list.Vector();
    if (items.capacity() - items.size() > items.size())
        items.shrink_to_fit();
}

template <typename T, typename Traits> void TrimSpareRoom(AutoGrowArray<T, Traits>& list)
{
    // Asked through the const list: a list left as it is keeps its change stamp.
    const std::vector<T>& items = std::as_const(list).Items().Vector();
    if (items.capacity() - items.size() > items.size())
        TrimSpareRoom(list.Items());
}
