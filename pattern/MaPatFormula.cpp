// Free numbered names and the formula suggestions for a value.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "pattern/FormulaText.h"
#include "pattern/MaPat.h"
#include "system/ArrayPasses.h"
#include "system/NumberText.h"

namespace {

// Derives free numbered variable names from the names a pattern already holds, and proposes
// formula texts that reproduce a given value from its variables. SuggestFormulas does the search:
// for each nonzero variable of the wanted direction it tries the exact tests first, then the
// printed-text test, then sums and differences with the main size A, B or H. SuggestFormulasUnique
// wraps it and passes the list through UniqueArrayCS, and SuggestVarFormulas feeds that with a
// variable's own value and direction. Nothing here changes the pattern; results go into the
// caller's list.
struct Factor {
    double value;
    const wchar_t* text;
};

// The sines of 5 to 85 degrees in 5-degree steps (30 degrees is the 0.5
// entry), as written into formulas.
constexpr Factor kSines[] = {
    {0.087156, L"*0.087156"}, {0.173648, L"*0.173648"}, {0.258819, L"*0.258819"}, {0.342020, L"*0.342020"},
    {0.422618, L"*0.422618"}, {0.573576, L"*0.573576"}, {0.642788, L"*0.642788"}, {0.707107, L"*0.707107"},
    {0.766044, L"*0.766044"}, {0.819152, L"*0.819152"}, {0.866025, L"*0.866025"}, {0.906308, L"*0.906308"},
    {0.939693, L"*0.939693"}, {0.965926, L"*0.965926"}, {0.984808, L"*0.984808"}, {0.996195, L"*0.996195"},
};

// The text comparison's sequence: the sines with 0.5 in its place.
constexpr Factor kTextFactors[] = {
    {0.087156, L"*0.087156"}, {0.173648, L"*0.173648"}, {0.258819, L"*0.258819"}, {0.342020, L"*0.342020"},
    {0.422618, L"*0.422618"}, {0.5, L"*0.500000"},       {0.573576, L"*0.573576"}, {0.642788, L"*0.642788"},
    {0.707107, L"*0.707107"}, {0.766044, L"*0.766044"}, {0.819152, L"*0.819152"}, {0.866025, L"*0.866025"},
    {0.906308, L"*0.906308"}, {0.939693, L"*0.939693"}, {0.965926, L"*0.965926"}, {0.984808, L"*0.984808"},
    {0.996195, L"*0.996195"},
};

// The leading decimal digits of text as a number (0 without any), held
// below a bound so that adding one cannot overflow.
long long LeadingNumber(const std::wstring& text)
{
    // Reading stops at the first character that is no digit: "12a" gives 12 and "a12" gives 0. The
    // cap of 10^15 leaves room for one more step of times ten plus nine within a long long.
    long long n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        n = std::min<long long>(n * 10 + (c - L'0'), 1000000000LL * 1000000LL);
    }
    return n;
}

// The exact value tests: equal, double, half, a sine factor; the text to
// append or empty.
CString ValueMatch(double value, double v, const CString& W, const CString& V)
{
    // Only plain equality has a tolerance; the factor tests below compare exactly. With v 100, a
    // value of 200 gives V*2 and 50 gives V*0.5. Factors are appended to V, the BracketExp form,
    // so that they apply to the whole text; W is returned as it is.
    if (value == v || std::fabs(v - value) < 1e-10)
        return W;
    if (value == v * 2)
        return V + L"*2";
    if (value == v * 0.5)
        return V + L"*0.5";
    for (const Factor& k : kSines) {
        if (value == v * k.value)
            return V + k.text;
    }
    // An empty result sends SuggestFormulas on to TextMatch.
    return CString();
}

// The first factor whose product with v, printed at 15 digits, begins
// with the value's six-decimal text t.
CString TextMatch(const CString& t, double v, const CString& V)
{
    for (const Factor& k : kTextFactors) {
        if (DoubleToCStr(v * k.value, 15).Left(t.GetLength()) == t)
            return V + k.text;
    }
    return CString();
}

} // namespace

CString MaPat::NextVarName(const CString& prefix) const
{
    // An empty prefix is replaced, so the result is a name and not a bare number.
    const CString p = prefix.IsEmpty() ? CString(L"EMPTY") : prefix;
    const std::wstring& ps = p.Std();
    long long c = 0;
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        if (!v || !v->IsPlainName())
            continue;
        const std::wstring name = v->GetName().Std();
        // The name must be longer than the prefix. For prefix A, the name AB5 passes this test,
        // but its rest "B5" counts as 0.
        if (name.size() <= ps.size() || name.compare(0, ps.size(), ps) != 0)
            continue;
        c = std::max(c, LeadingNumber(name.substr(ps.size())));
    }
    // One above the highest number in use; gaps are not filled. A1 and A3 lead to A4, and a prefix
    // no variable uses leads to number 1.
    return p + CString(std::to_wstring(c + 1));
}

