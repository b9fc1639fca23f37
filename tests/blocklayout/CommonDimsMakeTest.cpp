// Making and deleting the common dimensions of a layout: groups by balloon
// and symmetry ID, shared and mismatching entries, parallel axes and
// directions, the tolerance on both sides, constants, the incremental
// recalculation against the straightforward one, deletion by unit, and a
// round trip through the file.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "blocklayout/CommonDims.h"
#include "tests/blocklayout/CommonDimsFixture.h"
#include "tests/system/SettingsFixture.h"

using namespace commondims;

namespace {

constexpr WORD kRotZFormulaCode = 198;

class CommonDimsMake : public SettingsFixture {
protected:
    std::wstring Path(const char* name) const { return m_env.Wide(std::string("/") + name); }
};

const Param1* Entry(const BlockLay& layout, const wchar_t* name)
{
    const ParamBL& set = layout.GetParamBL();
    return set.GetAt(set.Find(name));
}

std::unique_ptr<DaverErf> Box(double a, const std::wstring& b, double bValue, double h, int balloon = -1,
                              int symmetry = -1)
{
    auto part = MakePart({{L"A", std::to_wstring(int(a)), a}, {L"B", b, bValue}, {L"H", std::to_wstring(int(h)), h}});
    part->SetBalloon(balloon);
    part->SetSymmetryId(symmetry);
    return part;
}

TEST_F(CommonDimsMake, GroupsShareEntriesAndMismatchesGetTheirOwn)
{
    BlockLay layout;
    SetUnit(layout, 2);
    layout.AddPart(Box(600, L"300", 300, 100, 1));     // L01: the site's width, depth and height
    layout.AddPart(Box(600, L"300", 300, 100, 1));     // the same balloon: shares L01
    layout.AddPart(Box(500, L"A/2", 250, 80, -1, 5));  // L03
    // The same symmetry ID: another A, and a B of the same value but
    // another formula; H shared.
    layout.AddPart(Box(400, L"250", 250, 80, -1, 5));
    ASSERT_EQ(layout.MakeCommonDims(), 1);
    const ParamBL& set = layout.GetParamBL();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layout.GetPart(i)->GetPartNo(), i + 1);
    struct Expect {
        int part;
        const wchar_t* names[3];
    };
    const Expect uses[] = {{0, {L"L01A", L"L01B", L"L01H"}},
                           {1, {L"L01A", L"L01B", L"L01H"}},
                           {2, {L"L03A", L"L03B", L"L03H"}},
                           {3, {L"L04A", L"L04B", L"L03H"}}};
    for (const Expect& e : uses)
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(layout.GetPart(e.part)->GetDimFormula(d).Std(), e.names[d]) << e.part << " " << d;

    // The site's names stand for the sizes that equal the layout's extent.
    EXPECT_EQ(Entry(layout, L"L01A")->GetFormula().Std(), L"LW");
    EXPECT_EQ(Entry(layout, L"L01B")->GetFormula().Std(), L"LD");
    EXPECT_EQ(Entry(layout, L"L01H")->GetFormula().Std(), L"LH");
    // A formula naming the part's own dimension names the group's entry.
    EXPECT_EQ(Entry(layout, L"L03B")->GetFormula(), L"L03A/2");
    EXPECT_EQ(Entry(layout, L"L03B")->GetValue(), 250.0);
    const Param1* own = Entry(layout, L"L04A");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetValue(), 400.0);
    EXPECT_NE(own->GetRemark().Find(L"　対称位置と不一致"), -1);
    EXPECT_EQ(own->GetPartIndex(), 3);
    EXPECT_EQ(own->GetDimIndex(), 0);
    // Every part keeps its values through the names.
    EXPECT_EQ(layout.GetPart(3)->GetDimValue(0), 400.0);
    EXPECT_EQ(layout.GetPart(2)->GetDimValue(1), 250.0);
    int l01a = 0;
    for (int i = 0; i < set.GetCount(); ++i)
        l01a += set.GetAt(i)->GetName() == L"L01A";
    EXPECT_EQ(l01a, 1);
}

