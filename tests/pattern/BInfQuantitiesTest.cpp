// Part-information quantities and formulas: joint deduction, rounding,
// coefficient dimensions, re-evaluation of dependent dimensions, unit
// changes, move negation, joint folding, and the accessors under their
// column names with their index checks.
#include <gtest/gtest.h>

#include "pattern/DaverErf.h"
#include "system/Profile.h"
#include "system/StatusText.h"
#include "tests/pattern/LegacyFixture.h"
#include "tests/pattern/PatternFolders.h"

namespace {

// Dimensions (name, value) with plain number formulas.
void SetSizes(BInf& b, std::initializer_list<std::pair<const wchar_t*, double>> sizes)
{
    // Fields are written directly, so no setter runs and no formula is evaluated. Entries past the
    // new count stay in the arrays.
    b.DimCount = WORD(sizes.size());
    size_t k = 0;
    for (const auto& [name, value] : sizes) {
        b.DimNames[k] = name;
        b.DimValues[k] = value;
        // %g drops trailing zeros, so 100 becomes "100" and 3030.3 becomes "3030.3"; the formula
        // evaluates to the stored value again.
        b.DimFormulas[k].Format(L"%g", value);
        ++k;
    }
}

void SetJoints(BInf& b, std::initializer_list<std::pair<const wchar_t*, double>> joints)
{
    // JointFormulas is left alone. A test that needs the text of a joint formula has to set it
    // itself.
    b.JointCount = WORD(joints.size());
    size_t k = 0;
    for (const auto& [name, value] : joints) {
        b.JointNames[k] = name;
        b.JointValues[k] = value;
        ++k;
    }
}

constexpr int kShaku = 1;
constexpr WORD kNone = 0x7FFF;

// Only the joint flag varies: 1 takes the joint widths off the dimensions before the formula runs,
// 0 uses the dimensions as stored.
double CutOf(const BInf& b, int jointFlag)
{
    return b.CalcCutCount(jointFlag, 0, kShaku, nullptr, kNone, -1, 9, 0);
}

} // namespace

TEST(BInfQuantities, JointWidthsAreDeductedFromTheirAxes)
{
    BInf b;
    SetSizes(b, {{L"A", 100}, {L"B", 50}, {L"H", 20}});
    // MA1 appears twice but counts once, with 12, which is both the later and the larger value.
    // Axis A therefore loses 12 + 5 = 17, not 27. "M" has no axis letter and "XA" no leading M, so
    // their 99 reaches none of the sums below.
    SetJoints(b, {{L"MA1", 10}, {L"MA1", 12}, {L"MA2", 5}, {L"MH", 3}, {L"M", 99}, {L"XA", 99}});
    EXPECT_DOUBLE_EQ(17, b.SumJointWidths(L'A'));
    EXPECT_DOUBLE_EQ(0, b.SumJointWidths(L'B'));
    EXPECT_DOUBLE_EQ(3, b.SumJointWidths(L'H'));
    b.CutFormula = L"A";
    EXPECT_DOUBLE_EQ(83, CutOf(b, 1));
    EXPECT_DOUBLE_EQ(100, CutOf(b, 0));
    b.CutFormula = L"H+B";
    // The deduction applies to each variable, not to the result: (20 - 3) + 50 = 67.
    EXPECT_DOUBLE_EQ(67, CutOf(b, 1));
}

TEST(BInfQuantities, OnlyTrailingBlanksNameAnAxis)
{
    BInf b;
    // "A " still matches axis A and gives 100 - 10 = 90, while " A" matches no axis and stays at
    // 100.
    SetSizes(b, {{L"A ", 100}, {L" A", 100}});
    SetJoints(b, {{L"MA", 10}});
    std::array<double, kBInfMaxItems> values{};
    b.GetSizeValues(1, values);
    EXPECT_DOUBLE_EQ(90, values[0]);
    EXPECT_DOUBLE_EQ(100, values[1]);
    b.GetSizeValues(0, values);
    EXPECT_DOUBLE_EQ(100, values[0]);
}

