/*
 * Prepares a formula text for the second calculator and cuts it into tokens with their codes. The
 * preparation is a chain in a fixed order: brackets are balanced, arguments bracketed and their
 * commas dropped, a zero set before each leading minus, and calls after an operator wrapped in a
 * group; texts that need less take a shorter way. Tokenizing then removes the blanks that the
 * preparation put in. Names are looked up in an index built once from the first calculator's
 * function table. The text functions work on copies, so the only shared state is that table, its
 * index and a count of reported tokens.
 */
#include "calc/Exp20Token.h"

#include <atomic>
#include <cstdio>
#include <unordered_map>

#include "calc/Exp16Token.h"
#include "platform/CharClass.h"
#include "platform/Utf8.h"

namespace {

// Nesting beyond this is left as it stands rather than recursed into, so a
// hostile text cannot exhaust the stack; realistic formulas nest a few deep.
constexpr int kMaxNesting = 400;
// Limits the brackets added on either side. A text with 20 open brackets and none closed gets 15
// and stays unbalanced.
constexpr int kMaxBracketRepair = 15;
constexpr int kMaxUnknownReports = 200;
// Longer texts are not prepared (the preparation rescans the text for
// every argument); formulas are far shorter.
constexpr size_t kMaxPreparedLength = 4096;

// A name runs up to the next of these characters, and a text holding none of them is a single
// token.
const wchar_t* const kDelimiters = L"+-*/^()<>=!&|\r\n ,";
// Paired by index with kTwoCharCodes, so both lists must change together. "==" shares 61 with the
// single "=", and "!=" and "<>" share 195.
const wchar_t* const kTwoCharOps[] = {L"==", L"<=", L">=", L"!=", L"<>", L"&&", L"||"};
const int kTwoCharCodes[] = {61, 193, 194, 195, 195, 209, 210};

bool IsDelimiter(wchar_t c)
{
    return c != 0 && std::wstring_view(kDelimiters).find(c) != std::wstring_view::npos;
}

bool Contains(const std::wstring& text, wchar_t c)
{
    return text.find(c) != std::wstring::npos;
}

bool IsNameChar(wchar_t c)
{
    return IsAlnumW(c) || c == L'_';
}

// Copies the first calculator's table up to the first row with an empty or blank match. The "("
// ending a name is cut because the tokens here end before the bracket.
std::vector<VarC20NameRow> BuildNameTable()
{
    std::vector<VarC20NameRow> rows;
    for (const FormulaFuncRow* row = FormulaFuncTable; row->match[0] && row->match[0] != L' '; ++row) {
        std::wstring name = row->name;
        if (!name.empty() && name.back() == L'(')
            name.pop_back();
        const bool unit = row->code >= 0x900;
        // Of code 2 rows that would follow each other in the result, only the first is kept.
        const bool seen = row->code == 2 && !rows.empty() && rows.back().code == 2;
        if (!unit && !seen)
            rows.push_back({name, row->code});
    }
    for (size_t i = 0; i < std::size(kTwoCharOps); ++i)
        rows.push_back({kTwoCharOps[i], kTwoCharCodes[i]});
    rows.push_back({L" ", kExpTokUnknown});
    rows.push_back({L"", 0});
    return rows;
}

// Names of the table by their lower-case form (A to Z folded, as the
// comparison ignoring case does); the first row of a name wins.
const std::unordered_map<std::wstring, int>& NameIndex()
{
    // Built on the first call; the initialization of a local static is thread-safe.
    static const std::unordered_map<std::wstring, int> index = [] {
        std::unordered_map<std::wstring, int> map;
        for (const VarC20NameRow& row : VarC20NameTable())
            if (!row.name.empty())
                map.emplace(ToLower(row.name), row.code);
        return map;
    }();
    return index;
}

void ReportUnknown(const std::wstring& token)
{
    // Counts over the whole run and all threads; a token met again counts again.
    static std::atomic<int> reported{0};
    if (reported.fetch_add(1, std::memory_order_relaxed) >= kMaxUnknownReports)
        return;
    // Text and line end go out in a single write, so that lines from several threads do not mix.
    const std::string line = WideToUtf8(token) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// first says whether the character at the position can begin the wanted kind of name; a length of
// 0 means that it cannot.
int NameLenIf(const std::wstring& text, size_t at, bool first)
{
    if (!first)
        return 0;
    size_t end = at;
    while (end < text.size() && !IsDelimiter(text[end]))
        ++end;
    return int(end - at);
}

int FuncNameLen(const std::wstring& text, size_t at)
{
    return NameLenIf(text, at, IsLowerW(text[at]));
}

int VarNameLen(const std::wstring& text, size_t at)
{
    const wchar_t c = text[at];
    return NameLenIf(text, at, c == L'@' || c == L'$' || IsUpperW(c));
}

size_t SkipDigits(const std::wstring& text, size_t p)
{
    while (p < text.size() && IsDigitW(text[p]))
        ++p;
    return p;
}

int NumberLen(const std::wstring& text, size_t at)
{
    if (!IsDigitW(text[at]) && text[at] != L'.')
        return 0;
    size_t p = SkipDigits(text, text[at] == L'.' ? at : at + 1);
    if (p < text.size() && text[p] == L'.')
        p = SkipDigits(text, p + 1);
    // An exponent counts only when a digit follows. "2e+3" has length 4, while "2e+A" has length 1
    // and leaves the "e" to the next token.
    if (p < text.size() && (text[p] == L'e' || text[p] == L'E')) {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == L'+' || text[q] == L'-'))
            ++q;
        const size_t end = SkipDigits(text, q);
        if (end > q)
            p = end;
    }
    return int(p - at);
}

