/*
 * Recognizes and strips bracket pairs by looking at the two end characters alone. Nesting inside
 * is not examined, so "(a)(b)" counts as bracketed and is stripped to "a)(b".
 */
#include "system/Brackets.h"

wchar_t BracketPartner(wchar_t open)
{
    switch (open) {
    case L'(': return L')';
    case L'<': return L'>';
    case L'[': return L']';
    case L'{': return L'}';
    default: return 0;
    }
}

namespace {

bool IsBracketedRange(const std::wstring& text, size_t first, size_t last)
{
    return last > first && BracketPartner(text[first]) != 0 && text[last] == BracketPartner(text[first]);
}

} // namespace

bool IsBracketed(const std::wstring& text)
{
    return text.size() >= 2 && IsBracketedRange(text, 0, text.size() - 1);
}

std::wstring StripBrackets(const std::wstring& text)
{
    return IsBracketed(text) ? text.substr(1, text.size() - 2) : text;
}

std::wstring StripAllBrackets(const std::wstring& text)
{
    if (text.empty())
        return text;
    // Each pair removed narrows the range by two, so the loop ends; the text
    // is copied once.
    size_t first = 0, last = text.size() - 1;
    // The helper demands last > first, so last is at least 1 here and cannot wrap below zero.
    while (IsBracketedRange(text, first, last)) {
        ++first;
        --last;
    }
    // "()" ends with first 1 and last 0, hence empty; "([a])" ends with both at 2, leaving "a".
    return first > last ? std::wstring() : text.substr(first, last - first + 1);
}