TEST(BInfQuantities, Rounding)
{
    // A half goes upwards, not away from zero: 1.2345 gives 1.235 but -1.2345 gives -1.234.
    // Without rounding off, the decimals argument has no effect and ten decimals remain.
    struct Case {
        double x;
        bool roundOff;
        int decimals;
        double want;
    } cases[] = {
        {1.2345, true, 3, 1.235}, {-1.2345, true, 3, -1.234}, {2.0, true, 3, 2.0},
        {0.00049, true, 3, 0.0},  {1.23456789012345, false, 3, 1.2345678901},
    };
    // The tolerance has to stay below about 2e-11, or the uncut 1.23456789012345 would also pass
    // for 1.2345678901.
    for (const Case& c : cases)
        EXPECT_NEAR(c.want, RoundQuantity(c.x, c.roundOff, c.decimals), 1e-12) << c.x;
}

TEST(BInfQuantities, CoefficientDimensionsKeepTheirValueInEveryUnit)
{
    BInf b;
    SetSizes(b, {{L"A", 3030.3}, {L"K1", 3}});
    b.CutFormula = L"K1";
    for (int unit : {0, 1, 2, 3})
        EXPECT_DOUBLE_EQ(3, b.CalcCutCount(0, 0, unit, nullptr, kNone, -1, 9, 0)) << unit;
    b.CutFormula = L"A";
    // The length is divided by 303.03 here: 3030.3 / 303.03 = 10. The coefficient K1 above skips
    // that step.
    EXPECT_NEAR(10, b.CalcCutCount(0, 0, 2, nullptr, kNone, -1, 9, 0), 1e-9);
    b.VolumeFormula = L"A*K1";
    // For volume the length is divided by 1000 and the coefficient is not: 3.0303 * 3 = 9.0909.
    // Scaling K1 as well would give a thousandth of that.
    EXPECT_NEAR(9.0909, b.CalcVolume(0, 0, 2, nullptr, kNone, -1, 9, 0), 1e-9);

    // The match looks at the start of the name and at its case: "K1" counts, "k1" and " K" do not.
    // "LK" needs its underscore to count, and "@VF1" counts where "@VA" does not.
    struct Name {
        const wchar_t* name;
        bool coefficient;
    } names[] = {{L"K1", true},  {L"T", true},   {L"N2", true},   {L"I", true},     {L"@VF1", true},
                 {L"LK_a", true}, {L"LF_", true}, {L"A", false},  {L"LK", false},   {L"@VA", false},
                 {L"k1", false},  {L"", false},   {L" K", false}, {L"L_K", false}};
    for (const Name& n : names)
        EXPECT_EQ(n.coefficient, IsCoefficientVarName(n.name)) << n.name;
}

TEST(BInfQuantities, IndexedSettersRefuseOutOfRange)
{
    BInf b;
    b.JointCount = 30;
    // 30 is the first index past the count, 1000 is far outside the arrays and -1 lies below them.
    // Each is refused with 0.
    for (int i : {30, 100, 1000, -1})
        EXPECT_EQ(0, b.SetJointFormula(i, L"5", nullptr, kNone)) << i;
    EXPECT_EQ(1, b.SetJointFormula(29, L"5", nullptr, kNone));
    EXPECT_DOUBLE_EQ(5, b.GetJointValue(29));
    b.DimCount = 500; // a count from a file beyond the arrays
    // Index 100 is below the count of 500 but past the last array entry, so checking against the
    // count alone would not be enough.
    EXPECT_EQ(0, b.SetSizeFormula(100, L"1", nullptr, kNone));
    EXPECT_EQ(CString(), b.GetSizeName(100));
    EXPECT_EQ(0.0, b.GetSizeValue(-1));
}

