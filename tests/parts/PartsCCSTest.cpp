// Catmull-Clark subdivision steps: the masks on a unit cube, crease and
// fixed-point rules, the two step sequences, the level and face caps, and
// the hashed lookups against the plain scans they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "parts/Parts.h"
#include "tests/parts/CCSScans.h"
#include "system/Profile.h"

namespace {

using ccs_scans::CopyByScan;
using ccs_scans::EdgeMoveByScan;
using ccs_scans::IsVertex;
using ccs_scans::Mid;
using ccs_scans::VertexMoveByScan;

constexpr double kTol = 1e-12;

void ExpectNear(const P3& a, const P3& b)
{
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

// An application setting for one scope, put back to its default after.
class AppSetting {
public:
    AppSetting(const wchar_t* section, const wchar_t* key, int value, int restore)
        : m_section(section), m_key(key), m_restore(restore)
    {
        Profile().WriteInt(section, key, value);
    }
    ~AppSetting() { Profile().WriteInt(m_section, m_key, m_restore); }
    AppSetting(const AppSetting&) = delete;
    AppSetting& operator=(const AppSetting&) = delete;

private:
    const wchar_t* m_section;
    const wchar_t* m_key;
    int m_restore;
};

AppSetting OneStepSequence(bool on) { return {L"Debug", L"Parts::CCS_FDivMove", on ? 1 : 0, 1}; }

// A surface part: the faces as given, one second point per vertex
// (attribute 0), edges made.
Parts Surface(const Parts& faces)
{
    Parts part(faces);
    for (int v = 0; v < part.GetVertexCount(); ++v)
        part.AddPoint2(part.GetVertex(v), 0);
    part.MakeEdges();
    return part;
}

Parts UnitCube()
{
    Parts box;
    box.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    return Surface(box);
}

// Every edge of the cube at the origin corner made sharp, up to count.
void SharpenAtOrigin(Parts& cube, int count)
{
    const int origin = P3A::SearchByScan(cube.m_vertices, P3{0, 0, 0});
    for (int e = 0; e < cube.GetEdgeCount() && count > 0; ++e) {
        Edge1 edge = cube.GetEdge(e);
        if (edge.m_vertex1 == origin || edge.m_vertex2 == origin) {
            edge.m_flag = 1;
            cube.SetEdge(e, edge);
            --count;
        }
    }
}

int Point2At(const Parts& part, const P3& p)
{
    for (int k = 0; k < part.GetPoint2Count(); ++k)
        if (part.GetPoint2Pos(k) == p)
            return k;
    return -1;
}

P3 MovedPosition(const Parts& masked, const P3& p)
{
    return masked.GetVertex(masked.GetPoint2(Point2At(masked, p)).m_extra);
}

void RunMasks(Parts& part)
{
    part.CCS_FaceMask();
    part.CCS_EdgeMask();
    part.CCS_VertMask();
}

bool Less(const P3& a, const P3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

// A position on a grid of 1e-9 (grid 0: as it is).
P3 Snap(const P3& p, double grid)
{
    auto snap = [grid](double d) { return grid > 0 ? std::round(d / grid) * grid : d; };
    return {snap(p.x), snap(p.y), snap(p.z)};
}

// The faces as position cycles starting at their smallest point, sorted:
// the surface whatever the vertex order.
std::vector<std::vector<P3>> SurfaceOf(const Parts& part, double grid)
{
    std::vector<std::vector<P3>> faces;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        std::vector<P3> cycle;
        for (const P3& p : part.GetFacePolygon(i))
            cycle.push_back(Snap(p, grid));
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end(), Less), cycle.end());
        faces.push_back(cycle);
    }
    std::sort(faces.begin(), faces.end(),
              [](const auto& a, const auto& b) { return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), Less); });
    return faces;
}

