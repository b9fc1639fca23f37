// Lines of vertex indices and the edge pairs of a polygon set.
#pragma once

#include <vector>

#include "system/P3.h"

// For every line in order, the pairs of consecutive indices; a line of
// fewer than two indices gives nothing.
std::vector<Vector2<int>> LinesToEdgePairs(const std::vector<std::vector<int>>& lines);
// Every pair (a, b), in order, becomes the line (a, b); pairs are not chained.
std::vector<std::vector<int>> EdgePairsToLines(const std::vector<Vector2<int>>& pairs);