// One number, with an optional sign, and nothing else (after trimming). A
// sum of numbers such as "2+3" is no number, although every character of it
// may appear in one.
bool IsSingleNumber(const std::wstring& text)
{
    const std::wstring t = Trim(text);
    // NumberLen takes no sign, so it is skipped here: "-5" has start 1 and length 1, which equals
    // 2 - 1. An empty text or a lone sign fails the test start < t.size().
    const size_t start = !t.empty() && (t[0] == L'-' || t[0] == L'+') ? 1 : 0;
    return start < t.size() && size_t(NumberLen(t, start)) == t.size() - start;
}

int TwoCharOpAt(const std::wstring& text, size_t at)
{
    if (at + 1 >= text.size())
        return 0;
    for (const wchar_t* op : kTwoCharOps)
        if (text[at] == op[0] && text[at + 1] == op[1])
            return 2;
    return 0;
}

// The position must lie inside the text. Two-character operators are tried first, or "<=" would be
// split into "<" and "=".
int TokenLenAt(const std::wstring& text, size_t at)
{
    if (const int two = TwoCharOpAt(text, at))
        return two;
    if (std::wstring_view(L"()*+,-/<=>^{}").find(text[at]) != std::wstring_view::npos)
        return 1;
    // The three scans want different first characters, so at most one gives more than 0. A
    // character that fits none, such as a lone "&", becomes a token of its own; the length of at
    // least 1 keeps Exp_Tokenize moving.
    int best = FuncNameLen(text, at);
    best = std::max(best, VarNameLen(text, at));
    best = std::max(best, NumberLen(text, at));
    return best > 0 ? best : 1;
}

int OneCharCode(const std::wstring& token)
{
    if (token.size() != 1)
        return -1;
    switch (token[0]) {
    // Braces get the codes of "(" and ")", so both kinds mean the same.
    case L'{':
        return 40;
    case L'}':
        return 41;
    case L'*': case L'/': case L'^': case L'+': case L'-':
    case L'(': case L')': case L',': case L'=': case L'<': case L'>':
        return int(token[0]);
    default:
        return -1;
    }
}

// End of the argument that starts at start: a ")" closing an outer bracket,
// the "(" after a group that returns to depth 0, or a comma at depth 0.
int ArgEndForward(const std::wstring& text, size_t start)
{
    // Depth is counted from the start of the argument, so the ")" that takes it to -1 belongs to
    // the enclosing call. In "max(A,B)" with start 6 the result is 7, one past the "B".
    int depth = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            if (--depth < 0)
                return int(i);
            // Groups side by side are separate arguments even without a comma: in "(A)(B)" from 0
            // the end is 3.
            if (depth == 0 && i + 1 < text.size() && text[i + 1] == L'(')
                return int(i + 1);
        } else if (c == L',' && depth == 0) {
            return int(i);
        }
    }
    return -1;
}

