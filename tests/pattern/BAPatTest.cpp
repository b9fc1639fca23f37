// The placed pattern: defaults, copy and assignment of the layers, reset,
// clearing the placed layers, the placement transform and the search for a
// bridge edge of an outline.
#include <gtest/gtest.h>

#include <random>

#include "pattern/BAPat.h"
#include "tests/pattern/BridgeReference.h"

namespace {

Parts OnePoint(const P3& p)
{
    Parts parts;
    parts.AddVertex(p);
    return parts;
}

// Fills every layer pair with one point each.
void FillLayers(BAPat& b)
{
    for (int k = 0; k < BAPat::kLayerKinds; ++k) {
        // The x coordinate tells the layer kind and y tells the unplaced copy, 0, from the placed
        // one, 1, so a mixed-up layer can be recognised by its point.
        b.GetLayer(BAPat::Layer(k)) = OnePoint({double(k), 0, 0});
        b.GetPlacedLayer(BAPat::Layer(k)) = OnePoint({double(k), 1, 0});
    }
}

int Count(const Parts& p)
{
    return p.GetVertexCount();
}

P3A Outline(std::initializer_list<P3> points)
{
    P3A a;
    for (const P3& p : points)
        a.Add(p);
    return a;
}

} // namespace

TEST(BAPat, Defaults)
{
    const BAPat b;
    EXPECT_EQ(0x7FFF, b.GetUnit());
    EXPECT_EQ(0, b.GetKind());
    EXPECT_TRUE(b.IsMaPat());
    EXPECT_EQ(CString(), b.GetName());
    EXPECT_EQ(CString(), b.GetTitle());
    EXPECT_EQ(P3(), b.GetBox().max);
    EXPECT_EQ(P3(), b.GetRotation());
    EXPECT_EQ(0, b.GetMirror()[2]);
    EXPECT_FALSE(b.NeedsFormat2007());
}

TEST(BAPat, CopyKeepsThePlacedBodyAndBoxOnly)
{
    BAPat a;
    a.SetLoaded(1, 2, L"1234");
    a.SetTitle(L"t");
    a.SetRotation({10, 20, 30});
    a.SetMirror({1, 0, 1});
    a.SetPosition({1, 2, 3});
    a.GetMaPat().SetPartName(L"part");
    a.GetPat().SetFormulaText(L"A*B");
    FillLayers(a);

    const BAPat copy(a);
    EXPECT_EQ(1, copy.GetKind());
    EXPECT_EQ(2, copy.GetUnit());
    EXPECT_EQ(CString(L"1234"), copy.GetName());
    EXPECT_EQ(CString(L"t"), copy.GetTitle());
    EXPECT_EQ(P3(10, 20, 30), copy.GetRotation());
    EXPECT_EQ(1, copy.GetMirror()[2]);
    EXPECT_EQ(P3(1, 2, 3), copy.GetPosition());
    EXPECT_EQ(CString(L"part"), copy.GetMaPat().GetPartName());
    EXPECT_EQ(CString(L"A*B"), copy.GetPat().GetFormulaText());
    EXPECT_EQ(1, Count(copy.GetLayer(BAPat::kBody)));
    EXPECT_EQ(1, Count(copy.GetPlacedLayer(BAPat::kBody)));
    // The other layers come out empty in both forms although the source has a point in each of
    // them.
    for (BAPat::Layer k : {BAPat::kFaceEdge, BAPat::kSizeLine, BAPat::kJoint}) {
        EXPECT_EQ(0, Count(copy.GetLayer(k))) << k;
        EXPECT_EQ(0, Count(copy.GetPlacedLayer(k))) << k;
    }

    // Assignment keeps the target's other layers.
    BAPat target;
    // The source has its own point in this layer, with y = 1. Finding (5,5,5) after the assignment
    // shows that the layer was left alone, not overwritten or emptied.
    target.GetPlacedLayer(BAPat::kJoint) = OnePoint({5, 5, 5});
    target = a;
    EXPECT_EQ(1, Count(target.GetPlacedLayer(BAPat::kJoint)));
    EXPECT_EQ(P3(5, 5, 5), target.GetPlacedLayer(BAPat::kJoint).GetVertex(0));
    EXPECT_EQ(1, Count(target.GetPlacedLayer(BAPat::kBody)));
}

