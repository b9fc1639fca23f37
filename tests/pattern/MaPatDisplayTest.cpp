// The display geometry of a pattern: the point clean-up, the body of shown
// edges and reference points, face pieces, size labels, joint slabs, the
// per-component parts and their cache, face links of the face parts, and
// the writer's size of an unmeasured pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "pattern/BAPat.h"
#include "pattern/DisplayPieces.h"
#include "pattern/MaPat.h"
#include "system/StrToolsCS.h"
#include "tests/common/FaceMeshes.h"
#include "tests/pattern/DisplayPattern.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"

namespace {

using meshes::Poly;

// A unit square in z = 0 with its four corners.
struct Square {
    DisplayPattern d;
    int v[4];
    Square()
    {
        const P3 at[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i)
            v[i] = d.Vert(at[i]);
    }
};

} // namespace

TEST(PatternDisplay, RemoveRepeatedPointsDropsOnlyRepeatsOfThePointBefore)
{
    const P3 A(1, 2, 3), B(4, 5, 6);
    const P3 nearA(1, 2, 3 + 1e-12);
    struct Case {
        P3A in;
        bool result;
        P3A out;
    } cases[] = {
        {Poly({A, A, B, B, A}), true, Poly({A, B, A})},
        {Poly({A, nearA, A}), true, Poly({A, nearA, A})}, // exact test only
        {Poly({A}), false, Poly({A})},
        {Poly({}), false, Poly({})},
        {Poly({B, B, B}), true, Poly({B})},
    };
    for (auto& c : cases) {
        P3A points = c.in;
        EXPECT_EQ(c.result, RemoveRepeatedPoints(points));
        ASSERT_EQ(c.out.GetSize(), points.GetSize());
        for (int i = 0; i < points.GetSize(); ++i)
            EXPECT_EQ(c.out.GetAt(i), points.GetAt(i));
    }
}

TEST(PatternDisplay, BodyIsShownEdgesAndReferencePointsAndSetsTheBox)
{
    Square s;
    MaPat& p = s.d.p;
    s.d.Edge(0, 1, 'N');
    s.d.Edge(1, 2, 'h');
    s.d.Edge(2, 3, 'l');
    s.d.Edge(3, 0, 'e');
    s.d.Edge(0, 2, 'w');
    s.d.Edge(1, 3, 'a');
    s.d.Face({0, 1, 2, 3});
    p.SetRefVertexCount(2);
    const Parts body = p.GetDisplayParts();
    EXPECT_EQ(3, body.GetLineCount());
    EXPECT_EQ(2, body.GetPointCount());
    EXPECT_EQ(0, body.GetFaceCount());
    EXPECT_EQ(P3(0, 0, 0), body.GetPointPos(0));
    EXPECT_EQ(P3(1, 0, 0), body.GetPointPos(1));
    EXPECT_EQ(P3(1, 1, 0), p.GetBox().max);
    // Refresh builds it again from the evaluated pattern.
    EXPECT_EQ(1, p.Refresh());
    EXPECT_EQ(3, p.GetDisplayParts().GetLineCount());
    // Edge lines: hidden ones only with the all flag; a missing edge gives nothing.
    EXPECT_EQ(0, p.MakeEdgeLine(1, false).GetLineCount());
    EXPECT_EQ(1, p.MakeEdgeLine(1, true).GetLineCount());
    EXPECT_EQ(0, p.MakeEdgeLine(99, true).GetLineCount());
}

TEST(PatternDisplay, FacePiecesByShape)
{
    struct Case {
        std::vector<P3> corners;
        int faces;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 2},                 // a quad: two triangles
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, 3},      // concave pentagon
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},                            // collinear
        {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1},                 // repeat dropped
    };
    for (const auto& c : cases) {
        DisplayPattern d;
        std::vector<int> v;
        for (const P3& q : c.corners)
            v.push_back(d.Vert(q));
        d.Face(v);
        const Parts part = d.p.MakeFacePart(0, 7);
        EXPECT_EQ(c.faces, part.GetFaceCount()) << c.corners.size();
        // Every piece is convex: no corner of a piece turns the other way.
        for (int f = 0; f < part.GetFaceCount(); ++f)
            EXPECT_TRUE(Pgon(part.GetFacePolygon(f)).m_convex) << f;
    }
    DisplayPattern none;
    EXPECT_EQ(0, none.p.MakeFacePart(0, 0).GetVertexCount());
}