TEST_F(CommonDimsMake, AGroupIsTheFirstValidPartOfItsBalloonOrSymmetryID)
{
    struct Case {
        int balloon;
        int symmetry;
        bool valid;
        const wchar_t* name; // of dimension A afterwards
    };
    const Case cases[] = {
        {7, -1, true, L"L01A"},
        {-1, 4, true, L"L02A"},
        {7, 4, true, L"L01A"},   // the balloon's first part comes before the ID's
        {9, 4, true, L"L02A"},   // the ID's first part comes before the balloon's
        {5, -1, false, L"600"},  // not coloured: neither grouped nor changed
        {5, -1, true, L"L06A"},  // the first valid part of balloon 5
        {9, -1, true, L"L04A"},  // balloon 9 began with the fourth part
        {-1, -1, true, L"L08A"},
    };
    BlockLay layout;
    SetUnit(layout, 2);
    for (const Case& c : cases) {
        auto part = Box(600, L"300", 300, 100, c.balloon, c.symmetry);
        if (!c.valid)
            part->SetByColumnCode(L"240", kColorCode);
        layout.AddPart(std::move(part));
    }
    ASSERT_EQ(layout.MakeCommonDims(), 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(layout.GetPart(int(i))->GetDimFormula(0).Std(), cases[i].name) << i;
}

// A dimension name with white space inside: the part's formula names an
// entry that the calculators can read, so its value stays.
TEST_F(CommonDimsMake, NamesMadeFromSpacedDimensionNamesStayReadable)
{
    for (const wchar_t* name : {L"B\u3000C", L"B\tC"}) {
        BlockLay layout;
        SetUnit(layout, 2);
        layout.AddPart(MakePart({{L"A", L"600", 600}, {name, L"300", 300}, {L"H", L"100", 100}}));
        layout.AddPart(MakePart({{L"A", L"500", 500}, {L"B", L"200", 200}, {L"H", L"100", 100}}));
        ASSERT_EQ(layout.MakeCommonDims(), 1);
        const DaverErf& part = *layout.GetPart(0);
        EXPECT_EQ(part.GetDimFormula(1), L"L01BC");
        EXPECT_EQ(part.GetDimValue(1), 300.0);
        ASSERT_NE(Entry(layout, L"L01BC"), nullptr);
        EXPECT_EQ(CalcName(layout.GetParamBL().GetVarCnv(), part.GetDimFormula(1)), std::make_pair(300.0, 0));
    }
}

TEST_F(CommonDimsMake, ParallelAxesAndDirectionsFollowTheMeasuredBox)
{
    BlockLay layout;
    SetUnit(layout, 2);
    layout.AddPart(Box(600, L"300", 300, 100));
    // Turned a quarter about Z: its A lies along the depth, its B along the
    // width (the measures differ from the sizes by rounding only).
    auto turned = MakePart({{L"A", L"200", 200}, {L"B", L"100", 100}, {L"H", L"50", 50}, {L"T1", L"3", 3}});
    turned->SetByColumnCode(L"90", kRotZFormulaCode);
    turned->SetByColumnCode(L"90", WORD(kRotZFormulaCode + 1));
    layout.AddPart(std::move(turned));
    layout.MakeCommonDims();
    struct Case {
        const wchar_t* name;
        int axis;
        const wchar_t* direction;
    };
    const Case cases[] = {
        {L"L01A", 0x11, L"間口"}, {L"L01B", 0x21, L"奥行"}, {L"L01H", 0x31, L"高さ"},
        {L"L02A", 0x21, L""},     {L"L02B", 0x11, L""},     {L"L02H", 0x31, L"高さ"},
        {L"LT_02T1", 0, L"角度"},
    };
    for (const Case& c : cases) {
        const Param1* e = Entry(layout, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->GetAxis(), c.axis) << c.name;
        EXPECT_EQ(e->GetDirection(), c.direction) << c.name;
    }
}

TEST_F(CommonDimsMake, ComparisonsTolerateRoundingOnlyWithin1e7)
{
    // A second part sets the extent's width: within 1e-7 of the first
    // part's A, that A names the site's width.
    struct ExtentCase {
        double other;
        const wchar_t* aFormula;
    };
    const ExtentCase extents[] = {{600.00000005, L"LW"}, {600.001, L"600"}};
    for (const ExtentCase& c : extents) {
        BlockLay layout;
        SetUnit(layout, 2);
        layout.AddPart(MakePart({{L"A", L"600", 600}, {L"B", L"20", 20}, {L"H", L"10", 10}}));
        layout.AddPart(MakePart({{L"A", L"1", c.other}, {L"B", L"1", 500}, {L"H", L"1", 1}}));
        layout.MakeCommonDims();
        EXPECT_EQ(Entry(layout, L"L01A")->GetFormula().Std(), c.aFormula) << c.other;
    }
    // The rewritten formula is taken when it gives the part's value within
    // 1e-7 (B comes first, so its stored value is the one compared).
    struct RewriteCase {
        double bValue;
        const wchar_t* bFormula;
    };
    const RewriteCase rewrites[] = {{200.00000001, L"L01A/3"}, {200.001, L"A/3"}};
    for (const RewriteCase& c : rewrites) {
        BlockLay layout;
        SetUnit(layout, 2);
        layout.AddPart(MakePart({{L"B", L"A/3", c.bValue}, {L"A", L"600", 600}, {L"H", L"10", 10}}));
        layout.MakeCommonDims();
        EXPECT_EQ(Entry(layout, L"L01B")->GetFormula().Std(), c.bFormula) << c.bValue;
    }
}

TEST_F(CommonDimsMake, ConstantsAndMovesBecomeEntries)
{
    BlockLay layout;
    SetUnit(layout, 2);
    layout.AddPart(MakePart({{L"A", L"100.5+0.5", 101}, {L"B", L"20", 20}, {L"H", L"5", 5}}, {},
                            {{L"X", L"40", 40}, {L"Y", L"0", 0}, {L"Z", L"", 0}}));
    layout.MakeCommonDims();
    const DaverErf& part = *layout.GetPart(0);
    // Constants of the part keep their values apart (no shared LC_0 or
    // LC_100).
    EXPECT_EQ(Entry(layout, L"LC_100_5")->GetValue(), 100.5);
    EXPECT_EQ(Entry(layout, L"LC_0_50000")->GetValue(), 0.5);
    EXPECT_EQ(part.GetDimValue(0), 101.0);
    const Param1* move = Entry(layout, L"L01MX");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetDirection(), L"移動X");
    EXPECT_EQ(move->GetDimIndex(), -1);
    EXPECT_EQ(part.GetMoveFormula(0), L"L01MX");
    EXPECT_EQ(Entry(layout, L"L01MY"), nullptr);
    EXPECT_EQ(part.GetMoveValue(0), 40.0);
}

