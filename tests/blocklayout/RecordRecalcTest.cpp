/*
 * Recalculates join points and dimensions against a fake layout whose known points come from a
 * small map. A found point replaces the stored one, even when it lies at the origin, and a point
 * the layout lacks leaves the stored one as it was. Formulas are worked out with a calculator that
 * knows W, and dimension texts must follow from the points that result.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "blocklayout/VertBL.h"
#include "calc/VarCnv.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kNone = 0x7FFF;

// Points a fake layout knows: (part, point) to position.
using KnownPoints = std::map<std::pair<int, int>, P3>;

// The map is captured by value, so the returned function stays usable after the caller's map is
// gone. On a miss it returns false and leaves out untouched; success is told by the return value
// alone, which is what lets a found origin differ from a point that is missing.
LayoutPointLookup Lookup(const KnownPoints& known)
{
    return [known](int part, int point, P3& out) {
        const auto it = known.find({part, point});
        if (it == known.end())
            return false;
        out = it->second;
        return true;
    };
}

class RecordRecalcTest : public SettingsFixture {};

} // namespace

TEST_F(RecordRecalcTest, JoinPointsTakeFoundPositionsAndKeepTheOthers)
{
    // Part 0 has point 1 at the origin (a real corner); part 3 and point 9
    // of part 0 do not exist.
    const KnownPoints known = {{{0, 1}, P3(0, 0, 0)}, {{-1, 2}, P3(7, 8, 9)}};
    // The stored position differs from both known points, so each check shows whether a value was
    // taken or kept.
    const P3 stored(5, 5, 5);
    VertBL list;
    auto v = std::make_unique<VertS1>();
    v->SetEnd11(0, 1);
    v->SetEnd12(3, 1);
    v->SetEnd21(0, 9);
    v->SetEnd22(-1, 2);
    v->SetPositions1(stored);
    v->SetPositions2(stored);
    v->SetMove1X(L"W/2", 0);
    v->SetMove2Z(L"-W", 0);
    v->SetRotate1Y(L"30", 0);
    // The empty entry takes index 0, which is why the join point is fetched with GetAt(1) below.
    // Recalc must pass over it and still return 1.
    list.Add(nullptr);
    list.Add(std::move(v));
    VarCnv calc;
    // With W at 100, W/2 gives 50, -W gives -100 and the plain 30 stays 30.
    calc.Reg(L"W", 100, 0);
    EXPECT_EQ(1, list.Recalc(calc, Lookup(known)));

    const VertS1& p = *list.GetAt(1);
    EXPECT_EQ(P3(0, 0, 0), p.GetPosition11()) << "a point found at the origin is taken";
    EXPECT_EQ(stored, p.GetPosition12()) << "missing part";
    EXPECT_EQ(stored, p.GetPosition21()) << "missing vertex";
    EXPECT_EQ(P3(7, 8, 9), p.GetPosition22()) << "the drawing geometry";
    EXPECT_EQ(P3(50, 0, 0), p.GetMove1());
    EXPECT_EQ(P3(0, 0, -100), p.GetMove2());
    EXPECT_EQ(P3(0, 30, 0), p.GetRotate1());
    // The formula text must outlive the calculation, or a later change of W could not be worked
    // out again.
    EXPECT_EQ(CString(L"W/2"), p.GetMoveFormula1X());
    EXPECT_GT(const_cast<VertS1&>(p).GetDisplayParts().GetVertexCount(), 0);
}

TEST_F(RecordRecalcTest, DimensionsTakeFoundPointsAndKeepStoredOnesForMissingPoints)
{
    struct Case {
        const char* what;
        int kind;
        int part1, number1, part2, number2;
        P3 expected1, expected2;
    };
    const P3 stored1(1, 2, 3);
    const P3 stored2(4, 2, 3);
    // The drawing geometry (part -1) has corners 0 at the origin and 1.
    const KnownPoints known = {{{-1, 0}, P3(0, 0, 0)}, {{-1, 1}, P3(1000, 0, 0)}};
    // The mixed case has one end in part 7, which the layout does not know, and one at a known
    // corner. Each end is therefore decided by itself: the first stays at (1, 2, 3) while the
    // second moves to (1000, 0, 0).
    const Case cases[] = {
        {"site corners, one at the origin", 3, -1, 0, -1, 1, P3(0, 0, 0), P3(1000, 0, 0)},
        {"corners the geometry lacks", 3, -1, 4, -1, 5, stored1, stored2},
        {"a part beyond the placed parts", 1, 7, 0, -1, 1, stored1, P3(1000, 0, 0)},
    };
    for (const Case& c : cases) {
        Size3BL set;
        std::unique_ptr<Size3D> d(NewSize3DOfKind(c.kind));
        d->SetRef1(c.part1, c.number1);
        d->SetRef2(c.part2, c.number2);
        d->SetPoint1(stored1);
        d->SetPoint2(stored2);
        Size3Layout layout;
        layout.partBox = Box3{P3(0, 0, 0), P3(1000, 600, 200)};
        layout.find = Lookup(known);
        // No part is available here, so points can come from the find function or from the stored
        // values.
        layout.part = [](int) { return nullptr; };
        EXPECT_EQ(1, set.Refresh(layout, *d)) << c.what;
        EXPECT_EQ(c.expected1, d->GetPoint1()) << c.what;
        EXPECT_EQ(c.expected2, d->GetPoint2()) << c.what;
        // The length is taken between the points expected after the refresh: 1000 in the first
        // case, and 3 in the second, from (1, 2, 3) to (4, 2, 3).
        const double length = c.expected1.Distance(c.expected2);
        // Kind 3 is formatted as a site length and the other kind as an ordinary one. The unit is
        // asked of the dimension itself, so the expected text holds whatever unit it was made
        // with.
        const CString text = c.kind == 3 ? FormatSiteLength(kNone, length, d->GetUnit(), kNone)
                                         : FormatSize3Length(kNone, length, d->GetUnit(), d->GetUnit());
        EXPECT_EQ(text, d->GetText()) << c.what;
    }
}
