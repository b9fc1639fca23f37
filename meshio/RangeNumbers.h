// Number tokens read straight from a range of text units (wide characters or
// 16-bit units), locale-free, with the results of ToDouble and ToInt: plain
// decimal tokens go through std::from_chars, everything else (hex, inf,
// nan, out-of-range values) through the run time's readers.
#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/CrtNumbers.h"
#include "system/ExactDecimal.h"
#include "system/NumberText.h"
#include "system/P3.h"

namespace range_numbers {

constexpr size_t kShort = 64;

// The delimiters as a table of the ASCII codes.
class DelimiterSet {
public:
    explicit DelimiterSet(const char* delimiters)
    {
        for (const char* d = delimiters; *d; ++d)
            if (*d > 0)
                m_is[size_t(*d)] = true;
    }
    template <typename Ch> bool operator()(Ch c) const
    {
        // A byte indexes the table at once (its upper half never holds one).
        if constexpr (sizeof(Ch) == 1)
            return m_is[size_t(static_cast<unsigned char>(c))];
        else
            return c > 0 && c < 128 && m_is[size_t(c)];
    }

private:
    bool m_is[256] = {};
};

// The token's characters for std::from_chars when it is short and made of
// decimal-number characters only: a byte token where it stands, any other
// copied to buf as ASCII; null otherwise.
template <typename Ch> const char* PlainAscii(std::basic_string_view<Ch> token, char* buf, bool allowPoint)
{
    if (token.empty() || token.size() >= kShort)
        return nullptr;
    for (size_t i = 0; i < token.size(); ++i) {
        const Ch c = token[i];
        const bool ok = (c >= '0' && c <= '9') || c == '-' || c == '+' || (allowPoint && (c == '.' || c == 'e' || c == 'E'));
        if (!ok)
            return nullptr;
        if constexpr (!std::is_same_v<Ch, char>)
            buf[i] = char(c);
    }
    if constexpr (std::is_same_v<Ch, char>)
        return token.data();
    else
        return buf;
}

// A token of one to nine digits, with or without a minus, as its value in v.
template <typename Ch> bool ShortInt(std::basic_string_view<Ch> token, int& v)
{
    const bool minus = !token.empty() && token[0] == Ch('-');
    const size_t n = token.size() - minus;
    if (n == 0 || n > 9)
        return false;
    v = 0;
    for (size_t i = minus; i < token.size(); ++i) {
        const unsigned d = unsigned(token[i]) - unsigned('0');
        if (d > 9)
            return false;
        v = v * 10 + int(d);
    }
    if (minus)
        v = -v;
    return true;
}

// count digits (at most 15) with the point before the digit numbered point
// (SIZE_MAX: none).
inline double DecimalValue(uint64_t digits, size_t count, size_t point, bool minus)
{
    const double q = ExactDecimal(digits, point == SIZE_MAX ? 0 : int(count - point));
    return minus ? -q : q;
}

// A token of digits with at most one point among them, at most 15 digits in
// all and a minus or not, as its value in v (ExactDecimal).
template <typename Ch> bool ShortDecimal(std::basic_string_view<Ch> token, double& v)
{
    const bool minus = !token.empty() && token[0] == Ch('-');
    if (token.size() - minus > 16)
        return false;
    uint64_t digits = 0;
    size_t count = 0, point = SIZE_MAX;
    for (size_t i = minus; i < token.size(); ++i) {
        const unsigned d = unsigned(token[i]) - unsigned('0');
        if (d <= 9) {
            digits = digits * 10 + d;
            ++count;
        } else if (token[i] == Ch('.') && point == SIZE_MAX) {
            point = count;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15)
        return false;
    v = DecimalValue(digits, count, point, minus);
    return true;
}

// Where delimiters from i on end.
template <typename Ch> size_t PastDelimiters(std::basic_string_view<Ch> text, size_t i, const DelimiterSet& isDelimiter)
{
    while (i < text.size() && isDelimiter(text[i]))
        ++i;
    return i;
}

// Reads tokens from i on to take while at least room units remain:
// read(p, minus, length, value) reads a token's number after its minus (if
// any) from p on, setting its length there, and tells whether it has the
// short form; the token must end at a delimiter. Gives where it stopped (at
// a token of another form, or a delimiter).
template <size_t room, typename T, typename Ch, typename Read, typename Take>
size_t PlainRun(std::basic_string_view<Ch> text, size_t i, const DelimiterSet& isDelimiter, Read read, Take take)
{
    const Ch* const d = text.data();
    for (i = PastDelimiters(text, i, isDelimiter); text.size() - i >= room; i = PastDelimiters(text, i, isDelimiter)) {
        const bool minus = d[i] == Ch('-');
        const Ch* const p = d + i + minus;
        size_t length = 0;
        T value{};
        if (!read(p, minus, length, value) || !isDelimiter(p[length]))
            break;
        take(value);
        i += minus + length + 1;
    }
    return i;
}

// Digits from p[k] on added to digits while count stays below most.
template <typename Ch, typename N> void AddDigits(const Ch* p, size_t& k, unsigned& count, unsigned most, N& digits)
{
    for (unsigned digit; count < most && (digit = unsigned(p[k]) - unsigned('0')) <= 9; ++k, ++count)
        digits = digits * 10 + digit;
}

// Runs of tokens of ShortInt's form (a minus or not and one to nine
// digits), 16 units left at least.
template <typename Ch, typename Take>
size_t PlainIntRun(std::basic_string_view<Ch> text, size_t i, const DelimiterSet& isDelimiter, Take take)
{
    const auto read = [](const Ch* p, bool minus, size_t& length, int& value) {
        unsigned v = 0, count = 0;
        AddDigits(p, length, count, 10, v);
        value = minus ? -int(v) : int(v);
        return count > 0 && count <= 9;
    };
    return PlainRun<16, int>(text, i, isDelimiter, read, take);
}

// Runs of decimals of ShortDecimal's form (a minus or not, digits with a
// point among them or none, at most 15 digits), 24 units left at least.
template <typename Ch, typename Take>
size_t PlainDecimalRun(std::basic_string_view<Ch> text, size_t i, const DelimiterSet& isDelimiter, Take take)
{
    const auto read = [](const Ch* p, bool minus, size_t& length, double& value) {
        uint64_t digits = 0;
        unsigned count = 0;
        AddDigits(p, length, count, 16, digits);
        size_t point = SIZE_MAX;
        if (p[length] == Ch('.')) {
            point = count;
            ++length;
            AddDigits(p, length, count, 16, digits);
        }
        if (count == 0 || count > 15)
            return false;
        value = DecimalValue(digits, count, point, minus);
        return true;
    };
    return PlainRun<24, double>(text, i, isDelimiter, read, take);
}

template <typename Ch> std::wstring Wide(std::basic_string_view<Ch> token)
{
    return std::wstring(token.begin(), token.end());
}

// "+" in front of a digit or point is skipped (from_chars reads no plus).
inline const char* SkipPlus(const char* b, const char* e)
{
    return (e - b >= 2 && b[0] == '+' && ((b[1] >= '0' && b[1] <= '9') || b[1] == '.')) ? b + 1 : b;
}

} // namespace range_numbers

template <typename Ch> double RangeTokenToDouble(std::basic_string_view<Ch> token)
{
    double decimal = 0;
    if (range_numbers::ShortDecimal(token, decimal))
        return decimal;
    char buf[range_numbers::kShort];
    if (const char* chars = range_numbers::PlainAscii(token, buf, true)) {
        const char* const end = chars + token.size();
        double v = 0;
        const auto r = std::from_chars(range_numbers::SkipPlus(chars, end), end, v);
        if (r.ec == std::errc())
            return v;
        if (r.ec == std::errc::invalid_argument)
            return 0;
    }
    return WinWcstod(range_numbers::Wide(token).c_str());
}

template <typename Ch> int RangeTokenToInt(std::basic_string_view<Ch> token)
{
    int small = 0;
    if (range_numbers::ShortInt(token, small))
        return small;
    char buf[range_numbers::kShort];
    const char* const chars = range_numbers::PlainAscii(token, buf, false);
    if (chars && token.size() < 19) {
        const char* const end = chars + token.size();
        long long v = 0;
        const auto r = std::from_chars(range_numbers::SkipPlus(chars, end), end, v);
        if (r.ec == std::errc::invalid_argument)
            return 0;
        if (r.ec == std::errc())
            return int(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
    }
    return WinWcstol(range_numbers::Wide(token).c_str(), nullptr, 10);
}

// Calls f(token) for each token between delimiters, empty ones skipped.
template <typename Ch, typename F> void ForEachRangeToken(std::basic_string_view<Ch> text, const char* delimiters, F f)
{
    const range_numbers::DelimiterSet isDelimiter(delimiters);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && isDelimiter(text[i]))
            ++i;
        const size_t start = i;
        while (i < n && !isDelimiter(text[i]))
            ++i;
        if (i > start)
            f(text.substr(start, i - start));
    }
}