TEST(BInfQuantities, SettingADimensionReevaluatesItsDependants)
{
    BInf b;
    SetSizes(b, {{L"A", 10}, {L"B", 20}, {L"C", 7}});
    // Changing the formula text does not touch the value: B stays 20 until a setter re-evaluates
    // it.
    b.DimFormulas[1] = L"A*2";
    // A becomes 50, then B follows as 50 * 2 = 100. C is a plain 7 and comes out unchanged.
    EXPECT_EQ(1, b.SetSizeFormula(0, L"50", nullptr, kNone));
    EXPECT_DOUBLE_EQ(50, b.GetSizeValue(0));
    EXPECT_DOUBLE_EQ(100, b.GetSizeValue(1));
    EXPECT_DOUBLE_EQ(7, b.GetSizeValue(2));

    // With this switch on, only the dimension being set changes: B stays at 100 instead of going
    // to 120, and one status text reports it.
    Profile(L"").WriteInt(L"DaverErf", L"SkipCalcOtherExp", 1);
    // The counter is shared beyond this record, so only its increase is compared.
    const int shown = StatusTextCount();
    EXPECT_EQ(1, b.SetSizeFormula(0, L"60", nullptr, kNone));
    // The setting outlives the record and is put back before the checks, so that later setters
    // re-evaluate dependants again.
    Profile(L"").WriteInt(L"DaverErf", L"SkipCalcOtherExp", 0);
    EXPECT_DOUBLE_EQ(60, b.GetSizeValue(0));
    EXPECT_DOUBLE_EQ(100, b.GetSizeValue(1));
    EXPECT_EQ(shown + 1, StatusTextCount());
}

TEST(BInfQuantities, FormulaSettersByAxis)
{
    BInf b;
    SetSizes(b, {{L"A", 10}});
    // Axes run from 0 to 2 for X, Y and Z; 3 is refused with 0. The value is evaluated at once: 10
    // * 3 = 30.
    EXPECT_EQ(1, b.SetRotationFormula(2, L"A*3", nullptr));
    EXPECT_EQ(0, b.SetRotationFormula(3, L"1", nullptr));
    EXPECT_DOUBLE_EQ(30, b.GetRotationZ());
    EXPECT_EQ(CString(L"A*3"), b.GetRotationFormula(2));
    EXPECT_EQ(1, b.SetMoveFormula(1, L"A+1", nullptr, kNone));
    EXPECT_EQ(0, b.SetMoveFormula(-1, L"1", nullptr, kNone));
    EXPECT_DOUBLE_EQ(11, b.GetMoveValue(1));
    EXPECT_EQ(1, b.SetCutFormula(L"A*2", 0, 0, kShaku));
    EXPECT_DOUBLE_EQ(20, b.GetCutCount());
}

TEST(BInfQuantities, PartUnitChangeConvertsValuesAndPoints)
{
    BInf b;
    // A fresh record holds 0x7FFF as its unit, so a real one is set first to give the conversion a
    // starting point.
    b.PartUnit = 2;
    SetSizes(b, {{L"A", 100}, {L"K", 4}});
    SetJoints(b, {{L"MA", 10}});
    b.MoveX = 50;
    b.SetPlacePoint2({10, 20, 30});
    // Going from unit 2 to 3 divides lengths by ten, and this covers dimensions, joints, moves and
    // placement points alike: 100 to 10, 10 to 1, 50 to 5, 30 to 3.
    b.SetPartUnit(3);
    EXPECT_EQ(3, b.GetPartUnit());
    EXPECT_DOUBLE_EQ(10, b.GetSizeValue(0));
    EXPECT_DOUBLE_EQ(1, b.GetJointValue(0));
    EXPECT_DOUBLE_EQ(5, b.GetMoveX());
    EXPECT_DOUBLE_EQ(3, b.GetPlacementPoint2Z());
}

