// Small text utilities of the system layer: a wide string from a C string,
// a text framed by a bracket pair, the tool family's preference folder, the
// default font face, the front part of the normalisation of typed input, and
// the short-digit test.
#pragma once

#include <string>

#include "platform/CString.h"

// A copy up to the terminating zero; a null pointer gives an empty text.
std::wstring WStrFromSz(const wchar_t* text);

// open, text, and the closing partner of open: ">" for "<", "]" for "[",
// "}" for "{", ")" for "("; any other character closes itself.
std::wstring EncloseBracket(const std::wstring& text, wchar_t open);
std::wstring EncloseBracketSz(const wchar_t* text, wchar_t open);

// The folder of the tool family's preference file (GetToolSettingFolder).
std::wstring GetPrefFolder();

// The program's default font face, "ＭＳ ゴシック".
CString DefaultFontNameCS();

// The cleaning of a typed input text before its mode's own step:
// characters that are not printable become blanks (a character whose low
// byte is a lead byte of the ANSI code page keeps the character after it
// unexamined); a text that is exactly CR LF only counts as replaced. Blanks
// are trimmed at both ends. Then, except in mode 6, the text is mapped to
// half-width katakana, and except in modes 0 and 6 half-width katakana become
// the keyboard's ASCII keys. *hadControl (control characters seen, not
// counting a bare CR LF) and *replaced (something replaced) are set to 0 or 1
// when given.
CString CleanInputText(const CString& input, int mode, int* hadControl, int* replaced);

// Removes every blank from the text; true when what remains has fewer than
// five characters, all digits (an empty text passes).
bool IsShortDigitText(std::wstring& text);
