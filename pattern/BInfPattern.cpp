// The placed pattern of a part-information record: loading by shape,
// synchronising the record into it and taking its sizes over.
#include <cmath>

#include "geometry/LenUnit.h"
#include "pattern/BInf.h"
#include "pattern/BInfNumbers.h"
#include "platform/CrtNumbers.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/StatusText.h"

namespace {

// Keeps the Pattern object in step with the record that describes it. Data flows both ways:
// LoadShape and TakeOverPattern copy names, formulas and sizes from a loaded shape into the
// record, while PushToPattern writes the record's sizes, joints and placement back, matching sizes
// and joints by name. LoadPattern and SetPatternUnit first see to the loaded shape and unit, then
// finish through SyncPattern and UpdatePattern respectively. Those two choose the follow-up call
// from what PushToPattern reports as changed.
constexpr int kTakeOverMax = 30;

P3 MidOf(const P3& a, const P3& b)
{
    return (a + b) * 0.5;
}

bool SameUnitGroup(int unit, std::initializer_list<int> group)
{
    for (int u : group)
        if (u == unit)
            return true;
    return false;
}

} // namespace

void BInf::ValidatePartUnit(WORD unit)
{
    // A valid PartUnit is kept; otherwise the argument is used if it is valid, and InputUnit,
    // itself unchecked, is the last resort.
    if (!IsLenUnit(PartUnit))
        PartUnit = IsLenUnit(unit) ? unit : InputUnit;
}

int BInf::LoadPattern(WORD unit)
{
    ValidatePartUnit(unit);
    if (unit == Pattern.GetUnit() && unit == InputUnit)
        return 1;
    if (unit != Pattern.GetUnit() || Pattern.GetName() != Shape) {
        // The old content is dropped before loading. The result is not tested here; SyncPattern
        // compares the name again and, if it still differs, tries once more in PartUnit.
        Pattern.Reset();
        Pattern.LoadByName(Shape, unit, 0);
    }
    return SyncPattern();
}

// Writes just the values that differ, by exact comparison, and reports size or joint changes first
// and placement changes second, so that callers can skip the rebuild when nothing changed.
std::pair<bool, bool> BInf::PushToPattern()
{
    bool sizes = false;
    for (int k = 0; k < ClampCount(DimCount); ++k)
        if (Pattern.GetSizeValue(Pattern.FindSize(DimNames[size_t(k)])) != DimValues[size_t(k)]) {
            Pattern.SetSizeValueByName(DimNames[size_t(k)], DimValues[size_t(k)]);
            sizes = true;
        }
    for (int k = 0; k < ClampCount(JointCount); ++k)
        if (Pattern.GetJointValue(Pattern.FindJoint(JointNames[size_t(k)])) != JointValues[size_t(k)]) {
            Pattern.SetJointValueByName(JointNames[size_t(k)], JointValues[size_t(k)]);
            sizes = true;
        }
    bool placement = false;
    auto place = [&placement](const P3& now, const P3& want, auto set) {
        if (now.x != want.x || now.y != want.y || now.z != want.z) {
            set(want);
            placement = true;
        }
    };
    place(Pattern.GetRotation(), P3(RotX, RotY, RotZ), [this](const P3& p) { Pattern.SetRotation(p); });
    const MirrorFlags mirror{MirrorX, MirrorY, MirrorZ};
    if (Pattern.GetMirror() != mirror) {
        Pattern.SetMirror(mirror);
        placement = true;
    }
    place(Pattern.GetPosition(), P3(MoveX, MoveY, MoveZ), [this](const P3& p) { Pattern.SetPosition(p); });
    // The offset is the midpoint of the two place points and the origin that of the two part
    // points: (0, 0, 0) and (100, 40, 0) give (50, 20, 0).
    place(Pattern.GetOffset(), MidOf(PlacePoint1, PlacePoint2), [this](const P3& p) { Pattern.SetOffset(p); });
    place(Pattern.GetOrigin(), MidOf(PartPoint1, PartPoint2), [this](const P3& p) { Pattern.SetOrigin(p); });
    return {sizes, placement};
}

