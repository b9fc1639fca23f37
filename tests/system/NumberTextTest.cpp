/*
 * Checks the conversions between numbers and text: integers in any radix, doubles in narrow and
 * wide form, byte sizes, unit names, and parsing of single numbers and lists. Most tests are
 * tables of Row, whose actual side is computed by the call under test and whose expected side is
 * written out by hand; CheckRows compares them. DoubleToCStr is also compared with a slow model,
 * DoubleToCStrByStream, over many random values. The expected texts fix widths and limits of 32
 * bits that do not depend on the size of long on the platform.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <vector>

#include "system/NumberText.h"
#include "system/P3.h"

namespace {

struct Row {
    std::wstring actual;
    std::wstring expected;
};

void CheckRows(const std::vector<Row>& rows)
{
    // Uses EXPECT so that one wrong row does not hide the rows after it; the number printed counts
    // from 0.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
}

TEST(NumberText, IntegerFormatters)
{
    // In radix 10 a negative number gets a sign, in radix 16 its two's complement, as wide as the
    // type the function works in: 8 digits for 32 bits, 16 for 64. A radix outside 2 to 36 is
    // moved to the nearer limit, so 5 in radix 1 gives "101" and 35 in radix 40 gives "z". Padding
    // gives a least width and does not cut longer numbers; IntToCStrPad fills with blanks before a
    // minus sign and with zeros otherwise.
    CheckRows({
        {IntToCStr(-7).Std(), L"-7"},
        {LongToStringBase(-1, 16).Std(), L"ffffffff"},
        {LongToStringBase(5, 1).Std(), L"101"},
        {LongToStringBase(35, 40).Std(), L"z"},
        {LongToStringBase(INT32_MIN, 10).Std(), L"-2147483648"},
        {UlongToString(4294967295u).Std(), L"4294967295"},
        {UlongToStringBase(255, 2).Std(), L"11111111"},
        {Int64ToDecString(INT64_MIN).Std(), L"-9223372036854775808"},
        {FormatRadixS(-255, 16), L"ffffff01"},
        {FormatRadixS(-255, 10), L"-255"},
        {FormatRadixS(0, 10), L"0"},
        {FormatRadix64(-1, 10), L"-1"},
        {FormatRadix64(-1, 16), L"ffffffffffffffff"},
        {LongToWStr(-1, 16), L"ffffffffffffffff"},
        {ShortToWStr(-1, 16), L"ffffffff"},
        {UCharToWStr(255, 16), L"ff"},
        {IntToWStrPad0(42, 10, 5), L"00042"},
        {IntToWStrPad0(123456, 10, 3), L"123456"},
        {IntToWStrPad0(-1, 16, 3), L"ffffffff"},
        {IntToCStrPad(-5, 10, 5).Std(), L"   -5"},
        {IntToCStrPad(5, 10, 5).Std(), L"00005"},
        {IntToCStrPad(-1, 16, 10).Std(), L"00ffffffff"},
    });
}

TEST(NumberText, DoubleToCStrAtPrecision15)
{
    // Below 1 in magnitude the text has fixed decimals and loses its trailing zeros but not the
    // point: 1e-20 becomes "0.000000000000000" and then "0.". Zero itself has no point and stays
    // "0", with its sign if it is negative.
    CheckRows({
        {DoubleToCStr(0.1, 15).Std(), L"0.1"},
        {DoubleToCStr(2.0 / 3.0, 15).Std(), L"0.666666666666667"},
        {DoubleToCStr(1e-20, 15).Std(), L"0."},
        {DoubleToCStr(-1e-20, 15).Std(), L"-0."},
        {DoubleToCStr(0.0, 15).Std(), L"0"},
        {DoubleToCStr(-0.0, 15).Std(), L"-0"},
        {DoubleToCStr(123456.789, 15).Std(), L"123456.789"},
        {DoubleToCStr(1e20, 15).Std(), L"1e+20"},
        {DoubleToCStr(1.5, 15).Std(), L"1.5"},
        {DoubleToCStr(-0.25, 15).Std(), L"-0.25"},
        {DoubleToCStr20g(0.1).Std(), L"0.10000000000000000555"},
    });
}

// The stream's road (precision below 0, or above 100), worked out by hand:
// a negative precision is the stream's 6; below 1 in magnitude (not zero)
// fixed decimals with the trailing zeros dropped ("%.6f" of 2/3 is
// 0.666667; of 1e-20 "0.000000", left "0."), else "%g" (1234.5678 at six
// digits is 1234.57; 1e20 is exact in binary and "%g" drops the zeros after
// the point, so all 21 digits). 0.1 is held as
// 0.1000000000000000055511151231257827021181583404541015625 (its 55 exact
// decimals); at 101 decimals the zeros after them go.
TEST(NumberText, DoubleToCStrByTheStreamByHand)
{
    CheckRows({
        {DoubleToCStr(2.0 / 3.0, -1).Std(), L"0.666667"},
        {DoubleToCStr(1234.5678, -1).Std(), L"1234.57"},
        {DoubleToCStr(0.25, -1).Std(), L"0.25"},
        {DoubleToCStr(1e-20, -1).Std(), L"0."},
        {DoubleToCStr(-1e-20, -1).Std(), L"-0."},
        {DoubleToCStr(0.0, -1).Std(), L"0"},
        {DoubleToCStr(-0.1, 101).Std(), L"-0.1000000000000000055511151231257827021181583404541015625"},
        {DoubleToCStr(1e20, 400).Std(), L"100000000000000000000"},
        {DoubleToCStr(2.5, 101).Std(), L"2.5"},
    });
}

// DoubleToCStr's text as a classic-locale stream writes it: "%g" at the
// precision, or fixed decimals for magnitudes below 1 (not zero) with the
// trailing zeros dropped.
std::wstring DoubleToCStrByStream(double value, int precision)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // Also true for zero, which is why the next line tests for it separately, and false for NaN,
    // whose text must not be trimmed.
    const bool small = std::fabs(value) < 1.0;
    if (value != 0.0 && small)
        stream.flags(std::ios_base::fixed);
    stream.precision(precision);
    stream << value;
    std::string text = stream.str();
    if (small) {
        // Keeps at least one character, so "0" survives. "-0" has two and shrinks to "-", which
        // the check after the loop turns back into "-0".
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
        if (text == "-")
            text = "-0";
    }
    return std::wstring(text.begin(), text.end());
}

TEST(NumberText, DoubleToCStrWritesWhatTheStreamWrites)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {0.0, -0.0, inf, -inf, nan, -nan, 5e-324, -5e-324, 2.2250738585072014e-308,
                                  1.7976931348623157e308, -1.7976931348623157e308, 0.5, 2.5, 0.125, 1e15, 1e16,
                                  999999999999999.5, 0.9999999999999999, 1.0, -1.0, 1e-5, 1e-16, 12.345, 80.015625};
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 rng(34);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 4000; ++i) {
        uint64_t bits = rng();
        double any;
        // Copies the bits into a double without breaking the aliasing rules. Any pattern may turn
        // up, including NaN, infinities and subnormal numbers.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // Random bit patterns spread over the whole range of exponents and seldom fall near 1;
        // this adds values of everyday size, up to 1e30 in magnitude.
        values.push_back(unit(rng) * std::pow(10.0, exponent(rng)));
        // Grid values as the converter meets them, and their ties.
        values.push_back(std::round(unit(rng) * 80 * 64) / 64);
    }
    // -1, 100 and 101 stand on both sides of the limits where DoubleToCStr changes its way of
    // working, so the two ways are held to the same text.
    for (int precision : {-1, 0, 1, 2, 6, 15, 17, 20, 40, 100, 101, 400})
        for (double v : values)
            ASSERT_EQ(DoubleToCStr(v, precision).Std(), DoubleToCStrByStream(v, precision))
                << "precision " << precision << " value " << v;
}

TEST(NumberText, WideDoublesAndTrimZeros)
{
    // TrimZeros replaces the trailing zeros after a point, and a point left bare, by the fill
    // character; '\0' cuts them off and '0' leaves the text as it is. Padding comes before
    // trimming: 2.5 at width 8 and precision 3 is "   2.500" and ends as "   2.5", shorter than
    // the width. Above 1e50 the form changes to scientific, and there the zeros stay.
    CheckRows({
        {DoubleToWStr(2.5, 0, 6), L"2.5"},
        {DoubleToWStr(2.0, 0, 6), L"2"},
        {DoubleToWStr(0.0, 0, 6), L"0"},
        {DoubleToWStr(1e60, 0, 6), L"1.000000e+60"},
        {DoubleToWStr(-1e60, 0, 6), L"-1.000000e+60"},
        {DoubleToWStr(2.5, 8, 3), L"   2.5"},
        {FloatToText(0.1f), L"0.1"},
        {DoubleToText(-2.5), L"-2.5"},
        {DoubleToWStrFill(12.5, L' ', 0, 6), L"12.5     "},
        {DoubleToWStrFmt(1234.5, 0, 6, std::ios_base::fmtflags(0)), L"1234.5"},
        {TrimZeros(L"12.500000", L' '), L"12.5     "},
        {TrimZeros(L"2.000000", L'\0'), L"2"},
        {TrimZeros(L"1.000e+05", L'\0'), L"1.000e+05"},
        {TrimZeros(L"1200", L'\0'), L"1200"},
        {TrimZeros(L"1.50", L'0'), L"1.50"},
        {TrimZeros(L"1.50 ", L'\0'), L"1.50 "},
    });
}

TEST(NumberText, ByteSizeText)
{
    // The unit changes only when a value is greater than 1024, not equal to it: 1024 stays a plain
    // number, and 2^30 reads 1024.00 M. 1536 / 1024 gives 1.50 K. The number is set right in six
    // places and takes more when it needs them.
    CheckRows({
        {ByteSizeTextCS(1536).Std(), L"  1.50 K"},
        {ByteSizeTextCS(1024).Std(), L"  1024  "},
        {ByteSizeTextCS(int64_t(1) << 30).Std(), L"1024.00 M"},
        {ByteSizeTextCS((int64_t(3) << 40) / 2).Std(), L"  1.50 T"},
        {ByteSizeTextCS(-5).Std(), L"    -5  "},
        {ByteSizeTextCS(0).Std(), L"     0  "},
    });
}

TEST(NumberText, ParsingKeepsWindowsWidths)
{
    EXPECT_EQ(ToInt(L" 12abc"), 12);
    EXPECT_EQ(ToInt(L"abc"), 0);
    // Values beyond 32 bits stop at the nearest limit rather than losing their upper bits, also
    // where long has 64.
    EXPECT_EQ(ToInt(L"3000000000"), 2147483647);
    EXPECT_EQ(ToInt(L"-3000000000"), INT32_MIN);
    EXPECT_EQ(ToIntSz(L"-42"), -42);
    // A minus sign is accepted for an unsigned number and wraps, so -1 gives the largest value.
    // 4294967296 gives the same result by another way, as it is one too large and is held at the
    // limit.
    EXPECT_EQ(ToUInt(L"-1", 10), 4294967295u);
    EXPECT_EQ(ToUInt(L"4294967296", 10), 4294967295u);
    EXPECT_EQ(ToUInt(L"ff", 16), 255u);
    EXPECT_EQ(ToUInt(L"0x1F", 16), 31u);
    EXPECT_EQ(ToUInt(L"--1", 10), 0u);
    EXPECT_DOUBLE_EQ(ToDouble(L" 2.5e3xyz"), 2500.0);
    EXPECT_EQ(ToDouble(L"x"), 0.0);
    EXPECT_TRUE(std::isinf(ToDouble(L"1e999")));
    // A null pointer is allowed and reads as 0.
    EXPECT_EQ(ToDouble(nullptr), 0.0);
}

// Number texts never follow the user's locale, in either direction.
TEST(NumberText, CommaLocaleDoesNotChangeNumbers)
{
    // Systems spell the name of this locale in two ways, so the second is tried when the first
    // fails. If neither is installed, the setting stays as it was and the checks run with a
    // decimal point.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE.utf8");
    EXPECT_DOUBLE_EQ(ToDouble(L"1.25"), 1.25);
    EXPECT_EQ(DoubleToCStr(1.25, 15).Std(), L"1.25");
    EXPECT_EQ(DoubleToWStr(1.25), L"1.25");
    EXPECT_EQ(ByteSizeTextCS(1536).Std(), L"  1.50 K");
    // The locale belongs to the whole process and has to go back to "C" before other tests format
    // or read numbers.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberText, UnitNames)
{
    CheckRows({
        {UnitName(0), L"Ｍ"}, {UnitName(2), L"mm"}, {UnitName(5), L"分"},
        {UnitName(0x7FFF), L"未"}, {UnitName(6), L"？"}, {UnitNameCS(4).Std(), L"寸"},
    });
}

} // namespace

namespace {

TEST(NumberText, NumberLists)
{
    // The second argument lists the separators. A run of them counts as one: in "1, x, 3" the
    // comma and blank together make a single break, so no empty item appears.
    const std::wstring ws = L" \t\r\n";
    const std::wstring wsComma = L" \t\r\n,";
    // A fixed-size result needs all its numbers: with one of two present both parts are 0, and the
    // 1 is not kept. Surplus items are ignored, like the 9 in the next call.
    const Vector2<double> p = ToDouble2(L"1", ws);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    const Vector2<double> q = ToDouble2(L" 1.5\t-2 9", ws);
    EXPECT_EQ(q.x, 1.5);
    EXPECT_EQ(q.y, -2.0);
    // The list forms take whole groups and drop an unfinished one at the end: 3 numbers make one
    // pair, and 8 numbers make two triples, without the 7 and the 8.
    const auto points = ToDouble2Array(L"1 2 3", ws);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[0].y, 2.0);
    EXPECT_EQ(ToIntArray(L"1, x, 3", wsComma), (std::vector<int>{1, 0, 3}));
    // The quotes hold "1 2" together as one item, which does not read as a number and gives 0, as
    // x does above; it keeps its place in the list.
    EXPECT_EQ(ToIntArray(L"'1 2' 3", ws), (std::vector<int>{0, 3}));
    EXPECT_EQ(ToDoubleArray(L"", ws), std::vector<double>{});
    EXPECT_EQ(ToInt3(L"1 2", ws), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(ToInt3(L"4,5,6,7", wsComma), (std::array<int, 3>{4, 5, 6}));
    const Vector3<double> r = ToDouble3(L"1\r\n2\r\n3", ws);
    EXPECT_EQ(r.z, 3.0);
    EXPECT_EQ(ToDouble3(L"1 2", ws).x, 0.0);
    const auto triples = ToDouble3Array(L"1 2 3 4 5 6 7 8", ws);
    ASSERT_EQ(triples.size(), 2u);
    EXPECT_EQ(triples[1].x, 4.0);
}

} // namespace
