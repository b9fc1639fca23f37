// The join points' recalculation.
#include "blocklayout/VertBL.h"
#include "calc/VarCnv.h"

namespace {

using Setter = int (VertS1::*)(const wchar_t*, double);

// The twelve formulas in evaluation order with their setters.
struct FormulaSlot {
    CString (VertS1::*get)() const;
    Setter set;
};
// Getter and setter of a row must name the same formula. A mismatched pair would write one
// formula's text and value over another's.
const FormulaSlot kFormulas[] = {
    {&VertS1::GetMoveFormula1X, &VertS1::SetMove1X},     {&VertS1::GetMoveFormula1Y, &VertS1::SetMove1Y},
    {&VertS1::GetMoveFormula1Z, &VertS1::SetMove1Z},     {&VertS1::GetMoveFormula2X, &VertS1::SetMove2X},
    {&VertS1::GetMoveFormula2Y, &VertS1::SetMove2Y},     {&VertS1::GetMoveFormula2Z, &VertS1::SetMove2Z},
    {&VertS1::GetRotateFormula1X, &VertS1::SetRotate1X}, {&VertS1::GetRotateFormula1Y, &VertS1::SetRotate1Y},
    {&VertS1::GetRotateFormula1Z, &VertS1::SetRotate1Z}, {&VertS1::GetRotateFormula2X, &VertS1::SetRotate2X},
    {&VertS1::GetRotateFormula2Y, &VertS1::SetRotate2Y}, {&VertS1::GetRotateFormula2Z, &VertS1::SetRotate2Z},
};

} // namespace

int VertBL::Recalc(const VarCnv& calculator, const LayoutPointLookup& find)
{
    // Exp and Calc run on this copy, so the caller's const calculator stays as it was. One copy
    // serves all points.
    VarCnv calc(calculator);
    for (const auto& item : m_items) {
        if (!item)
            continue;
        VertS1& point = *item;
        for (int entry = 0; entry < 4; ++entry) {
            P3 position;
            // A missing part or vertex keeps the position last computed.
            if (find(point.GetPartAt(entry), point.GetVertexAt(entry), position))
                point.SetPositionAt(entry, position);
        }
        for (const FormulaSlot& slot : kFormulas) {
            // The getter returns its own string, so the setter can overwrite the stored formula
            // while reading this one. The text goes back unchanged; just the value is new.
            const CString formula = (point.*slot.get)();
            calc.Exp(formula, 0, 1);
            (point.*slot.set)(formula, calc.Calc());
        }
        // Must come after positions, moves and rotations are set, as the geometry is built from
        // them. GetDisplayParts rebuilds only when no vertex is stored, so it would otherwise keep
        // returning the old shape.
        point.MakeDisplayParts();
    }
    return 1;
}
