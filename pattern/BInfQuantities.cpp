// Formulas, units and quantities of a part-information record.
#include <algorithm>
#include <cmath>
#include <map>

#include "calc/VarCnv.h"
#include "geometry/LenUnit.h"
#include "pattern/BInf.h"
#include "pattern/BInfNumbers.h"
#include "platform/CrtNumbers.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StatusText.h"

namespace {

// Evaluates the record's formulas and keeps the values derived from them current. CalcQuantity
// works out a quantity: GetSizeValues copies the sizes, less the joint widths if asked,
// RegisterSizes hands them to a VarCnv calculator in the wanted unit, and RoundQuantity finishes
// the result. The size and joint setters store the text, evaluate it and then call
// RecalcQuantities, since the quantities depend on sizes and joints. SetPartUnit converts stored
// values and leaves formulas alone, whereas SetInputUnit rewrites plain-number formulas. Several
// settings are read once into static variables, so a later change to them is not seen.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr WORD kNoUnit = 0x7FFF;

EnvKAVO& Product()
{
    static EnvKAVO env(KAVO_ProfileName());
    return env;
}

int FenceCutJoint() { return Product().FenceCutJoint(); }
int FenceCut3000() { return Product().FenceCut3000(); }

int UnitShakuFlag()
{
    return EnvKAVO_GetInt(L"DaverErf\\BlockBAPat", L"UnitCnv3Input", 0);
}

// The name without trailing blanks (ASCII and ideographic).
CString TrimRight(const CString& name)
{
    std::wstring s = name.Std();
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\x3000'))
        s.pop_back();
    return CString(s.c_str());
}

CString Text15(double value)
{
    return DoubleToCStr(value, 15);
}

} // namespace

// A case-sensitive prefix test: rfind(p, 0) can match at position 0 and nowhere else. "T1" and
// "LT_a" qualify, "LT" and "A" do not, and null counts as an empty name.
bool IsCoefficientVarName(const wchar_t* name)
{
    static const wchar_t* const kPrefixes[] = {L"T",   L"N",   L"I",   L"K",   L"@VT", L"@VN", L"@VI",
                                               L"@VF", L"@VK", L"LT_", L"LN_", L"LI_", L"LF_", L"LK_"};
    const std::wstring s = name ? name : L"";
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&s](const wchar_t* p) { return s.rfind(p, 0) == 0; });
}

double RoundQuantity(double x, bool roundOff, int decimals)
{
    // Even without rounding to decimals the value is snapped to a 1e-10 grid; the tiny factor
    // lifts results that fell just short of a grid step.
    if (!roundOff)
        return SnapToStep(x * 1.0000000000001, std::pow(0.1, 10));
    // The nudge lets positive halves that binary holds slightly low round up: 1.005 is stored just
    // below that figure and would give 1.00 at two decimals, but with 1e-10 added it gives 1.01.
    x += x > 0 ? 1e-10 : -1e-10;
    return SnapToStep(x, std::pow(0.1, decimals));
}

// ---- Quantities ----

double BInf::SumJointWidths(wchar_t axis) const
{
    // Joints with the same full name count once, at their largest value, and the different names
    // are then added: MA1 = 3, MA1 = 5 and MA2 = 2 give 5 + 2 = 7 for axis A.
    std::map<std::wstring, double> widest;
    for (int k = 0; k < ClampCount(JointCount); ++k) {
        const std::wstring& name = JointNames[size_t(k)].Std();
        if (name.size() < 2 || name[0] != L'M' || name[1] != axis)
            continue;
        const double v = JointValues[size_t(k)];
        auto [it, added] = widest.emplace(name, v);
        if (!added)
            it->second = std::max(it->second, v);
    }
    double sum = 0.0;
    for (const auto& [name, value] : widest)
        sum += value;
    return sum;
}

// Works on a copy, so DimValues keeps the full sizes. With the flag set and joint widths of 7 for
// A, a size A of 900 comes out as 893. Slots beyond the count are not written; CalcQuantity passes
// a zeroed array.
void BInf::GetSizeValues(int jointFlag, std::array<double, kBInfMaxItems>& values) const
{
    const int count = ClampCount(DimCount);
    for (size_t k = 0; k < size_t(count); ++k)
        values[k] = DimValues[k];
    if (!jointFlag)
        return;
    const double a = SumJointWidths(L'A');
    const double b = SumJointWidths(L'B');
    const double h = SumJointWidths(L'H');
    if (a == 0 && b == 0 && h == 0)
        return;
    for (int k = 0; k < count; ++k) {
        const CString name = TrimRight(DimNames[size_t(k)]);
        if (name == L"A")
            values[size_t(k)] -= a;
        else if (name == L"B")
            values[size_t(k)] -= b;
        else if (name == L"H")
            values[size_t(k)] -= h;
    }
}

