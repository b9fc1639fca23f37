/*
 * Turns integers, doubles, byte counts and unit codes into text, and parses numbers and number
 * lists back. The integer functions settle a width and a sign, then meet in Digits, which writes
 * the magnitude. The append functions for doubles use std::to_chars for precisions from 0 to
 * kCharsPrecisionMax and a classic-locale stream otherwise, trimming zeros by the same rules on
 * both routes. List parsing splits the text into tokens, converts them one by one and groups the
 * numbers into vectors. No mutable state is shared, so calls need no order.
 */
#include "system/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <locale>
#include <sstream>

#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/DoubleChars.h"
#include "system/P3.h"
#include "system/StrTools.h"

namespace {

// Precisions up to this go through std::to_chars (a fixed text below 1 has
// at most "-0." and that many digits, a general one that many digits, a
// point and an exponent).
constexpr int kCharsPrecisionMax = 100;

// Keeps the remainder in Digits inside its table of 36 characters and the division away from 0:
// radix 0 becomes 2, radix 40 becomes 36.
int ClampRadix(int radix) { return std::clamp(radix, 2, 36); }

// Digits of an unsigned magnitude, most significant first.
std::wstring Digits(uint64_t magnitude, int radix)
{
    const uint64_t r = static_cast<uint64_t>(ClampRadix(radix));
    std::wstring out;
    // The body runs once even for 0, which gives "0" instead of an empty text. 26 in radix 16
    // yields "a", then "1", and is reversed to "1a".
    do {
        out += L"0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % r];
        magnitude /= r;
    } while (magnitude != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

// With the flag: "-" and the digits of the value negated at its own width;
// without: the digits of the bits as unsigned.
template <typename Unsigned> std::wstring WithSign(Unsigned bits, int radix, bool negative)
{
    // Unsigned negation wraps, so the smallest 32-bit value gives 2147483648 without signed
    // overflow. The flag must match the sign: 5 with the flag set would give "-4294967291".
    return negative ? L"-" + Digits(Unsigned(0) - bits, radix) : Digits(bits, radix);
}

// A "-" is written only for a negative value in radix 10.
bool IsSignedDecimal(int64_t value, int radix) { return ClampRadix(radix) == 10 && value < 0; }

std::wstring PadLeft(std::wstring text, int width, wchar_t fill)
{
    // The width is tested before the cast, because a negative one would turn into a huge size. A
    // text longer than the width is never cut.
    if (width > 0 && text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), fill);
    return text;
}

// Streams of the classic locale, so that no user locale changes the texts.
template <typename Stream> Stream ClassicStream()
{
    Stream s;
    // A new stream starts with the global locale, which may write a decimal comma or group digits,
    // so the classic one is set before anything is inserted.
    s.imbue(std::locale::classic());
    return s;
}

} // namespace

// ---- integers, wide set ----

std::wstring FormatRadix(int32_t value, int radix, bool negative)
{
    return WithSign(static_cast<uint32_t>(value), radix, negative);
}

std::wstring FormatRadixU(int32_t value, int radix) { return FormatRadix(value, radix, false); }

// Negative values in other radixes show their 32-bit pattern: -1 in radix 16 is "ffffffff".
std::wstring FormatRadixS(int32_t value, int radix) { return FormatRadix(value, radix, IsSignedDecimal(value, radix)); }

std::wstring FormatRadix64Sign(int64_t value, int radix, bool negative)
{
    return WithSign(static_cast<uint64_t>(value), radix, negative);
}

std::wstring FormatRadix64U(int64_t value, int radix) { return FormatRadix64Sign(value, radix, false); }

std::wstring FormatRadix64(int64_t value, int radix)
{
    return FormatRadix64Sign(value, radix, IsSignedDecimal(value, radix));
}

std::wstring UCharToWStr(unsigned char value, int radix) { return FormatRadixU(value, radix); }
std::wstring UShortToWStr(unsigned short value, int radix) { return FormatRadixU(value, radix); }
std::wstring UIntToWStr(unsigned value, int radix) { return FormatRadixU(static_cast<int32_t>(value), radix); }
// The value is widened to 32 bits first, so -1 in radix 16 has eight digits, not four.
std::wstring ShortToWStr(short value, int radix) { return FormatRadixS(value, radix); }
std::wstring IntToWStr(int value, int radix) { return FormatRadixS(value, radix); }
// Goes through 64 bits, so -1 in radix 16 gives sixteen digits, whereas LongToStringBase gives
// eight.
std::wstring LongToWStr(LONG value, int radix) { return FormatRadix64(value, radix); }
std::wstring IntToWStrDec(int value) { return FormatRadix64(value, 10); }
std::wstring LongToWStrDec(LONG value) { return FormatRadix64(value, 10); }

// Reads the value as unsigned, so no minus sign can end up behind the zeros; -1 in radix 10 is
// "4294967295".
std::wstring IntToWStrPad0(int value, int radix, int width)
{
    return PadLeft(FormatRadixU(value, radix), width, L'0');
}

// ---- integers, framework set ----

CString LongToStringBase(LONG value, int radix) { return CString(FormatRadixS(value, radix)); }
CString IntToCStr(int value) { return LongToStringBase(value, 10); }
CString LongToCStr(LONG value) { return LongToStringBase(value, 10); }
CString UlongToStringBase(ULONG value, int radix) { return CString(Digits(value, radix)); }
CString UlongToString(ULONG value) { return UlongToStringBase(value, 10); }
CString IntToCStrR(int value, int radix) { return LongToStringBase(value, radix); }
CString Int64ToDecString(int64_t value) { return CString(FormatRadix64(value, 10)); }

CString IntToCStrPad(int value, int radix, int width)
{
    const std::wstring text = FormatRadixS(value, radix);
    // A negative decimal is padded with blanks, since zeros would stand before the sign: at width
    // 4, -5 gives "  -5" and 5 gives "0005".
    const bool blanks = ClampRadix(radix) == 10 && text.find(L'-') != std::wstring::npos;
    return CString(PadLeft(text, width, blanks ? L' ' : L'0'));
}

CString ByteSizeTextCS(int64_t count)
{
    static const struct {
        int shift;
        const wchar_t* format;
    } units[] = {{50, L"%6.2f P"}, {40, L"%6.2f T"}, {30, L"%6.2f G"}, {20, L"%6.2f M"}, {10, L"%6.2f K"}};
    for (const auto& u : units) {
        const int64_t unit = int64_t(1) << u.shift;
        // Units run from large to small, so the first match is the largest that fits. The
        // comparison is strict: 1024 stays a plain count, while 1536 becomes "  1.50 K".
        if (count > unit) {
            // Single precision, as the display always computed it.
            const float quotient = static_cast<float>(count) / static_cast<float>(unit);
            return CString(FormatText(u.format, static_cast<double>(quotient)));
        }
    }
    // The two trailing blanks take the place of the blank and unit letter, keeping the columns
    // aligned.
    return CString(FormatText(L"%6d  ", static_cast<int32_t>(static_cast<uint32_t>(count))));
}

// ---- doubles ----

namespace {

// Precision below 0 (the stream's 6) or beyond the to_chars buffer.
CString DoubleToCStrByStream(double value, int precision)
{
    auto stream = ClassicStream<std::ostringstream>();
    const bool small = std::fabs(value) < 1.0;
    if (value != 0.0 && small)
        stream.flags(std::ios_base::fixed);
    stream.precision(precision);
    stream << value;
    std::string text = stream.str();
    if (small) {
        // Only magnitudes below 1 are trimmed; in the general form 100 would shrink to "1".
        // Negative zero loses its digit here and gets it back below.
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
        if (text == "-")
            text = "-0";
    }
    return CString(std::wstring(text.begin(), text.end()));
}

} // namespace

// std::to_chars writes what printf writes for "%.*g" and "%.*f" (exact
// decimal digits, ties to even), without a stream or a format per call.
void AppendDoubleText(std::wstring& out, double value, int precision)
{
    if (precision < 0 || precision > kCharsPrecisionMax) {
        out += DoubleToCStrByStream(value, precision).Std();
        return;
    }
    char digits[kCharsPrecisionMax + 32];
    const bool small = std::fabs(value) < 1.0;
    // Precision counts decimals in the fixed form and significant digits in the general one: at 3,
    // 0.0125 keeps three decimals, but 12.345 becomes "12.3". Zero takes the general form and
    // gives "0"; fixed would leave "0." after trimming.
    const bool fixed = value != 0.0 && small;
    const auto r = std::to_chars(std::begin(digits), std::end(digits), value,
                                 fixed ? std::chars_format::fixed : std::chars_format::general, precision);
    // std::to_chars writes no terminating null, so this pointer alone marks the end of the text
    // and trimming just moves it back.
    const char* end = r.ptr;
    if (small) {
        while (end - digits > 1 && end[-1] == '0')
            --end;
        if (end - digits == 1 && digits[0] == '-') {
            out += L"-0";
            return;
        }
    }
    AppendAscii(out, digits, end);
}

void AppendDoubleWStr(std::wstring& out, double value, int precision)
{
    // The same limit as in DoubleToWStrFmt, so both routes switch to an exponent together. Without
    // it a value near 1e300 would be written with some 300 digits.
    const bool scientific = value > 1e50 || value < -1e50;
    if (precision < 0 || precision > kCharsPrecisionMax) {
        out += TrimZeros(DoubleToWStrFixed(value, 0, precision), L'\0');
        return;
    }
    char digits[kCharsPrecisionMax + 340];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), value,
                                 scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
    const char* end = r.ptr;
    // The stream's fixed text trimmed as TrimZeros does: an exponent, NaN
    // or infinity has no point and stays whole.
    if (!scientific && std::find(static_cast<const char*>(digits), end, '.') != end) {
        // The point found above stops this loop, so whole digits survive: "100.00" becomes "100"
        // and "2.500" becomes "2.5".
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    AppendAscii(out, digits, end);
}

CString DoubleToCStr(double value, int precision)
{
    std::wstring text;
    AppendDoubleText(text, value, precision);
    return CString(std::move(text));
}

// Twenty significant digits exceed what a double holds, so the binary error shows: 0.1 gives
// "0.10000000000000000555".
CString DoubleToCStr20g(double value) { return CString(FormatText(L"%.20g", value)); }

std::wstring DoubleToWStrFmt(double value, int width, int precision, std::ios_base::fmtflags flags)
{
    auto stream = ClassicStream<std::wostringstream>();
    // Setting flags replaces the whole set. Flags of 0 keep the stream's general form, even for
    // values beyond 1e50.
    if (flags != std::ios_base::fmtflags(0))
        stream.flags(value > 1e50 || value < -1e50 ? std::ios_base::scientific : flags);
    stream.precision(precision);
    stream.width(width);
    stream << value;
    return stream.str();
}

std::wstring DoubleToWStrFixed(double value, int width, int precision)
{
    return DoubleToWStrFmt(value, width, precision, std::ios_base::fixed);
}

std::wstring TrimZeros(const std::wstring& text, wchar_t fill)
{
    // Without a point the zeros belong to the number, and with an exponent they may belong to
    // that. A fill of '0' would also overwrite the point, turning "3.000" into "30000".
    if (fill == L'0' || text.find_first_of(L"eE") != std::wstring::npos || text.find(L'.') == std::wstring::npos)
        return text;
    std::wstring out = text;
    // Walks back from the end, overwriting zeros up to a digit from 1 to 9 or the point, which is
    // overwritten too. With a blank as fill, "2.500" becomes "2.5  " and keeps its length.
    for (size_t i = out.size(); i-- > 0;) {
        const wchar_t c = out[i];
        if (c == L'0') {
            out[i] = fill;
            continue;
        }
        if (c == L'.') {
            out[i] = fill;
            break;
        }
        if (c >= L'1' && c <= L'9')
            break;
        // Any other character, such as a trailing blank, leaves the text as it was, dropping the
        // changes made so far.
        return text;
    }
    // Cuts at the first null, which is how a null fill shortens the text; with other fills none is
    // found and the whole text is returned.
    return out.substr(0, out.find(L'\0'));
}

std::wstring DoubleToWStr(double value, int width, int precision)
{
    if (width == 0) {
        std::wstring text;
        AppendDoubleWStr(text, value, precision);
        return text;
    }
    // The width applies before trimming, so the result can be shorter: 2.5 at width 8 and
    // precision 3 is padded to "   2.500" and ends as "   2.5".
    return TrimZeros(DoubleToWStrFixed(value, width, precision), L'\0');
}

std::wstring DoubleToWStrFill(double value, wchar_t fill, int width, int precision)
{
    return TrimZeros(DoubleToWStrFixed(value, width, precision), fill);
}

// Seven decimals hide the error of widening, so 0.1f gives "0.1". These are decimals, not
// significant digits.
std::wstring FloatToText(float value) { return DoubleToWStr(static_cast<double>(value), 0, 7); }
std::wstring DoubleToText(double value) { return DoubleToWStr(value, 0, 15); }

// ---- parsing ----

double ToDouble(const wchar_t* text) { return WinWcstod(text); }
// No end pointer is passed, so the caller cannot learn where the parse stopped.
int ToInt(const std::wstring& text) { return WinWcstol(text.c_str(), nullptr, 10); }
int ToIntSz(const wchar_t* text) { return WinWcstol(text, nullptr, 10); }
unsigned ToUInt(const std::wstring& text, int base) { return WinWcstoul(text.c_str(), nullptr, base); }

// ---- number lists ----

std::vector<double> ToDoubleArray(const std::wstring& text, const std::wstring& delimiters)
{
    std::vector<double> out;
    // Each token adds one entry whatever its content, so positions in the result match those of
    // the tokens.
    for (const auto& token : SplitTokens(text, delimiters))
        out.push_back(ToDouble(token.c_str()));
    return out;
}

std::vector<int> ToIntArray(const std::wstring& text, const std::wstring& delimiters)
{
    std::vector<int> out;
    for (const auto& token : SplitTokens(text, delimiters))
        out.push_back(ToInt(token));
    return out;
}

std::vector<Vector2<double>> ToDouble2Array(const std::wstring& text, const std::wstring& delimiters)
{
    const std::vector<double> v = ToDoubleArray(text, delimiters);
    std::vector<Vector2<double>> out;
    // Adding to i rather than subtracting from the size avoids unsigned wrap-around on an empty
    // list. Five numbers give two pairs, and the fifth is dropped.
    for (size_t i = 0; i + 2 <= v.size(); i += 2)
        out.push_back({v[i], v[i + 1]});
    return out;
}

std::vector<Vector3<double>> ToDouble3Array(const std::wstring& text, const std::wstring& delimiters)
{
    const std::vector<double> v = ToDoubleArray(text, delimiters);
    std::vector<Vector3<double>> out;
    // Incomplete triples are dropped likewise: seven numbers give two points.
    for (size_t i = 0; i + 3 <= v.size(); i += 3)
        out.push_back({v[i], v[i + 1], v[i + 2]});
    return out;
}

Vector2<double> ToDouble2(const std::wstring& text, const std::wstring& delimiters)
{
    const auto points = ToDouble2Array(text, delimiters);
    // Later pairs are ignored; with fewer than two numbers the caller gets a default vector, not
    // an error.
    return points.empty() ? Vector2<double>{} : points.front();
}

Vector3<double> ToDouble3(const std::wstring& text, const std::wstring& delimiters)
{
    const auto points = ToDouble3Array(text, delimiters);
    return points.empty() ? Vector3<double>{} : points.front();
}

std::array<int, 3> ToInt3(const std::wstring& text, const std::wstring& delimiters)
{
    const std::vector<int> v = ToIntArray(text, delimiters);
    // Too few numbers discard those present as well: two numbers give three zeros, not a partly
    // filled result.
    if (v.size() < 3)
        return {0, 0, 0};
    return {v[0], v[1], v[2]};
}

// ---- unit names ----

std::wstring UnitName(int unit)
{
    switch (unit) {
    case 0: return L"Ｍ";
    case 1: return L"尺";
    case 2: return L"mm";
    case 3: return L"cm";
    case 4: return L"寸";
    case 5: return L"分";
    case 0x7FFF: return L"未";
    // Unlisted codes get a visible mark, so the result is never empty.
    default: return L"？";
    }
}

CString UnitNameCS(int unit) { return CString(UnitName(unit)); }