// The number of tokens ForEachRangeToken hands out (lists are reserved
// exactly with it).
template <typename Ch> size_t CountRangeTokens(std::basic_string_view<Ch> text, const char* delimiters)
{
    const range_numbers::DelimiterSet isDelimiter(delimiters);
    size_t count = 0;
    bool inToken = false;
    for (Ch c : text) {
        const bool d = isDelimiter(c);
        count += !d && !inToken;
        inToken = !d;
    }
    return count;
}

namespace range_numbers {

// Each token of text, empty ones skipped, to take: run(i) may first read
// tokens from i on to take and gives where it stopped (a token's start or a
// delimiter); readShort(i) reads the token's short form from i on (i its
// first character), moving i past what it read, and gives the value or
// nothing; when it gives a value and the token ends at i, take gets that
// value; otherwise slow(token) gets the whole token and take its value.
template <typename Ch, typename Run, typename ReadShort, typename Slow, typename Take>
void ForEachTokenShortFirst(std::basic_string_view<Ch> text, const DelimiterSet& isDelimiter, Run run,
                            ReadShort readShort, Slow slow, Take take)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        i = run(i);
        while (i < n && isDelimiter(text[i]))
            ++i;
        if (i == n)
            break;
        const size_t start = i;
        const auto value = readShort(i);
        if (value && (i == n || isDelimiter(text[i]))) {
            take(*value);
            continue;
        }
        while (i < n && !isDelimiter(text[i]))
            ++i;
        take(slow(text.substr(start, i - start)));
    }
}

} // namespace range_numbers

