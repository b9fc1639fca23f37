// New 3D dimensions made from a layout.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "geometry/LenUnit.h"
#include "tests/blocklayout/Size3Settings.h"
#include "tests/system/SettingsFixture.h"

namespace {

// A box part of width w at the origin (corners 0..3 bottom, 4..7 top).
std::unique_ptr<DaverErf> Box(double w, double d, double h, int unit = kLenMm)
{
    auto p = std::make_unique<DaverErf>();
    p->Color = 2;
    p->DimCount = 3;
    // DimCount above must match the three entries filled here; the parts' corner positions in the
    // tests follow from these values.
    const double values[] = {w, d, h};
    for (size_t k = 0; k < 3; ++k) {
        p->DimNames[k] = k == 0 ? L"A" : k == 1 ? L"B" : L"H";
        p->DimValues[k] = values[k];
        // %g writes 300.0 as "300", so each formula is a plain number that agrees with the value
        // beside it.
        p->DimFormulas[k].Format(L"%g", values[k]);
    }
    p->PartUnit = WORD(unit);
    p->SetCompoundNo(0);
    // The place point and the part point are the same, so the box is not shifted and corner 0
    // stays at (0, 0, 0), which the expected points below rely on.
    p->SetPlacePoint2({w, 0, 0});
    p->SetPartPoint2({w, 0, 0});
    return p;
}

// A layout in millimetres on the site 1000 x 600 x 200 with two boxes.
BlockLay TwoBoxes()
{
    BlockLay layout;
    // A local copy: the units and the size reach the layout only through SetFenceBL below.
    FenceBL fence = layout.GetFenceBL();
    fence.SetPartUnit(kLenMm);
    fence.SetSiteUnit(kLenMm);
    fence.SetSizeWDH(1000, 600, 200);
    layout.SetFenceBL(fence);
    // The order of the AddPart calls gives the part indices used by the tests: this box is 0, the
    // next is 1.
    layout.AddPart(Box(300, 200, 100));
    // The centimetre unit does not scale the corners: corner 2 of this box is expected at (50, 40,
    // 0), not (500, 400, 0).
    layout.AddPart(Box(50, 40, 30, kLenCm));
    return layout;
}

int GroupCount(BlockLay& layout, int group) { return layout.GetSize3BL().GetGroup(group)->GetCount(); }

using Size3CreateTest = SettingsFixture;

} // namespace

