// The CString set of the string toolbox, and the conversions between the two
// sets. Twins of wide-set functions (StrTools.h) share their implementation.
// Functions that fill an output argument return int 1. A null C string
// counts as an empty text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"

// --- Building and converting -------------------------------------------------

CString MakeCS(const wchar_t* s);
std::vector<std::wstring> ArrayToVector(const CStringArray& items);
// False when array is null; otherwise it is replaced by copies of the items.
bool VectorToArray(const std::vector<std::wstring>& items, CStringArray* array);

// --- Path separators (backslash or slash) -------------------------------------

// Not empty and ends with a separator.
bool HasLastSepCS(const wchar_t* text);
// The separator appended unless the text is empty or already ends with one.
CString AddLastSepCS(const wchar_t* text, wchar_t separator = L'\\');
// Without one trailing separator.
CString DelLastSepCS(const wchar_t* text);

// --- Splitting and joining ---------------------------------------------------

// Empties the array and fills it with the tokens of SplitAny (quote rule kept).
int SplitCS(const CString& text, CStringArray& tokens, const wchar_t* delimiters);
// Appends the pieces between occurrences of the whole delimiter text (no
// quote rule, empty pieces kept, a non-empty remainder appended).
int SplitByTextCS(const wchar_t* text, CStringArray& pieces, const wchar_t* delimiter);
// The same pieces as views into text (which must outlive them).
void SplitByTextViews(std::wstring_view text, std::vector<std::wstring_view>& pieces, std::wstring_view delimiter);
// Appends each item, then the separator unless the text already ends with it.
int JoinArrayCS(const CStringArray& items, CString& text, const wchar_t* separator);
// Appends each item and the separator, drops one separator at the end, then
// appends CR LF.
int JoinLineCS(const CStringArray& items, CString& text, const wchar_t* separator);

// --- Trimming and cleaning ---------------------------------------------------

// Trimmed, then every blank (U+0020) removed; other white space stays.
CString RemoveSpacesCS(const CString& text);
// Control characters become blanks, the text is trimmed, blanks removed and
// commas made blanks; a lone ideographic space becomes empty. *hadControl is
// set when there were control characters and the text was not exactly CR LF,
// *sawControl when there were any.
CString CleanCellTextCS(const CString& text, int* hadControl = nullptr, int* sawControl = nullptr);

// --- Cells of CSV record rows ----------------------------------------------

// A cell that SplitCsvCellsCS gives back as the text: CR and LF become
// blanks; then form's text when that stays one cell (without a form: the
// text itself when it comes back unchanged); else the text in double quotes, or in single quotes when it
// holds a double quote; a text with both kinds goes in double quotes with
// its commas and tabs made blanks (the only case that changes it further).
CString CsvCellCS(const CString& text, CString (*form)(const CString&) = nullptr);
// Empties cells and fills it with the fields of a record row: the pieces
// between LF, CR, comma and TAB with SplitCS's quote rule, each without its
// enclosing quotes. A delimiter at the very end gives no empty last field.
int SplitCsvCellsCS(const CString& row, CStringArray& cells);

// --- Escape language and mappings --------------------------------------------

// The decoder of the escape language (as UnescapeTextW).
CString UnescapeText(const wchar_t* text);
// Half-width katakana turned into the JIS-keyboard keys that type them in
// kana-lock mode; other characters copied.
CString KanaKeysToAscii(const wchar_t* text);
// Hiragana to katakana, then full-width katakana, letters, digits and signs
// to their half-width forms.
CString ToHalfWidthKatakana(const wchar_t* text);

// --- Hexadecimal dumps: each element in lower-case hex and trailing blanks ----

CString HexDump8CS(const CByteArray& data);   // "%02x "
CString HexDump16CS(const CWordArray& data);  // "%04x  "
CString HexDump32CS(const CDWordArray& data); // "%08x    "
CString HexDump32CS(const CUIntArray& data);