std::vector<std::pair<P3, int>> SecondPointsOf(const Parts& part, double grid)
{
    std::vector<std::pair<P3, int>> points;
    for (int k = 0; k < part.GetPoint2Count(); ++k)
        points.emplace_back(Snap(part.GetPoint2Pos(k), grid), part.GetPoint2(k).m_value);
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return Less(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    return points;
}


void ExpectSameParts(const Parts& a, const Parts& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    for (int v = 0; v < a.GetVertexCount(); ++v)
        ASSERT_EQ(a.GetVertex(v), b.GetVertex(v)) << "vertex " << v;
    ASSERT_EQ(a.GetFaceCount(), b.GetFaceCount());
    for (int i = 0; i < a.GetFaceCount(); ++i) {
        const Face fa = a.GetFace(i), fb = b.GetFace(i);
        EXPECT_EQ(fa.ToText(), fb.ToText()) << "face " << i;
    }
    ASSERT_EQ(a.GetEdgeCount(), b.GetEdgeCount());
    for (int i = 0; i < a.GetEdgeCount(); ++i)
        EXPECT_EQ(a.GetEdge(i).ToText(), b.GetEdge(i).ToText()) << "edge " << i;
    ASSERT_EQ(a.GetPoint2Count(), b.GetPoint2Count());
    for (int i = 0; i < a.GetPoint2Count(); ++i)
        EXPECT_EQ(a.GetPoint2(i).ToText(), b.GetPoint2(i).ToText()) << "second point " << i;
    EXPECT_EQ(a.GetLineCount(), b.GetLineCount());
}

// ---- Tests ----

TEST(PartsCCSTest, UnitCubeMasksAndOneDivision)
{
    Parts cube = UnitCube();
    ASSERT_EQ(cube.GetEdgeCount(), 12);
    RunMasks(cube);

    for (int i = 0; i < cube.GetFaceCount(); ++i) {
        const P3A polygon = cube.GetFacePolygon(i);
        P3 centre;
        for (const P3& p : polygon)
            centre = centre + p * 0.25;
        ExpectNear(cube.GetVertex(cube.GetFace(i).m_extra), centre);
    }
    for (int e = 0; e < cube.GetEdgeCount(); ++e) {
        const Edge1 edge = cube.GetEdge(e);
        const P3 f1 = cube.GetVertex(cube.GetFace(edge.m_face1).m_extra);
        const P3 f2 = cube.GetVertex(cube.GetFace(edge.m_face2).m_extra);
        ExpectNear(cube.GetVertex(edge.m_extra), (cube.GetEdgeStart(e) + cube.GetEdgeEnd(e) + f1 + f2) * 0.25);
    }
    // Each corner: (R + Q) / 9 + P / 3, R its three neighbours, Q its three
    // face centres; the corner at the origin goes to (2/9, 2/9, 2/9).
    for (int k = 0; k < cube.GetPoint2Count(); ++k) {
        const P3 p = cube.GetPoint2Pos(k);
        P3 r, q;
        for (const P3 axis : {P3{1, 0, 0}, P3{0, 1, 0}, P3{0, 0, 1}}) {
            const P3 flip{axis.x * (1 - 2 * p.x), axis.y * (1 - 2 * p.y), axis.z * (1 - 2 * p.z)};
            r = r + p + flip;
            q = q + P3{0.5, 0.5, 0.5} + P3{axis.x * (p.x - 0.5), axis.y * (p.y - 0.5), axis.z * (p.z - 0.5)};
        }
        ExpectNear(cube.GetVertex(cube.GetPoint2(k).m_extra), (r + q) * (1.0 / 9) + p * (1.0 / 3));
    }
    ExpectNear(MovedPosition(cube, P3{0, 0, 0}), P3{2.0 / 9, 2.0 / 9, 2.0 / 9});

    const Parts divided = cube.CCS_FaceDivideMove();
    EXPECT_EQ(divided.GetFaceCount(), 24);
    for (int i = 0; i < divided.GetFaceCount(); ++i)
        EXPECT_EQ(divided.GetFace(i).m_vertices.GetSize(), 4);
    // 8 moved corners, 6 face points, 12 edge points, each once.
    EXPECT_EQ(divided.GetPoint2Count(), 26);
    EXPECT_EQ(divided.GetVertexCount(), 26);
    // A closed surface again: every side shared by two faces.
    EXPECT_EQ(divided.GetEdgeCount(), 48);
    for (int e = 0; e < divided.GetEdgeCount(); ++e) {
        EXPECT_GE(divided.GetEdge(e).m_face1, 0);
        EXPECT_GE(divided.GetEdge(e).m_face2, 0);
    }
}

// Sharp edges at the origin corner of the cube: the rule its corner moves by.
TEST(PartsCCSTest, CreaseRulesAtACorner)
{
    struct Case {
        int sharp;
        P3 expected;
    };
    const P3 smooth{2.0 / 9, 2.0 / 9, 2.0 / 9};
    for (const Case& c : {Case{0, smooth}, Case{1, smooth}, Case{2, P3{}}, Case{3, P3{0, 0, 0}}}) {
        SCOPED_TRACE(c.sharp);
        Parts cube = UnitCube();
        SharpenAtOrigin(cube, c.sharp);
        RunMasks(cube);
        const P3 moved = MovedPosition(cube, P3{0, 0, 0});
        if (c.sharp == 2) {
            // (A + B) / 8 + 6P / 8 with A and B the far ends of the two sharp edges.
            std::vector<P3> far;
            for (int e = 0; e < cube.GetEdgeCount(); ++e)
                if (cube.GetEdge(e).m_flag)
                    far.push_back(cube.GetEdgeStart(e) == P3{} ? cube.GetEdgeEnd(e) : cube.GetEdgeStart(e));
            ASSERT_EQ(far.size(), 2u);
            ExpectNear(moved, (far[0] + far[1]) * 0.125);
        } else if (c.sharp == 1) {
            // One sharp edge leaves the smooth rule, but that edge's point is its midpoint.
            for (int e = 0; e < cube.GetEdgeCount(); ++e) {
                if (cube.GetEdge(e).m_flag) {
                    EXPECT_EQ(cube.GetVertex(cube.GetEdge(e).m_extra), Mid(cube.GetEdgeStart(e), cube.GetEdgeEnd(e)));
                }
            }
            ExpectNear(moved, smooth);
        } else {
            ExpectNear(moved, c.expected);
        }
    }
}

TEST(PartsCCSTest, FixedPointKeepsItsPositionAndAttribute)
{
    Parts cube = UnitCube();
    Point fixed = cube.GetPoint2(Point2At(cube, P3{1, 1, 1}));
    fixed.m_value = 1;
    cube.SetPoint2(Point2At(cube, P3{1, 1, 1}), fixed);
    for (bool oneStep : {true, false}) {
        SCOPED_TRACE(oneStep);
        AppSetting sequence = OneStepSequence(oneStep);
        const Parts smoothed = cube.CCS_FDivMove(1);
        const int k = Point2At(smoothed, P3{1, 1, 1});
        ASSERT_GE(k, 0);
        EXPECT_EQ(smoothed.GetPoint2(k).m_value, 1);
        int fixedCount = 0;
        for (int i = 0; i < smoothed.GetPoint2Count(); ++i)
            fixedCount += smoothed.GetPoint2(i).m_value != 0;
        EXPECT_EQ(fixedCount, 1);
    }
}

// An open square: its border edges keep their midpoints; a face whose last
// point repeats the first has the face point of the open polygon.
TEST(PartsCCSTest, BorderEdgesAndClosedPolygons)
{
    P3A square;
    for (const P3& p : {P3{0, 0, 0}, P3{2, 0, 0}, P3{2, 2, 0}, P3{0, 2, 0}})
        square.Add(p);
    P3A closed(square);
    closed.Add(P3{0, 0, 0});
    for (const P3A* polygon : {&square, &closed}) {
        Parts faces;
        faces.AddFace(*polygon, 1);
        Parts part = Surface(faces);
        RunMasks(part);
        EXPECT_EQ(part.GetVertex(part.GetFace(0).m_extra), (P3{1, 1, 0}));
        for (int e = 0; e < part.GetEdgeCount(); ++e)
            EXPECT_EQ(part.GetVertex(part.GetEdge(e).m_extra), Mid(part.GetEdgeStart(e), part.GetEdgeEnd(e)));
        const Parts divided = part.CCS_FaceDivideMove();
        EXPECT_EQ(divided.GetFaceCount(), 4);
    }
}

// A cube with creases, a fixed corner, an open side and a triangle fan on top.
Parts MixedSurface()
{
    Parts faces, box;
    box.AddBox(P3{0, 0, 0}, P3{2, 2, 2});
    for (int i = 0; i < box.GetFaceCount(); ++i) {
        const P3A polygon = box.GetFacePolygon(i);
        if (polygon.GetAt(0).z == 2 && polygon.GetAt(1).z == 2 && polygon.GetAt(2).z == 2) {
            // The top as four triangles about a raised apex.
            for (int j = 0; j < 4; ++j) {
                P3A tri;
                tri.Add(polygon.GetAt(j));
                tri.Add(polygon.GetAt((j + 1) % 4));
                tri.Add(P3{1, 1, 3});
                faces.AddFace(tri, 1);
            }
        } else if (polygon.GetAt(0).x != 2 || polygon.GetAt(1).x != 2) {
            faces.AddFace(polygon, 1); // the side x = 2 stays open
        }
    }
    Parts part = Surface(faces);
    Edge1 edge = part.GetEdge(0);
    edge.m_flag = 1;
    part.SetEdge(0, edge);
    Point corner = part.GetPoint2(0);
    corner.m_value = 1;
    part.SetPoint2(0, corner);
    return part;
}

TEST(PartsCCSTest, BothSequencesGiveTheSameSurface)
{
    for (const Parts& start : {UnitCube(), MixedSurface()})
        for (int levels : {0, 1, 2}) {
            SCOPED_TRACE(levels);
            Parts a, b;
            {
                AppSetting sequence = OneStepSequence(true);
                a = start.CCS_FDivMove(levels);
            }
            {
                AppSetting sequence = OneStepSequence(false);
                b = start.CCS_FDivMove(levels);
            }
            EXPECT_GT(a.GetFaceCount(), start.GetFaceCount());
            // From the second level on the working copies order their
            // vertices differently, so sums run in another order: equal to
            // rounding.
            const double grid = levels < 2 ? 0 : 1e-9;
            EXPECT_TRUE(SurfaceOf(a, grid) == SurfaceOf(b, grid));
            EXPECT_TRUE(SecondPointsOf(a, grid) == SecondPointsOf(b, grid));
        }
}

TEST(PartsCCSTest, LevelsAreCappedBySettingAndHardLimit)
{
    const Parts cube = UnitCube();
    struct Case {
        int max;
        int levels;
        int faces;
    };
    // 0 or fewer levels: one division on unmoved positions.
    for (const Case& c : {Case{-1, 3, 384}, Case{2, 3, 96}, Case{0, 3, 24}, Case{-1, 0, 24}, Case{-1, 10, 1536},
                          Case{7, 9, 1536}}) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.levels);
        AppSetting max(L"Parts", L"CCS_Div_Max_", c.max, -1);
        EXPECT_EQ(Parts::GetSubdivisionMax(), c.max);
        EXPECT_EQ(cube.CCS_FDivMove(c.levels).GetFaceCount(), c.faces);
    }
    EXPECT_NE(Parts::SetSubdivisionMax(3), 0);
    EXPECT_EQ(Parts::GetSubdivisionMax(), 3);
    EXPECT_NE(Parts::SetSubdivisionMax(-1), 0);
}

