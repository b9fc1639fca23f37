/*
 * Scans SVG attribute text by hand, without the C library's locale-dependent parsers.
 * SvgReadNumber first marks the extent of a number and then converts it, while SvgReadInt converts
 * digit by digit. The cursor works in two layers: NextChar turns raw characters into prepared ones
 * through a queue of at most two, and Next groups those into tokens. Both layers only move
 * forward, so a second pass needs a fresh cursor, as Count makes.
 */
#include "draw2d/SvgTokens.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "platform/CharClass.h"

namespace {

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsSeparator(wchar_t c)
{
    return c == L',' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsQuote(wchar_t c)
{
    return c == L'"' || c == L'\'';
}

size_t SkipSpace(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpaceW(text[i]))
        ++i;
    return i;
}

size_t SkipDigits(std::wstring_view text, size_t i)
{
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    return i;
}

} // namespace

double SvgReadNumber(std::wstring_view text, size_t* used)
{
    if (used)
        *used = 0;
    const size_t start = SkipSpace(text);
    size_t i = start;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    const size_t intStart = i;
    i = SkipDigits(text, i);
    size_t digits = i - intStart;
    if (i < text.size() && text[i] == L'.') {
        const size_t fracStart = i + 1;
        const size_t fracEnd = SkipDigits(text, fracStart);
        digits += fracEnd - fracStart;
        // A lone point with no digit on either side is no number, while "5." and ".5" both count
        // and their point is consumed.
        if (digits > 0)
            i = fracEnd;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == L'+' || text[e] == L'-'))
            ++e;
        const size_t expEnd = SkipDigits(text, e);
        // The exponent belongs to the number only with at least one digit, so "2em" reads 2 and
        // leaves "em".
        if (expEnd > e)
            i = expEnd;
    }
    // Every character of the number is ASCII; from_chars takes no '+'.
    size_t from = start;
    if (text[from] == L'+')
        ++from;
    std::string narrow(text.begin() + long(from), text.begin() + long(i));
    double value = 0;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // Set before the range check, so a number too large for a double gives 0 and is still stepped
    // over.
    if (used)
        *used = i;
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

int SvgReadInt(std::wstring_view text)
{
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long v = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - L'0');
        // Holding v at 2147483648 prevents overflow on long digit runs and still lets a minus sign
        // reach INT_MIN exactly.
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;
    }
    v = negative ? -v : v;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

SvgTokenCursor::SvgTokenCursor(std::wstring_view text, std::wstring_view suffix, bool pathData)
    : m_text(text), m_suffix(suffix), m_pathData(pathData)
{
}

bool SvgTokenCursor::NextChar(wchar_t& c)
{
    if (m_pendingFirst < m_pendingCount) {
        c = m_pending[m_pendingFirst++];
        return true;
    }
    if (m_raw >= RawSize())
        return false;
    const size_t i = m_raw++;
    c = Raw(i);
    if (!m_pathData)
        return true;
    m_pendingFirst = m_pendingCount = 0;
    if (c == L'-') {
        // The test of i comes first because Raw(i - 2) would wrap around at the start of the text.
        const bool exponent = i >= 2 && (Raw(i - 1) == L'e' || Raw(i - 1) == L'E') && IsAsciiDigit(Raw(i - 2));
        if (!exponent) {
            m_pending[m_pendingCount++] = L'-';
            c = L' ';
        }
    } else if (c != L'e' && c != L'E' && IsAlphaW(c)) {
        // The letter and its closing blank wait in the queue while the opening blank goes out: L20
        // yields blank, L, blank, 2, 0.
        m_pending[m_pendingCount++] = c;
        m_pending[m_pendingCount++] = L' ';
        c = L' ';
    }
    return true;
}

bool SvgTokenCursor::Next(std::wstring* token)
{
    if (token)
        token->clear();
    wchar_t c = 0;
    // Empty pieces between separators are dropped.
    do {
        if (!NextChar(c))
            return false;
    } while (IsSeparator(c));
    size_t length = 0;
    const auto keep = [&](wchar_t ch) {
        ++length;
        if (token)
            *token += ch;
    };
    if (IsQuote(c)) {
        const wchar_t quote = c;
        keep(c);
        bool closed = false;
        while (!closed && NextChar(c)) {
            keep(c);
            closed = c == quote;
        }
        // The text ran out inside the quotes; what was gathered, separators included, is the last
        // token.
        if (!closed)
            return true;
    } else {
        keep(c);
    }
    while (NextChar(c)) {
        if (IsSeparator(c))
            break;
        keep(c);
    }
    return length > 0;
}

size_t SvgTokenCursor::Count() const
{
    // A new cursor over the same views leaves this one's position and queue alone, and the null
    // token avoids building strings.
    SvgTokenCursor counter(m_text, m_suffix, m_pathData);
    size_t n = 0;
    while (counter.Next(nullptr))
        ++n;
    return n;
}