int BInf::SyncPattern()
{
    bool reloaded = false;
    if (Pattern.GetName() != Shape) {
        if (!Pattern.LoadByName(Shape, PartUnit, 0))
            return 0;
        reloaded = true;
    }
    // A load made here, or a record with no sizes, forces AfterLoad even if PushToPattern finds no
    // difference.
    const bool recalc = DimCount == 0 || reloaded;
    const auto [sizes, placement] = PushToPattern();
    if (recalc) {
        for (int k = 0; k < ClampCount(DimCount); ++k)
            Pattern.SetSizeValueByName(DimNames[size_t(k)], DimValues[size_t(k)]);
        for (int k = 0; k < ClampCount(JointCount); ++k)
            Pattern.SetJointValueByName(JointNames[size_t(k)], JointValues[size_t(k)]);
    }
    if (recalc || sizes)
        Pattern.AfterLoad();
    else if (placement)
        Pattern.ClearPlacedParts();
    return 1;
}

int BInf::SetPatternUnit(WORD unit)
{
    ValidatePartUnit(unit);
    if (unit != Pattern.GetUnit() || Shape != Pattern.GetName()) {
        Pattern.Reset();
        Pattern.LoadByName(Shape, unit, 0);
    }
    return UpdatePattern();
}

// Differs from SyncPattern in that a reload by itself forces nothing: AfterLoad runs if a size or
// joint differed, and a pure placement change goes to OnPlacementChanged.
int BInf::UpdatePattern()
{
    if (Pattern.GetName() != Shape && !Pattern.LoadByName(Shape, PartUnit, 0))
        return 0;
    const auto [sizes, placement] = PushToPattern();
    if (sizes)
        Pattern.AfterLoad();
    else if (placement)
        Pattern.OnPlacementChanged();
    return 1;
}

// ---- Loading a shape ----

void BInf::CorrectLoadedSizes()
{
    EnvKAVO env(KAVO_ProfileName());
    const int sizes = std::min(env.CountSize(), Pattern.CountSizes());
    const int joints = std::min(env.CountJoint(), Pattern.CountJoints());
    if (env.InCnv3MMode()) {
        const int pat = Pattern.GetPatUnit();
        double m = 1.0;
        // The two factors are reciprocals (0.99000099 * 1.0101 = 1) and apply when the two units
        // lie in different groups; within one group m stays 1 and the scaling is skipped.
        if (SameUnitGroup(pat, {1, 4, 5}) && SameUnitGroup(PartUnit, {0, 2, 3}))
            m = 0.9900009900009898;
        else if (SameUnitGroup(pat, {0, 2, 3}) && SameUnitGroup(PartUnit, {1, 4, 5}))
            m = 1.0101000000000002;
        if (m != 1.0) {
            for (int i = 0; i < sizes; ++i) {
                double x = 0;
                const double v = Pattern.GetSizeValue(i);
                // A size is scaled if its text is a plain number that agrees with its value to
                // about ten digits, so sizes computed from a formula stay untouched. Text "900"
                // with value 900 and the smaller factor becomes about 891.0009. The joints below
                // are scaled without this test.
                if (!IsCoefficientVarName(Pattern.GetSizeName(i)) && IsPlainNumber(Pattern.GetSizeValueText(i), x)
                    && x * 1e-10 > std::fabs(x - v))
                    Pattern.SetSizeValue(i, v * m);
            }
            for (int i = 0; i < joints; ++i)
                Pattern.SetJointValue(i, Pattern.GetJointValue(i) * m);
        }
    }
    const int round = EnvKAVO_GetInt(L"Draw", L"InCnvRound", -1);
    if (round < 0)
        return;
    static const int kExtra[] = {3, 3, 0, 1, 2, 1};
    // The unit adds decimals of its own to the setting: round 1 with unit 4 gives d = 3 and step
    // 0.001, so 12.3456 snaps to 12.346. IsLenUnit guards the table index.
    const int d = round + (IsLenUnit(PartUnit) ? kExtra[PartUnit] : 0);
    const double s = std::pow(0.1, d);
    for (int i = 0; i < sizes; ++i) {
        double x = 0;
        const double v = Pattern.GetSizeValue(i);
        const CString text = Pattern.GetSizeValueText(i);
        if (!IsCoefficientVarName(Pattern.GetSizeName(i)) && IsPlainNumber(text, x)
            && std::fabs(x - v) <= std::fabs(x) * 1e-10 && text.Find(L'.') >= 0)
            Pattern.SetSizeValue(i, SnapToStep(v, s));
    }
    for (int i = 0; i < joints; ++i)
        if (Pattern.GetJointValueText(i).Find(L'.') >= 0)
            Pattern.SetJointValue(i, SnapToStep(Pattern.GetJointValue(i), s));
}

