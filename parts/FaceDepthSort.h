// The depth order in which the 3D faces are painted.
#pragma once

#include <vector>

// The order (indices into keys) that an exchange sort leaves: for each
// position i from the first, every later position j whose key is smaller
// is swapped with i. Equal keys are not swapped, so ties come out in that
// sort's own order; a NaN key compares with nothing and keeps its place.
// Runs in O(n log n).
std::vector<int> SortFaceKeys(const std::vector<double>& keys);
