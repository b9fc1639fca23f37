/*
 * Checks the layout as a document: its fence and stored eyes, point lookup by index and by
 * position, totals over the valid parts, and price updates on several threads. The tests build a
 * small layout from a fence and a few parts, call one operation and read the result back through
 * the layout's getters. A part index of -1 stands for the site in the point lookups.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include "blocklayout/BlockLay.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"
#include "tests/common/ThreadCount.h"

using layouttest::Part;

namespace {

class LayoutDocTest : public SettingsFixture {};

FenceBL FenceWithPartSize(double w, double d, double h)
{
    FenceBL fence;
    fence.SetSizeWDH(w, d, h);
    return fence;
}

} // namespace

// The eyes are read after the first fence is set, so only the second change counts. The box
// diagonal grows from about 1183.2 to 2366.4, a ratio of 2, and both the position and the centre
// of the eye must follow it.
TEST_F(LayoutDocTest, SetFenceBLScalesEyesByTheDiagonalRatio)
{
    BlockLay layout;
    layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
    const EyeV before = layout.GetEye(3);
    layout.SetFenceBL(FenceWithPartSize(2000, 1200, 400));
    const EyeV after = layout.GetEye(3);
    EXPECT_TRUE((before.m_pos * 2.0).IsNear(after.m_pos, 1e-9));
    EXPECT_TRUE((before.m_center * 2.0).IsNear(after.m_center, 1e-9));
}

// A zero box has a zero diagonal, so scaling by new over old would give 0/0 for the second fence
// and 1000/0 for the third. The eyes must stay as they are in both steps.
TEST_F(LayoutDocTest, ZeroPartBoxLeavesTheEyesFinite)
{
    BlockLay layout;
    layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
    const EyeV unit = layout.GetEye(0);
    layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
    layout.SetFenceBL(FenceWithPartSize(1000, 0, 0));
    for (int i = 0; i < 10; ++i) {
        const EyeV e = layout.GetEye(i);
        EXPECT_TRUE(std::isfinite(e.m_pos.x) && std::isfinite(e.m_pos.y) && std::isfinite(e.m_pos.z)) << i;
    }
    EXPECT_TRUE(unit.m_pos.IsNear(layout.GetEye(0).m_pos, 1e-12)) << "no ratio from a zero old box";
}

TEST_F(LayoutDocTest, ClearKeepsFenceAndEyes)
{
    BlockLay layout;
    layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
    layout.AddPart(Part({{1, 2, 3}}));
    const EyeV eye = layout.GetEye(1);
    layout.Clear();
    EXPECT_EQ(0, layout.GetPartCount());
    EXPECT_TRUE(eye.m_pos.IsNear(layout.GetEye(1).m_pos, 1e-12));
    EXPECT_EQ(1000.0, layout.GetFenceBL().GetPartBox().max.x);
}

// GetPointPos answers a missing point of an existing part, or of the site, with the origin and an
// unknown part with (-100, -100, -100). The origin can also be a real corner, so only the result
// of FindPointPos tells found from missing.
TEST_F(LayoutDocTest, PointPositions)
{
    BlockLay layout;
    layout.AddPart(Part({{0, 0, 0}, {5, 6, 7}}));
    layout.GetSiteParts().AddPoint({1, 1, 1});
    struct Case {
        int part, point;
        P3 pos;
        bool found;
    };
    const Case cases[] = {
        {0, 1, {5, 6, 7}, true},
        {0, 0, {0, 0, 0}, true}, // a real corner at the origin is found
        {0, 2, {0, 0, 0}, false},
        {-1, 0, {1, 1, 1}, true},
        {-1, 1, {0, 0, 0}, false},
        {1, 0, {-100, -100, -100}, false},
        {0, -1, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.pos.IsNear(layout.GetPointPos(c.part, c.point), 1e-12)) << c.part << "," << c.point;
        // The start value 42 shows that FindPointPos leaves the output untouched when it finds
        // nothing.
        P3 out{42, 42, 42};
        EXPECT_EQ(c.found, layout.FindPointPos(c.part, c.point, out)) << c.part << "," << c.point;
        EXPECT_TRUE((c.found ? c.pos : P3{42, 42, 42}).IsNear(out, 1e-12)) << c.part << "," << c.point;
    }
}

TEST_F(LayoutDocTest, FindVertexAtPartsThenSite)
{
    BlockLay layout;
    layout.AddPart(Part({{0, 0, 0}, {5, 6, 7}}));
    layout.GetSiteParts().AddPoint({9, 9, 9});
    int part = 0, vertex = 0;
    // The point lies 1e-8 off the corner and still has to match, so the comparison works with a
    // tolerance.
    EXPECT_TRUE(layout.FindVertexAt({5, 6, 7 + 1e-8}, &part, &vertex));
    EXPECT_EQ(0, part);
    EXPECT_EQ(1, vertex);
    EXPECT_TRUE(layout.FindVertexAt({9, 9, 9}, &part, &vertex));
    EXPECT_EQ(-1, part);
    EXPECT_EQ(0, vertex);
    // A miss writes -2 to both outputs, because -1 already means the site.
    EXPECT_FALSE(layout.FindVertexAt({4, 4, 4}, &part, &vertex));
    EXPECT_EQ(-2, part);
    EXPECT_EQ(-2, vertex);
}

TEST_F(LayoutDocTest, TotalsSkipInvalidParts)
{
    BlockLay layout;
    EXPECT_EQ(0, layout.TotalCost());
    auto a = Part({{0, 0, 0}});
    a->CostAmount = 100;
    a->PriceAmount = 150;
    auto b = Part({{0, 0, 0}});
    b->CostAmount = 7;
    // Colour 255 makes the part invalid, so its cost of 7 stays out of the total: 100, not 107.
    // The empty slot is skipped as well, which leaves one valid part out of three slots.
    b->Color = 255;
    layout.AddPart(std::move(a));
    layout.AddPart(std::move(b));
    layout.AddPart(nullptr);
    EXPECT_EQ(100, layout.TotalCost());
    EXPECT_EQ(150, layout.TotalEstimate());
    EXPECT_EQ(1, layout.CountValidParts());
}

TEST_F(LayoutDocTest, NewAndEmpty)
{
    BlockLay layout;
    EXPECT_TRUE(layout.IsNewAndEmpty());
    layout.AddPart(Part({{0, 0, 0}}));
    EXPECT_FALSE(layout.IsNewAndEmpty());
}

TEST_F(LayoutDocTest, FitSiteToParts)
{
    BlockLay layout;
    layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
    EXPECT_EQ(0, layout.FitSiteToParts(0)) << "zero part box";
    layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
    layout.FitSiteToParts(1);
    // Without parts: x and y of the part box kept, z from the parts (0).
    EXPECT_TRUE(P3(1000, 600, 0).IsNear(layout.GetFenceBL().GetSizeWDH(), 1e-12));
}

TEST_F(LayoutDocTest, UpdatePricesSameWithOneAndEightThreads)
{
    auto build = [] {
        BlockLay layout;
        for (int i = 0; i < 64; ++i) {
            auto p = Part({{double(i), 0, 0}});
            p->SetCutFormula(L"2", 0, 0, 2);
            layout.AddPart(std::move(p));
        }
        return layout;
    };
    BlockLay one = build(), eight = build();
    // omp_set_num_threads outlasts the test, so the guard has to exist before the first call in
    // order to restore the earlier count.
    const ScopedThreadCount restoreThreads;
    omp_set_num_threads(1);
    one.UpdatePrices();
    omp_set_num_threads(8);
    eight.UpdatePrices();
    // Comparing whole CSV rows covers every value a row exports, not just the price.
    for (int i = 0; i < one.GetPartCount(); ++i)
        EXPECT_EQ(one.GetPart(i)->ExportCsvRow(), eight.GetPart(i)->ExportCsvRow()) << i;
}