void BInf::RegisterSizes(VarCnv& calc, const std::array<double, kBInfMaxItems>& values, int unit, int to,
                         int shakuFlag) const
{
    const LenUnit convert = LenUnit::LenUnit_Flag(unit, to, shakuFlag);
    for (int k = 0; k < ClampCount(DimCount); ++k) {
        const double v = values[size_t(k)];
        // A coefficient is a factor rather than a length, so converting it would falsify the
        // formula's result.
        calc.Reg(DimNames[size_t(k)], IsCoefficientSize(k) ? v : convert.Convert(v), 0);
    }
}

// Returns the rounded quantity for sizes converted to the unit in "to". The text comes from a
// second calculator with the sizes in textUnit and does not pass through RoundQuantity, so it can
// differ from the returned number.
double BInf::CalcQuantity(const CString& formula, int to, bool roundOff, int decimals, int jointFlag, int shakuFlag,
                          int unit, CString* outText, int textUnit, int width, int precision, int fill) const
{
    std::array<double, kBInfMaxItems> values{};
    GetSizeValues(jointFlag, values);
    VarCnv calc;
    RegisterSizes(calc, values, unit, to, shakuFlag);
    calc.Exp(formula, 0, 1);
    const double x = RoundQuantity(calc.Calc(), roundOff, decimals);
    if (outText) {
        VarCnv shown;
        RegisterSizes(shown, values, unit, textUnit, shakuFlag);
        shown.Exp(formula, 0, 1);
        std::wstring buffer(8192, L'\0');
        shown.Format(buffer.data(), int(buffer.size()), width, precision, fill);
        *outText = CString(buffer.c_str());
    }
    return x;
}

double BInf::CalcCutCount(int jointFlag, int shakuFlag, int unit, CString* outText, int textUnit, int width,
                          int precision, int fill) const
{
    // Read at the first call and kept for the process. The default of 1 turns rounding off, so
    // DecCutCount has no effect and the 1e-10 grid applies.
    static const bool roundOff = EnvKAVO_GetInt(L"DaverErf", L"Not_Round_Sai_Vol", 1) == 0;
    return CalcQuantity(CutFormula, 1, roundOff, Product().DecCutCount(), jointFlag, shakuFlag, unit, outText,
                        textUnit, width, precision, fill);
}

double BInf::CalcVolume(int jointFlag, int shakuFlag, int unit, CString* outText, int textUnit, int width,
                        int precision, int fill) const
{
    static const bool roundOff = EnvKAVO_GetInt(L"DaverErf", L"Not_Round_Sai_Vol", 1) == 0;
    return CalcQuantity(VolumeFormula, 0, roundOff, Product().DecVolume(), jointFlag, shakuFlag, unit, outText,
                        textUnit, width, precision, fill);
}

bool BInf::IsCoefficientSize(int i) const
{
    static const bool ignore = EnvKAVO_GetInt(L"DaverErf", L"IgnoreCoefficient", 0) != 0;
    if (ignore) {
        static int calls = 0;
        ++calls;
        // Shown at calls 1000, 2000 and so on up to 9000, nine times in all, counted over all
        // records together.
        if (calls % 1000 == 0 && calls <= 9000)
            ShowStatusText(L"係数寸法を考慮しない設定になっています", kWhite, kRed, 500);
        return false;
    }
    return ValidIndex(i, DimCount) && IsCoefficientVarName(DimNames[size_t(i)]);
}

// Takes the joint and unit flags from the settings, so a value that SetCutFormula or
// SetVolumeFormula computed with other flags is replaced at the next size or joint change.
void BInf::RecalcQuantities(int unit)
{
    const int joint = FenceCutJoint();
    const int shaku = FenceCut3000();
    CutValue = CalcCutCount(joint, shaku, unit, nullptr, kNoUnit, -1, 9, 0);
    VolumeValue = CalcVolume(joint, shaku, unit, nullptr, kNoUnit, -1, 9, 0);
}

int BInf::SetCutFormula(const CString& formula, int jointFlag, int shakuFlag, int unit)
{
    CutFormula = formula;
    CutValue = CalcCutCount(jointFlag, shakuFlag, unit, nullptr, kNoUnit, -1, 9, 0);
    return 1;
}

int BInf::SetVolumeFormula(const CString& formula, int jointFlag, int shakuFlag, int unit)
{
    VolumeFormula = formula;
    VolumeValue = CalcVolume(jointFlag, shakuFlag, unit, nullptr, kNoUnit, -1, 9, 0);
    return 1;
}

// ---- Formula setters ----

