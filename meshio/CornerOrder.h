// Whether corners take a list's entries in list order, checked range by
// range on several threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "geometry/GonsFaceList.h"

// One range of corners alone: its greatest index in the list, the greatest
// that leaps (more than one past all before it in the range), and whether
// any lies beyond the list or below -1 (neither counts for the order).
// With stopAtLeap the range ends at its first leap: the first range's
// leap breaks the order whatever follows.
struct RangeOrder {
    int top = -1;
    int leap = -1;
    bool beyond = false;
    bool negative = false;
};

inline RangeOrder OrderInRange(std::span<const GonsCorner> corners, int GonsCorner::*field, size_t size, bool stopAtLeap)
{
    RangeOrder r;
    for (const GonsCorner& c : corners) {
        const int i = c.*field;
        if (i < 0 || size_t(i) >= size) {
            r.beyond = r.beyond || i >= 0;
            r.negative = r.negative || i < -1;
            continue;
        }
        if (i > r.top + 1) {
            r.leap = std::max(r.leap, i);
            if (stopAtLeap)
                break;
        }
        r.top = std::max(r.top, i);
    }
    return r;
}
