// The line rules of the parts text: lines joined by CR LF, tokens cut at
// blanks, CR and LF with quoted groups kept whole, numbers in the "C" locale
// (doubles with 15 digits), and the escape of text strings. Every writer here
// follows its value with one blank.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

using PartsTokens = std::vector<std::wstring>;
// Lines of a parts text, viewed in place.
using PartsLineViews = std::vector<std::wstring_view>;
using PartsLines = std::span<const std::wstring_view>;

// Lines at every CR LF; a non-empty rest after the last CR LF is a line too.
// An empty text has no line.
std::vector<std::wstring> SplitPartsLines(std::wstring_view text);
// The same lines as views into text.
PartsLineViews SplitPartsLineViews(std::wstring_view text);
// Each line followed by CR LF.
std::wstring JoinPartsLines(const std::vector<std::wstring>& lines);

// Tokens of a line. Separators are blank, CR and LF (tab is none). A token
// that begins with a double or single quote runs to the next occurrence of
// that quote and then on to the next separator; an unclosed quote takes the
// rest of the line. Two separators in a row give an empty token; a separator
// at the end gives no token after it.
PartsTokens CutPartsTokens(std::wstring_view line);
// The token without its first and last character when it has at least two,
// both the same double or single quote; else unchanged.
std::wstring UnquotePartsToken(std::wstring_view token);
// The unquoted token cut into its own tokens (a group's values).
PartsTokens CutPartsGroup(std::wstring_view token);

// Token i as _wtoi and wcstod read it; the default when there is no token i.
int PartsTokenInt(const PartsTokens& tokens, size_t i, int missing);
double PartsTokenDouble(const PartsTokens& tokens, size_t i, double missing);

// "-12 ".
std::wstring PartsIntText(int value);
// Magnitudes below 1 (not 0): fixed with 15 decimals, trailing zeros cut
// (1e-16 gives "0."); others 15 significant digits ("1e+20", "-0"); a blank.
std::wstring PartsDoubleText(double value);
// A double quote, the values each followed by a blank, a double quote, a blank.
std::wstring PartsIntGroupText(const int* values, size_t count);
// The text in double quotes and a blank (the text is not escaped).
std::wstring PartsQuotedText(std::wstring_view text);
// A part or font face name in double quotes and a blank. The line cannot
// carry a double quote, CR or LF in it (every later token would shift on
// reading): a double quote is written as a single quote, CR and LF as blanks.
// The names so changed are logged once per PartsTextExport.
std::wstring PartsNameText(std::wstring_view name);

// One writing of parts text on the calling thread: while the outermost one
// lives, names that PartsNameText changes are counted, and one log line
// reports them when it ends. Nested ones add to the outermost.
class PartsTextExport {
public:
    PartsTextExport();
    ~PartsTextExport();
    PartsTextExport(const PartsTextExport&) = delete;
    PartsTextExport& operator=(const PartsTextExport&) = delete;
};

// Tab, LF, CR, double quote, single quote, comma and backslash as "\t", "\n",
// "\r", "\x22", "\x27", "\x2c" and "\\".
std::wstring EscapePartsText(std::wstring_view text);
// The escapes above and "\x20", "\x0d", "\x0a", "\x09" decoded left to
// right; any other backslash becomes " 'Error!' ".
std::wstring DecodePartsText(std::wstring_view text);

// The block line of an array: count, auto-grow flag, ";\t", class name, tab.
std::wstring PartsBlockLine(int count, int autoGrow, const wchar_t* className);

// What a block announces and holds: the stored auto-grow flag and the
// element lines present, at most as many as announced.
struct PartsBlock {
    // False without lines: the array keeps its flag.
    bool hasLine = false;
    int autoGrow = 0;
    // Element lines present and to be read (0 for a negative count).
    int count = 0;
    // False when fewer lines follow than the block line announces.
    bool complete = true;
    // The element lines to read (views into the caller's lines).
    PartsLines lines;
};
// lines: the block line, then the element lines and possibly more lines,
// of which only the announced count is taken.
PartsBlock ReadPartsBlock(PartsLines lines);
// How many of the lines the block that starts them takes: its block line
// and the element lines it announces that are present; 0 without lines.
size_t PartsBlockExtent(PartsLines lines);

// The block text of an array: the block line and one line per element, each
// ended by CR LF. lineOf(element) gives an element's line.
template <typename Array, typename LineOf>
std::wstring WritePartsBlock(const Array& array, const wchar_t* className, LineOf lineOf)
{
    std::wstring text = PartsBlockLine(array.GetSize(), array.GetAutoGrow(), className);
    text += L"\r\n";
    for (const auto& element : array) {
        text += lineOf(element);
        text += L"\r\n";
    }
    return text;
}

// Replaces the array's elements and auto-grow flag by the block's (lines as
// ReadPartsBlock takes them); readLine(element, line) reads one element.
// False when lines were missing (the array then ends with the last line
// present).
template <typename Array, typename ReadLine>
bool ReadPartsBlockInto(Array& array, PartsLines lines, ReadLine readLine)
{
    const PartsBlock block = ReadPartsBlock(lines);
    array.RemoveAll();
    if (block.hasLine)
        array.SetAutoGrow(block.autoGrow);
    array.SetSize(block.count);
    auto* elements = array.GetData();
    for (int i = 0; i < block.count; ++i)
        readLine(elements[i], std::wstring(block.lines[size_t(i)]));
    return block.complete;
}

class CArchive;

// A count line and the lines it announces, read from the archive with its
// line reader, each followed by CR LF: the count line first, then up to
// count more lines (fewer at the end of the data). Empty when the first
// line is empty or the data has ended.
CString ReadLineBlock(CArchive& ar);
