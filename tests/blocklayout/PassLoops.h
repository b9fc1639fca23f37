// The straightforward pass loops, written as the layout's ordering rules
// read, as oracles for the scheduler (and its baseline in the benchmark).
#pragma once

#include <vector>

#include "blocklayout/PassOrder.h"

namespace passloops {

inline bool Waits(int r, int n, const std::vector<char>& placed) { return r >= 0 && r < n && !placed[size_t(r)]; }

// The link sort: passes until all are placed; a pass that places nothing
// places the rest in index order; at most n passes.
inline std::vector<int> SortPasses(const std::vector<PassNode>& nodes)
{
    const int n = static_cast<int>(nodes.size());
    std::vector<char> placed(size_t(n), 0);
    std::vector<int> sequence;
    for (int pass = 0; pass < n; ++pass) {
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (placed[size_t(i)] || !nodes[size_t(i)].eligible)
                continue;
            const auto& r = nodes[size_t(i)].refs;
            if (Waits(r[0], n, placed) || Waits(r[1], n, placed))
                continue;
            placed[size_t(i)] = 1;
            sequence.push_back(i);
            any = true;
        }
        if (static_cast<int>(sequence.size()) == n)
            break;
        if (!any)
            for (int i = 0; i < n; ++i)
                if (!placed[size_t(i)]) {
                    placed[size_t(i)] = 1;
                    sequence.push_back(i);
                }
        if (static_cast<int>(sequence.size()) == n)
            break;
    }
    return sequence;
}

// Dropping deleted parts: passes over the eligible parts; after a pass that
// placed nothing, a relaxed pass places the first open part alone.
inline std::vector<int> FreePasses(const std::vector<PassNode>& nodes)
{
    const int n = static_cast<int>(nodes.size());
    int open = 0;
    for (const auto& node : nodes)
        open += node.eligible ? 1 : 0;
    std::vector<char> done(size_t(n), 0);
    std::vector<int> sequence;
    bool relaxed = false;
    while (static_cast<int>(sequence.size()) < open) {
        bool any = false;
        for (int j = 0; j < n; ++j) {
            if (done[size_t(j)] || !nodes[size_t(j)].eligible)
                continue;
            const auto& r = nodes[size_t(j)].refs;
            if (!relaxed && (Waits(r[0], n, done) || Waits(r[1], n, done)))
                continue;
            done[size_t(j)] = 1;
            sequence.push_back(j);
            any = true;
            if (relaxed)
                break;
        }
        relaxed = !any;
    }
    return sequence;
}

} // namespace passloops
