/*
 * Cuts parts text into lines, tokens and values, and builds the same forms for writing. Reading
 * goes from SplitPartsLineViews to ReadPartsBlock, which limits the announced count to the lines
 * present; the views point into the caller's text, which has to outlive them. The value writers
 * end in one blank, the separator that CutPartsTokens steps over. A thread-local count of altered
 * names ties PartsNameText to the PartsTextExport objects alive on the same thread.
 */
#include "geometry/PartsTextLine.h"

#include <algorithm>

#include "platform/Archive.h"
#include "platform/CrtNumbers.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L' ' || c == L'\r' || c == L'\n'; }

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// End of the token that starts at pos.
size_t TokenEnd(std::wstring_view line, size_t pos)
{
    if (IsQuote(line[pos])) {
        const size_t close = line.find(line[pos], pos + 1);
        if (close == std::wstring_view::npos)
            return line.size();
        // Text directly after the closing quote still belongs to the token: "a b"c d is cut after
        // the c.
        pos = close + 1;
    }
    while (pos < line.size() && !IsSeparator(line[pos]))
        ++pos;
    return pos;
}

struct Escape {
    wchar_t c;
    const wchar_t* text;
};

// Written escapes; the reader knows these and the four hex forms below.
constexpr Escape kEscapes[] = {{L'\t', L"\\t"},   {L'\n', L"\\n"},   {L'\r', L"\\r"},  {L'"', L"\\x22"},
                               {L'\'', L"\\x27"}, {L',', L"\\x2c"}, {L'\\', L"\\\\"}};
constexpr Escape kReadOnlyEscapes[] = {{L' ', L"\\x20"}, {L'\r', L"\\x0d"}, {L'\n', L"\\x0a"}, {L'\t', L"\\x09"}};

// The escape of the table at the start of text: its character and length,
// or length 0.
template <size_t N> std::pair<wchar_t, size_t> MatchEscape(std::wstring_view text, const Escape (&table)[N])
{
    for (const Escape& e : table) {
        const std::wstring_view form(e.text);
        // substr stops at the end of the text, so an escape cut short there does not match. The
        // comparison is case-sensitive: \x2c is known, \x2C is not.
        if (text.substr(0, form.size()) == form)
            return {e.c, form.size()};
    }
    return {L'\0', 0};
}

std::pair<wchar_t, size_t> MatchEscape(std::wstring_view text)
{
    const auto written = MatchEscape(text, kEscapes);
    return written.second != 0 ? written : MatchEscape(text, kReadOnlyEscapes);
}

} // namespace

std::vector<std::wstring> SplitPartsLines(std::wstring_view text)
{
    const PartsLineViews views = SplitPartsLineViews(text);
    return std::vector<std::wstring>(views.begin(), views.end());
}