double BInf::EvalSize(int i, const VarCnv* variables, int unit) const
{
    return EvalFormula(DimFormulas[size_t(i)], variables, IsCoefficientSize(i) ? InputUnit : unit);
}

int BInf::SetSizeFormula(int i, const CString& formula, const VarCnv* variables, int unit)
{
    if (!ValidIndex(i, DimCount))
        return 0;
    const size_t at = size_t(i);
    const CString oldFormula = DimFormulas[at];
    const double oldValue = DimValues[at];
    DimFormulas[at] = formula;
    DimValues[at] = EvalSize(i, variables, unit);
    // The value is compared as well as the text, because the same formula can give another result
    // when the variables change.
    if (oldFormula != formula || oldValue != DimValues[at]) {
        if (Profile(L"").GetInt(L"DaverErf", L"SkipCalcOtherExp", 0))
            ShowStatusText(L"他の寸法は再計算しない設定になっています", kWhite, kRed, 10);
        else
            ReevaluateSizes(oldValue, variables, unit);
    }
    // Relies on index i meaning the same size in the pattern, as TakeOverPattern arranges. Other
    // sizes changed by ReevaluateSizes are not written here; PushToPattern picks them up at the
    // next synchronisation.
    Pattern.SetSizeValue(i, DimValues[at]);
    RecalcQuantities(unit);
    return 1;
}

void BInf::ReevaluateSizes(double oldValue, const VarCnv* variables, int unit)
{
    const LenUnit fromInput = LenUnit::LenUnit_Flag(InputUnit, unit, 0);
    for (int k = 0; k < ClampCount(DimCount); ++k) {
        const size_t at = size_t(k);
        CString& formula = DimFormulas[at];
        const double stored = DimValues[at];
        // A text whose leading number already gives the stored value needs no evaluation. Zero is
        // excluded, since text without a number also reads as 0.
        if (stored != 0 && fromInput.Convert(WinWcstod(formula)) == stored)
            continue;
        const double value = EvalSize(k, variables, unit);
        if (value == stored)
            continue;
        // A zero from a formula starting with "L" may be a failed evaluation, so it is not stored
        // until the calculator below has run without an error.
        if (value != 0 || formula.Left(1) != L"L") {
            DimValues[at] = value;
            continue;
        }
        VarCnv fresh = variables ? *variables : VarCnv();
        fresh.Exp(formula, 0, 1);
        fresh.Calc();
        // On an error the formula is replaced by oldValue, the edited size's former value,
        // converted to the input unit, and the stored value stays.
        if (fresh.HasError())
            formula = Text15(LenUnit::LenUnit_Flag(unit, InputUnit, 0).Convert(oldValue));
        else
            DimValues[at] = value;
    }
}

int BInf::SetSizeFormulaByName(const CString& name, const CString& formula, const VarCnv* variables, int unit)
{
    return SetSizeFormula(Pattern.FindSize(name), formula, variables, unit);
}

int BInf::SetJointFormula(int i, const CString& formula, const VarCnv* variables, int unit)
{
    if (!ValidIndex(i, JointCount))
        return 0;
    // Unlike a size, a joint is not written to the pattern here and does not re-evaluate the
    // others; PushToPattern carries it over later.
    JointFormulas[size_t(i)] = formula;
    JointValues[size_t(i)] = EvalFormula(formula, variables, unit);
    RecalcQuantities(unit);
    return 1;
}

int BInf::SetJointFormulaByName(const CString& name, const CString& formula, const VarCnv* variables, int unit)
{
    return SetJointFormula(Pattern.FindJoint(name), formula, variables, unit);
}

int BInf::SetRotationFormula(int axis, const CString& formula, const VarCnv* variables)
{
    switch (axis) {
    case 0: return SetRotationXFormula(formula, variables);
    case 1: return SetRotationYFormula(formula, variables);
    case 2: return SetRotationZFormula(formula, variables);
    default: return 0;
    }
}

int BInf::SetRotationXFormula(const CString& formula, const VarCnv* variables)
{
    RotXFormula = formula;
    // An angle has no length unit, hence kNoUnit; the moves below pass the caller's unit.
    RotX = EvalFormula(formula, variables, kNoUnit);
    return 1;
}

int BInf::SetRotationYFormula(const CString& formula, const VarCnv* variables)
{
    RotYFormula = formula;
    RotY = EvalFormula(formula, variables, kNoUnit);
    return 1;
}

int BInf::SetRotationZFormula(const CString& formula, const VarCnv* variables)
{
    RotZFormula = formula;
    RotZ = EvalFormula(formula, variables, kNoUnit);
    return 1;
}

