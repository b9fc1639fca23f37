// Decimals read without a library parse: an integer of at most 2^53 and a
// power of ten up to 1e22 are both exact doubles, so one division rounds
// once and gives the correctly rounded value of digits / 10^fraction, the
// value from_chars gives for the same text.
#pragma once

#include <cstdint>

inline constexpr uint64_t kExactDecimalDigitsMax = uint64_t(1) << 53;
inline constexpr int kExactDecimalFractionMax = 22;

// digits / 10^fraction, for digits <= kExactDecimalDigitsMax and
// 0 <= fraction <= kExactDecimalFractionMax.
inline double ExactDecimal(uint64_t digits, int fraction)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return fraction ? double(digits) / kTens[fraction] : double(digits);
}