int BInf::LoadShape(const CString& shape, WORD unit)
{
    if (!Pattern.LoadByName(shape, PartUnit, 0))
        return 0;
    UseTVK = GetExtLowerCS(Pattern.GetFoundPath()) == L"tvk" ? 1 : 0;
    // Must come before the take-over, which copies the pattern's values into the record.
    CorrectLoadedSizes();
    return TakeOverPattern(shape, unit);
}

int BInf::TakeOverPattern(const CString& shape, WORD unit)
{
    if (Pattern.GetName() != shape || Pattern.GetUnit() != unit) {
        Pattern.Reset();
        Pattern.LoadByName(shape, unit, 0);
    }
    DimNames.clear();
    DimFormulas.clear();
    DimValues.clear();
    JointNames.clear();
    JointFormulas.clear();
    JointValues.clear();
    Shape = shape;
    const LenUnit toInput = LenUnit::LenUnit_Flag(unit, InputUnit, 0);
    const bool ownInput = InputUnit != PartUnit;

    int sizes = Pattern.CountSizes();
    if (sizes > kTakeOverMax) {
        sizes = kTakeOverMax;
        CString text;
        text.Format(L"部材の寸法数が %d を超えています", kTakeOverMax);
        ShowStatusText(text, 0xFFFFFF, 0x0000FF, 500);
    }
    DimCount = WORD(ClampCount(sizes));
    for (int k = 0; k < DimCount; ++k) {
        const size_t at = size_t(k);
        DimNames[at] = Pattern.GetSizeName(k);
        DimFormulas[at] = Pattern.GetSizeValueText(k);
        DimValues[at] = Pattern.GetSizeValue(k);
        double x = 0;
        // Plain numbers are rewritten in the input unit; formulas, coefficients and zero keep
        // their text. With a conversion factor of 0.1, the value 900 gets the text of 90.
        if (ownInput && !IsCoefficientVarName(DimNames[at]) && IsPlainNumber(DimFormulas[at], x) && x != 0
            && std::fabs(x - DimValues[at]) <= std::fabs(x) * 1e-10)
            DimFormulas[at] = DoubleToCStr(toInput.Convert(DimValues[at]), 15);
    }
    JointCount = WORD(std::min(ClampCount(Pattern.CountJoints()), kTakeOverMax));
    for (int k = 0; k < JointCount; ++k) {
        const size_t at = size_t(k);
        JointNames[at] = Pattern.GetJointName(k);
        JointValues[at] = Pattern.GetJointValue(k);
        JointFormulas[at] = Pattern.GetJointValueText(k);
        if (ownInput && JointValues[at] != 0)
            JointFormulas[at] = DoubleToCStr(toInput.Convert(JointValues[at]), 15);
    }
    Name = Pattern.GetPartName();
    CutFormula = Pattern.GetCutFormula();
    VolumeFormula = Pattern.GetVolumeFormula();
    // By default the input unit becomes the unit of the values too, and SetInputUnit rewrites the
    // plain formulas once more. It walks the counts, formulas and values, so those must be filled
    // by now.
    if (EnvKAVO_GetInt(L"DaverErf\\HewmarkCodeInit", L"UseBlockLayUnit", 1))
        SetInputUnit(unit, unit);
    RotXFormula = RotYFormula = RotZFormula = CString();
    MoveXFormula = MoveYFormula = MoveZFormula = CString();
    RotX = RotY = RotZ = MoveX = MoveY = MoveZ = 0.0;
    MirrorX = MirrorY = MirrorZ = 0;
    // Works from the formulas and sizes taken over above, so it cannot move ahead of them.
    RecalcQuantities(unit);
    SetKindCode(CString());
    SetMaterialCode(CString());
    SetGoodsCode(CString());
    SetPolish(CString());
    SetTally(1);
    SetCostPrice(0);
    SetProcessingFee(0);
    Place1Part = Place2Part = Place1Vertex = Place2Vertex = Part1Vertex = Part2Vertex = -1;
    PlacePoint1 = PlacePoint2 = PartPoint1 = PartPoint2 = P3();
    Pattern.AfterLoad();
    return 1;
}