TEST(BInfQuantities, InputUnitChangeRewritesPlainNumbers)
{
    BInf b;
    b.InputUnit = 2;
    b.PartUnit = 2;
    SetSizes(b, {{L"A", 100}, {L"B", 0}, {L"K1", 5}});
    b.DimFormulas[1] = L"0";
    SetJoints(b, {{L"MA", 10}});
    b.JointFormulas[0] = L"10";
    // The formula texts are rewritten for the new input unit: "100" becomes "10", a zero becomes
    // empty and the coefficient K1 keeps "5". The part unit does not change, so the joint's value
    // stays 10 while its text becomes "1".
    b.SetInputUnit(3, 2);
    EXPECT_EQ(3, b.GetInputUnit());
    EXPECT_EQ(CString(L"10"), b.GetSizeFormula(0));
    EXPECT_EQ(CString(), b.GetSizeFormula(1));
    EXPECT_EQ(CString(L"5"), b.GetSizeFormula(2));
    EXPECT_EQ(CString(L"1"), b.GetJointFormula(0));
    EXPECT_DOUBLE_EQ(10, b.GetJointValue(0));
}

TEST(BInfQuantities, NegateFormulaText)
{
    const DaverErf d;
    // Plain numbers flip their sign, expressions are wrapped in 0-(...), and zeros or empty text
    // stay as they are. The wrapper comes off only when its first bracket closes at the very end,
    // so "0-(A)+(B)" and the unclosed "0-(A" are wrapped once more.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"100", L"-100"},          {L"-2.5", L"2.5"},      {L"A+10", L"0-(A+10)"}, {L"0-(A+10)", L"A+10"},
        {L" 0-(A+10) ", L"A+10"},   {L"0.0", L"0.0"},       {L"0", L"0"},           {L"", L""},
        {L"0-(A)+(B)", L"0-(0-(A)+(B))"}, {L"0-((A))", L"(A)"}, {L"0-(A", L"0-(0-(A)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.out), d.NegateFormulaText(c.in)) << CString(c.in).Std().size();

    DaverErf moved;
    moved.SetMoveXFormula(L"CX+10", nullptr, kNone);
    // CX is one of the three dimensions a new DaverErf starts with and is still 0, so the result
    // is 0 - (0 + 10) = -10.
    EXPECT_EQ(1, moved.NegateMoveFormula(0, nullptr, kNone));
    EXPECT_EQ(CString(L"0-(CX+10)"), moved.GetMoveXFormula());
    EXPECT_DOUBLE_EQ(-10, moved.GetMoveX());
    EXPECT_EQ(0, moved.NegateMoveFormula(3, nullptr, kNone));
}

TEST(BInfQuantities, FoldJointsIntoSizes)
{
    DaverErf d;
    SetSizes(d, {{L"A", 100}, {L"B ", 50}, {L"C", 7}});
    SetJoints(d, {{L"MA", 10}, {L"MB1", 4}, {L"MB1", 6}});
    DaverErf unchanged(d);
    // With all joint widths at zero there is nothing to fold, and the formula stays "100" even
    // with the flag set.
    unchanged.JointValues = {};
    unchanged.FoldJointsIntoSizes(1);
    EXPECT_EQ(CString(L"100"), unchanged.GetSizeFormula(0));

    d.FoldJointsIntoSizes(0);
    EXPECT_DOUBLE_EQ(100, d.GetSizeValue(0));
    // Formula and value are both replaced by the reduced size: 100 - 10 = 90. For "B " the blank
    // is ignored and MB1 counts once, so 50 - 6 = 44.
    d.FoldJointsIntoSizes(1);
    EXPECT_EQ(CString(L"90"), d.GetSizeFormula(0));
    EXPECT_DOUBLE_EQ(90, d.GetSizeValue(0));
    EXPECT_DOUBLE_EQ(44, d.GetSizeValue(1));
    EXPECT_DOUBLE_EQ(7, d.GetSizeValue(2));
    // Folded joints are emptied, otherwise a later cut count with the joint flag would deduct them
    // a second time.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CString(), d.GetJointFormula(k));
        EXPECT_DOUBLE_EQ(0, d.GetJointValue(k));
    }
}

