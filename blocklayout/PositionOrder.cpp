#include "blocklayout/PositionOrder.h"

#include "blocklayout/PassOrder.h"

std::vector<int> PositionOrder(const std::vector<PositionSlot>& slots, bool force)
{
    // The slack slots join the scheduler as entries that are never placed,
    // so that a reference to them waits as it does for a part not done.
    std::vector<PassNode> nodes(slots.size() + kPositionSlack);
    for (size_t i = 0; i < slots.size(); ++i)
        nodes[i] = {slots[i].refs, slots[i].present};
    for (size_t i = slots.size(); i < nodes.size(); ++i)
        nodes[i].eligible = false;
    const PassRules rules{force ? PassRules::Fallback::PlaceFirstEligible : PassRules::Fallback::None, -1};
    return PassOrder(nodes, rules);
}
