// Number rules shared by the mesh readers.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

// A colour fraction times 255, truncated toward zero, its low eight bits
// (values above 1 wrap); 0 for a value beyond the 64-bit range or NaN.
inline int FractionByte255(double v)
{
    const double t = std::trunc(v * 255);
    if (!(std::fabs(t) < 9.2e18))
        return 0;
    return int((long long)t & 0xFF);
}

// red | green << 8 | blue << 16 of three FractionByte255 values.
inline int ColorFromFractions255(double r, double g, double b)
{
    return FractionByte255(r) | FractionByte255(g) << 8 | FractionByte255(b) << 16;
}

// A file index counted from 1 made 0-based (0 becomes -1), kept within int.
inline int FromOneBased(long long v)
{
    return int(std::clamp<long long>(v - 1, INT_MIN, INT_MAX));
}