PartsLineViews SplitPartsLineViews(std::wstring_view text)
{
    PartsLineViews lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find(L"\r\n", pos);
        if (end == std::wstring_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

std::wstring JoinPartsLines(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const auto& line : lines) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

PartsTokens CutPartsTokens(std::wstring_view line)
{
    PartsTokens tokens;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t end = TokenEnd(line, pos);
        tokens.emplace_back(line.substr(pos, end - pos));
        // Steps over exactly one separator. In "1  2 " the second blank starts a token of length
        // 0, giving "1", "" and "2"; the final blank moves pos to the end, so nothing follows it.
        pos = end + 1;
    }
    return tokens;
}

std::wstring UnquotePartsToken(std::wstring_view token)
{
    if (token.size() >= 2 && IsQuote(token.front()) && token.back() == token.front())
        return std::wstring(token.substr(1, token.size() - 2));
    return std::wstring(token);
}

PartsTokens CutPartsGroup(std::wstring_view token) { return CutPartsTokens(UnquotePartsToken(token)); }

int PartsTokenInt(const PartsTokens& tokens, size_t i, int missing)
{
    // The default covers only a token that is absent; an empty token between two separators is
    // present and reads as 0.
    return i < tokens.size() ? WinWtoi(tokens[i].c_str()) : missing;
}

double PartsTokenDouble(const PartsTokens& tokens, size_t i, double missing)
{
    return i < tokens.size() ? WinWcstod(tokens[i].c_str()) : missing;
}

std::wstring PartsIntText(int value) { return std::to_wstring(value) + L' '; }

std::wstring PartsDoubleText(double value) { return std::wstring(DoubleToCStr(value, 15)) + L' '; }

std::wstring PartsIntGroupText(const int* values, size_t count)
{
    std::wstring text = L"\"";
    for (size_t i = 0; i < count; ++i)
        text += PartsIntText(values[i]);
    return text + L"\" ";
}

std::wstring PartsQuotedText(std::wstring_view text)
{
    std::wstring out = L"\"";
    out += text;
    return out + L"\" ";
}

namespace {

// Names changed on this thread since the outermost export began, and how
// deep the exports nest.
thread_local int t_changedNames = 0;
thread_local int t_exportDepth = 0;

void LogChangedNames(int count)
{
    LogMessage((L"Parts text: " + std::to_wstring(count) +
                L" name(s) held a double quote, CR or LF; written with a single quote and blanks")
                   .c_str());
}

} // namespace

std::wstring PartsNameText(std::wstring_view name)
{
    std::wstring safe(name);
    bool changed = false;
    for (wchar_t& c : safe) {
        // One character replaces one character, so the name keeps its length, and a name with
        // several such characters still counts once.
        const wchar_t to = c == L'"' ? L'\'' : (c == L'\r' || c == L'\n') ? L' ' : c;
        changed |= to != c;
        c = to;
    }
    if (changed)
        ++t_changedNames;
    return PartsQuotedText(safe);
}

PartsTextExport::PartsTextExport()
{
    // Only the outermost export clears the count; a nested one leaves the names counted so far in
    // place.
    if (t_exportDepth++ == 0)
        t_changedNames = 0;
}

PartsTextExport::~PartsTextExport()
{
    // The depth has to drop before any return, or later exports on this thread would never count
    // as outermost. With two nested exports the inner one takes it from 2 to 1 and leaves the
    // report to the outer.
    if (--t_exportDepth > 0 || t_changedNames == 0)
        return;
    // An exception leaving a destructor would end the program, so it is caught here.
    try {
        LogChangedNames(t_changedNames);
    } catch (...) {
        // A log that cannot be written loses the line, not the export.
    }
    t_changedNames = 0;
}

std::wstring EscapePartsText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // Both quotes, CR and LF are in the table, so an escaped text can stand inside a quoted
        // token without ending it or its line: a"b becomes a\x22b.
        const auto* e =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const Escape& x) { return x.c == c; });
        if (e == std::end(kEscapes))
            out += c;
        else
            out += e->text;
    }
    return out;
}

std::wstring DecodePartsText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != L'\\') {
            out += text[i++];
            continue;
        }
        // Decoding in one pass from the left keeps an escaped backslash apart from what follows
        // it: \\t gives a backslash and a t, not a tab.
        const auto [c, length] = MatchEscape(text.substr(i));
        if (length == 0) {
            out += L" 'Error!' ";
            // Only the backslash is consumed; the characters after it are kept, so \q gives the
            // error mark and then q.
            ++i;
            continue;
        }
        out += c;
        i += length;
    }
    return out;
}

std::wstring PartsBlockLine(int count, int autoGrow, const wchar_t* className)
{
    // For 3 elements and flag 1 the line starts "3 1 ;". Tab is no separator, so the class name
    // stays in the third token, which ReadPartsBlock does not look at.
    return PartsIntText(count) + PartsIntText(autoGrow) + L";\t" + className + L"\t";
}

PartsBlock ReadPartsBlock(PartsLines lines)
{
    PartsBlock block;
    if (lines.empty())
        return block;
    block.hasLine = true;
    const PartsTokens head = CutPartsTokens(lines.front());
    const int announced = std::max(PartsTokenInt(head, 0, 0), 0);
    block.autoGrow = PartsTokenInt(head, 1, 0);
    // The block line itself is not an element, hence the minus 1; the empty case has already
    // returned, so it cannot wrap. With 5 announced and 3 lines following, count is 3 and complete
    // is false.
    block.count = int(std::min<size_t>(size_t(announced), lines.size() - 1));
    block.complete = block.count == announced;
    block.lines = lines.subspan(1, size_t(block.count));
    return block;
}

size_t PartsBlockExtent(PartsLines lines)
{
    const PartsBlock block = ReadPartsBlock(lines);
    return block.hasLine ? 1 + size_t(block.count) : 0;
}

CString ReadLineBlock(CArchive& ar)
{
    CString line;
    if (!ar.ReadString(line) || line.IsEmpty())
        return CString();
    const int count = WinWtoi(line);
    CString text = line + L"\r\n";
    // The count is tested before the read, so no line beyond the block is taken and the archive
    // stays at whatever follows. A negative count reads no further line.
    for (int i = 0; i < count && ar.ReadString(line); ++i) {
        text += line;
        text += L"\r\n";
    }
    return text;
}
