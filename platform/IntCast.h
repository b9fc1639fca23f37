// Double to 32-bit integer as the x86 conversion does it: truncation toward
// zero, and INT_MIN for a value outside the range or not a number (a plain
// C++ conversion of such a value is undefined).
#pragma once

#include <climits>
#include <cstdint>

inline int32_t TruncToInt32(double v)
{
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0))
        return INT32_MIN;
    return int32_t(v);
}