namespace range_numbers {

template <typename Ch> bool HasQuote(std::basic_string_view<Ch> text)
{
    for (Ch c : text)
        if (c == Ch('"') || c == Ch('\''))
            return true;
    return false;
}

// ForEachRangeDouble, and when quoted is given, *quoted set once a token
// holds a quote (such a token is never of the short form).
template <typename Ch, typename F>
void ForEachDoubleSeeQuote(std::basic_string_view<Ch> text, const char* delimiters, F f, bool* quoted)
{
    const auto slow = [quoted](std::basic_string_view<Ch> token) {
        if (quoted && HasQuote(token))
            *quoted = true;
        return RangeTokenToDouble(token);
    };
    if (std::strpbrk(delimiters, "-.0123456789")) {
        ForEachRangeToken(text, delimiters, [&](std::basic_string_view<Ch> t) { f(slow(t)); });
        return;
    }
    const size_t n = text.size();
    const auto readShort = [&](size_t& i) -> std::optional<double> {
        const bool minus = text[i] == Ch('-');
        i += minus;
        uint64_t digits = 0;
        size_t count = 0, point = SIZE_MAX;
        for (; i < n && count <= 15; ++i) {
            const unsigned d = unsigned(text[i]) - unsigned('0');
            if (d <= 9) {
                digits = digits * 10 + d;
                ++count;
            } else if (text[i] == Ch('.') && point == SIZE_MAX) {
                point = count;
            } else {
                break;
            }
        }
        if (count == 0 || count > 15)
            return std::nullopt;
        return DecimalValue(digits, count, point, minus);
    };
    const DelimiterSet isDelimiter(delimiters);
    const auto run = [&](size_t i) { return PlainDecimalRun(text, i, isDelimiter, f); };
    ForEachTokenShortFirst(text, isDelimiter, run, readShort, slow, f);
}

} // namespace range_numbers