// A level that would pass the face budget is not run, not even the single
// division of level 0.
TEST(PartsCCSTest, FaceBudgetStopsTheLevel)
{
    // One face whose corners run round a triangle: one quadrilateral per corner.
    Parts part;
    for (const P3& p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{0, 1, 0}})
        part.AddVertex(p, 1);
    Face face;
    const int corners = Parts::kSubdivisionMaxFaces + 1;
    face.m_vertices.SetSize(corners);
    for (int i = 0; i < corners; ++i)
        face.m_vertices[i] = i % 3;
    part.m_faces.Add(face);
    for (int levels : {0, 1}) {
        const Parts result = part.CCS_FDivMove(levels);
        EXPECT_EQ(result.GetFaceCount(), 1);
        EXPECT_EQ(result.GetVertexCount(), 3);
    }
}

// A face without points gets no face point (no 0 / 0) and is not divided.
TEST(PartsCCSTest, EmptyFaceIsSkipped)
{
    Parts part = UnitCube();
    part.AddFace(P3A(), 1);
    const int vertices = part.GetVertexCount();
    part.CCS_FaceMask();
    EXPECT_EQ(part.GetFace(6).m_extra, -1);
    EXPECT_EQ(part.GetVertexCount(), vertices + 6);
    for (int v = 0; v < part.GetVertexCount(); ++v)
        EXPECT_FALSE(std::isnan(part.GetVertex(v).x));
    EXPECT_EQ(part.CCS_FDivMove(1).GetFaceCount(), 24);
}

