/*
 * Maps a kind and an index to the matching DaverErf accessor, so that callers can walk a part's
 * formulas without telling the groups apart. SlotCount gives the index range; the other two
 * functions pass the index on unchecked, so it must lie from 0 to below that count.
 */
#include "blocklayout/CommonDimSlots.h"

#include "calc/VarCnv.h"

int SlotCount(const DaverErf& part, SlotKind kind)
{
    switch (kind) {
    case SlotKind::Dim:
        return BInf::ClampCount(part.GetDimCount());
    case SlotKind::Joint:
        return BInf::ClampCount(part.GetJointCount());
    // Moves and rotations share this branch, with one slot per axis.
    default:
        return 3;
    }
}

CString SlotFormula(const DaverErf& part, FormulaSlot slot)
{
    switch (slot.kind) {
    case SlotKind::Dim:
        return part.GetDimFormula(slot.index);
    case SlotKind::Joint:
        return part.GetJointFormula(slot.index);
    case SlotKind::Move:
        return part.GetMoveFormula(slot.index);
    default:
        return part.GetRotationFormula(slot.index);
    }
}

int SetSlotFormula(DaverErf& part, FormulaSlot slot, const CString& formula, const VarCnv* calc, int unit)
{
    switch (slot.kind) {
    case SlotKind::Dim:
        return part.SetSizeFormula(slot.index, formula, calc, unit);
    case SlotKind::Joint:
        return part.SetJointFormula(slot.index, formula, calc, unit);
    case SlotKind::Move:
        return part.SetMoveFormula(slot.index, formula, calc, unit);
    default:
        return part.SetRotationFormula(slot.index, formula, calc);
    }
}