TEST_F(Size3CreateTest, PartIndicesOutOfRangeMakeNothing)
{
    BlockLay layout = TwoBoxes();
    Size3BL& set = layout.GetSize3BL();
    // The initialisers make the calls, in order, so all six attempts are over before the first
    // check. With two parts the valid indices are 0 and 1, and -1 and 2 lie just past either end.
    struct Case {
        const char* name;
        int result;
    } cases[] = {
        {"calculation -1", set.AddCalculation(layout, -1)},
        {"calculation at the count", set.AddCalculation(layout, 2)},
        {"line -1", set.AddLineDimension(layout, -1, 0, 1)},
        {"line at the count", set.AddLineDimension(layout, 2, 0, 1)},
        {"parallel first out", set.AddParallel(layout, 2, 0, 0, 1)},
        {"parallel second out", set.AddParallel(layout, 0, 0, -1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(0, c.result) << c.name;
    // A result of 0 alone would not show that nothing was filed.
    EXPECT_EQ(0, layout.CountSize3());
}

TEST_F(Size3CreateTest, DimensionsOfPartsAreFiledByHowManyPartsTheyJoin)
{
    BlockLay layout = TwoBoxes();
    Size3BL& set = layout.GetSize3BL();
    ASSERT_EQ(1, set.AddCalculation(layout, 0));
    ASSERT_EQ(1, set.AddLineDimension(layout, 0, 0, 1));
    // The arguments are part, corner, part, corner. Both corners are on part 0 here, so it counts
    // as a one-part dimension; the next call joins parts 0 and 1.
    ASSERT_EQ(1, set.AddParallel(layout, 0, 0, 0, 4));
    ASSERT_EQ(1, set.AddParallel(layout, 0, 1, 1, 2));
    EXPECT_EQ(3, GroupCount(layout, Size3BL::kOnePart));
    EXPECT_EQ(1, GroupCount(layout, Size3BL::kSeveralParts));

    struct Case {
        // The item is the position in the group, which follows the order of the calls above. A
        // dimension between two parts has no single owner, hence part index -1.
        int group, item, kind, partIndex;
        P3 p1, p2;
    } cases[] = {
        {Size3BL::kOnePart, 1, 1, 0, {0, 0, 0}, {300, 0, 0}},
        {Size3BL::kOnePart, 2, 2, 0, {0, 0, 0}, {0, 0, 100}},
        {Size3BL::kSeveralParts, 0, 2, -1, {300, 0, 0}, {50, 40, 0}},
    };
    for (const auto& c : cases) {
        const Size3D* d = layout.GetSize3BL().GetGroup(c.group)->GetAt(c.item);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(c.kind, d->GetKind());
        EXPECT_EQ(c.partIndex, d->GetPartIndex());
        EXPECT_TRUE(d->GetPoint1().IsNear(c.p1, 1e-9)) << c.kind << " " << c.item;
        EXPECT_TRUE(d->GetPoint2().IsNear(c.p2, 1e-9)) << c.kind << " " << c.item;
    }
    // The calculation is checked apart from the table because it is judged by its text position:
    // half of 300 x 200 x 100.
    const Size3D* calc = layout.GetSize3BL().GetGroup(Size3BL::kOnePart)->GetAt(0);
    EXPECT_EQ(0, calc->GetKind());
    EXPECT_TRUE(calc->GetTextPos().IsNear({150, 100, 50}, 1e-9)) << "at the centre of the part's box";
}

TEST_F(Size3CreateTest, ToggleSiteDimensionsMakesTheEightEdgesThenRemovesThem)
{
    BlockLay layout = TwoBoxes();
    layout.MakeSiteGeometry();
    Size3BL& set = layout.GetSize3BL();
    ASSERT_EQ(1, set.ToggleSiteDimensions(layout));
    // Must hold before the loop, which reads eight items by position.
    ASSERT_EQ(8, GroupCount(layout, Size3BL::kSite));
    struct Case {
        // Site corners are numbered 0..3 at the bottom and 4..7 at the top, so an upright runs
        // from k to k + 4. The four bottom edges show in plan, the uprights in front or side, and
        // the top edges get no dimension.
        int from, to;
        int external, plan, front, side;
        double length;
    } cases[] = {
        // Filed 1st, 3rd, 4th, 2nd, then 5th to 8th.
        {0, 1, 1, 1, 0, 0, 1000}, {2, 3, 1, 1, 0, 0, 1000}, {3, 0, 1, 1, 0, 0, 600}, {1, 2, 1, 1, 0, 0, 600},
        {0, 4, 0, 0, 0, 1, 200},  {1, 5, 0, 0, 1, 0, 200},  {2, 6, 1, 0, 0, 1, 200}, {3, 7, 1, 0, 1, 0, 200},
    };
    for (int k = 0; k < 8; ++k) {
        const auto& c = cases[k];
        const Size3D* d = set.GetGroup(Size3BL::kSite)->GetAt(k);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(3, d->GetKind()) << k;
        // Both ends are corners of the site, not of a part.
        EXPECT_EQ(-1, d->GetPart1()) << k;
        EXPECT_EQ(-1, d->GetPart2()) << k;
        EXPECT_EQ(c.from, d->GetPoint1Number()) << k;
        EXPECT_EQ(c.to, d->GetPoint2Number()) << k;
        EXPECT_EQ(c.external, d->GetExternal()) << k;
        EXPECT_EQ(c.plan, d->GetPlan()) << k;
        EXPECT_EQ(c.front, d->GetFront()) << k;
        EXPECT_EQ(c.side, d->GetSide()) << k;
        EXPECT_NEAR(c.length, d->GetPoint1().Distance(d->GetPoint2()), 1e-9) << k;
    }
    // Removing also returns 1, so only the count tells the two directions apart.
    EXPECT_EQ(1, set.ToggleSiteDimensions(layout));
    EXPECT_EQ(0, GroupCount(layout, Size3BL::kSite)) << "the second toggle removes them";
    EXPECT_EQ(0, layout.CountSize3());
}

TEST_F(Size3CreateTest, TheSecondUnitCandidateIsThePartsUnit)
{
    // "単位種別" -300 picks the second candidate when it is a unit.
    Size3Settings settings;
    settings.Int(L"単位種別", -300);
    BlockLay layout = TwoBoxes();
    // Part 2 shares centimetres with part 1, while part 0 is in millimetres.
    layout.AddPart(Box(10, 10, 10, kLenCm));
    Size3BL& set = layout.GetSize3BL();
    set.AddCalculation(layout, 1);
    set.AddLineDimension(layout, 0, 0, 1);
    // Parts 1 and 2 agree on centimetres; the next call pairs part 1 with part 0, whose units
    // differ, so the layout's part unit decides.
    set.AddParallel(layout, 1, 0, 2, 1);
    set.AddParallel(layout, 1, 0, 0, 1);
    struct Case {
        const char* name;
        int group, item, unit;
    } cases[] = {
        {"calculation: its part's unit", Size3BL::kOnePart, 0, kLenCm},
        {"line: its part's unit", Size3BL::kOnePart, 1, kLenMm},
        {"parallel between parts of one unit: that unit", Size3BL::kSeveralParts, 0, kLenCm},
        {"parallel between units 2 and 3: the layout's part unit", Size3BL::kSeveralParts, 1, kLenMm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.unit, set.GetGroup(c.group)->GetAt(c.item)->GetUnit()) << c.name;
}