TEST(BAPat, ResetKeepsUnitTitleAndPlacement)
{
    BAPat b;
    b.SetLoaded(1, 3, L"x");
    b.SetTitle(L"title");
    b.SetOffset({1, 1, 1});
    b.GetMaPat().SetPartName(L"p");
    b.GetPat().SetFormulaText(L"F");
    FillLayers(b);
    // The loaded state goes, that is the kind, name, both inner patterns and every layer, while
    // the unit and the user's title and placement stay.
    EXPECT_EQ(1, b.Reset());
    EXPECT_EQ(3, b.GetUnit());
    EXPECT_EQ(CString(L"title"), b.GetTitle());
    EXPECT_EQ(P3(1, 1, 1), b.GetOffset());
    EXPECT_EQ(0, b.GetKind());
    EXPECT_EQ(CString(), b.GetName());
    EXPECT_EQ(CString(), b.GetMaPat().GetPartName());
    EXPECT_EQ(CString(), b.GetPat().GetFormulaText());
    for (int k = 0; k < BAPat::kLayerKinds; ++k) {
        EXPECT_EQ(0, Count(b.GetLayer(BAPat::Layer(k))));
        EXPECT_EQ(0, Count(b.GetPlacedLayer(BAPat::Layer(k))));
    }
}

TEST(BAPat, PatternUnitOfALegacyPatternIsBu)
{
    BAPat b;
    b.GetMaPat().SetUnit(2);
    EXPECT_EQ(2, b.GetPatternUnit());
    // Kind 1 makes the pattern a legacy one, whose pattern unit is 5 whatever unit it was loaded
    // with, here 2.
    b.SetLoaded(1, 2, L"0123");
    EXPECT_EQ(5, b.GetPatternUnit());
    EXPECT_FALSE(b.IsMaPat());
}

// The size lines are placed layers like the others: they follow a change
// of placement too.
TEST(BAPat, ClearPlacedPartsEmptiesEveryPlacedLayer)
{
    BAPat b;
    FillLayers(b);
    // The unplaced layers keep their point, so the placed ones can be made from them again.
    EXPECT_EQ(1, b.ClearPlacedParts());
    for (int k = 0; k < BAPat::kLayerKinds; ++k) {
        EXPECT_EQ(1, Count(b.GetLayer(BAPat::Layer(k)))) << k;
        EXPECT_EQ(0, Count(b.GetPlacedLayer(BAPat::Layer(k)))) << k;
    }
}

TEST(BAPat, PlaceRotatesThenMirrorsThenMoves)
{
    BAPat b;
    // BAPat takes degrees, while Parts::Rotate below takes radians, hence pi / 2 there.
    b.SetRotation({0, 0, 90});
    b.SetMirror({1, 0, 0});
    b.SetPosition({10, 0, 0});
    b.SetOffset({0, 20, 0});
    b.SetOrigin({1, 1, 1});
    Parts placed = OnePoint({1, 2, 0});
    EXPECT_TRUE(b.Place(placed));

    // Turning about Z and mirroring in X do not commute: the order shows.
    Parts expected = OnePoint({1, 2, 0});
    expected.Rotate({0, 0, 3.141592653589793 / 2});
    expected.Mirror(1, 0, 0);
    // The shift is position plus offset minus origin: 10 + 0 - 1 = 9, 0 + 20 - 1 = 19 and 0 + 0 -
    // 1 = -1.
    expected.Move({9, 19, -1});
    Parts otherOrder = OnePoint({1, 2, 0});
    otherOrder.Mirror(1, 0, 0);
    otherOrder.Rotate({0, 0, 3.141592653589793 / 2});
    otherOrder.Move({9, 19, -1});
    // Exact equality is meant: Place has to do the same steps with the same numbers as the calls
    // above.
    EXPECT_EQ(expected.GetVertex(0), placed.GetVertex(0));
    EXPECT_FALSE(otherOrder.GetVertex(0) == placed.GetVertex(0));
    EXPECT_NEAR(-1.0, placed.GetVertex(0).z, 1e-12);

    // The list transform does the same.
    PartsA list;
    Parts1 one;
    one.AddVertex({1, 2, 0});
    list.Add(one);
    b.Place(list);
    EXPECT_EQ(expected.GetVertex(0), list.GetAt(0).GetVertex(0));
}

