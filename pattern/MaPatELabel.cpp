// The variable labels of the pattern view.
#include <cmath>

#include "calc/VarCnv.h"
#include "pattern/MaPatE.h"
#include "platform/CrtNumbers.h"
#include "system/NumberText.h"

namespace {

// Directions 1, 2 and 3 put the value on the x, y or z axis; other directions put it on the
// diagonal, so 5 becomes (5, 5, 5).
P3 AxisPoint(double v, int direction)
{
    switch (direction) {
    case 1: return P3(v, 0, 0);
    case 2: return P3(0, v, 0);
    case 3: return P3(0, 0, v);
    default: return P3(v, v, v);
    }
}

// "$" and a number other than 0.
bool IsNumberedAuto(const CString& name)
{
    // The "$" test runs first, so the step past the first character stays inside the string even
    // for an empty name.
    return name.Left(1) == L"$" && WinWtoi(name.GetString() + 1) != 0;
}

} // namespace

std::unique_ptr<Parts> MaPatE::MakeVarLabelParts(int index, VarCnv& c) const
{
    auto parts = std::make_unique<Parts>();
    const MaVarS* v = GetVarS(index);
    if (!v) {
        parts->AddText(P3(0, 0, index), L"VarS ... Error");
        return parts;
    }
    const CString name = v->GetName();
    const double stored = v->GetValue();
    CString label = name + L" " + v->GetFormula();
    c.Exp(v->GetFormula().GetString(), 0, 1);
    const double evaluated = c.Calc();
    // The evaluated value joins the label only when it is more than 0.01 from the stored one:
    // 10.005 against 10 adds nothing, 10.02 adds both numbers.
    if (std::fabs(evaluated - stored) > 0.01)
        label += L"=" + DoubleToCStr(evaluated, 15) + L" ___ " + DoubleToCStr(stored, 15);
    label = CString(std::wstring(size_t(label.GetLength()) + 1, L' ')) + label;
    const P3 axis = AxisPoint(stored, v->GetDirection());
    parts->AddPoint(axis);
    if (name.IsEmpty()) {
        parts->AddText(axis, (L"VarS ... NameIsEmpty" + label).GetString());
        return parts;
    }
    if (IsNumberedAuto(name)) {
        parts->AddText(axis, label.GetString());
        return parts;
    }
    const Box3 box = GetBox();
    // The offset grows with the index: a maximum of 1000 moves label 3 by -3 and leaves label 0 on
    // the axis. Names starting with "_" get one fixed offset instead.
    double offY = box.max.y * -0.001 * index;
    double offZ = box.max.z * -0.001 * index;
    if (name.Left(1) == L"_")
        offY = offZ = box.max.z * -0.1;
    P3 at;
    switch (v->GetDirection()) {
    case 1: at = P3(stored, 0, offZ); break;
    case 2: at = P3(0, stored, offZ); break;
    case 3: at = P3(0, offY, stored); break;
    default: at = P3(stored, stored, stored); break;
    }
    parts->AddText(at, label.GetString());
    return parts;
}
