/*
 * Turns numbers, points and rectangles into text and back. The format functions join the numbers
 * with blanks and quote the result; the parse functions remove the quotes, split at blanks and
 * convert the tokens by position, so the order of the fields must match on both sides. The Plain
 * parsers do the conversion for the others and skip the unquoting.
 */
#include "system/ValueText.h"

#include <algorithm>

#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/StrTools.h"

std::wstring QuoteText(const std::wstring& text, wchar_t quote)
{
    return QuoteTextW(text, quote);
}

std::wstring QuoteIfSpaced(const std::wstring& text)
{
    return text.find_first_of(L", \t") == std::wstring::npos ? text : QuoteText(text, L'"');
}

bool IsQuoted(const std::wstring& text)
{
    return IsQuotedW(text);
}

std::wstring Unquote(const std::wstring& text)
{
    return IsQuoted(text) ? text.substr(1, text.size() - 2) : text;
}

std::wstring Int64ToText(int64_t value, int radix)
{
    radix = std::clamp(radix, 2, 36);
    const bool negative = radix == 10 && value < 0;
    // Unsigned arithmetic: the magnitude of INT64_MIN does not fit int64_t.
    uint64_t rest = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::wstring digits;
    // Digits come out lowest first and are reversed at the end: -255 in radix 10 collects "552-"
    // and returns "-255". The body runs at least once, so 0 gives "0".
    do {
        digits += L"0123456789abcdefghijklmnopqrstuvwxyz"[rest % static_cast<uint64_t>(radix)];
        rest /= static_cast<uint64_t>(radix);
    } while (rest != 0);
    if (negative)
        digits += L'-';
    return std::wstring(digits.rbegin(), digits.rend());
}

void SplitAtBlanks(const std::wstring& text, CStringArray& tokens)
{
    tokens.RemoveAll();
    // The added blank closes the last token, so the loop needs no extra case for the end of the
    // text. A TAB does not separate tokens.
    const std::wstring rest = text + L' ';
    size_t start = 0;
    for (size_t blank = rest.find(L' '); blank != std::wstring::npos; blank = rest.find(L' ', start)) {
        tokens.Add(CString(rest.substr(start, blank - start)));
        start = blank + 1;
    }
}

namespace {

// The token at index as the run time reads it; "" past the end.
const wchar_t* TokenAt(const CStringArray& tokens, INT_PTR index)
{
    // The pointer leads into the array, so callers keep the tokens in a local until the conversion
    // is done.
    return index < tokens.GetSize() ? static_cast<const wchar_t*>(tokens[index]) : L"";
}

CStringArray Tokens(const std::wstring& text)
{
    CStringArray tokens;
    SplitAtBlanks(text, tokens);
    return tokens;
}

} // namespace

std::wstring FormatPoint3(const Vector3<double>& value)
{
    return QuoteIfSpaced(FormatText(L"%.20g %.20g %.20g", value.x, value.y, value.z));
}

std::wstring FormatPointXY(const CPoint& value)
{
    return QuoteIfSpaced(FormatText(L"%d %d", value.x, value.y));
}

std::wstring FormatRect(const CRect& value)
{
    return QuoteIfSpaced(FormatText(L"%d %d %d %d", value.left, value.top, value.right, value.bottom));
}

Vector3<double> ParsePoint3Plain(const std::wstring& text)
{
    const CStringArray t = Tokens(text);
    // Expects text without quotes: for "1 2 3" with its quotes still on, the first token begins
    // with the quote character and reads as 0, giving 0, 2, 3.
    return Vector3<double>{WinWcstod(TokenAt(t, 0)), WinWcstod(TokenAt(t, 1)), WinWcstod(TokenAt(t, 2))};
}

CPoint ParsePointXYPlain(const std::wstring& text)
{
    const CStringArray t = Tokens(text);
    return CPoint(WinWtoi(TokenAt(t, 0)), WinWtoi(TokenAt(t, 1)));
}

CRect ParseRectPlain(const std::wstring& text)
{
    const CStringArray t = Tokens(text);
    // Two blanks in a row make an empty token that takes up a position: "5  7" gives left 5, top
    // 0, right 7 and bottom 0.
    return CRect(WinWtoi(TokenAt(t, 0)), WinWtoi(TokenAt(t, 1)), WinWtoi(TokenAt(t, 2)), WinWtoi(TokenAt(t, 3)));
}

Vector3<double> ParsePoint3(const std::wstring& text)
{
    return ParsePoint3Plain(Unquote(text));
}

CPoint ParsePointXY(const std::wstring& text)
{
    return ParsePointXYPlain(Unquote(text));
}

CRect ParseRect(const std::wstring& text)
{
    return ParseRectPlain(Unquote(text));
}
