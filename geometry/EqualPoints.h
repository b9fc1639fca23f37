// The first equal point of each point of a long list, found bucket by
// bucket of the points' hash.
#pragma once

#include <vector>

#include "system/P3.h"

// For each of the n points, the index of the first point equal to it
// (exact comparison: -0 equals 0); a point with a NaN coordinate, which
// equals nothing, is its own. The answers of adding the points in order to
// a UniqueIndex, but the points are first parted into buckets by their
// hash, each bucket's table small enough for the cache, and the buckets
// worked by the team: one table of a large list's size costs a cache miss
// a point.
std::vector<int> FirstEqualPoints(const P3* points, int n);
// The same for the points of list followed by those of more, numbered on
// from count: no joined copy of two long lists.
std::vector<int> FirstEqualPoints(const P3* list, int count, const P3* more, int moreCount);