// Calls f(RangeTokenToDouble(token)) for each token, empty ones skipped. A
// token of ShortDecimal's form is read as its characters are passed over.
template <typename Ch, typename F> void ForEachRangeDouble(std::basic_string_view<Ch> text, const char* delimiters, F f)
{
    range_numbers::ForEachDoubleSeeQuote(text, delimiters, f, nullptr);
}

template <typename Ch> std::vector<double> RangeToDoubles(std::basic_string_view<Ch> text, const char* delimiters)
{
    std::vector<double> out;
    out.reserve(CountRangeTokens(text, delimiters));
    ForEachRangeDouble(text, delimiters, [&](double v) { out.push_back(v); });
    return out;
}

namespace range_numbers {

// RangeTokenToInt of each token appended to out. A token of a minus or not
// and one to nine digits (ShortInt's form) is read as its characters are
// passed over; any other through RangeTokenToInt. When quoted is given,
// *quoted is set once a token holds a quote.
template <typename Ch>
void AppendInts(std::basic_string_view<Ch> text, const char* delimiters, std::vector<int>& out, bool* quoted = nullptr)
{
    const auto slow = [quoted](std::basic_string_view<Ch> token) {
        if (quoted && HasQuote(token))
            *quoted = true;
        return RangeTokenToInt(token);
    };
    if (std::strpbrk(delimiters, "-0123456789")) {
        ForEachRangeToken(text, delimiters, [&](std::basic_string_view<Ch> t) { out.push_back(slow(t)); });
        return;
    }
    const size_t n = text.size();
    const auto readShort = [&](size_t& i) -> std::optional<int> {
        const bool minus = text[i] == Ch('-');
        i += minus;
        int v = 0;
        size_t digits = 0;
        for (unsigned d; i < n && (d = unsigned(text[i]) - unsigned('0')) <= 9 && digits < 9; ++i, ++digits)
            v = v * 10 + int(d);
        if (digits == 0)
            return std::nullopt;
        return minus ? -v : v;
    };
    const DelimiterSet isDelimiter(delimiters);
    const auto take = [&out](int v) { out.push_back(v); };
    const auto run = [&](size_t i) { return PlainIntRun(text, i, isDelimiter, take); };
    ForEachTokenShortFirst(text, isDelimiter, run, readShort, slow, take);
}

// CountRangeTokens, and whether the text holds a quote, in one pass.
template <typename Ch> size_t CountTokensSeeQuote(std::basic_string_view<Ch> text, const char* delimiters, bool& quote)
{
    const DelimiterSet isDelimiter(delimiters);
    size_t count = 0;
    bool inToken = false, quoted = false;
    for (Ch c : text) {
        const bool d = isDelimiter(c);
        count += !d && !inToken;
        inToken = !d;
        quoted |= (c == Ch('"')) | (c == Ch('\''));
    }
    quote = quoted;
    return count;
}

} // namespace range_numbers

template <typename Ch> std::vector<int> RangeToInts(std::basic_string_view<Ch> text, const char* delimiters)
{
    std::vector<int> out;
    out.reserve(CountRangeTokens(text, delimiters));
    range_numbers::AppendInts(text, delimiters, out);
    return out;
}

