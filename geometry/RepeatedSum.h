#pragma once

#include <cstdint>

// The double that adding x to +0, n times one after the other, gives, bit
// for bit, in steps per binade of the sum instead of n additions: within a
// binade every addition rounds to the same grid, so each adds the same
// multiple of the grid's spacing.
double RepeatedSum(double x, uint64_t n);