TEST(PatternDisplay, SizeLabelsMoveOffTheLineByATenthOfTheBoxCentre)
{
    // Box centre (3, 4, 0): d = 0.5.
    const Box3 box{P3(0, 0, 0), P3(6, 8, 0)};
    struct Case {
        P3 a, b, label;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, -0.5, 0}},  // +X: down
        {{2, 0, 0}, {0, 0, 0}, {1, 0.5, 0}},   // -X: up
        {{0, 2, 0}, {0, 0, 0}, {-0.5, 1, 0}},  // -Y: left
        {{0, 0, 2}, {0, 0, 0}, {-0.5, 0, 1}},  // -Z: left
        {{0, 0, 0}, {0, 2, 0}, {0.5, 1, 0}},   // +Y: right
        {{0, 0, 0}, {2, 2, 0}, {1.5, 1, 0}},   // slanted: right
    };
    for (const auto& c : cases) {
        DisplayPattern d;
        d.SizeLine(L"W", c.a, c.b);
        d.p.Relink();
        d.p.SetBox(box);
        const Parts label = d.p.MakeSizePart(0, false);
        ASSERT_EQ(1, label.GetText0Count());
        EXPECT_TRUE(label.GetText0Pos(0).IsNear(c.label)) << c.label.x << " " << c.label.y;
        EXPECT_EQ(0, label.GetLineCount());
        const Parts lines = d.p.MakeSizePart(0, true);
        ASSERT_EQ(3, lines.GetLineCount());
        EXPECT_TRUE(lines.GetLineStart(0).IsNear(c.a + (c.label - (c.a + c.b) * 0.5)));
    }
    // A box centred on the origin leaves the label at the midpoint.
    DisplayPattern d;
    d.SizeLine(L"W", P3(1, 0, 0), P3(-1, 0, 0));
    d.p.Relink();
    d.p.SetBox({P3(-2, -2, -2), P3(2, 2, 2)});
    EXPECT_EQ(P3(0, 0, 0), d.p.MakeSizePart(0, false).GetText0Pos(0));
}

TEST(PatternDisplay, SizeLineCountsOnlyInputSizes)
{
    DisplayPattern d;
    d.SizeLine(L"@len", P3(0, 0, 0), P3(1, 0, 0));
    d.SizeLine(L"W", P3(0, 0, 0), P3(0, 3, 0));
    d.SizeLine(L"@dep", P3(0, 0, 0), P3(0, 0, 1));
    d.p.Relink();
    P3 s, e;
    CString name;
    ASSERT_TRUE(d.p.GetSizeLine(0, s, e, name));
    EXPECT_EQ(CString(L"W"), name);
    EXPECT_EQ(P3(0, 3, 0), e);
    EXPECT_FALSE(d.p.GetSizeLine(1, s, e, name));
    EXPECT_EQ(1, d.p.MakeSizeParts().GetText0Count());
}

TEST(PatternDisplay, JointSlabsHaveTheJointsWidth)
{
    Square s;
    s.d.Face({0, 1, 2, 3});
    s.d.Joint(L"MH1", 0, {0});
    s.d.Joint(L"MH2", 0.25, {0});
    MaPat& p = s.d.p;
    p.Relink();
    // Width 0: nothing, unless the outline is asked for.
    EXPECT_EQ(0, p.MakeJointPart(0, false).GetVertexCount());
    EXPECT_EQ(1, p.MakeJointPart(0, true).GetFaceCount());
    // Two triangles, eight triangles of slab each, 0.25 deep behind the face.
    const Parts slab = p.MakeJointPart(1, false);
    EXPECT_EQ(16, slab.GetFaceCount());
    const Box3 e = slab.GetExtent();
    EXPECT_NEAR(-0.25, e.min.z, 1e-12);
    EXPECT_NEAR(0, e.max.z, 1e-12);
    EXPECT_EQ(0, p.MakeJointPart(2, false).GetVertexCount());
    EXPECT_EQ(16, p.MakeJointParts().GetFaceCount());
}

