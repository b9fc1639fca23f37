// The convex display copy, the automatic smoothing switch and the display
// list of parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/PointLists.h"
#include "tests/parts/ChildTest.h"

namespace {

// An L of area 3 with its reflex corner at (1, 1).
P3A Ell() { return P3AOf({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}); }

// The area of the part's 3D faces (each face's area vector along z, halved).
double FaceArea(const Parts& part)
{
    double sum = 0;
    for (int i = 0; i < part.GetFaceCount(); ++i)
        sum += part.GetFacePolygon(i).GetAreaVector().z / 2;
    return sum;
}

// A part of the L face, a line, a point and an edge along the L's first side.
Parts LPart()
{
    Parts part;
    part.AddFace(Ell(), 1);
    part.AddLine(P3(5, 0, 0), P3(6, 0, 0));
    part.AddPoint(P3(7, 7, 0));
    part.AddEdge(P3(0, 0, 0), P3(2, 0, 0), 'N', -1, -1, 1);
    return part;
}

// A unit cube as a subdivision surface: one second point per vertex
// (attribute 0) and its edges made. One level gives 24 quadrilaterals.
Parts CubeSurface(int displayMode, int levels)
{
    Parts cube;
    cube.AddBox(P3(0, 0, 0), P3(1, 1, 1));
    for (int v = 0; v < cube.GetVertexCount(); ++v)
        cube.AddPoint2(cube.GetVertex(v), 0);
    cube.MakeEdges();
    cube.m_displayMode = displayMode;
    cube.m_levels = levels;
    return cube;
}

} // namespace

TEST(PartsConvexTest, TrianglesAndConvexQuadsGetNoCopy)
{
    Parts part;
    part.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1);
    part.AddFace(P3AOf({{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}}), 1);
    part.AddBox(P3(3, 3, 3), P3(4, 4, 4));
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(part.MakeConvex()) << run;
        EXPECT_EQ(part.GetDisplayCopy(), nullptr) << run;
    }
}

// A part found convex is not looked at again while it stands; a corner moved
// or a face added after that is seen.
TEST(PartsConvexTest, AConvexPartIsCheckedAgainAfterItsFacesChange)
{
    const struct {
        const char* edit;
        void (*apply)(Parts&);
    } edits[] = {
        {"corner moved inward", [](Parts& part) {
             for (int v = 0; v < part.GetVertexCount(); ++v)
                 if (part.GetVertex(v) == P3(2, 2, 0))
                     part.SetVertex(v, P3(0.5, 0.5, 0));
         }},
        {"concave face added", [](Parts& part) { part.AddFace(Ell(), 1); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        Parts part;
        part.AddFace(P3AOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), 1);
        ASSERT_TRUE(part.MakeConvex());
        ASSERT_EQ(part.GetDisplayCopy(), nullptr);
        e.apply(part);
        EXPECT_TRUE(part.MakeConvex());
        ASSERT_NE(part.GetDisplayCopy(), nullptr);
        EXPECT_GT(part.GetDisplayCopy()->GetFaceCount(), part.GetFaceCount());
    }
}

TEST(PartsConvexTest, LShapedFaceBecomesFourTrianglesWithLinesPointsAndEdges)
{
    Parts part = LPart();
    ASSERT_TRUE(part.MakeConvex());
    const Parts* copy = part.GetDisplayCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetFaceCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copy->GetFace(i).m_attr, 0) << i;
        EXPECT_EQ(copy->GetFace(i).m_vertices.GetSize(), 3) << i;
    }
    EXPECT_NEAR(FaceArea(*copy), 3, 1e-12);
    // The part's line comes first; the edge generation adds the crease lines.
    ASSERT_GE(copy->GetLineCount(), 1);
    EXPECT_TRUE(copy->GetLineStart(0) == P3(5, 0, 0));
    EXPECT_TRUE(copy->GetLineEnd(0) == P3(6, 0, 0));
    ASSERT_EQ(copy->GetPointCount(), 1);
    EXPECT_TRUE(copy->GetPointPos(0) == P3(7, 7, 0));
    // The given edge keeps its attribute and finds its face in the copy; the
    // edge generation adds the others, every one with a made kind.
    ASSERT_GT(copy->GetEdgeCount(), 1);
    EXPECT_TRUE(copy->GetEdgeStart(0) == P3(0, 0, 0));
    EXPECT_TRUE(copy->GetEdgeEnd(0) == P3(2, 0, 0));
    EXPECT_EQ(copy->GetEdge(0).m_flag, 1);
    EXPECT_NE(copy->GetEdge(0).m_face1, -1);
    for (int i = 0; i < copy->GetEdgeCount(); ++i)
        EXPECT_NE(copy->GetEdge(i).m_kind, '-') << i;
    // The part itself is untouched and a second call finds the copy.
    EXPECT_EQ(part.GetFaceCount(), 1);
    EXPECT_EQ(part.GetFace(0).m_attr, 1);
    EXPECT_FALSE(part.MakeConvex());
    EXPECT_EQ(part.GetDisplayCopy(), copy);
}

