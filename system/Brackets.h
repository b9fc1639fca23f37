// Bracket pairs around a text: "(...)", "<...>", "[...]", "{...}".
#pragma once

#include <string>

// The closing partner of "(", "<", "[" or "{"; 0 for any other character.
wchar_t BracketPartner(wchar_t open);
// At least two characters, the first one of "(<[{" and the last its partner.
bool IsBracketed(const std::wstring& text);
// Without the first and last character when IsBracketed, else unchanged.
std::wstring StripBrackets(const std::wstring& text);
// StripBrackets again and again while the result is bracketed.
std::wstring StripAllBrackets(const std::wstring& text);