// Second points before an element without edges keep their moved positions:
// the edge lists are made before any link is set.
TEST(PartsCCSTest, MissingEdgeListKeepsEarlierLinks)
{
    Parts cube = UnitCube();
    cube.AddPoint2(P3{5, 5, 5}, 0); // no edge meets it
    RunMasks(cube);
    for (int k = 0; k < 8; ++k) {
        const Point pt = cube.GetPoint2(k);
        ASSERT_TRUE(IsVertex(cube, pt.m_extra)) << k;
        EXPECT_NE(cube.GetVertex(pt.m_extra), cube.GetVertex(pt.m_vertex)) << k;
    }
    EXPECT_EQ(MovedPosition(cube, P3{5, 5, 5}), (P3{5, 5, 5}));
}

// The first edge in edge order whose midpoint a point equals, and the first
// second point at a position, win, -0 equals 0; as the scans find them.
TEST(PartsCCSTest, ExactPositionMapsAnswerTheFirstInOrder)
{
    Parts m;
    m.AddEdge(P3{-1, 0, 0}, P3{1, 0, 0}, 'N', -1, -1, 1);
    m.AddEdge(P3{0, -1, 0}, P3{0, 1, 0}, 'N', -1, -1, 0); // the same midpoint
    m.AddEdge(P3{2, 0, 0}, P3{2, 2, 0}, 'N', -1, -1, 0);
    for (int e = 0; e < 3; ++e) {
        Edge1 edge = m.GetEdge(e);
        edge.m_extra = m.AddVertex(P3{10.0 + e, 0, 0}, 1);
        m.SetEdge(e, edge);
    }
    Parts d;
    P3A face;
    for (const P3& p : {P3{-0.0, 0, 0}, P3{2, 1, 0}, P3{3, 3, 0}})
        face.Add(p);
    d.AddFace(face, 7);
    const Parts moved = m.CCS_EdgeMove(d);
    ExpectSameParts(moved, EdgeMoveByScan(m, d));
    EXPECT_EQ(moved.GetFacePolygon(0).GetAt(0), (P3{10, 0, 0}));
    EXPECT_EQ(moved.GetFacePolygon(0).GetAt(1), (P3{12, 0, 0}));
    EXPECT_EQ(moved.GetFace(0).m_attr, 7);

    // Two second points at one vertex: the first one's link and attribute.
    m.AddPoint2(P3{3, 3, 0}, 1);
    m.AddPoint2(P3{3, 3, 0}, 0);
    Point first = m.GetPoint2(0), second = m.GetPoint2(1);
    first.m_extra = m.AddVertex(P3{4, 4, 4}, 1);
    second.m_extra = m.AddVertex(P3{5, 5, 5}, 1);
    m.SetPoint2(0, first);
    m.SetPoint2(1, second);
    const Parts vertexMoved = m.CCS_VertexMove(moved);
    ExpectSameParts(vertexMoved, VertexMoveByScan(m, moved));
    const int k = Point2At(vertexMoved, P3{4, 4, 4});
    ASSERT_GE(k, 0);
    EXPECT_EQ(vertexMoved.GetPoint2(k).m_value, 1);
}