TEST(PatternDisplay, ComponentPartsAreBuiltOnceInComponentOrderBeforeTheBase)
{
    DisplayPattern d;
    d.Comp(L"lid", 0x0000FF);
    d.Comp(L"box", 0x00FF00, 1);
    const int a = d.Vert({0, 0, 0}, 0), b = d.Vert({1, 0, 0}, 0), c = d.Vert({0, 1, 0}, 0);
    const int e = d.Vert({0, 0, 5}, 1), f = d.Vert({1, 0, 5}, 1), g = d.Vert({0, 1, 5}, 1);
    const int h = d.Vert({0, 0, 9}), i = d.Vert({1, 0, 9}), j = d.Vert({0, 1, 9});
    d.Face({a, b, c}, 0);
    d.Face({e, f, g}, 1);
    d.Face({h, i, j}, -1);
    MaPat& p = d.p;
    p.Relink();
    const PartsA list = p.MakePartsA();
    ASSERT_EQ(3, list.GetSize());
    EXPECT_EQ(CString(L"lid"), list.GetAt(0).GetName());
    EXPECT_EQ(COLORREF(0x0000FF), list.GetAt(0).GetPenColor());
    EXPECT_EQ(0, list.GetAt(0).m_type);
    EXPECT_EQ(CString(L"box"), list.GetAt(1).GetName());
    EXPECT_EQ(1, list.GetAt(1).m_type);
    EXPECT_EQ(5.0, list.GetAt(1).GetExtent().min.z);
    EXPECT_EQ(9.0, list.GetAt(2).GetExtent().min.z);
    // Components also carry their vertices as second points.
    EXPECT_EQ(3, list.GetAt(0).GetPoint2Count());
    // Cached: the same part again, even after the records change.
    p.GetVert(a)->SetPosition({0, 0, -3});
    EXPECT_EQ(0.0, p.MakeCompParts(0).GetExtent().min.z);
    EXPECT_EQ(9.0, p.MakeCompParts(-1).GetExtent().min.z);
    // An index past the components: empty, nothing cached.
    EXPECT_EQ(0, p.MakeCompParts(2).GetVertexCount());
    EXPECT_EQ(3, p.MakePartsA().GetSize());
    // Refresh empties the caches.
    p.Refresh();
    EXPECT_EQ(0.0, p.MakeCompParts(0).GetExtent().min.z);
}

TEST(PatternDisplay, WithoutComponentsTheListIsTheBasePartWhenThereIsOne)
{
    DisplayPattern empty;
    EXPECT_EQ(0, empty.p.MakePartsA().GetSize());
    Square s;
    s.d.Edge(0, 1, 'l');
    const PartsA list = s.d.p.MakePartsA();
    ASSERT_EQ(1, list.GetSize());
    // Base edges only of kind 'l' (with their line).
    EXPECT_EQ(1, list.GetAt(0).GetEdgeCount());
    EXPECT_EQ(1, list.GetAt(0).GetLineCount());
    EXPECT_EQ(4, list.GetAt(0).GetPoint2Count());
}

TEST(PatternDisplay, FacePartsLinkEdgesToTheGeneratedFaceAlongThem)
{
    // A concave pentagon (three pieces) beside a quad (two); their shared
    // side 1-2 runs 1 -> 2 in the pentagon and 2 -> 1 in the quad, where it
    // closes the second triangle of the fan from 1.
    DisplayPattern d;
    const int v0 = d.Vert({0, 0, 0}), v1 = d.Vert({4, 0, 0}), v2 = d.Vert({4, 4, 0}), v3 = d.Vert({2, 1, 0}),
              v4 = d.Vert({0, 4, 0}), v5 = d.Vert({6, 0, 0}), v6 = d.Vert({6, 4, 0});
    d.Face({v0, v1, v2, v3, v4});
    d.Face({v1, v5, v6, v2});
    d.Edge(v1, v2, 'N', 0, 1);
    d.Edge(v0, v1, 'N', 0, -1);
    d.Edge(v5, v6, 'N', 1, 7);
    MaPat& p = d.p;
    p.Relink();
    const Parts faces = p.MakePartsFace(false);
    ASSERT_EQ(5, faces.GetFaceCount());
    EXPECT_EQ(0, faces.GetEdgeCount());
    const Parts parts = p.MakePartsFace(true);
    ASSERT_EQ(3, parts.GetEdgeCount());
    const Edge1 shared = parts.GetEdge(0);
    // Each link names the generated face that runs the side its way.
    const auto runs = [&](int f, const P3& a, const P3& b) {
        const P3A piece = parts.GetFacePolygon(f);
        const int n = piece.GetSize();
        for (int k = 0; k < n; ++k)
            if (piece.GetAt(k) == a && piece.GetAt((k + 1) % n) == b)
                return true;
        return false;
    };
    EXPECT_LT(shared.m_face1, 3);
    EXPECT_TRUE(runs(shared.m_face1, P3(4, 0, 0), P3(4, 4, 0))) << shared.m_face1;
    EXPECT_GE(shared.m_face2, 3);
    EXPECT_TRUE(runs(shared.m_face2, P3(4, 4, 0), P3(4, 0, 0))) << shared.m_face2;
    // A face link below 0 or past the faces leaves that side unlinked (the
    // parts search the other side among their own faces).
    EXPECT_EQ(-1, parts.GetEdge(1).m_face2);
    EXPECT_EQ(-1, parts.GetEdge(2).m_face2);
}