int BInf::SetMoveFormula(int axis, const CString& formula, const VarCnv* variables, int unit)
{
    switch (axis) {
    case 0: return SetMoveXFormula(formula, variables, unit);
    case 1: return SetMoveYFormula(formula, variables, unit);
    case 2: return SetMoveZFormula(formula, variables, unit);
    default: return 0;
    }
}

int BInf::SetMoveXFormula(const CString& formula, const VarCnv* variables, int unit)
{
    MoveXFormula = formula;
    MoveX = EvalFormula(formula, variables, unit);
    return 1;
}

int BInf::SetMoveYFormula(const CString& formula, const VarCnv* variables, int unit)
{
    MoveYFormula = formula;
    MoveY = EvalFormula(formula, variables, unit);
    return 1;
}

int BInf::SetMoveZFormula(const CString& formula, const VarCnv* variables, int unit)
{
    MoveZFormula = formula;
    MoveZ = EvalFormula(formula, variables, unit);
    return 1;
}

// ---- Units ----

int BInf::SetPartUnit(WORD unit)
{
    if (unit == PartUnit)
        return 1;
    static const int shaku = UnitShakuFlag();
    const LenUnit convert = LenUnit::LenUnit_Flag(PartUnit, unit, shaku);
    for (int k = 0; k < ClampCount(DimCount); ++k)
        DimValues[size_t(k)] = convert.Convert(DimValues[size_t(k)]);
    for (int k = 0; k < ClampCount(JointCount); ++k)
        JointValues[size_t(k)] = convert.Convert(JointValues[size_t(k)]);
    MoveX = convert.Convert(MoveX);
    MoveY = convert.Convert(MoveY);
    MoveZ = convert.Convert(MoveZ);
    const double f = convert.Convert(1.0);
    SetPlacePoint1(PlacePoint1 * f);
    SetPlacePoint2(PlacePoint2 * f);
    SetPartPoint1(PartPoint1 * f);
    SetPartPoint2(PartPoint2 * f);
    // Switched after the conversions, which start from the old unit, and before SetPatternUnit,
    // which loads the shape again if its unit differs.
    PartUnit = unit;
    return SetPatternUnit(unit);
}

// Changes the formula only if it is a plain number that, in the new unit, matches the stored value
// within 1e-7. With a factor of 0.1, "900" beside the value 900 becomes the text of 90, while
// "900" beside 450 stays. A matching zero becomes an empty formula.
bool BInf::RewritePlainFormula(CString& formula, double value, WORD oldInput, WORD newInput, WORD valueUnit,
                               int shaku) const
{
    double number = 0;
    if (!IsPlainNumber(formula, number))
        return false;
    const double inNew = LenUnit::LenUnit_Flag(oldInput, newInput, shaku).Convert(number);
    const double valueInNew = LenUnit::LenUnit_Flag(valueUnit, newInput, shaku).Convert(value);
    if (std::fabs(inNew - valueInNew) > 1e-7)
        return false;
    formula = number == 0 ? CString() : Text15(inNew);
    return true;
}

int BInf::SetInputUnit(WORD inputUnit, WORD valueUnit)
{
    if (!IsLenUnit(PartUnit))
        PartUnit = IsLenUnit(valueUnit) ? valueUnit : inputUnit;
    if (inputUnit == InputUnit)
        return 1;
    static const int shaku = UnitShakuFlag();
    const WORD oldInput = InputUnit;
    for (int k = 0; k < ClampCount(DimCount); ++k)
        if (!IsCoefficientSize(k))
            RewritePlainFormula(DimFormulas[size_t(k)], DimValues[size_t(k)], oldInput, inputUnit, valueUnit, shaku);
    // Has to be switched before the joint and move setters below evaluate text that is already in
    // the new unit; oldInput keeps the former unit for the rewriting. Sizes get new text alone and
    // keep their values.
    InputUnit = inputUnit;
    for (int k = 0; k < ClampCount(JointCount); ++k) {
        CString formula = JointFormulas[size_t(k)];
        if (RewritePlainFormula(formula, JointValues[size_t(k)], oldInput, inputUnit, valueUnit, shaku))
            SetJointFormula(k, formula, nullptr, valueUnit);
    }
    CString* moves[] = {&MoveXFormula, &MoveYFormula, &MoveZFormula};
    const double values[] = {MoveX, MoveY, MoveZ};
    for (int axis = 0; axis < 3; ++axis) {
        CString formula = *moves[axis];
        if (RewritePlainFormula(formula, values[axis], oldInput, inputUnit, valueUnit, shaku))
            SetMoveFormula(axis, formula, nullptr, valueUnit);
    }
    return IsLenUnit(valueUnit) ? SetPatternUnit(valueUnit) : UpdatePattern();
}
