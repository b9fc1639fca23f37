// The straightforward evaluation of a pattern's variables: what
// MaPat::EvaluateVars gives, with every formula prepared and every note
// evaluated anew through the calculator's text interface, one variable
// after another. The yardstick of the evaluation tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "calc/VarCnv.h"
#include "pattern/MaPat.h"

namespace plain_eval {

inline bool Changed(double before, double after)
{
    return !(before == after || (std::isnan(before) && std::isnan(after)));
}

inline void Register(VarCnv& c, const MaVarS& v)
{
    c.Reg(v.GetName().GetString(), v.GetValue(), 1);
}

// The prepared text of the expression set last, in the room the
// evaluation gives it: ten characters a character of the formula.
inline CString Prepared(VarCnv& c, const CString& formula)
{
    std::vector<wchar_t> buffer(size_t(formula.GetLength() + 1) * 10, 0);
    c.PostfixText(buffer.data(), int(buffer.size()));
    return CString(buffer.data());
}

inline void Evaluate(MaPat& p)
{
    VarCnv c;
    c.KeepResultOnly();
    const int n = p.GetVarCount();
    for (int i = 0; i < n; ++i)
        if (p.GetVarS(i) && p.GetVarS(i)->IsUserVar())
            Register(c, *p.GetVarS(i));
    for (int i = 0; i < n; ++i)
        if (p.GetVarS(i) && p.GetVarS(i)->IsAutoVar())
            Register(c, *p.GetVarS(i));
    std::vector<MaVarS*> named;
    for (int i = 0; i < n; ++i)
        if (p.GetVarS(i) && p.GetVarS(i)->IsPlainName())
            named.push_back(p.GetVarS(i));
    const size_t passes = std::max<size_t>(3, named.size() + 1);
    for (size_t pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (MaVarS* v : named) {
            const double before = v->GetValue();
            c.Exp(v->GetFormula().GetString(), 0, 1);
            v->SetValue(c.Calc());
            if (Changed(before, v->GetValue())) {
                Register(c, *v);
                changed = true;
            }
            if (!v->GetNote().IsEmpty())
                v->SetNote(Prepared(c, v->GetFormula()));
        }
        if (!changed)
            break;
    }
    for (int i = 0; i < n; ++i) {
        MaVarS* v = p.GetVarS(i);
        if (v && v->GetNote().IsEmpty()) {
            c.Exp(v->GetFormula().GetString(), 0, 1);
            v->SetNote(Prepared(c, v->GetFormula()));
        }
    }
    for (int i = 0; i < n; ++i) {
        MaVarS* v = p.GetVarS(i);
        if (!v)
            continue;
        const double before = v->GetValue();
        c.Exp(v->GetNote().GetString(), 1, 1);
        v->SetValue(c.Calc());
        if (Changed(before, v->GetValue()))
            Register(c, *v);
    }
}

} // namespace plain_eval
