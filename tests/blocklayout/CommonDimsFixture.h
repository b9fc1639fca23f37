// Layouts for the tests of the common-dimension operations: placed parts
// with named dimensions, joints and moves, set through the part
// information's column codes, and whole-state comparisons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/CommonDimSlots.h"
#include "calc/VarCnv.h"
#include "pattern/DaverErf.h"

namespace commondims {

struct Item {
    const wchar_t* name;
    std::wstring formula;
    double value;
};

// Column codes of the part information's CSV row.
constexpr WORD kColorCode = 4;
constexpr WORD kPartUnitCode = 6;
constexpr WORD kInputUnitCode = 7;
constexpr WORD kDimCountCode = 12;
constexpr WORD kJointCountCode = 103;
constexpr WORD kMoveXCode = 200;

inline void SetNumber(DaverErf& part, WORD code, double value)
{
    part.SetByColumnCode(CString(std::to_wstring(value).c_str()), code);
}

// A valid placed part in a compound (so that its geometry is the box of its
// first three dimensions) in unit mm with the dimensions, joints and
// moves (X, Y, Z formula and value) given.
inline std::unique_ptr<DaverErf> MakePart(const std::vector<Item>& dims, const std::vector<Item>& joints = {},
                                          const std::vector<Item>& moves = {}, int unit = 2)
{
    auto part = std::make_unique<DaverErf>();
    part->SetByColumnCode(L"1", kColorCode);
    part->SetCompoundNo(0);
    part->SetByColumnCode(CString(std::to_wstring(unit).c_str()), kPartUnitCode);
    part->SetByColumnCode(CString(std::to_wstring(unit).c_str()), kInputUnitCode);
    part->SetByColumnCode(CString(std::to_wstring(dims.size()).c_str()), kDimCountCode);
    for (size_t i = 0; i < dims.size(); ++i) {
        const WORD code = WORD(13 + 3 * i);
        part->SetByColumnCode(dims[i].name, code);
        part->SetByColumnCode(dims[i].formula.c_str(), WORD(code + 1));
        SetNumber(*part, WORD(code + 2), dims[i].value);
    }
    part->SetByColumnCode(CString(std::to_wstring(joints.size()).c_str()), kJointCountCode);
    for (size_t i = 0; i < joints.size(); ++i) {
        const WORD code = WORD(104 + 3 * i);
        part->SetByColumnCode(joints[i].name, code);
        part->SetByColumnCode(joints[i].formula.c_str(), WORD(code + 1));
        SetNumber(*part, WORD(code + 2), joints[i].value);
    }
    for (size_t i = 0; i < moves.size() && i < 3; ++i) {
        part->SetByColumnCode(moves[i].formula.c_str(), WORD(kMoveXCode + 2 * i));
        SetNumber(*part, WORD(kMoveXCode + 2 * i + 1), moves[i].value);
    }
    return part;
}

inline void AddEntry(ParamBL& set, const wchar_t* name, const std::wstring& formula, double value)
{
    auto p = std::make_unique<Param1>();
    p->SetName(name);
    p->SetFormula(formula.c_str());
    p->SetValue(value);
    set.Add(std::move(p));
}

// The layout's unit; the part box of its management information emptied,
// so that its extent is that of its parts.
inline void SetUnit(BlockLay& layout, int unit)
{
    FenceBL fence = layout.GetFenceBL();
    fence.SetPartUnit(unit);
    fence.SetSizeWDH(0, 0, 0);
    fence.SetSiteBox(Box3{});
    layout.SetFenceBL(fence);
}

// The value and error state of a name in a copy of the calculator.
inline std::pair<double, int> CalcName(const VarCnv& calc, const CString& name)
{
    VarCnv copy = calc;
    copy.Exp(name, 0, 1);
    const double v = copy.Calc();
    return {v, copy.HasError()};
}

// Every entry's fields and mark, and what the calculator answers for every
// name of either set, are equal.
inline void ExpectSameSet(const ParamBL& a, const ParamBL& b, const std::string& where)
{
    ASSERT_EQ(a.GetCount(), b.GetCount()) << where;
    for (int i = 0; i < a.GetCount(); ++i) {
        const Param1& x = *a.GetAt(i);
        const Param1& y = *b.GetAt(i);
        EXPECT_EQ(x.GetName(), y.GetName()) << where << " entry " << i;
        EXPECT_EQ(x.GetFormula(), y.GetFormula()) << where << " entry " << i;
        const double xv = x.GetValue();
        const double yv = y.GetValue();
        EXPECT_TRUE(xv == yv || (xv != xv && yv != yv)) << where << " entry " << i << ": " << xv << " " << yv;
        EXPECT_EQ(x.GetMark(), y.GetMark()) << where << " entry " << i;
        EXPECT_EQ(x.GetRemark(), y.GetRemark()) << where << " entry " << i;
        EXPECT_EQ(x.GetAxis(), y.GetAxis()) << where << " entry " << i;
        EXPECT_EQ(x.GetDirection(), y.GetDirection()) << where << " entry " << i;
    }
    VarCnv ca = a.GetVarCnv();
    VarCnv cb = b.GetVarCnv();
    for (const ParamBL* set : {&a, &b})
        for (int i = 0; i < set->GetCount(); ++i) {
            const CString name = set->GetAt(i)->GetName();
            ca.Exp(name, 0, 1);
            cb.Exp(name, 0, 1);
            const double va = ca.Calc();
            const double vb = cb.Calc();
            EXPECT_TRUE(va == vb || (va != va && vb != vb)) << where << " calculator, entry " << i;
            EXPECT_EQ(ca.HasError(), cb.HasError()) << where << " calculator error, entry " << i;
        }
}

// Every part formula and value are equal.
inline void ExpectSameParts(BlockLay& a, BlockLay& b, const std::string& where)
{
    ASSERT_EQ(a.GetPartCount(), b.GetPartCount()) << where;
    for (int i = 0; i < a.GetPartCount(); ++i) {
        DaverErf* x = a.GetPart(i);
        DaverErf* y = b.GetPart(i);
        ASSERT_EQ(x == nullptr, y == nullptr) << where;
        if (!x)
            continue;
        ForEachSlot(*x, [&](FormulaSlot slot) {
            EXPECT_EQ(SlotFormula(*x, slot), SlotFormula(*y, slot)) << where << " part " << i;
        });
        for (int d = 0; d < BInf::ClampCount(x->GetDimCount()); ++d)
            EXPECT_EQ(x->GetDimValue(d), y->GetDimValue(d)) << where << " part " << i << " dim " << d;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(x->GetMoveValue(axis), y->GetMoveValue(axis)) << where << " part " << i;
    }
}

} // namespace commondims