// The mirror image of ArgEndForward, scanning from end toward the start.
int ArgStartBackward(const std::wstring& text, int end)
{
    // The result is the position before the argument, so callers add 1: in "max(A,B)" the scan
    // from 4 stops at the "(" at 3. Reaching the start of the text gives -1, and a comma outside
    // every call is then left alone.
    int depth = 0;
    for (int i = end; i >= 0; --i) {
        const wchar_t c = text[size_t(i)];
        if (c == L')') {
            ++depth;
        } else if (c == L'(') {
            if (--depth < 0)
                return i;
            if (depth == 0 && i > 0 && text[size_t(i - 1)] == L')')
                return i - 1;
        } else if (c == L',' && depth == 0) {
            return i;
        }
    }
    return -1;
}

bool NumericOrNoComma(const std::wstring& text)
{
    return IsNumeric(text) || !Contains(text, L',');
}

// Copies the text up to each comma and puts the argument behind it in brackets, so "max(A,B)"
// becomes "max(A,(B))". The commas stay, because the backward pass finds its arguments by them.
std::wstring BracketArgsAfter(const std::wstring& text, int depth)
{
    if (NumericOrNoComma(text) || depth > kMaxNesting)
        return text;
    std::wstring out;
    size_t p = 0;
    while (p < text.size()) {
        const size_t comma = text.find(L',', p);
        if (comma == std::wstring::npos || comma == 0) {
            out.append(text, p);
            break;
        }
        out.append(text, p, comma + 1 - p);
        if (comma + 1 == text.size())
            break;
        const int end = ArgEndForward(text, comma + 1);
        // The comma lies outside a call or the call is not closed, so the rest is copied as it
        // stands.
        if (end < 0) {
            out.append(text, comma + 1);
            break;
        }
        std::wstring arg = text.substr(comma + 1, size_t(end) - comma - 1);
        // The loop goes on behind this argument and would miss the commas inside it, so a nested
        // call is worked through before it is bracketed.
        if (Contains(arg, L','))
            arg = BracketArgsAfter(arg, depth + 1);
        out += Exp_BracketArg(arg);
        // The character at end is not consumed; it may be the comma before the next argument.
        p = size_t(end);
    }
    return out;
}

// One pass of Exp_BracketArgsBefore: each argument before a comma bracketed,
// the comma dropped.
std::wstring BracketArgsBeforeOnce(const std::wstring& text)
{
    std::wstring out;
    size_t p = 0;
    size_t search = 0;
    while (search < text.size()) {
        const size_t comma = text.find(L',', search);
        if (comma == std::wstring::npos || comma == 0)
            break;
        const int start = ArgStartBackward(text, int(comma) - 1);
        // p marks the text already written. In "max(min(A,(B)),(C))" the first comma moves p to
        // 10, but the argument before the second comma starts at 4. The pass stops there and
        // copies the rest, comma included, for the next pass.
        if (start < 0 || size_t(start + 1) < p)
            break;
        out.append(text, p, size_t(start + 1) - p);
        out += Exp_BracketArg(text.substr(size_t(start + 1), comma - size_t(start + 1)));
        p = search = comma + 1;
    }
    if (p < text.size())
        out.append(text, p);
    return out;
}

int NameStart(const std::wstring& text, int bracket)
{
    int s = bracket;
    while (s > 0 && IsNameChar(text[size_t(s - 1)]))
        --s;
    return s;
}

// One past the ")" closing the bracket at open; -1 when unclosed.
int CallEnd(const std::wstring& text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == L'(')
            ++depth;
        else if (text[i] == L')' && --depth == 0)
            return int(i + 1);
    }
    return -1;
}

bool HoldsCallFrom(const std::wstring& text, int from)
{
    return Exp_FindCall(text, from).first >= 0;
}

int FirstBracket(const std::wstring& text)
{
    const size_t at = text.find(L'(');
    return at == std::wstring::npos ? 0 : int(at);
}

void SplitCallsInto(const std::wstring& text, WStrVec& pieces, int depth);

// A part of a split: split again when it holds a further call (searched
// from from) and is not the text being split, else one piece.
void AddPart(const std::wstring& part, const std::wstring& whole, int from, WStrVec& pieces, int depth)
{
    if (part != whole && depth < kMaxNesting && HoldsCallFrom(part, from))
        SplitCallsInto(part, pieces, depth + 1);
    else
        pieces.push_back(part);
}