// Both moves, and the copy that joins the pieces, give exactly what the
// scans give on a mixed surface, level after level.
TEST(PartsCCSTest, MovesAndCopyMatchTheScans)
{
    Parts m = MixedSurface();
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        RunMasks(m);
        const Parts divided = m.CCS_FaceDivide();
        const Parts edgeMoved = m.CCS_EdgeMove(divided);
        ExpectSameParts(edgeMoved, EdgeMoveByScan(m, divided));
        const Parts next = m.CCS_VertexMove(edgeMoved);
        ExpectSameParts(next, VertexMoveByScan(m, edgeMoved));
        m = next;
    }
    // The copy with repeated positions and pairs in both orders.
    Parts other;
    std::mt19937 rng(106);
    std::uniform_int_distribution<int> coordinate(0, 3);
    auto random = [&] { return P3{double(coordinate(rng)), double(coordinate(rng)), 0}; };
    for (int i = 0; i < 60; ++i) {
        other.AddPoint2(random(), i % 3 == 0);
        other.AddEdge(random(), random(), i % 2 ? 'N' : 'h', -1, -1, i % 4 == 0);
    }
    ExpectSameParts(Parts::CopyPoints2AndEdges(m, other), CopyByScan(m, other));
}

// Copying the pieces of a part of many vertices asks for no table of the
// vertex count squared.
TEST(PartsCCSTest, CopyOfALargePartNeedsNoSquareTable)
{
    Parts other;
    for (int i = 0; i < 200000; ++i)
        other.AddPoint(P3{double(i), 0, 0});
    other.AddEdge(P3{0, 0, 0}, P3{199999, 0, 0}, 'N', -1, -1, 1);
    other.AddEdge(P3{199999, 0, 0}, P3{0, 0, 0}, 'h', -1, -1, 0);
    other.AddPoint2(P3{5, 0, 0}, 1);
    other.AddPoint2(P3{5, 0, 0}, 0);
    const Parts copy = Parts::CopyPoints2AndEdges(Parts(), other);
    ASSERT_EQ(copy.GetEdgeCount(), 1);
    EXPECT_EQ(copy.GetEdge(0).m_flag, 1);
    ASSERT_EQ(copy.GetPoint2Count(), 1);
    EXPECT_EQ(copy.GetPoint2(0).m_value, 1);
}

} // namespace