TEST(PartsConvexTest, ConvexFacesStayWholeNextToDividedOnes)
{
    Parts part;
    part.AddFace(Ell(), 1);
    const P3A pentagon = P3AOf({{5, 0, 0}, {7, 0, 0}, {8, 1, 0}, {6, 2, 0}, {4, 1, 0}});
    part.AddFace(pentagon, 1);
    part.AddFace(P3AOf({{0, 0, 3}, {1, 0, 3}}), 1);
    ASSERT_TRUE(part.MakeConvex());
    const Parts* copy = part.GetDisplayCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetFaceCount(), 4 + 1 + 1);
    const P3A whole = copy->GetFacePolygon(4);
    ASSERT_EQ(whole.GetSize(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(whole.GetAt(k) == pentagon.GetAt(k)) << k;
    // A face of fewer than three vertices is carried as it stands.
    EXPECT_EQ(copy->GetFace(5).m_vertices.GetSize(), 2);
    EXPECT_EQ(copy->GetFace(5).m_attr, 0);
}

TEST(PartsConvexTest, FaceWhoseDivisionFailsEntersAsItsTriangulation)
{
    // A simple counter-clockwise polygon on which the fan cutting gives up
    // after pieces that overlap and do not match the face.
    const P3A polygon = P3AOf({{4.375, 0.625, 0},
                                 {8, 0.5, 0},
                                 {10, 8.75, 0},
                                 {5.375, 5.25, 0},
                                 {4.5, 5.5, 0},
                                 {6.625, 3.875, 0},
                                 {4.75, 4.5, 0},
                                 {3.875, 4.875, 0},
                                 {1.125, 9.125, 0}});
    const double area = polygon.GetAreaVector().z / 2;
    Pgon probe(polygon);
    ASSERT_FALSE(probe.Divide(Pgon::kKeepConvex)) << "the fixture no longer makes the division fail";
    double pieces = 0;
    for (int k = 0; k < probe.GetPieceCount(); ++k) {
        P3A piece;
        probe.GetPiece(k, piece);
        pieces += piece.GetAreaVector().z / 2;
    }
    ASSERT_GT(std::fabs(pieces - area), 1) << "the fixture's pieces now match the face";

    Parts part;
    part.AddFace(polygon, 1);
    ASSERT_TRUE(part.MakeConvex());
    const Parts* copy = part.GetDisplayCopy();
    ASSERT_NE(copy, nullptr);
    // n - 2 triangles, all turning the face's way, covering its area.
    ASSERT_EQ(copy->GetFaceCount(), polygon.GetSize() - 2);
    for (int i = 0; i < copy->GetFaceCount(); ++i) {
        EXPECT_EQ(copy->GetFace(i).m_vertices.GetSize(), 3) << i;
        EXPECT_EQ(copy->GetFace(i).m_attr, 0) << i;
        EXPECT_GT(copy->GetFacePolygon(i).GetAreaVector().z, 0) << i;
    }
    EXPECT_NEAR(FaceArea(*copy), area, 1e-9);
}

TEST(PartsConvexTest, CheckSubdivisionSwitchesSmallPartsWithAFreeEdgeOrPoint)
{
    struct Case {
        const char* name;
        int mode;
        int faces;
        int edges;
        int points2;
        int zeroEdge;   // index of the edge of attribute 0, -1 none
        int zeroPoint2; // index of the second point of attribute 0, -1 none
        bool switches;
    };
    const Case cases[] = {
        {"mode 2, one free edge", 2, 20, 40, 0, 7, -1, true},
        {"mode 5, one free second point", 5, 20, 40, 10, -1, 3, true},
        {"mode -1 counts as automatic", -1, 1, 1, 0, 0, -1, true},
        {"at the limits", 2, 90, 180, 90, 179, -1, true},
        {"mode 0", 0, 20, 40, 0, 7, -1, false},
        {"mode 1 already", 1, 20, 40, 0, 7, -1, false},
        {"every attribute set", 2, 20, 40, 10, -1, -1, false},
        {"91 faces", 2, 91, 40, 0, 7, -1, false},
        {"181 edges", 2, 20, 181, 0, 7, -1, false},
        {"91 second points", 2, 20, 40, 91, -1, 3, false},
        {"nothing at all", 2, 0, 0, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        Parts part;
        for (int i = 0; i < c.faces; ++i)
            part.AddFace(P3AOf({{double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}}), 1);
        for (int i = 0; i < c.edges; ++i) {
            Edge1 e;
            e.m_vertex1 = 0;
            e.m_vertex2 = 1;
            e.m_flag = i == c.zeroEdge ? 0 : 1;
            part.SetEdge(i, e);
        }
        for (int i = 0; i < c.points2; ++i)
            part.AddPoint2(P3(i, 5, 0), i == c.zeroPoint2 ? 0 : 1);
        part.m_displayMode = c.mode;
        part.m_levels = 3;
        EXPECT_EQ(part.CheckSubdivision(), c.switches) << c.name;
        EXPECT_EQ(part.m_displayMode, c.switches ? 1 : c.mode) << c.name;
        EXPECT_EQ(part.m_levels, c.switches ? 1 : 3) << c.name;
    }
}

TEST(PartsConvexTest, SmoothedModeMakesTheSubdividedCopyWithCappedLevels)
{
    struct Case {
        int max;
        int levels;
        int faces;
    };
    for (const Case& c : {Case{-1, 1, 24}, Case{-1, 2, 96}, Case{2, 3, 96}, Case{1, 3, 24}}) {
        SCOPED_TRACE(testing::Message() << "CCS_Div_Max_ " << c.max << ", levels " << c.levels);
        ASSERT_NE(Parts::SetSubdivisionMax(c.max), 0);
        Parts cube = CubeSurface(1, c.levels);
        EXPECT_FALSE(cube.MakeConvex());
        Parts* copy = cube.GetDisplayCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetFaceCount(), c.faces);
        EXPECT_EQ(cube.GetFaceCount(), 6);
        EXPECT_FALSE(cube.MakeConvex());
        EXPECT_EQ(cube.GetDisplayCopy(), copy);
    }
    Parts::SetSubdivisionMax(-1);
}

TEST(PartsConvexTest, SmallAutomaticPartTurnsSmoothOnItsFirstCopy)
{
    Parts cube = CubeSurface(2, 0);
    ASSERT_LE(cube.GetEdgeCount(), 180);
    EXPECT_FALSE(cube.MakeConvex());
    EXPECT_EQ(cube.m_displayMode, 1);
    EXPECT_EQ(cube.m_levels, 1);
    ASSERT_NE(cube.GetDisplayCopy(), nullptr);
    EXPECT_EQ(cube.GetDisplayCopy()->GetFaceCount(), 24);

    // Above 90 faces the part stays automatic and gets no smoothed copy.
    Parts large = CubeSurface(2, 0);
    for (int i = 0; i < 85; ++i)
        large.AddFace(P3AOf({{double(i), 5, 0}, {i + 1.0, 5, 0}, {double(i), 6, 0}}), 1);
    ASSERT_EQ(large.GetFaceCount(), 91);
    EXPECT_TRUE(large.MakeConvex());
    EXPECT_EQ(large.m_displayMode, 2);
    EXPECT_EQ(large.GetDisplayCopy(), nullptr);
}

TEST(PartsConvexTest, DisplayListReplacesOnlySmoothedParts)
{
    PartsA list;
    list.SetName(L"model");
    list.Add(Parts1(LPart(), 0x0000FF, 2, L"plain"));
    Parts1 smooth(CubeSurface(1, 1), 0x00FF00, 1, L"smooth");
    smooth.MetricB::SetColor(0x123456);
    list.Add(smooth);
    const PartsA shown = list.ToDisplayPartsA();
    EXPECT_EQ(shown.GetName(), L"");
    ASSERT_EQ(shown.GetCount(), 2);
    const Parts1 plain = shown.GetAt(0);
    // A part of display mode 0 is copied as it stands, not made convex.
    EXPECT_EQ(plain.GetFaceCount(), 1);
    EXPECT_EQ(plain.GetFace(0).m_attr, 1);
    EXPECT_EQ(plain.GetName(), L"plain");
    EXPECT_EQ(plain.GetPenColor(), COLORREF(0x0000FF));
    // The smoothed part becomes its copy's geometry with its own metrics.
    const Parts1 smoothed = shown.GetAt(1);
    EXPECT_EQ(smoothed.GetFaceCount(), 24);
    EXPECT_EQ(smoothed.GetName(), L"smooth");
    EXPECT_EQ(smoothed.GetPenColor(), COLORREF(0x00FF00));
    EXPECT_EQ(smoothed.GetPenStyle(), 1);
    EXPECT_EQ(smoothed.MetricB::GetColor(), COLORREF(0x123456));
    // The source list is left without display copies.
    EXPECT_EQ(list.At(0).GetDisplayCopy(), nullptr);
    EXPECT_EQ(list.At(1).GetDisplayCopy(), nullptr);
}

// Run by CheckConvexZeroMakesNoConvexCopy in a second process ("CheckConvex"
// is read once per process); returns at once otherwise.
TEST(PartsConvexChild, CheckConvexOff)
{
    if (!std::getenv("QUELT_PARTS_CHECKCONVEX_CHILD"))
        return;
    Env(KAVO_ProfileName()).WriteInt(L"Parts", L"CheckConvex", 0);
    Parts part = LPart();
    EXPECT_TRUE(part.MakeConvex());
    // Read by now: the shared test home gets its default back.
    Env(KAVO_ProfileName()).WriteInt(L"Parts", L"CheckConvex", 1);
    EXPECT_EQ(GetCheckConvex(), 0);
    EXPECT_EQ(part.GetDisplayCopy(), nullptr);
    EXPECT_TRUE(part.MakeConvex());
    EXPECT_EQ(part.GetDisplayCopy(), nullptr);
    // The smoothed copy does not depend on the setting.
    Parts cube = CubeSurface(1, 1);
    EXPECT_FALSE(cube.MakeConvex());
    ASSERT_NE(cube.GetDisplayCopy(), nullptr);
    EXPECT_EQ(cube.GetDisplayCopy()->GetFaceCount(), 24);
}

TEST(PartsConvexTest, CheckConvexZeroMakesNoConvexCopy)
{
    EXPECT_EQ(RunChildTest(L"PartsConvexChild.CheckConvexOff", L"QUELT_PARTS_CHECKCONVEX_CHILD"), 0);
}
