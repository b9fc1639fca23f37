// The straightforward pass loop of the positions, written as the layout's
// rules read: passes over the list in index order, a part computed when
// neither reference waits (an index up to ten past the last part that is not
// computed); with forcing, a pass that computes nothing is followed by a
// forced pass that computes the first open part alone. Passes go on while a
// pass computes a part or is forced. Oracle of the scheduler and its
// baseline in the benchmark.
#pragma once

#include <vector>

#include "blocklayout/PositionOrder.h"

namespace passloops {

inline std::vector<int> PositionPasses(const std::vector<PositionSlot>& slots, bool check)
{
    const int n = static_cast<int>(slots.size());
    const int limit = n + kPositionSlack;
    std::vector<char> done(size_t(limit), 0);
    auto waits = [&](int r) { return r >= 0 && r < limit && !done[size_t(r)]; };
    std::vector<int> sequence;
    bool force = false;
    for (;;) {
        int computed = 0;
        for (int s = 0; s < n; ++s) {
            if (done[size_t(s)] || !slots[size_t(s)].present)
                continue;
            const auto& r = slots[size_t(s)].refs;
            if (!force && (waits(r[0]) || waits(r[1])))
                continue;
            done[size_t(s)] = 1;
            sequence.push_back(s);
            ++computed;
            if (force)
                break;
        }
        if (computed == 0 && (force || !check))
            break;
        force = check && computed == 0;
    }
    return sequence;
}

} // namespace passloops