// ToIntArray, ToDouble2Array and ToDouble3Array of a text (wide characters
// or Latin-1 bytes; ASCII delimiters), read where the tokens stand when the
// text holds no quote (which would join tokens), else through those
// functions: the same lists without a text per token. A long text is read in
// one pass, its list grown by pieces (a quote seen on the way sends the
// whole text through those functions).
namespace range_numbers {

inline std::wstring WideDelimiters(const char* delimiters) { return std::wstring(delimiters, delimiters + std::strlen(delimiters)); }

// Texts longer than this are read in pieces of about this many units, their
// lists grown as they go instead of counted first.
constexpr size_t kGrowPiece = size_t(1) << 16;

// The most tokens a run of this many units holds: each but the last ends at
// a delimiter.
inline size_t MostTokens(size_t units) { return units / 2 + 1; }

// Makes room in out for the entries of the next piece (at most most) before
// the piece at is read: the rest of the text at the density read so far,
// bounded by what the rest can hold (rest).
template <typename T> void MakeRoom(std::vector<T>& out, size_t most, size_t rest, size_t at, size_t size)
{
    if (out.capacity() - out.size() >= most)
        return;
    const double expected = at == 0 ? 0.0 : double(out.size()) * double(size - at) / double(at) * (1 + 1.0 / 64);
    out.reserve(out.size() + std::min(rest, std::max(most, size_t(expected))));
}

// Reads the text into out by read(piece, &quoted), N tokens to an entry:
// a short text after counting its tokens (one list of exact size), a long
// one in pieces cut at delimiters, growing as it goes. False when the text
// holds a quote (out then unspecified).
template <size_t N, typename T, typename Ch, typename Read>
bool ReadList(std::basic_string_view<Ch> text, const char* delimiters, std::vector<T>& out, Read read)
{
    bool quoted = false;
    if (text.size() <= kGrowPiece || std::strpbrk(delimiters, "\"'")) {
        out.reserve(CountTokensSeeQuote(text, delimiters, quoted) / N);
        if (!quoted)
            read(text, nullptr);
        return !quoted;
    }
    const DelimiterSet isDelimiter(delimiters);
    const size_t n = text.size();
    for (size_t at = 0; at < n;) {
        size_t end = std::min(n, at + kGrowPiece);
        while (end < n && !isDelimiter(text[end]))
            ++end;
        MakeRoom(out, MostTokens(end - at) / N + 1, MostTokens(n - at) / N + 1, at, n);
        read(text.substr(at, end - at), &quoted);
        at = end;
    }
    return !quoted;
}

template <typename Pt, size_t N, typename Ch>
std::vector<Pt> Groups(std::basic_string_view<Ch> text, const char* delimiters)
{
    // Read straight into the points; a last incomplete group is dropped.
    std::vector<Pt> out;
    double v[N];
    size_t have = 0;
    const auto take = [&](double value) {
        v[have++] = value;
        if (have < N)
            return;
        have = 0;
        if constexpr (N == 2)
            out.push_back({v[0], v[1]});
        else
            out.push_back({v[0], v[1], v[2]});
    };
    const auto read = [&](std::basic_string_view<Ch> piece, bool* quoted) {
        ForEachDoubleSeeQuote(piece, delimiters, take, quoted);
    };
    if (ReadList<N>(text, delimiters, out, read))
        return out;
    const std::wstring wide(text.begin(), text.end());
    if constexpr (N == 2)
        return ToDouble2Array(wide, WideDelimiters(delimiters));
    else
        return ToDouble3Array(wide, WideDelimiters(delimiters));
}

} // namespace range_numbers

// The tokens of a text between delimiters, empty ones skipped, when it
// holds no quote (SplitTokens would join quoted tokens); false otherwise.
template <typename Ch>
bool PlainTokens(std::basic_string_view<Ch> text, const char* delimiters, std::vector<std::basic_string_view<Ch>>& out)
{
    if (range_numbers::HasQuote(text))
        return false;
    out.clear();
    ForEachRangeToken(text, delimiters, [&out](std::basic_string_view<Ch> t) { out.push_back(t); });
    return true;
}

template <typename Ch> std::vector<int> TextToIntArray(std::basic_string_view<Ch> text, const char* delimiters)
{
    std::vector<int> out;
    const auto read = [&](std::basic_string_view<Ch> piece, bool* quoted) {
        range_numbers::AppendInts(piece, delimiters, out, quoted);
    };
    if (range_numbers::ReadList<1>(text, delimiters, out, read))
        return out;
    return ToIntArray(std::wstring(text.begin(), text.end()), range_numbers::WideDelimiters(delimiters));
}

template <typename Ch>
std::vector<Vector2<double>> TextToDouble2Array(std::basic_string_view<Ch> text, const char* delimiters)
{
    return range_numbers::Groups<Vector2<double>, 2>(text, delimiters);
}

template <typename Ch>
std::vector<Vector3<double>> TextToDouble3Array(std::basic_string_view<Ch> text, const char* delimiters)
{
    return range_numbers::Groups<Vector3<double>, 3>(text, delimiters);
}
