// The plain exchange sort that the face order must reproduce: for each
// position i, every later smaller key is swapped with i. Quadratic; the
// yardstick of tests and benchmarks only.
#pragma once

#include <utility>
#include <vector>

inline std::vector<int> ExchangeSortOrder(std::vector<double> keys)
{
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
    return order;
}
