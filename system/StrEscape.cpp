/*
 * Turns raw characters into backslash codes and back, adds or removes enclosing quotes, and tests
 * or replaces characters by class. EscapeTextW takes its codes from EscapeOf, while UnescapeTextW
 * matches the two constant tables and accepts more codes than EscapeOf writes. Because a backslash
 * is itself written as a code, unescaping an escaped text gives the text back. Nothing is kept
 * between calls.
 */
#include <string_view>

#include "platform/CharClass.h"
#include "system/StrTools.h"

namespace {

// The size test comes first: front and back need a character, and a lone quote would otherwise
// match itself.
bool IsQuotedView(std::wstring_view s) { return s.size() >= 2 && s.front() == s.back() && IsQuoteChar(s.front()); }

struct Escape {
    std::wstring_view code;
    wchar_t ch;
};

constexpr Escape kHexEscapes[] = {
    {L"\\x20", L' '},  {L"\\x22", L'"'},  {L"\\x27", L'\''}, {L"\\x2c", L','},
    {L"\\x5c", L'\\'}, {L"\\x0d", L'\r'}, {L"\\x0a", L'\n'}, {L"\\x09", L'\t'},
};
constexpr Escape kShortEscapes[] = {
    {L"\\r", L'\r'}, {L"\\n", L'\n'}, {L"\\t", L'\t'}, {L"\\\\", L'\\'},
};

// The escape that starts the text, or null.
template <size_t N> const Escape* MatchEscape(std::wstring_view rest, const Escape (&table)[N])
{
    // The first match is enough because no code in either table is the beginning of another. A
    // code cut off by the end of the text gives a shorter substr and simply fails to match.
    for (const Escape& e : table)
        if (rest.substr(0, e.code.size()) == e.code)
            return &e;
    return nullptr;
}

const wchar_t* EscapeOf(wchar_t c)
{
    switch (c) {
    case L'\t': return L"\\t";
    case L'\n': return L"\\n";
    case L'\r': return L"\\r";
    case L'"': return L"\\x22";
    case L'\'': return L"\\x27";
    case L',': return L"\\x2c";
    case L'\\': return L"\\x5c";
    default: return nullptr;
    }
}

bool IsNumericChar(wchar_t c)
{
    // The range test keeps wide digits such as U+FF11 out, whatever IsDigitW says about them.
    if (c < 1 || c > 254)
        return false;
    if (std::wstring_view(L" \"'+,-.Ee").find(c) != std::wstring_view::npos)
        return true;
    return IsDigitW(c);
}

// The file-name-safe replacement of a 7-bit printable character.
wchar_t SafeNameChar(wchar_t c)
{
    struct Group {
        std::wstring_view from;
        wchar_t to;
    };
    // Each target is the last hex digit of the character's code, except that a blank becomes an
    // underscore: "*" (0x2A) and ":" (0x3A) both give "a". Different names can therefore end up
    // equal.
    static constexpr Group kGroups[] = {
        {L"@`", L'0'}, {L" ", L'_'},        {L"*:", L'a'},  {L"+;[{", L'b'},
        {L",<\\|", L'c'}, {L"=]}", L'd'}, {L">^~", L'e'}, {L"/?", L'f'},
    };
    static constexpr std::wstring_view kDigits = L"!\"#$%&'()";
    // The position gives the digit: "#" is at index 2 and becomes "3".
    const size_t digit = kDigits.find(c);
    if (digit != std::wstring_view::npos)
        return static_cast<wchar_t>(L'1' + digit);
    for (const Group& g : kGroups)
        if (g.from.find(c) != std::wstring_view::npos)
            return g.to;
    return c;
}

} // namespace

// --- Quoting -----------------------------------------------------------------

std::wstring QuoteTextW(const std::wstring& text, wchar_t quote) { return quote + text + quote; }

std::wstring QuoteTextSz(const wchar_t* text, wchar_t quote) { return QuoteTextW(text ? text : L"", quote); }

bool IsQuotedW(const std::wstring& text)
{
    return IsQuotedView(text);
}

std::wstring QuoteIfSpacedW(const std::wstring& text)
{
    if (text.find_first_of(L", \t\r\n") == std::wstring::npos || IsQuotedW(text))
        return text;
    return QuoteTextW(text, L'"');
}

std::wstring QuoteIfSpacedSz(const wchar_t* text) { return QuoteIfSpacedW(text ? text : L""); }

std::wstring UnquoteOnceW(const std::wstring& text)
{
    return IsQuotedW(text) ? text.substr(1, text.size() - 2) : text;
}

std::wstring UnquoteW(const std::wstring& text)
{
    // Works on a view so that deep nesting stays linear.
    std::wstring_view v(text);
    // The count rises by one while the view shrinks by two, so six double quotes in a row go to
    // four, then two, and stop there.
    for (size_t removed = 0; removed < v.size() && IsQuotedView(v); ++removed)
        v = v.substr(1, v.size() - 2);
    return std::wstring(v);
}

// --- Escape language -----------------------------------------------------------

std::wstring EscapeTextW(const wchar_t* text)
{
    std::wstring out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        const wchar_t* code = EscapeOf(*p);
        if (code)
            out += code;
        else
            out += *p;
    }
    return out;
}

std::wstring UnescapeTextW(const wchar_t* text)
{
    const std::wstring_view in(text ? text : L"");
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in[i] != L'\\') {
            out += in[i++];
            continue;
        }
        const std::wstring_view rest = in.substr(i);
        const Escape* e = MatchEscape(rest, kHexEscapes);
        if (!e)
            e = MatchEscape(rest, kShortEscapes);
        if (e) {
            out += e->ch;
            i += e->code.size();
        } else {
            // Only the backslash is consumed, so "\x2C" with its capital C gives the marker
            // followed by "x2C".
            out += L" 'Error!' ";
            ++i;
        }
    }
    return out;
}

// --- Character classes -----------------------------------------------------------

bool IsNumeric(const std::wstring& text)
{
    // Characters are tested, not their order, so "1-2,E" passes too.
    for (wchar_t c : Trim(text))
        if (!IsNumericChar(c))
            return false;
    return true;
}

bool IsAscii(const std::wstring& text)
{
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) > 127)
            return false;
    return true;
}

bool HasXmlDecl(const std::wstring& text) { return text.find(L"<?xml") != std::wstring::npos; }

std::wstring NameTo7Bit(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        // Only the low seven bits survive: U+3042 becomes "B" (0x42). A tab (9) is raised to 41,
        // which is ")", and ends as "9".
        wchar_t low = static_cast<wchar_t>(static_cast<uint32_t>(c) & 0x7F);
        if (low < 32)
            low = static_cast<wchar_t>(low + 32);
        if (low == 127)
            low = L'~';
        c = SafeNameChar(low);
    }
    return out;
}
