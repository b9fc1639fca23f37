/*
 * Builds and simplifies formula texts by comparing strings and tokens; no formula is ever
 * evaluated. SubtractFormula tries its shapes in a fixed order and hands the harder ones to
 * NegatedRest and HalfDifference, falling back to a plain difference. Note the operand order:
 * SubtractExp(a, b) writes a minus b, SubtractFormula(a, b) writes b minus a.
 */
#include "pattern/FormulaText.h"

#include <cstddef>

#include "calc/ExpText.h"
#include "platform/Collections.h"

namespace {

using Tokens = std::vector<std::wstring>;

// Only the exact text "0" counts as zero; "0.0" is an ordinary operand.
bool IsZeroOrEmpty(const CString& s) { return s.IsEmpty() || s == L"0"; }

bool StartsWith(const std::wstring& s, const std::wstring& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::wstring Join(const Tokens& tokens)
{
    std::wstring out;
    for (const std::wstring& t : tokens)
        out += t;
    return out;
}

// The rest of b minus (b - rest): every operator of rest "-" gives the
// operands summed; else the rest rebuilt, wrapped as 0-(0-rest) when an
// operand is not a bracket or "+".
CString NegatedRest(const std::wstring& rest)
{
    Tokens tr = FormulaTokens(CString(rest));
    bool allMinus = true;
    // In a plain chain the operators sit at odd positions. For a = H-x-y and b = H the rest x-y
    // becomes x+y.
    for (size_t i = 1; i < tr.size(); i += 2)
        allMinus = allMinus && tr[i] == L"-";
    if (allMinus) {
        for (size_t i = 1; i < tr.size(); i += 2)
            tr[i] = L"+";
        return CString(Join(tr));
    }
    for (size_t i = 0; i < tr.size(); i += 2) {
        // For a = H-x+y the rest is x+y, and 0-(0-x+y) equals the wanted x-y.
        if (tr[i] != L"+" && tr[i] != L"(" && tr[i] != L")")
            return CString(L"0-(0-" + rest + L")");
    }
    std::wstring joined = Join(tr);
    // A rest such as (x+y) gets here with "(", "+" and ")" at its even positions and loses its
    // outer brackets.
    if (joined.size() >= 2 && joined.front() == L'(' && joined.back() == L')')
        joined = joined.substr(1, joined.size() - 2);
    return CString(joined);
}

// The tail test of the half-difference form: from q on the tokens of both
// are equal and each is h, ")", "*", "0.5" after "*", "/" or "2" after "/".
bool HalfTailHolds(const Tokens& ta, const Tokens& tb, size_t q)
{
    const std::wstring& h = ta[q];
    for (size_t i = q; i < ta.size(); ++i) {
        if (ta[i] != tb[i])
            return false;
        const std::wstring& t = ta[i];
        if (t == h || t == L")" || t == L"*" || t == L"/")
            continue;
        const std::wstring& before = i > 0 ? ta[i - 1] : std::wstring();
        if ((t == L"0.5" && before == L"*") || (t == L"2" && before == L"/"))
            continue;
        return false;
    }
    return true;
}

// b minus a for a = P-h*0.5 and b = P+h*0.5 (or /2): h; empty otherwise.
std::wstring HalfDifference(const Tokens& ta, const Tokens& tb)
{
    // Both lists must have the same length, as tb is indexed by ta's size. For P-h*0.5 and P+h*0.5
    // the signs differ at p = 1, q becomes 2 and h is returned.
    size_t p = 0;
    while (p < ta.size() && ta[p] == tb[p])
        ++p;
    if (p == ta.size() || ta[p] != L"-" || tb[p] != L"+")
        return {};
    size_t q = p + 1;
    while (q < ta.size() && ta[q] != tb[q])
        ++q;
    if (q == ta.size() || !HalfTailHolds(ta, tb, q))
        return {};
    return ta[q];
}

} // namespace

Tokens FormulaTokens(const CString& formula)
{
    CStringArray array;
    SplitExpTokens(formula, array);
    Tokens tokens;
    tokens.reserve(size_t(array.GetSize()));
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        tokens.push_back(array[i].Std());
    return tokens;
}

bool IsProportionalText(const CString& formula)
{
    const Tokens t = FormulaTokens(formula);
    return t.size() == 3 && t[0].size() == 1 && t[1] == L"*";
}

CString AddExp(const CString& a, const CString& b)
{
    if (IsZeroOrEmpty(a))
        return b;
    return IsZeroOrEmpty(b) ? a : a + L"+" + b;
}

CString BracketExp(const CString& e)
{
    CString s = e;
    s.Trim();
    s.Remove(L' ');
    return FormulaTokens(s).size() >= 2 ? L"(" + s + L")" : s;
}

CString SubtractExp(const CString& a, const CString& b)
{
    const Tokens tb = FormulaTokens(b);
    // A product binds tighter than the minus, so H and W*0.5 give H-W*0.5, while W+D gives
    // H-(W+D).
    if (tb.size() == 3 && tb[1] == L"*")
        return a + L"-" + b;
    return a + L"-" + BracketExp(b);
}

CString SubtractFormula(const CString& a, const CString& b)
{
    const std::wstring& sa = a.Std();
    const std::wstring& sb = b.Std();
    const Tokens ta = FormulaTokens(a);
    const Tokens tb = FormulaTokens(b);
    if (StartsWith(sa, sb + L"-")) {
        const std::wstring rest = sa.substr(sb.size() + 1);
        // Two extra tokens mean one operator and one operand: H-20 against H leaves 20, with no
        // sign to turn.
        if (ta.size() == tb.size() + 2)
            return CString(rest);
        return NegatedRest(rest);
    }
    if (IsZeroOrEmpty(a))
        return b;
    // The character after the shared prefix must be "+", so W and W+40 give 40, but W and W2+40 do
    // not match.
    if (sa.size() < sb.size() && StartsWith(sb, sa) && sb[sa.size()] == L'+')
        return CString(sb.substr(sa.size() + 1));
    if (ta.size() == tb.size()) {
        const std::wstring h = HalfDifference(ta, tb);
        if (!h.empty())
            return CString(h);
    }
    return sa == sb ? CString(L"0") : b + L"-" + BracketExp(a);
}