TEST(PatternDisplay, WriterMeasuresAnUnmeasuredPatternOnACopy)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    Square s;
    s.d.Edge(0, 2, 'N');
    MaPat& p = s.d.p;
    CStringArray lines;
    ASSERT_EQ(1, p.ExportText(lines));
    CString all;
    JoinArrayCS(lines, all, L"\r\n");
    EXPECT_NE(-1, all.Find(L";部品の大きさ\r\n1 x 1 x 0 ")) << all.GetString();
    EXPECT_EQ(P3(), p.GetBox().max);
}

TEST(PatternDisplay, PlacedPatternModelBuildsThroughItsDisplayGeometry)
{
    Square s;
    s.d.Edge(0, 1, 'N');
    s.d.Edge(1, 2, 'e');
    s.d.Face({0, 1, 2, 3});
    s.d.SizeLine(L"W", P3(0, 0, 0), P3(1, 0, 0));
    s.d.p.SetRefVertexCount(4);
    BAPat b;
    b.GetMaPat().CopyFrom(s.d.p);
    b.GetMaPat().Relink();
    ASSERT_TRUE(b.IsMaPat());
    EXPECT_EQ(1, b.MakeLineParts().GetLineCount());
    EXPECT_EQ(4, b.MakeVertexParts().GetPointCount());
    EXPECT_EQ(2, b.MakeFacePart(0, 0).GetFaceCount());
    EXPECT_EQ(2, b.MakeFaceParts(true).GetEdgeCount());
    EXPECT_EQ(1, b.MakeSizeParts().GetText0Count());
    P3 a, e;
    CString name;
    EXPECT_TRUE(b.GetSizeLine(0, a, e, name));
    EXPECT_EQ(CString(L"W"), name);
    const Parts body = b.MakeParts();
    EXPECT_EQ(1, body.GetLineCount());
    EXPECT_EQ(4, body.GetPointCount());
}

