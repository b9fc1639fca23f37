// The formulas of a placed part that common dimensions reach: dimensions,
// joints, moves and rotations, in that order, each read and set through
// the part information's accessors.
#pragma once

#include "pattern/DaverErf.h"
#include "platform/CString.h"

class VarCnv;

enum class SlotKind { Dim = 0, Joint = 1, Move = 2, Rotation = 3 };

struct FormulaSlot {
    SlotKind kind = SlotKind::Dim;
    int index = 0;
};

// The number of slots of the kind: the clamped dimension or joint count,
// 3 for moves and rotations.
int SlotCount(const DaverErf& part, SlotKind kind);
CString SlotFormula(const DaverErf& part, FormulaSlot slot);
// Dimensions, joints and moves are set with the calculator and the unit of
// its values, rotations without a unit. The setter's result.
int SetSlotFormula(DaverErf& part, FormulaSlot slot, const CString& formula, const VarCnv* calc, int unit);

// Calls fn(slot) for every slot of the part in the order dimensions,
// joints, moves, rotations.
template <typename Fn> void ForEachSlot(const DaverErf& part, Fn fn)
{
    for (SlotKind kind : {SlotKind::Dim, SlotKind::Joint, SlotKind::Move, SlotKind::Rotation}) {
        const int n = SlotCount(part, kind);
        for (int i = 0; i < n; ++i)
            fn(FormulaSlot{kind, i});
    }
}
