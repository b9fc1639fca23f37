// Number tokens read where they stand give the run time readers' results,
// for bytes and for wide characters alike.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "meshio/RangeNumbers.h"
#include "platform/CrtNumbers.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Short integers (up to nine digits, a minus), the lengths around them,
// signs, leading zeros, bounds of int, reals and words; then random tokens
// over the number characters.
TEST(RangeNumbers, TokensReadAsTheRunTimeReaders)
{
    std::vector<std::string> tokens{"0", "-0", "7", "-", "--1", "+5", "+", "5-", "1-2", "007", "-007", "123456789",
                                    "-123456789", "999999999", "-999999999", "1234567890", "-1234567890", "9999999999",
                                    "-9999999999", "2147483647", "-2147483648", "2147483648", "-2147483649",
                                    "99999999999999999999", "1.5", "-1.5e3", "1e5", ".5", "-.5", "+.5", "0x1F", "12abc",
                                    "abc", "1/2", "nan", "-inf", std::string(70, '9')};
    std::mt19937 rng(34);
    const char chars[] = "0123456789-+.e";
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        for (size_t k = 0, n = 1 + rng() % 11; k < n; ++k)
            t += chars[rng() % (i % 2 ? 10 : sizeof chars - 1)];
        if (i % 3 == 0)
            t.insert(0, "-");
        tokens.push_back(t);
    }
    for (const std::string& t : tokens) {
        SCOPED_TRACE(t);
        const std::wstring wide(t.begin(), t.end());
        const int expectedInt = WinWcstol(wide.c_str(), nullptr, 10);
        const double expectedReal = WinWcstod(wide.c_str());
        EXPECT_EQ(RangeTokenToInt(std::string_view(t)), expectedInt);
        EXPECT_EQ(RangeTokenToInt(std::wstring_view(wide)), expectedInt);
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::string_view(t)), expectedReal));
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::wstring_view(wide)), expectedReal));
        if (HasFailure())
            break;
    }
}

// Decimals of 14 to 17 digits (around the most read by division), with a
// point anywhere or none, leading and trailing zeros, signed zeros and the
// largest digit strings, against the run time reader bit for bit.
TEST(RangeNumbers, DecimalsReadAsTheRunTimeReader)
{
    std::vector<std::string> tokens{"999999999999999",  "-999999999999999", "9999999999999999", "0.00000000000001",
                                    ".000000000000001", "-.0000000000000001", "123456789012345.", "1234567890123456.",
                                    "0.1",  "0.3", "-0.0", "-.0", "-0.", "0.", "5.", "00000000000000000.5",
                                    "9007199254740993", "900719925474099.3", "1.5.2", "-", ".", "-.", "1..5"};
    std::mt19937 rng(71);
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const size_t n = 1 + rng() % 17;
        for (size_t k = 0; k < n; ++k)
            t += char('0' + (k < rng() % 4 ? 0 : rng() % 10));
        if (rng() % 5 != 0)
            t.insert(rng() % (t.size() + 1), ".");
        if (rng() % 2 == 0)
            t.insert(0, "-");
        tokens.push_back(t);
    }
    for (const std::string& t : tokens) {
        SCOPED_TRACE(t);
        const std::wstring wide(t.begin(), t.end());
        const double expected = WinWcstod(wide.c_str());
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::string_view(t)), expected));
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::wstring_view(wide)), expected));
        if (HasFailure())
            break;
    }
}