TEST(BInfQuantities, AccessorsByColumnName)
{
    BInf b;
    EXPECT_EQ(CString(), b.GetRotationLabel(3));
    EXPECT_EQ(0.0, b.GetRotationValue(3));
    EXPECT_EQ(CString(L"Y"), b.GetMoveLabel(1));
    EXPECT_EQ(CString(), b.GetFlipText(-1));
    EXPECT_FALSE(b.HasColourAndSizes());
    b.SetColour(5);
    EXPECT_FALSE(b.HasColourAndSizes());
    SetSizes(b, {{L"A", 1}});
    EXPECT_TRUE(b.HasColourAndSizes());
    b.SetPlacementPoint2({10, 20, 30});
    const P3 c = b.GetPlacementCentre();
    // The centre is the midpoint of both placement points. Point 1 is still at the origin, so each
    // coordinate is halved.
    EXPECT_EQ(P3(5, 10, 15), c);
    b.SetPlacement1(3, 7);
    EXPECT_EQ(3, b.GetPlacementPart1());
    EXPECT_EQ(7, b.GetPlacementVertex1());
    b.SetFlipZ(1);
    EXPECT_EQ(CString(L"1"), b.GetFlipZText());
    EXPECT_EQ(1, b.GetFlips()[2]);
    b.SetPartVertex2(9);
    EXPECT_EQ(9, b.GetPart2Vertex());
}

TEST(BInfQuantities, LoadShapeTakesThePatternOver)
{
    PatternFolders folders;
    folders.Make("/kavo/00123.tvq", legacy_fixture::Tables().Tvq());
    DaverErf d;
    // These fields get values other than their defaults so that the reset by LoadShape can be seen
    // below.
    d.SetPlacement1(4, 5);
    d.SetTally(0);
    d.SetKind(L"K");
    d.SetMoveXFormula(L"7", nullptr, kNone);
    EXPECT_EQ(0, d.LoadShape(L"999", 5));
    // "123" finds the file 00123.tvq, yet the record keeps the code as it was given.
    EXPECT_EQ(1, d.LoadShape(L"123", 5));
    EXPECT_EQ(CString(L"123"), d.GetShape());
    EXPECT_EQ(0, d.GetPatternFileFlag());
    const BAPat& pattern = d.GetPattern();
    // These two checks stop the test on failure: the loop indexes both lists together, and with no
    // sizes it would check nothing.
    ASSERT_EQ(pattern.CountSizes(), d.GetSizeCount());
    ASSERT_LT(0, d.GetSizeCount());
    for (int k = 0; k < d.GetSizeCount(); ++k) {
        EXPECT_EQ(pattern.GetSizeName(k), d.GetSizeName(k)) << k;
        EXPECT_DOUBLE_EQ(pattern.GetSizeValue(k), d.GetSizeValue(k)) << k;
    }
    EXPECT_EQ(pattern.CountJoints(), d.GetJointCount());
    EXPECT_EQ(-1, d.GetPlacementPart1());
    EXPECT_EQ(1, d.GetTally());
    EXPECT_EQ(CString(), d.GetKind());
    EXPECT_EQ(CString(), d.GetMoveXFormula());
    EXPECT_EQ(0.0, d.GetMoveX());

    // The record's sizes are pushed into the pattern.
    d.DimValues[0] = 15;
    EXPECT_EQ(1, d.SyncPattern());
    // The size is looked up by name, so the check does not depend on the order inside the pattern.
    EXPECT_DOUBLE_EQ(15, d.GetPattern().GetSizeValue(d.GetPattern().FindSize(d.GetSizeName(0))));
    d.Shape = L"999";
    // A code with no pattern file makes the sync return 0 and leaves the record's sizes alone.
    EXPECT_EQ(0, d.SyncPattern());
    EXPECT_DOUBLE_EQ(15, d.GetSizeValue(0));
}
