// Reading the numbers and token lists of SVG attribute values: a decimal
// reader that ignores the user's locale, and a cursor that yields the tokens
// of a value one at a time, so that a huge value costs no list of strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The decimal number at the start of text (after white space): a sign,
// digits with at most one point, an exponent. What follows is ignored, so
// "10px" reads 10. No number, "inf", "nan", a hexadecimal float (read as its
// leading 0) and a value beyond the double range all give 0: the result is
// always finite. *used (when given) receives the characters read, 0 when
// there was no number.
double SvgReadNumber(std::wstring_view text, size_t* used = nullptr);

// The integer at the start of text as the C library's _wtoi reads it (white
// space, a sign, decimal digits), saturated to the int range.
int SvgReadInt(std::wstring_view text);

// The tokens of an attribute value followed by a suffix, split at every
// comma, blank, tab, CR and LF, empty tokens dropped. A token that begins
// with a double or single quote runs to the matching quote and on to the
// next separator; without a matching quote it is the rest of the text.
//
// As path data the text is first prepared: a blank goes before every minus
// sign, except one right after an exponent letter that follows a digit (so
// 1e-5 stays one number), and every letter other than E and e is set apart
// by blanks (M10-5L20 gives M, 10, -5, L, 20).
class SvgTokenCursor {
public:
    SvgTokenCursor(std::wstring_view text, std::wstring_view suffix, bool pathData);

    // The next token into token (when given); false at the end.
    bool Next(std::wstring* token);
    // The number of tokens from the start (a pass of its own).
    size_t Count() const;

private:
    // The next character of the prepared text; false at the end.
    bool NextChar(wchar_t& c);
    wchar_t Raw(size_t i) const { return i < m_text.size() ? m_text[i] : m_suffix[i - m_text.size()]; }
    size_t RawSize() const { return m_text.size() + m_suffix.size(); }

    std::wstring_view m_text;
    std::wstring_view m_suffix;
    bool m_pathData;
    size_t m_raw = 0;
    // Prepared characters still to give for the raw ones already read.
    wchar_t m_pending[2] = {0, 0};
    int m_pendingCount = 0;
    int m_pendingFirst = 0;
};
