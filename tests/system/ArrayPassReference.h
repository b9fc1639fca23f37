// The straightforward forms of the sort and repeat-removal passes: each item
// is compared with the items already placed. Tests and benchmarks measure
// the library's passes against them.
#pragma once

#include "platform/Collections.h"

// Each item inserted before the first placed item it collates before.
inline void InsertionSortReference(CStringArray& array)
{
    CStringArray placed;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        INT_PTR at = 0;
        while (at < placed.GetSize() && array[i].Collate(placed[at]) >= 0)
            ++at;
        placed.InsertAt(at, array[i]);
    }
    array = placed;
}

// Each item kept unless an equal one was placed already.
inline void QuadraticUniqueReference(CStringArray& array)
{
    CStringArray placed;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        INT_PTR at = 0;
        while (at < placed.GetSize() && placed[at].Compare(array[i]) != 0)
            ++at;
        if (at == placed.GetSize())
            placed.Add(array[i]);
    }
    array = placed;
}
