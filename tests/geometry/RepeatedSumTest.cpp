/*
 * Checks RepeatedSum against a plain loop that adds x to zero n times. The results must agree bit
 * for bit, because rounding after each addition can give another value than n * x. A count too
 * large to loop over, a NaN and infinity are checked against known results.
 */
#include "geometry/RepeatedSum.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The sum starts at +0, so adding -0.0 still gives +0.
double Loop(double x, uint64_t n)
{
    double s = 0;
    for (uint64_t i = 0; i < n; ++i)
        s += x;
    return s;
}

// Values whose sums meet each rounding case: full mantissas, short ones,
// ties (1 + 2^-52 ties at its third addition), a subnormal, signs.
std::vector<double> Values()
{
    std::vector<double> values = {0.6,
                                  -0.6,
                                  1.0,
                                  0.5,
                                  1.0 / 3,
                                  0.7071067811865476,
                                  1 + std::ldexp(1.0, -52),
                                  -(1 + std::ldexp(1.0, -52)),
                                  3 + std::ldexp(1.0, -51),
                                  1 + std::ldexp(3.0, -52),
                                  std::numeric_limits<double>::denorm_min() * 12345,
                                  std::numeric_limits<double>::min(),
                                  1e-17,
                                  -0.0};
    std::mt19937_64 random(7);
    for (int bits : {53, 40, 30, 20, 8}) {
        for (int i = 0; i < 8; ++i) {
            // Setting the top bit gives the mantissa exactly the wanted length: 8 bits give 128 to
            // 255, scaled to between 1/16 and 1.
            const uint64_t mantissa = (random() >> (64 - bits)) | (uint64_t(1) << (bits - 1));
            values.push_back(std::ldexp(double(mantissa), -bits - int(random() % 4)));
        }
    }
    return values;
}

TEST(RepeatedSum, EqualsTheLoopBitForBit)
{
    const uint64_t counts[] = {0, 1, 2, 3, 4, 5, 7, 100, 1023, 4097, 65537, 300001};
    // Compared as integers, since == would take -0 for 0.
    for (const double x : Values())
        for (const uint64_t n : counts)
            EXPECT_EQ(std::bit_cast<uint64_t>(RepeatedSum(x, n)), std::bit_cast<uint64_t>(Loop(x, n)))
                << "x = " << x << " (" << std::hexfloat << x << std::defaultfloat << "), n = " << n;
}

TEST(RepeatedSum, StopsGrowingWhereTheLoopStalls)
{
    // 1 added 2^54 times stalls at 2^53: the loop cannot be run, the stall is known.
    EXPECT_EQ(RepeatedSum(1.0, uint64_t(1) << 54), std::ldexp(1.0, 53));
    // Doubles are 2 apart above 2^53, so adding 1 there is a tie that rounds back to the even
    // 2^53; the sign changes nothing.
    EXPECT_EQ(RepeatedSum(-1.0, uint64_t(1) << 60), -std::ldexp(1.0, 53));
    EXPECT_TRUE(std::isnan(RepeatedSum(std::nan(""), 5)));
    EXPECT_EQ(RepeatedSum(INFINITY, 3), INFINITY);
}

} // namespace
