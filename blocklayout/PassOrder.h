// The order in which a layout places its parts when each part may wait for
// the parts it refers to: passes over the list in index order, where a part
// is placed once its references are placed (earlier in this pass or in an
// earlier one), and a pass that places nothing is followed by a fallback.
// One queue keyed by (pass, index) reproduces those passes in n log n.
#pragma once

#include <array>
#include <vector>

// One entry of the list: its two referenced indices (any value; only those
// in 0..n-1 are waited for) and whether a normal pass may place it.
struct PassNode {
    std::array<int, 2> refs{-1, -1};
    bool eligible = true;
};

struct PassRules {
    enum class Fallback {
        // After a pass that placed nothing, every entry not yet placed
        // (eligible or not) is placed in index order, and the run ends.
        PlaceAllRemaining,
        // A pass that placed nothing is followed by a relaxed pass that
        // places the first eligible entry not yet placed, whatever it waits
        // for; normal passes follow it. Ineligible entries are never placed.
        PlaceFirstEligible,
        // A pass that places nothing ends the run.
        None,
    };
    Fallback fallback = Fallback::PlaceAllRemaining;
    // Passes counted from 1; no entry is placed in a later pass. Negative:
    // no limit.
    int maxPasses = -1;
};

// The indices of the entries in the order the passes place them (each at
// most once); entries never placed are left out.
std::vector<int> PassOrder(const std::vector<PassNode>& nodes, const PassRules& rules);