// Cuts the text into the part before a call, the call and the part after it, and adds them in text
// order. "A+sin(B)" gives "A+ (", "sin(B)" and ") ".
void SplitCallsInto(const std::wstring& text, WStrVec& pieces, int depth)
{
    if (Exp_NoFuncAfterOp(text)) {
        pieces.push_back(text);
        return;
    }
    std::pair<int, int> call = Exp_FindCall(text, 0);
    // A call spanning the whole text leaves nothing to cut off, so the next one inside is taken:
    // in "sin(A+cos(B))" that is "cos(B)", from 6 to 12.
    if (call.first == 0 && call.second == int(text.size()))
        call = Exp_FindCall(text, FirstBracket(text));
    // Without a call the whole text stays in before, which AddPart then adds without recursing;
    // inner and after add empty pieces.
    std::wstring before = text;
    std::wstring inner;
    std::wstring after;
    if (call.first >= 0) {
        before = text.substr(0, size_t(call.first));
        inner = text.substr(size_t(call.first), size_t(call.second - call.first));
        after = text.substr(size_t(call.second));
    }
    // The bracket opened at the end of before is closed at the front of after. Both must be added
    // together, since balancing is already done.
    if (!before.empty() && !inner.empty() && IsExpOperatorChar(before.back())) {
        before += L" (";
        after.insert(0, L") ");
    }
    AddPart(before, text, 0, pieces, depth);
    // The search starts behind the call's own bracket, or the call would be found again in itself.
    AddPart(inner, text, FirstBracket(inner), pieces, depth);
    AddPart(after, text, 0, pieces, depth);
}

} // namespace

const std::vector<VarC20NameRow>& VarC20NameTable()
{
    static const std::vector<VarC20NameRow> table = BuildNameTable();
    return table;
}

bool IsExpOperatorChar(wchar_t c)
{
    return c != 0 && std::wstring_view(L"*+-/<=>^").find(c) != std::wstring_view::npos;
}

// Compares neighbouring characters only: "A+sin(B)" gives false, "sin(A)+B" gives true.
bool Exp_NoFuncAfterOp(const std::wstring& text)
{
    for (size_t i = 1; i < text.size(); ++i)
        if (IsLowerW(text[i]) && IsExpOperatorChar(text[i - 1]))
            return false;
    return true;
}

// "-A*(-B)" becomes "0-A*(0-B)". A single number such as "-5" keeps its sign, as Exp_Tokenize
// takes it as one token.
std::wstring Exp_ZeroBeforeUnaryMinus(const std::wstring& text)
{
    if (!Contains(text, L'-') || IsSingleNumber(text))
        return text;
    std::wstring out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'-' && (i == 0 || text[i - 1] == L'('))
            out += L'0';
        out += text[i];
    }
    return out;
}

// Only the difference in number is made good: "((A" gets "))" at the end, "A)" gets "(" in front.
// The order of the brackets is not checked.
std::wstring Exp_BalanceBrackets(const std::wstring& text)
{
    std::wstring out = text;
    int balance = 0;
    bool any = false;
    for (wchar_t& c : out) {
        if (c == L'{')
            c = L'(';
        else if (c == L'}')
            c = L')';
        if (c == L'(' || c == L')') {
            any = true;
            balance += c == L'(' ? 1 : -1;
        }
    }
    if (!any)
        return out;
    if (balance > 0)
        out.append(size_t(std::min(balance, kMaxBracketRepair)), L')');
    else if (balance < 0)
        out.insert(0, size_t(std::min(-balance, kMaxBracketRepair)), L'(');
    return out;
}

std::wstring Exp_BracketArg(const std::wstring& argument)
{
    if (argument.empty())
        return L"()";
    // An argument made up of groups alone, such as "(A)(B)", stays as it is, so later passes add
    // no further brackets. In "(A)+(B)" the "+" stands at depth 0, and the result is "((A)+(B))".
    bool group = argument.front() == L'(' && argument.back() == L')';
    int depth = 0;
    for (size_t i = 0; group && i < argument.size(); ++i) {
        const wchar_t c = argument[i];
        if (c == L'(')
            ++depth;
        else if (c == L')')
            --depth;
        else if (depth == 0)
            group = false;
    }
    return group ? argument : L"(" + argument + L")";
}

std::wstring Exp_BracketArgsAfter(const std::wstring& text)
{
    return BracketArgsAfter(text, 0);
}

std::wstring Exp_BracketArgsBefore(const std::wstring& text)
{
    if (NumericOrNoComma(text))
        return text;
    // Commas outside a call are never removed, so the loop must also end when a pass changes
    // nothing.
    std::wstring in = text;
    std::wstring out = BracketArgsBeforeOnce(in);
    // Each pass removes commas; repeat while one changes the text.
    while (Contains(out, L',') && out != in) {
        in = std::move(out);
        out = BracketArgsBeforeOnce(in);
    }
    return out;
}

