// The merge's point test against P3::EqualDigits(3), which formats every
// digit: signed zeros, NaN, infinities, subnormals, huge values, ties of
// the fourth digit, the turn of a decade and random near pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "conversion/DigitMatch.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

std::string Show(const P3& a, const P3& b)
{
    char text[200];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g / %.17g %.17g %.17g", a.x, a.y, a.z, b.x, b.y, b.z);
    return text;
}

void ExpectSame(const P3& a, const P3& b)
{
    ASSERT_EQ(a.EqualDigits(b, 3), EqualDigits3(a, b)) << Show(a, b);
    ASSERT_EQ(b.EqualDigits(a, 3), EqualDigits3(b, a)) << Show(b, a);
}

} // namespace

TEST(DigitMatch, PairsAtTheEdgesOfTheTextsAgree)
{
    // x pairs; y and z equal unless the case says otherwise.
    const struct {
        double a, b;
    } cases[] = {
        {0.0, -0.0},           {-0.0, 1e-8},         {0.0, kTiny},        {kTiny, 2 * kTiny},
        {kNaN, kNaN},          {kNaN, 0.5},          {-kNaN, kNaN},       {kInf, kInf},
        {kInf, -kInf},         {kInf, 1e308},        {1e308, 1.0001e308}, {1.0001e308, 1.00014e308},
        {2.0625, 2.0624},      {2.0625, 2.0615},     {2.0635, 2.0645},    {9.9995, 10.0004},
        {9.99951, 10.0004},    {9.9994, 9.9996},     {99.995, 100.004},   {0.99995, 1.00004},
        {-9.9995, -10.0004},   {1.2345, 1.2355},     {1.23449995, 1.2345}, {40.001, 40.0014},
        {40.0005, 40.0015},    {-40.0005, -40.0004}, {1e-7, 2e-7},        {0.5e-7, -0.5e-7},
        {1.0000001, 1.0},      {0.9999, 0.99985},    {1e-300, 1.0004e-300}, {5e-324, 1e-323},
        {123.45, 123.44999},   {123.45, 123.55},     {0.00012345, 0.00012355}, {-0.00012345, 0.00012345},
    };
    for (const auto& c : cases) {
        ExpectSame(P3(c.a, 1, 2), P3(c.b, 1, 2));
        ExpectSame(P3(3, c.a, 2), P3(3, c.b, 2.0001));
        ExpectSame(P3(c.a, c.a, c.b), P3(c.b, c.a, c.a));
    }
}

// Pairs near each other by steps from a few units in the last place to a
// few in the fourth digit, of any magnitude, with the other coordinates
// equal, near or digit-equal.
TEST(DigitMatch, RandomNearPairsAgree)
{
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> decade(-12, 12);
    const auto value = [&] {
        switch (rng() % 4) {
        case 0: return unit(rng) * std::pow(10.0, decade(rng));
        case 1: return double(int64_t(rng() % 20001) - 10000) / 64;
        case 2: return std::round(unit(rng) * 1e4) / 1e3 + 5e-4;
        default: return unit(rng) * std::pow(10.0, decade(rng) * 25);
        }
    };
    const auto near = [&](double v) {
        switch (rng() % 5) {
        case 0: return v;
        case 1: return std::nextafter(v, rng() % 2 ? kInf : -kInf);
        case 2: return v + unit(rng) * 2e-7;
        case 3: return v * (1 + unit(rng) * 2e-3);
        default: return v + unit(rng) * std::fabs(v) * 1e-4;
        }
    };
    for (int i = 0; i < 300000; ++i) {
        const P3 a(value(), value(), value());
        ExpectSame(a, P3(near(a.x), near(a.y), near(a.z)));
    }
}
