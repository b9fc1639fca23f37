/*
 * Builds, splits, joins and trims wide strings without keeping any state. The splitting functions
 * all lead to SplitText, which steps over a quoted token start before it looks for a delimiter,
 * and the joining functions all lead to JoinWithTail. Quotes are left in the tokens, so callers
 * that want bare values remove them afterwards.
 */
#include "system/StrTools.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Utf8.h"
#include "platform/CharClass.h"
#include "platform/SzView.h"

namespace {

bool IsWhite(wchar_t c) { return IsSpaceW(c); }

// Writes 16 bits only; a larger value must be split into surrogates before the call.
void PutUnit(std::vector<BYTE>& out, uint32_t unit)
{
    out.push_back(static_cast<BYTE>(unit & 0xFF));
    out.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
}

// Where the delimiter search of the token starting at pos begins; npos when
// the token opens a quote that is never closed.
size_t DelimiterSearchStart(const std::wstring& text, size_t pos)
{
    if (pos >= text.size() || !IsQuoteChar(text[pos]))
        return pos;
    // In "a,b",c with its double quotes the closing quote is at 4, so the search starts at 5 and
    // the comma at 2 is passed over. Characters between the closing quote and the delimiter stay
    // in the token.
    const size_t close = text.find(text[pos], pos + 1);
    return close == std::wstring::npos ? close : close + 1;
}

} // namespace

std::wstring MakeWString(const wchar_t* s) { return FromSz(s); }
std::wstring CopyWStr(const wchar_t* s) { return FromSz(s); }
std::wstring ToWStrW(const wchar_t* s) { return FromSz(s); }

std::vector<BYTE> StringToBytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

std::vector<BYTE> WStrToBytes(const std::wstring& s)
{
    std::vector<BYTE> out;
    out.reserve(s.size() * 2);
    for (wchar_t wc : s) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Values beyond the Unicode range become the replacement character, as they have no
        // surrogate pair.
        if (c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x10000) {
            PutUnit(out, c);
            continue;
        }
        // U+1F600 leaves 0xF600, giving the units D83D and DE00.
        c -= 0x10000;
        PutUnit(out, 0xD800 + (c >> 10));
        PutUnit(out, 0xDC00 + (c & 0x3FF));
    }
    return out;
}

WStrVec SortedCopy(const WStrVec& items)
{
    WStrVec out(items);
    std::sort(out.begin(), out.end());
    return out;
}

std::wstring GetEnvW(const wchar_t* name)
{
    if (!name || !*name)
        return {};
    const char* value = std::getenv(WideToUtf8(name).c_str());
    // An unset variable and an empty one look the same to the caller.
    return value ? Utf8ToWide(value) : std::wstring();
}

std::wstring ToLower(const std::wstring& s)
{
    std::wstring out(s);
    // The length never changes, so a position found in the lowered text is valid in the original;
    // FindNoCase and ReplaceAll rely on this.
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + 32);
    return out;
}

// --- Splitting ---------------------------------------------------------------

WStrVec SplitText(const std::wstring& text, bool wholeDelimiter, const std::wstring& delimiter)
{
    WStrVec out;
    const size_t step = wholeDelimiter ? delimiter.size() : 1;
    size_t pos = 0;
    // An empty whole delimiter would match everywhere without moving on.
    while (step > 0) {
        const size_t from = DelimiterSearchStart(text, pos);
        // Leaving the loop here makes everything from the open quote on the last token, delimiters
        // included.
        if (from == std::wstring::npos)
            break;
        const size_t at = wholeDelimiter ? text.find(delimiter, from) : text.find_first_of(delimiter, from);
        if (at == std::wstring::npos)
            break;
        out.push_back(text.substr(pos, at - pos));
        pos = at + step;
    }
    // "a,,b," split at commas gives "a", an empty token and "b"; after the final comma pos equals
    // the size and nothing is added.
    if (pos < text.size())
        out.push_back(text.substr(pos));
    return out;
}

WStrVec SplitByChar(const std::wstring& text, wchar_t delimiter)
{
    return SplitText(text, false, std::wstring(1, delimiter));
}

WStrVec SplitAny(const std::wstring& text, const std::wstring& delimiters)
{
    return SplitText(text, false, delimiters);
}

WStrVec SplitLines(const std::wstring& text, bool crLf)
{
    if (text.empty())
        return {};
    // Without crLf each CR LF counts as two delimiters, so "a\r\nb" gives an empty line between
    // "a" and "b".
    return SplitText(text, crLf, L"\r\n");
}

WStrVec SplitTokens(const std::wstring& text, const std::wstring& delimiters)
{
    if (text.empty())
        return {};
    // A token of two quotes is not empty and stays.
    return DropEmpty(SplitAny(text, delimiters));
}

WStrVec DropEmpty(const WStrVec& items)
{
    WStrVec out;
    for (const auto& item : items)
        if (!item.empty())
            out.push_back(item);
    return out;
}

// --- Joining -----------------------------------------------------------------

namespace {

// The items with the separator between them and the tail after the last,
// in one allocation.
std::wstring JoinWithTail(const WStrVec& items, const std::wstring& sep, const std::wstring& tail)
{
    // The empty case is kept apart because size() - 1 would wrap around for an empty list.
    size_t size = tail.size() + (items.empty() ? 0 : sep.size() * (items.size() - 1));
    for (const std::wstring& item : items)
        size += item.size();
    std::wstring out;
    out.reserve(size);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += sep;
        out += items[i];
    }
    out += tail;
    return out;
}

} // namespace

std::wstring JoinTextRef(const WStrVec& items, const wchar_t* separator)
{
    return JoinWithTail(items, FromSz(separator), std::wstring());
}

std::wstring JoinText(const WStrVec& items, const std::wstring& separator)
{
    return JoinTextRef(items, separator.c_str());
}

std::wstring JoinByChar(const WStrVec& items, wchar_t separator)
{
    // A separator of 0 makes an empty C string, so the items are joined with nothing between them.
    const wchar_t sep[2] = {separator, 0};
    return JoinTextRef(items, sep);
}

std::wstring JoinLinesCrLf(const WStrVec& items)
{
    return JoinWithTail(items, L"\r\n", L"\r\n");
}

// --- Trimming ----------------------------------------------------------------

std::wstring TrimLeft(const std::wstring& text, wchar_t c)
{
    size_t n = 0;
    while (n < text.size() && (c ? text[n] == c : IsWhite(text[n])))
        ++n;
    return text.substr(n);
}

std::wstring TrimRight(const std::wstring& text, wchar_t c)
{
    size_t n = text.size();
    while (n > 0 && (c ? text[n - 1] == c : IsWhite(text[n - 1])))
        --n;
    return text.substr(0, n);
}

std::wstring Trim(const std::wstring& text) { return TrimLeft(TrimRight(text, 0), 0); }

std::wstring RemoveSpaces(const std::wstring& text)
{
    std::wstring out = Trim(text);
    out.erase(std::remove_if(out.begin(), out.end(), IsWhite), out.end());
    return out;
}