std::wstring Exp_BracketArgs(const std::wstring& text)
{
    if (NumericOrNoComma(text))
        return text;
    // The forward pass needs the commas that the backward pass drops, so it runs first:
    // "max(A,(B))" and then "max((A)(B))".
    return Exp_BracketArgsBefore(Exp_BracketArgsAfter(text));
}

// An unclosed call is passed over and the search goes on inside it. For "A+sin(B)" and from 0 the
// result is (2, 8).
std::pair<int, int> Exp_FindCall(const std::wstring& text, int from)
{
    for (size_t i = size_t(std::max(from, -1) + 1); i < text.size(); ++i) {
        if (text[i] != L'(' || i == 0 || !IsNameChar(text[i - 1]))
            continue;
        const int end = CallEnd(text, i);
        if (end >= 0)
            return {NameStart(text, int(i)), end};
    }
    return {-1, -1};
}

WStrVec Exp_SplitCalls(const std::wstring& text)
{
    WStrVec pieces;
    SplitCallsInto(text, pieces, 0);
    return pieces;
}

WStrVec Exp_PrepareParts(const std::wstring& text)
{
    // Arguments are bracketed first so that a minus leading one stands after a "(" and gets its
    // zero: "max(A,-B)" becomes "max((A)(-B))" and then "max((A)(0-B))".
    return Exp_SplitCalls(Exp_ZeroBeforeUnaryMinus(Exp_BracketArgs(text)));
}

std::wstring Exp_PrepareCalls(const std::wstring& text)
{
    // Balancing comes first because the searches for arguments and calls rely on closing brackets.
    return JoinByChar(Exp_PrepareParts(Exp_BalanceBrackets(text)), L' ');
}

std::wstring Exp_Normalize(const std::wstring& text)
{
    if (text.find_first_of(L",()-") == std::wstring::npos || text.size() > kMaxPreparedLength)
        return text;
    // Here only a leading minus is left to handle. Brackets are not balanced on this way;
    // Exp_Tokenize balances its own input.
    if (!Contains(text, L',') && Exp_NoFuncAfterOp(text))
        return Exp_ZeroBeforeUnaryMinus(text);
    return Exp_PrepareCalls(text);
}

WStrVec Exp_Tokenize(const std::wstring& text)
{
    const std::wstring t = Exp_BalanceBrackets(RemoveSpaces(text));
    bool anyDelimiter = false;
    for (wchar_t c : t)
        anyDelimiter = anyDelimiter || IsDelimiter(c);
    // A signed number must be caught here, since the loop below would cut "-5" into "-" and "5".
    // An empty text gives one empty token.
    if (IsSingleNumber(t) || !anyDelimiter)
        return {Trim(t)};
    WStrVec tokens;
    for (size_t at = 0; at < t.size();) {
        const size_t len = size_t(TokenLenAt(t, at));
        tokens.push_back(t.substr(at, len));
        at += len;
    }
    return tokens;
}

int Exp_FuncCode(const std::wstring& name)
{
    // The lookup folds case, so names with an upper-case start are refused first; otherwise a
    // variable could match a function spelled with the same letters.
    if (name.size() < 2 || name[0] == L'@' || IsUpperW(name[0]))
        return kExpTokUnknown;
    const auto& index = NameIndex();
    const auto it = index.find(ToLower(name));
    return it == index.end() ? kExpTokUnknown : it->second;
}

bool Exp_IsVarName(const std::wstring& token)
{
    return !token.empty() && (token[0] == L'@' || token[0] == L'$' || IsUpperW(token[0]));
}

// The order of the tests matters: "PI" begins with an upper-case letter and would count as a
// variable if it were not taken first.
int Exp_TokenCode(const std::wstring& token)
{
    if (const int one = OneCharCode(token); one >= 0)
        return one;
    if (token == L"PI" || token == L"pi")
        return 2;
    if (token.size() == 1 && IsUpperW(token[0]))
        return 1;
    if (token.size() >= 2 && token[0] == L'@')
        return 1;
    if (token.empty() || IsSingleNumber(token))
        return 0;
    const int code = Exp_FuncCode(token);
    // Lets through character and function codes only. A name such as "Width" arrives here with
    // 0xffff and becomes a variable below.
    if ((code >= 32 && code <= 126) || (code >= 128 && code <= 511))
        return code;
    if (Exp_IsVarName(token))
        return 1;
    ReportUnknown(token);
    return kExpTokUnknown;
}
