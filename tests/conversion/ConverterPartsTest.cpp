// The converters' parts lists: resets, copies, the product unit, and the
// trimming of extents to whole thousandths.
#include <gtest/gtest.h>

#include <limits>

#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_CTVK.h"
#include "conversion/PartsA_To.h"

namespace {

Parts1 Box(const P3& a, const P3& b)
{
    Parts1 p;
    p.AddLine(a, b);
    return p;
}

} // namespace

// A model moved in is the model copied in, part for part (the part line,
// every list, the draw switches, the display mode and the eye), and the
// source keeps only empty parts.
TEST(ConverterParts, ModelMovedInIsTheModelCopiedIn)
{
    PartsA source;
    source.SetName(L"model");
    for (int i = 0; i < 3; ++i) {
        Parts1 part = Box({0, 0, double(i)}, {1, 2, 3});
        P3A triangle;
        for (const P3& p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, double(i)}})
            triangle.Add(p);
        part.AddFace(triangle, i);
        part.SetName(i == 1 ? L"second" : L"part");
        part.SetPenColor(COLORREF(0x102030 * (i + 1)));
        part.m_draw[Parts::kDrawLines] = i % 2;
        part.m_displayMode = i;
        part.m_viewEye = EyeV::EyeV_Preset('R');
        source.Add(part);
    }
    PartsA_C3D copied, moved;
    for (PartsA_C3D* target : {&copied, &moved})
        target->Add(Box({5, 5, 5}, {6, 6, 6}));
    copied = source;
    PartsA taken(source);
    moved = std::move(taken);
    ASSERT_EQ(moved.GetCount(), 3);
    EXPECT_EQ(moved.GetName(), L"model");
    for (int i = 0; i < 3; ++i) {
        const Parts1 a = copied.GetAt(i), b = moved.GetAt(i);
        EXPECT_EQ(a.ToText(), b.ToText()) << i;
        EXPECT_EQ(a.m_draw[Parts::kDrawLines], b.m_draw[Parts::kDrawLines]);
        EXPECT_EQ(a.m_displayMode, b.m_displayMode);
        EXPECT_EQ(a.m_viewEye.m_code, b.m_viewEye.m_code);
        EXPECT_EQ(0, taken.GetAt(i).GetVertexCount());
    }
}

TEST(ConverterParts, ResetsAndCopies)
{
    PartsA_C3M m;
    EXPECT_EQ(PartsA_C3M::kNoUnit, m.GetUnit());
    m.SetUnit(2);
    m.Add(Box({0, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(m.RemoveAll());
    EXPECT_EQ(0, m.GetCount());
    EXPECT_EQ(PartsA_C3M::kNoUnit, m.GetUnit());

    // Assignment copies the parts but not the unit.
    PartsA_C3M source;
    source.SetUnit(3);
    source.Add(Box({0, 0, 0}, {1, 1, 1}));
    source.Add(Box({0, 0, 0}, {2, 2, 2}));
    PartsA_C3M target;
    target.SetUnit(2);
    target.Add(Box({5, 5, 5}, {6, 6, 6}));
    target = source;
    EXPECT_EQ(2, target.GetCount());
    EXPECT_EQ(PartsA_C3M::kNoUnit, target.GetUnit());

    PartsA_C3D d;
    d.Add(Box({5, 5, 5}, {6, 6, 6}));
    d = static_cast<const PartsA&>(source);
    EXPECT_EQ(2, d.GetCount());
    d = d;
    EXPECT_EQ(2, d.GetCount());

    PartsA_CTVK t;
    t = static_cast<const PartsA&>(source);
    EXPECT_EQ(2, t.GetCount());
    PartsA_To to;
    to.Add(Box({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(1, PartsA_To(to).GetCount());
}

TEST(ConverterParts, TrimFactors)
{
    const struct {
        double d;
        double factor;
    } cases[] = {
        {12.3456789, 12.345 / 12.3456789},
        {0.0, 1.0},
        {5e-8, 1.0},
        {12.345, 1.0},
        {1.0, 1.0},
        // Under one thousandth the axis keeps its size instead of flattening.
        {0.0005, 1.0},
        // In exponent form the thousandths are counted numerically.
        {2e12, 1.0},
        {1.5e13, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.factor, PartsA_CTVK::TrimFactor(c.d), 1e-12) << c.d;
    EXPECT_EQ(1.0, PartsA_CTVK::TrimFactor(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ConverterParts, TrimExtentsCutsEachAxisToThousandths)
{
    PartsA_CTVK t;
    t.Add(Box({1, 0, 0}, {13.3456789, 2.0005, 0}));
    EXPECT_EQ(1, t.TrimExtents());
    const Box3 box = t.GetExtent();
    EXPECT_NEAR(12.345, box.max.x - box.min.x, 1e-9);
    EXPECT_NEAR(2.0, box.max.y - box.min.y, 1e-9);
    EXPECT_EQ(0.0, box.max.z - box.min.z);
}
