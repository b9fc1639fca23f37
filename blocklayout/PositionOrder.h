// The order in which a layout computes the positions of its placed parts:
// passes in index order, a part computed once the parts it refers to are
// computed (earlier in the same pass or before). Indices up to ten past the
// last part are waited for although no part can ever be there. With the
// forcing rule, a pass that computes nothing is followed by a forced pass
// that computes the first open part alone; passes go on while a pass
// computes a part or is forced. Without it, such a pass ends the run.
#pragma once

#include <array>
#include <vector>

// Slots past the last part whose references are waited for.
constexpr int kPositionSlack = 10;

// One slot of the placed-part list: its two reference part indices, and
// whether it holds a part (an empty slot is never computed).
struct PositionSlot {
    std::array<int, 2> refs{-1, -1};
    bool present = true;
};

// The slot indices in the order the passes compute them, each at most once.
std::vector<int> PositionOrder(const std::vector<PositionSlot>& slots, bool force);
