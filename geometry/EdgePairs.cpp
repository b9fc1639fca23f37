/*
 * Flattens lines into index pairs and wraps pairs as two-index lines, so (4, 7, 9) becomes (4, 7),
 * (7, 9) and comes back as two lines, not one.
 */
#include "geometry/EdgePairs.h"

std::vector<Vector2<int>> LinesToEdgePairs(const std::vector<std::vector<int>>& lines)
{
    std::vector<Vector2<int>> pairs;
    for (const std::vector<int>& line : lines)
        for (size_t i = 1; i < line.size(); ++i)
            pairs.push_back({line[i - 1], line[i]});
    return pairs;
}

std::vector<std::vector<int>> EdgePairsToLines(const std::vector<Vector2<int>>& pairs)
{
    std::vector<std::vector<int>> lines;
    lines.reserve(pairs.size());
    for (const Vector2<int>& p : pairs)
        lines.push_back({p.x, p.y});
    return lines;
}