int MaPat::FreeVarNumber(const CStringArray& prefixes) const
{
    long long result = 0;
    for (INT_PTR i = 0; i < prefixes.GetSize(); ++i) {
        const CString& prefix = prefixes[i];
        if (prefix.IsEmpty())
            continue;
        const CString name = NextVarName(prefix);
        // The highest of the prefixes' next numbers is unused with all of them: if A would get 4
        // and B would get 8, the result is 8. Empty prefixes are passed over, and without any
        // other the result is 0.
        result = std::max(result, LeadingNumber(name.Mid(prefix.GetLength()).Std()));
    }
    return int(std::min<long long>(result, 0x7fffffff));
}

int MaPat::FreeVarNumber5(const CString& p1, const CString& p2, const CString& p3, const CString& p4,
                          const CString& p5) const
{
    CStringArray prefixes;
    for (const CString* p : {&p1, &p2, &p3, &p4, &p5})
        prefixes.Add(*p);
    return FreeVarNumber(prefixes);
}

bool MaPat::SuggestFormulas(CStringArray& list, double value, int direction) const
{
    list.RemoveAll();
    double S = 0;
    CString X;
    std::vector<const MaVarS*> named;
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        if (!v || v->GetDirection() != direction)
            continue;
        const CString name = v->GetName();
        if (name == L"A" || name == L"B" || name == L"H") {
            // If several of A, B and H have this direction, the last in table order becomes the
            // main size. If there is none, X stays empty and the combinations further down are
            // left out.
            S = v->GetValue();
            X = name;
        }
        if (v->IsPlainName())
            named.push_back(v);
    }
    CString t;
    t.Format(L"%f", value);
    // A zero value is offered the empty text as its first suggestion.
    if (value == 0)
        list.Add(CString());
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* var = GetVarS(i);
        if (!var || var->GetDirection() != direction || var->GetValue() == 0)
            continue;
        const double v = var->GetValue();
        const CString W = var->GetDisplayText();
        const CString V = BracketExp(W);
        CString match = ValueMatch(value, v, W, V);
        if (match.IsEmpty())
            match = TextMatch(t, v, V);
        if (!match.IsEmpty())
            list.Add(match);
        // The main size is not combined with itself, and without a main size even the differences
        // of named variables are skipped.
        if (!var->IsPlainName() || X.IsEmpty() || X == W)
            continue;
        // With S 600 and v 100, these tests recognise 500, 400, 200, 250 and 350 in turn. Behind a
        // minus stands the bracketed V, since the sign must act on the whole text; behind a plus W
        // will do.
        if (value == S - v)
            list.Add(X + L"-" + V);
        if (value == S * 0.5 + v)
            list.Add(X + L"/2+" + W);
        if (value == S * 0.5 - v)
            list.Add(X + L"/2-" + V);
        if (value == (S - v) * 0.5)
            list.Add(L"(" + X + L"-" + V + L")/2");
        if (value == (v + S) * 0.5)
            list.Add(L"(" + X + L"+" + W + L")/2");
        for (const MaVarS* n : named) {
            if (n->GetName() != W && value == n->GetValue() - v)
                list.Add(n->GetName() + L"-" + V);
        }
    }
    // Variables of other directions come last and only when their value is exactly equal, so the
    // list begins with suggestions from the value's own direction.
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        if (v && v->IsPlainName() && v->GetDirection() != direction && v->GetValue() != 0 && v->GetValue() == value)
            list.Add(v->GetDisplayText());
    }
    return true;
}

bool MaPat::SuggestFormulasUnique(double value, int direction, CStringArray& list, const CString& extra) const
{
    const bool result = SuggestFormulas(list, value, direction);
    // Added before the pass over the list, so that a text already suggested is not kept twice.
    if (!extra.IsEmpty())
        list.Add(extra);
    UniqueArrayCS(list);
    return result;
}

bool MaPat::SuggestVarFormulas(const MaVarS* var, CStringArray& list) const
{
    // Without a variable the list is left as it was, not emptied.
    if (!var)
        return false;
    return SuggestFormulasUnique(var->GetValue(), var->GetDirection(), list, CString());
}