TEST(BAPat, StartAfterBridge)
{
    // A square with a square hole joined by the bridge (2,0)-(2,1), walked
    // in and out.
    const P3A bridged = Outline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {2, 1, 0}, {2, 0, 0},
                                 {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    EXPECT_EQ(1, BAPat::FindBridge(bridged));

    const struct {
        const char* what;
        int planar;
        int repeatedStart;
        bool rotated;
    } guards[] = {
        {"planar, no repeated start", 1, 0, true},
        {"not planar", 0, 0, false},
        {"repeated start", 1, 1, false},
    };
    for (const auto& g : guards) {
        P3A points = bridged;
        Pgon pgon(points);
        // Both flags are set by hand, so each guard is tested on the same outline whatever the
        // constructor made of it.
        pgon.m_planar = g.planar;
        pgon.m_repeatedStart = g.repeatedStart;
        // The result is 1 whether or not the list turns, so only the points tell the two outcomes
        // apart.
        EXPECT_EQ(1, BAPat::StartAfterBridge(points, pgon));
        if (g.rotated) {
            // The list begins with the old point 2, the old 0 and 1 at its end.
            EXPECT_EQ(P3(2, 1, 0), points.GetAt(0)) << g.what;
            // Turning by two places in a list of ten moves old point 0 to index 8 and old point 1
            // to index 9. The polygon's own copy has to turn along with the list.
            EXPECT_EQ(P3(0, 0, 0), points.GetAt(8)) << g.what;
            EXPECT_EQ(P3(2, 0, 0), points.GetAt(9)) << g.what;
            EXPECT_EQ(10, pgon.m_points.GetSize());
            EXPECT_EQ(P3(2, 1, 0), pgon.m_points.GetAt(0));
        } else {
            EXPECT_EQ(P3(0, 0, 0), points.GetAt(0)) << g.what;
        }
    }

    // The first edge is the bridge: nothing turns.
    P3A first = Outline({{2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 0}, {2, 0, 0}, {4, 0, 0}});
    Pgon pgon(first);
    pgon.m_planar = 1;
    BAPat::StartAfterBridge(first, pgon);
    EXPECT_EQ(P3(2, 0, 0), first.GetAt(0));
    // Negative zero equals zero.
    EXPECT_EQ(0, BAPat::FindBridge(Outline({{0, 0, 0}, {1, 0, 0}, {-0.0, 0, 0}})));
    // No edge is walked in both directions, so there is no bridge and the result is -1, as for an
    // empty outline.
    EXPECT_EQ(-1, BAPat::FindBridge(Outline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})));
    EXPECT_EQ(-1, BAPat::FindBridge(P3A()));
}

TEST(BAPat, BridgeSearchAgreesWithThePairSearch)
{
    // A fixed seed makes the rounds repeatable, so a reported round number leads back to the same
    // outline.
    std::mt19937 rng(121);
    for (int round = 0; round < 3000; ++round) {
        // Gives 0 to 13 points, so empty outlines and those too short for a bridge are covered
        // too.
        const int n = int(rng() % 14);
        P3A points;
        // Few distinct coordinates, so that repeated and reversed edges occur.
        for (int i = 0; i < n; ++i)
            points.Add({double(rng() % 3), double(rng() % 3), rng() % 5 == 0 ? -0.0 : 0.0});
        // StraightBridge is the plain reference search. Both have to return the same index, so
        // with several bridges they must also agree on which one to report.
        ASSERT_EQ(StraightBridge(points), BAPat::FindBridge(points)) << "round " << round;
    }
}