namespace {

using Sides = std::vector<std::pair<int, int>>;

const Sides kAllSides = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

// A tetrahedron of component 0 as vertices 0 to 3 (variables 0 to 11) of a
// new pattern, with edges of the kind on the sides listed; a side without
// one is found by the component's edge making.
void AddTetra(DisplayPattern& d, const Sides& sides, char kind = 'w')
{
    d.Comp(L"t", 0);
    for (const P3& at : {P3(1, 1, 1), P3(3, 1, 1), P3(1, 4, 1), P3(1, 1, 6)})
        d.Vert(at, 0);
    for (const auto& f : {std::vector<int>{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})
        d.Face(f, 0);
    for (const auto& [a, b] : sides)
        d.Edge(a, b, kind, -1, -1, 0);
}

} // namespace

// The writer's size of an unmeasured pattern is the box its built copy
// would measure: shown edges by kind and component, reference points where
// the copy's relink puts them, and the edges the component parts make
// between face corners.
TEST(PatternDisplay, WriterMeasuresAsTheBuiltCopyWould)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    struct Case {
        const char* what;
        std::function<void(DisplayPattern&)> build;
    } cases[] = {
        {"no components: 'N', 'w' and 'l' shown, 'h', 'e' and 'a' not",
         [](DisplayPattern& d) {
             const int a = d.Vert({0, 0, 1}), b = d.Vert({2, 0, 1}), c = d.Vert({2, 3, 1}), e = d.Vert({0, 3, 1});
             const int top = d.Vert({1, 1, 4}), low = d.Vert({1, 1, -7});
             d.Edge(a, b, 'N');
             d.Edge(b, c, 'w');
             d.Edge(c, e, 'l');
             d.Edge(a, top, 'h');
             d.Edge(b, top, 'e');
             d.Edge(c, low, 'a');
             d.Face({a, b, c, e});
         }},
        {"no components: the reference points count",
         [](DisplayPattern& d) {
             d.Vert({5, 6, 7});
             d.Edge(d.Vert({0, 0, 1}), d.Vert({2, 3, 1}), 'N');
             d.p.SetRefVertexCount(1);
         }},
        {"no components: a vertex away from its variables, where relinked",
         [](DisplayPattern& d) {
             d.Edge(d.Vert({0, 0, 1}), d.Vert({2, 3, 1}), 'w');
             d.p.GetVarS(0)->SetValue(-4);
         }},
        {"components: every side shown", [](DisplayPattern& d) { AddTetra(d, kAllSides); }},
        {"components: one side shown, the others made from the faces",
         [](DisplayPattern& d) { AddTetra(d, {{0, 1}}); }},
        {"components: sides hidden, none made again",
         [](DisplayPattern& d) {
             AddTetra(d, kAllSides, 'a');
             d.Edge(0, 1, 'N', -1, -1, 0);
         }},
        {"components: base 'l' edges shown, base 'w' and unknown components not",
         [](DisplayPattern& d) {
             AddTetra(d, kAllSides);
             const int a = d.Vert({0, 0, 2}), b = d.Vert({5, 5, 2}), far = d.Vert({9, 9, 9});
             const int other = d.Vert({-5, -5, -5}, 7);
             d.Edge(a, b, 'l');
             d.Edge(a, far, 'w');
             d.Edge(b, other, 'w', -1, -1, 7);
         }},
        {"components: a reference vertex away from its variables, where relinked",
         [](DisplayPattern& d) {
             AddTetra(d, kAllSides);
             d.p.SetRefVertexCount(1);
             d.p.GetVarS(0)->SetValue(-4);
         }},
        {"components: the lines keep the stored place of a vertex away from its variables",
         [](DisplayPattern& d) {
             AddTetra(d, kAllSides);
             d.p.GetVarS(3 * 3 + 2)->SetValue(40);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayPattern d;
        c.build(d);
        const std::wstring built = BuiltSizeLine(d.p);
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(built, WrittenSizeLine(d.p));
    }
}

// The extent of the shown lines, taken from the edges, is the line parts'
// extent to the bit: hidden edges left out, the first of 0 and -0 kept on
// a tie, the zeroed box without lines, the parts' road with components.
TEST(PatternDisplay, LineExtentIsTheLinePartsExtentBitForBit)
{
    const auto sameBits = [](const Box3& a, const Box3& b) {
        const double x[6] = {a.min.x, a.min.y, a.min.z, a.max.x, a.max.y, a.max.z};
        const double y[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
        for (int k = 0; k < 6; ++k)
            if (!(x[k] == y[k] && std::signbit(x[k]) == std::signbit(y[k])))
                return false;
        return true;
    };
    struct Case {
        const char* name;
        std::function<void(DisplayPattern&)> build;
    } cases[] = {
        {"no edges", [](DisplayPattern& d) { d.Vert(P3(1, 2, 3)); }},
        {"hidden only",
         [](DisplayPattern& d) {
             d.Edge(d.Vert(P3(1, 2, 3)), d.Vert(P3(4, 5, 6)), 'e');
         }},
        {"shown and hidden",
         [](DisplayPattern& d) {
             const int a = d.Vert(P3(-1, 2, 3)), b = d.Vert(P3(4, -5, 6)), c = d.Vert(P3(90, 90, -90));
             d.Edge(a, b, 'N');
             d.Edge(b, c, 'e');
             d.Edge(b, a, 'w');
         }},
        {"minus zero first",
         [](DisplayPattern& d) {
             const int a = d.Vert(P3(-0.0, 0.0, -0.0)), b = d.Vert(P3(0.0, -0.0, 0.0));
             d.Edge(a, b, 'l');
             d.Edge(b, a, 'N');
         }},
        {"zero first",
         [](DisplayPattern& d) {
             const int a = d.Vert(P3(0.0, 0.0, 0.0)), b = d.Vert(P3(-0.0, -0.0, -0.0));
             d.Edge(a, b, 'w');
         }},
        {"a missing end",
         [](DisplayPattern& d) {
             const int a = d.Vert(P3(1, 1, 1));
             d.Edge(a, 7, 'N');
             d.Edge(a, d.Vert(P3(2, 3, 4)), 'N');
         }},
        {"components",
         [](DisplayPattern& d) {
             d.Comp(L"a", 0xFF);
             const int a = d.Vert(P3(1, 2, 3), 0), b = d.Vert(P3(-4, 5, 6), 0);
             d.Edge(a, b, 'N', -1, -1, 0);
         }},
    };
    for (const Case& c : cases) {
        DisplayPattern d;
        c.build(d);
        EXPECT_TRUE(sameBits(d.p.MakeLineParts().GetExtent(), d.p.GetLineExtent())) << c.name;
    }
}
