// The wide-string set of the string toolbox: building, splitting, joining,
// searching and replacing, trimming, quoting, the escape language, character
// classes and display widths. Every function is a pure function of its
// arguments; a null C string counts as an empty text. Counts and positions
// are code points.
#pragma once

#include <string>
#include <vector>

#include "platform/CharClass.h"
#include "platform/WinTypes.h"

using WStrVec = std::vector<std::wstring>;

// --- Building and copying ---------------------------------------------------

std::wstring MakeWString(const wchar_t* s);
std::wstring CopyWStr(const wchar_t* s);
std::wstring ToWStrW(const wchar_t* s);
// The bytes of the string, no terminator.
std::vector<BYTE> StringToBytes(const std::string& s);
// The UTF-16LE code units of the text, low byte first, no terminator;
// characters above U+FFFF become surrogate pairs.
std::vector<BYTE> WStrToBytes(const std::wstring& s);
// Ascending code-unit order.
WStrVec SortedCopy(const WStrVec& items);
// The value of an environment variable, empty when it is not set.
std::wstring GetEnvW(const wchar_t* name);
// Only the letters A to Z fold.
std::wstring ToLower(const std::wstring& s);

// --- Path separators (backslash or slash) ----------------------------------

// The entries that end with a separator, in order.
WStrVec FilterFolders(const WStrVec& entries);

// --- Splitting --------------------------------------------------------------
// A token starting with a double or single quote runs to the matching quote;
// quotes stay in the token. Empty tokens count, except after a delimiter at
// the very end; an unmatched quote makes the rest one token. With
// wholeDelimiter the delimiter is the whole text, else any one of its
// characters. An empty whole delimiter gives the text as one token.

WStrVec SplitText(const std::wstring& text, bool wholeDelimiter, const std::wstring& delimiter);
WStrVec SplitByChar(const std::wstring& text, wchar_t delimiter);
WStrVec SplitAny(const std::wstring& text, const std::wstring& delimiters);
// With crLf set lines end at CR LF only, else at either CR or LF.
WStrVec SplitLines(const std::wstring& text, bool crLf);
// SplitAny without the empty tokens.
WStrVec SplitTokens(const std::wstring& text, const std::wstring& delimiters);
WStrVec DropEmpty(const WStrVec& items);

// --- Joining ----------------------------------------------------------------

// The items with the separator between them, none after the last.
std::wstring JoinTextRef(const WStrVec& items, const wchar_t* separator);
std::wstring JoinText(const WStrVec& items, const std::wstring& separator);
std::wstring JoinByChar(const WStrVec& items, wchar_t separator);
// The items with CR LF after each; an empty list gives CR LF alone.
std::wstring JoinLinesCrLf(const WStrVec& items);

// --- Searching, comparing and replacing -------------------------------------

// Position of the pattern at or after start, searched exactly and, only when
// that fails, again after lower-casing both; -1 when absent.
int FindNoCase(const std::wstring& text, const std::wstring& pattern, int start = 0);
// Equal exactly, or after lower-casing both.
bool EqualNoCase(const std::wstring& a, const std::wstring& b);
// Every occurrence replaced (found with FindNoCase). After a shorter
// replacement the search goes on where it was put, so replacing two blanks
// by one collapses runs of blanks; otherwise it goes on one character past
// the grown part.
std::wstring ReplaceAll(const wchar_t* text, const wchar_t* pattern, const wchar_t* replacement);
// Each CR becomes the first character of the replacement, each LF the rest.
std::wstring ReplaceCrLf(const std::wstring& text, const std::wstring& replacement);

// --- Trimming ---------------------------------------------------------------
// White space is what IsSpaceW accepts. A character 0 trims white space.

std::wstring TrimLeft(const std::wstring& text, wchar_t c = 0);
std::wstring TrimRight(const std::wstring& text, wchar_t c = 0);
std::wstring Trim(const std::wstring& text);
// Trimmed, then every white-space character removed.
std::wstring RemoveSpaces(const std::wstring& text);

// --- Quoting and the escape language ----------------------------------------

// A double or a single quote.
inline bool IsQuoteChar(wchar_t c) { return c == L'"' || c == L'\''; }
std::wstring QuoteTextW(const std::wstring& text, wchar_t quote);
std::wstring QuoteTextSz(const wchar_t* text, wchar_t quote);
// At least two characters, first equals last, and that is a double or single quote.
bool IsQuotedW(const std::wstring& text);
// In double quotes when it holds a comma, tab, blank, CR or LF and is not quoted.
std::wstring QuoteIfSpacedW(const std::wstring& text);
std::wstring QuoteIfSpacedSz(const wchar_t* text);
std::wstring UnquoteOnceW(const std::wstring& text);
// Removes enclosing quote pairs while fewer pairs than characters were removed.
std::wstring UnquoteW(const std::wstring& text);
// Tab, LF, CR, quotes, comma and backslash written as "\t", "\n", "\r",
// "\x22", "\x27", "\x2c", "\x5c".
std::wstring EscapeTextW(const wchar_t* text);
// Decodes "\x20" "\x22" "\x27" "\x2c" "\x5c" "\x0d" "\x0a" "\x09" (lower-case
// digits only), "\r" "\n" "\t" and two backslashes; any other backslash
// becomes " 'Error!' " and the characters after it are read on.
std::wstring UnescapeTextW(const wchar_t* text);

// --- Character classes ------------------------------------------------------

// Trimmed text empty, or made only of blanks, quotes, + , - . E e and digits.
bool IsNumeric(const std::wstring& text);
// Every character is 127 or less.
bool IsAscii(const std::wstring& text);
// Contains "<?xml".
bool HasXmlDecl(const std::wstring& text);
// Every character replaced by a 7-bit character safe in file names.
std::wstring NameTo7Bit(const std::wstring& text);

// --- Display width ----------------------------------------------------------
// A character's columns: CharDisplayWidth (platform/CharClass.h).

int TextDisplayWidthSz(const wchar_t* text);
// The longest front part whose width does not exceed the width.
std::wstring CutToDisplayWidth(const wchar_t* text, int width);
// The text unchanged when narrower than the width, else cut to it.
std::wstring FitWidthRef(const std::wstring& text, int width);
std::wstring FitWidth(const std::wstring& text, int width);