TEST_F(CommonDimsMake, IncrementalRunEqualsTheStraightforwardOne)
{
    const std::wstring formulas[] = {L"A/2", L"A+10.5", L"W-A", L"M*2+3", L"B-1", L"LQ+1", L"A*0.5+0.25", L"300"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, int(std::size(formulas)) - 1);
        std::uniform_int_distribution<int> size(100, 900);
        std::uniform_int_distribution<int> group(-1, 3);
        BlockLay fast;
        SetUnit(fast, 2);
        // A user entry that names a part's entry-to-be, and a cycle.
        AddEntry(fast.GetParamBL(), L"LQ", L"L01A+1", 0);
        if (seed % 3 == 0) {
            AddEntry(fast.GetParamBL(), L"LR", L"LS+1", 0);
            AddEntry(fast.GetParamBL(), L"LS", L"LR+1", 0);
        }
        for (int p = 0; p < 8; ++p) {
            const double a = size(rng);
            auto part = MakePart({{L"A", std::to_wstring(int(a)), a},
                                  {L"B", formulas[pick(rng)], double(size(rng))},
                                  {L"H", formulas[pick(rng)], double(size(rng))}},
                                 {}, {{L"X", formulas[pick(rng)], double(size(rng))}});
            part->SetBalloon(group(rng));
            part->SetSymmetryId(group(rng));
            fast.AddPart(std::move(part));
        }
        BlockLay plain(fast);
        MakeCommonDimsWith(fast, true);
        MakeCommonDimsWith(plain, false);
        const std::string where = "seed " + std::to_string(seed);
        ExpectSameSet(fast.GetParamBL(), plain.GetParamBL(), where);
        ExpectSameParts(fast, plain, where);
    }
}

TEST_F(CommonDimsMake, DeleteWritesValuesInThePartsInputUnit)
{
    BlockLay layout;
    SetUnit(layout, 0); // metres
    ParamBL& set = layout.GetParamBL();
    AddEntry(set, L"LA", L"1.2", 1.2);
    set.Recalc();
    auto part = MakePart({{L"A", L"LA", 1.2}, {L"B", L"0.5", 0.5}}, {}, {{L"X", L"LA", 1.2}}, 2);
    part->SetByColumnCode(L"0", kPartUnitCode);
    layout.AddPart(std::move(part));
    EXPECT_EQ(layout.DeleteCommonDims(), 1);
    const DaverErf& p = *layout.GetPart(0);
    EXPECT_EQ(p.GetDimFormula(0), L"1200");
    EXPECT_EQ(p.GetMoveFormula(0), L"1200");
    EXPECT_LT(set.Find(L"LA"), 0);
    EXPECT_GE(set.Find(L"W"), 0);
    EXPECT_GE(set.Find(L"M"), 0);
    // The calculator is recalculated: W is there, LA is gone.
    EXPECT_EQ(CalcName(set.GetVarCnv(), L"LA").second != 0, true);
    EXPECT_EQ(CalcName(set.GetVarCnv(), L"W").second, 0);
}

TEST_F(CommonDimsMake, AMadeLayoutRoundTripsThroughTheFile)
{
    BlockLay layout;
    SetUnit(layout, 2);
    layout.AddPart(Box(600, L"A/2", 300, 100, 1));
    layout.AddPart(Box(450, L"A-100.5", 349.5, 80, -1, 2));
    layout.MakeCommonDims();
    ASSERT_EQ(layout.Save(Path("made.tvr").c_str()), 1);
    BlockLay read;
    ASSERT_EQ(read.Open(Path("made.tvr").c_str()), 1);
    const ParamBL& a = layout.GetParamBL();
    const ParamBL& b = read.GetParamBL();
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i) {
        EXPECT_EQ(a.GetAt(i)->GetName(), b.GetAt(i)->GetName());
        EXPECT_EQ(a.GetAt(i)->GetFormula(), b.GetAt(i)->GetFormula());
        EXPECT_EQ(a.GetAt(i)->GetValue(), b.GetAt(i)->GetValue()) << a.GetAt(i)->GetName().Std().size();
    }
    ASSERT_EQ(read.GetPartCount(), layout.GetPartCount());
    for (int i = 0; i < layout.GetPartCount(); ++i)
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(read.GetPart(i)->GetDimFormula(d), layout.GetPart(i)->GetDimFormula(d));
            EXPECT_EQ(read.GetPart(i)->GetDimValue(d), layout.GetPart(i)->GetDimValue(d));
        }
}

} // namespace
