#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "parts/FaceDepthSort.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "platform/CDC.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/IgnoringRecorder.h"
#include "tests/parts/ChildTest.h"
#include "tests/parts/ExchangeSort.h"

namespace {

// Keeps the pens and brushes selected and the polygons drawn.
class DrawLog : public IgnoringRecorder {
public:
    std::vector<COLORREF> penColors;
    std::vector<COLORREF> brushColors;
    std::vector<std::vector<POINT>> polygons;
    std::vector<RECT> rectangles;
    std::vector<RECT> ellipses;
    int lines = 0;
    int moves = 0;

    void SelectObject(const CGdiObject& obj) override
    {
        if (const auto* pen = dynamic_cast<const CPen*>(&obj))
            penColors.push_back(pen->Desc().lopnColor);
        else if (const auto* brush = dynamic_cast<const CBrush*>(&obj))
            brushColors.push_back(brush->Desc().lbColor);
    }
    void Polygon(const POINT* pts, int n) override { polygons.emplace_back(pts, pts + n); }
    void Rectangle(const RECT& r) override { rectangles.push_back(r); }
    void LineTo(int, int) override { ++lines; }

    void MoveTo(int, int) override { ++moves; }
    void Ellipse(const RECT& r) override { ellipses.push_back(r); }
    void Polyline(const POINT*, int) override { ++lines; }
};

// A recording memory context with an attribute handle, as a screen.
struct RecordingDC {
    CDC dc;
    DrawLog log;
    RecordingDC()
    {
        dc.CreateCompatibleDC(nullptr);
        dc.SetAttribDC(dc.m_hDC);
        dc.SetRecorder(&log);
    }
    ~RecordingDC() { dc.SetRecorder(nullptr); }
};

const EyeM& ObliqueEye()
{
    static const EyeM eye = EyeM::EyeM_Pos(P3{3, -5, 4}, 'P', P3{0.5, 0.5, 0.5});
    return eye;
}

Map2D TestMap() { return Map2D::Map2D_SizeWorld(400, 400, -2, -2, 2, 2); }

} // namespace

TEST(FaceDepthSortTest, MatchesExchangeSortWithTiesSignedZerosAndNaN)
{
    std::mt19937 rng(20);
    for (int round = 0; round < 3000; ++round) {
        const int n = int(rng() % 60);
        const int distinct = 1 + int(rng() % 6);
        std::vector<double> keys(static_cast<size_t>(n));
        for (double& k : keys) {
            const int c = int(rng() % unsigned(distinct + 3));
            k = c == distinct ? NAN : c == distinct + 1 ? -0.0 : c == distinct + 2 ? 0.0 : double(c) - 2.5;
        }
        ASSERT_EQ(SortFaceKeys(keys), ExchangeSortOrder(keys)) << "round " << round;
    }
}

TEST(FaceDepthSortTest, EdgeListsMatchExchangeSort)
{
    const std::vector<std::vector<double>> cases = {
        {},
        {NAN},
        {1, 1, 1, 1, 1, 1, 1},
        {NAN, NAN, 2, NAN, 1},
        {3, 2, 1, 0, -1},
        {0.0, -0.0, 0.0, -0.0, -1, 0.0},
        {2, 1, 2, 1, 2, 1, 2, 1, 0, 2},
    };
    for (const auto& keys : cases)
        EXPECT_EQ(SortFaceKeys(keys), ExchangeSortOrder(keys)) << keys.size();
    // A large list with few distinct keys (long tie groups) still matches.
    std::vector<double> big(2000);
    std::mt19937 rng(7);
    for (double& k : big)
        k = double(rng() % 3);
    EXPECT_EQ(SortFaceKeys(big), ExchangeSortOrder(big));
}

TEST(PartsDrawTest, PenColourPulledTowardsGrey)
{
    struct Case {
        COLORREF pen, drawn;
    };
    const Case cases[] = {
        {0x000000, 0x404040},
        {0xFFFFFF, 0xC0C0C0},
        {0x0000FF, 0x0000FF}, // sum 255: neither dark nor light
        {0x103070, 0x404070}, // sum 176: only components below 64 rise
        {0xF0D0C8, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        Parts1 part;
        part.AddLine(P3{0, 0, 0}, P3{1, 0, 1});
        part.SetPenColor(c.pen);
        RecordingDC rec;
        EXPECT_TRUE(part.DrawDC(&rec.dc, ObliqueEye(), TestMap()));
        ASSERT_FALSE(rec.log.penColors.empty());
        EXPECT_EQ(rec.log.penColors.front(), c.drawn) << std::hex << c.pen;
        EXPECT_GT(rec.log.lines, 0);
        // The text colour is the part's own pen colour, and is restored.
        EXPECT_EQ(part.GetPenColor(), c.pen);
        EXPECT_EQ(rec.dc.GetTextColor(), COLORREF(0));
    }
}

namespace {

// The expected painting of the part's 3D faces from its view cache: the
// faces turning counter-clockwise in view x-z, farthest mean depth first,
// as screen polygons of four points.
std::vector<std::vector<POINT>> ExpectedFaces(const Parts& part, const Map2D& map)
{
    struct Item {
        double depth;
        std::vector<POINT> pts;
    };
    std::vector<Item> items;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        const Face f = part.GetFace(i);
        std::vector<P3> v;
        double sum = 0;
        for (int j = 0; j < f.GetSideCount(); ++j) {
            v.push_back(part.ViewCache().GetAt(f.GetSideStart(j)));
            sum += v.back().y;
        }
        if (v.size() == 3)
            v.push_back(v[2]);
        const double turn = (v[1].x - v[0].x) * (v[3].z - v[0].z) - (v[1].z - v[0].z) * (v[3].x - v[0].x);
        if (f.m_attr == 0 || v.size() != 4 || turn <= 0)
            continue;
        Item item{sum / f.GetSideCount(), {}};
        for (const P3& p : v)
            item.pts.push_back(map.ToDevice(p.x, p.z));
        items.push_back(item);
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    std::vector<std::vector<POINT>> out;
    for (const Item& it : items)
        out.push_back(it.pts);
    return out;
}

std::string Describe(const std::vector<std::vector<POINT>>& polys)
{
    std::string s;
    for (const auto& p : polys) {
        for (const POINT& q : p)
            s += std::to_string(q.x) + "," + std::to_string(q.y) + " ";
        s += "| ";
    }
    return s;
}

} // namespace

TEST(PartsDrawTest, CubePaintsFacesTowardsTheEyeFarthestFirst)
{
    Parts1 cube;
    ASSERT_TRUE(cube.AddBox(P3{0, 0, 0}, P3{1, 1, 1}));
    ASSERT_EQ(cube.GetFaceCount(), 6);
    cube.m_draw[Parts::kDrawShade] = 0;
    const Map2D map = TestMap();
    // A thinning of 0 draws every face, as -1 does.
    for (int n : {-1, 0}) {
        RecordingDC rec;
        EXPECT_TRUE(cube.Parts::DrawDC(&rec.dc, ObliqueEye(), map, n));
        const auto expected = ExpectedFaces(cube, map);
        // From an oblique eye three faces of a cube face it.
        ASSERT_EQ(expected.size(), 3u);
        EXPECT_EQ(Describe(rec.log.polygons), Describe(expected));
        // The three painted faces are those whose outward normal looks at the eye.
        const P3 e = ObliqueEye().m_pos;
        int facing = 0;
        for (int i = 0; i < 6; ++i) {
            const P3A poly = cube.GetFacePolygon(i);
            const P3 nrm = (poly.GetAt(1) - poly.GetAt(0)).Cross(poly.GetAt(2) - poly.GetAt(0));
            facing += nrm.Dot(e) > 0;
        }
        EXPECT_EQ(facing, 3);
    }
}

TEST(PartsDrawTest, FacesOfAttributeZeroOrFiveCornersAreNotPainted)
{
    const P3 pentagon[] = {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 1}, {0.5, 0, 1.5}, {-0.5, 0, 1}};
    const EyeM front = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    struct Case {
        int corners, attr;
        size_t painted;
    };
    const Case cases[] = {{4, 1, 1}, {4, 0, 0}, {5, 1, 0}, {3, 1, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        // Of the two windings only one turns counter-clockwise.
        size_t painted = 0;
        for (int winding : {1, -1}) {
            P3A poly;
            for (int k = 0; k < c.corners; ++k)
                poly.Add(pentagon[winding > 0 ? k : c.corners - 1 - k]);
            Parts part;
            part.AddFace(poly, c.attr);
            part.m_draw[Parts::kDrawShade] = 0;
            RecordingDC rec;
            EXPECT_TRUE(part.DrawDC(&rec.dc, front, TestMap(), -1));
            painted += rec.log.polygons.size();
        }
        EXPECT_EQ(painted, c.painted) << c.corners << " " << c.attr;
    }
}

TEST(PartsDrawTest, EachPartOfTheChainIsMadeConvexAndTheLastIsDrawn)
{
    // An L in the view plane: its display copy holds four triangles of
    // attribute 0 (not painted) and the L's border as crease edges.
    P3A ell;
    for (const P3& p : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 0, 0.5), P3(0.5, 0, 0.5), P3(0.5, 0, 1), P3(0, 0, 1)})
        ell.Add(p);
    Parts part;
    part.AddFace(ell, 1);
    const EyeM front = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    RecordingDC rec;
    EXPECT_TRUE(part.DrawDC(&rec.dc, front, TestMap(), -1));
    Parts* copy = part.GetDisplayCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFaceCount(), 4);
    // The copy has every face convex and gets no copy of its own; its caches
    // were made for the drawing.
    EXPECT_EQ(copy->GetDisplayCopy(), nullptr);
    EXPECT_EQ(copy->ViewCache().GetSize(), copy->GetVertexCount());
    EXPECT_EQ(copy->ScreenCache().GetSize(), copy->GetVertexCount());
    EXPECT_TRUE(rec.log.polygons.empty());
    EXPECT_GE(rec.log.lines, 6);
}

TEST(PartsDrawTest, DisplayStateReachesTheDisplayCopy)
{
    // The L's display copy carries the point, which the copy draws.
    P3A ell;
    for (const P3& p : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 0, 0.5), P3(0.5, 0, 0.5), P3(0.5, 0, 1), P3(0, 0, 1)})
        ell.Add(p);
    const EyeM front = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    for (int points : {1, 0}) {
        Parts part;
        part.AddFace(ell, 1);
        part.AddPoint(P3(0.25, 0, 0.25));
        EXPECT_TRUE(part.SetDrawState(front, 1, points));
        Parts* copy = part.GetDisplayCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(points, copy->m_draw[Parts::kDrawPoints]);
        EXPECT_EQ(copy->ViewCache().GetSize(), copy->GetVertexCount());
        RecordingDC rec;
        EXPECT_TRUE(part.DrawDC(&rec.dc, front, TestMap(), -1));
        EXPECT_EQ(size_t(points), rec.log.rectangles.size()) << points;

        // An outline hides them again.
        EXPECT_TRUE(part.ClearDrawState());
        RecordingDC outline;
        EXPECT_TRUE(part.DrawDC(&outline.dc, front, TestMap(), -1));
        EXPECT_TRUE(outline.log.rectangles.empty());
    }
}

TEST(PartsDrawTest, FacesNeedAnAttributeHandle)
{
    Parts cube;
    cube.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.ReleaseAttribDC();
    DrawLog log;
    dc.SetRecorder(&log);
    cube.UpdateViewCache(ObliqueEye());
    cube.UpdateScreenCache(TestMap());
    EXPECT_FALSE(cube.DrawFaces(&dc, TestMap(), -1));
    EXPECT_TRUE(log.polygons.empty());
    dc.SetRecorder(nullptr);
}

TEST(PartsDrawTest, ShadingScalesTheBrushByTheFaceAngle)
{
    // A square in the x-z plane seen from eyes turned 0 and 60 degrees about
    // the z axis; of its two windings the one painted faces the eye.
    struct Case {
        double degrees;
        COLORREF brush;
    };
    const Case cases[] = {{0, 0x806040}, {60, 0x403020}};
    const P3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        const double a = c.degrees * M_PI / 180;
        const EyeM eye = EyeM::EyeM_Pos(P3{5 * std::sin(a), -5 * std::cos(a), 0}, 'P', P3{});
        std::vector<COLORREF> painted;
        for (int winding : {1, -1}) {
            P3A square;
            for (int k = 0; k < 4; ++k)
                square.Add(corners[winding > 0 ? k : 3 - k]);
            Parts part;
            part.AddFace(square, 1);
            RecordingDC rec;
            CBrush brush(0x806040);
            rec.dc.SelectObject(&brush);
            rec.log.brushColors.clear();
            part.DrawDC(&rec.dc, eye, TestMap(), -1);
            if (!rec.log.polygons.empty()) {
                // Filled with the shaded brush, then outlined hollow.
                EXPECT_EQ(rec.log.polygons.size(), 2u);
                ASSERT_FALSE(rec.log.brushColors.empty());
                painted.push_back(rec.log.brushColors.front());
            }
        }
        ASSERT_EQ(painted.size(), 1u) << c.degrees;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((painted[0] >> shift) & 0xFF), int((c.brush >> shift) & 0xFF), 1) << c.degrees;
    }
}

TEST(PartsDrawTest, EmptyPartDrawsNothing)
{
    Parts1 part;
    RecordingDC rec;
    EXPECT_TRUE(part.DrawDC(&rec.dc, ObliqueEye(), TestMap()));
    EXPECT_TRUE(rec.log.polygons.empty());
    EXPECT_TRUE(rec.log.rectangles.empty());
    EXPECT_EQ(rec.log.lines, 0);
}

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(PartsDrawTest, PointsCirclesAndMarksAroundTheirScreenPositions)
{
    Parts part;
    part.AddPoint(P3{0.5, 0, 0.5});
    part.AddPoint2(P3{1, 0, 1}, 1);
    part.AddPoint2(P3{-1, 0, 1}, 0); // attribute 0: not drawn
    part.AddCircle(P3{0, 0, 0}, 0.5, 1);
    part.AddLine(P3{-1, 0, -1}, P3{1, 0, -1});
    part.MarkLine(0);
    const EyeM front = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    const Map2D map = TestMap();
    RecordingDC rec;
    EXPECT_TRUE(part.DrawDC(&rec.dc, front, map, -1));
    auto at = [&](const P3& p) {
        const int v = part.AddVertex(p);
        return POINT{part.ScreenCache().GetAt(v).a, part.ScreenCache().GetAt(v).b};
    };
    // 0.8 mm at 96 dpi: 3 pixels about a point; 3 about each marked line end.
    const POINT pt = at(P3{0.5, 0, 0.5});
    const POINT a = at(P3{-1, 0, -1}), b = at(P3{1, 0, -1});
    const RECT expectedRects[] = {{pt.x - 3, pt.y - 3, pt.x + 3, pt.y + 3},
                                  {a.x - 3, a.y - 3, a.x + 3, a.y + 3},
                                  {b.x - 3, b.y - 3, b.x + 3, b.y + 3}};
    ASSERT_EQ(rec.log.rectangles.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameRect(rec.log.rectangles[size_t(i)], expectedRects[i])) << i;
    // The circle is filled as an ellipse from C - trunc(r) to C + trunc(r +
    // 1.5) and outlined as a full circle; the second point is a circle of 2.
    const POINT c = at(P3{0, 0, 0});
    const double rd = 0.5 * map.m_scale;
    const int r = int(rd);
    const POINT p2 = at(P3{1, 0, 1});
    ASSERT_EQ(rec.log.ellipses.size(), 3u);
    EXPECT_TRUE(SameRect(rec.log.ellipses[0], RECT{c.x - r, c.y - r, c.x + int(rd + 1.5), c.y + int(rd + 1.5)}));
    EXPECT_TRUE(SameRect(rec.log.ellipses[2], RECT{p2.x - 2, p2.y - 2, p2.x + 2, p2.y + 2}));
}

// A circle of NaN radius (a broken file's) draws without overflowing the
// integers: its box and ends are pinned to 0 as every NaN screen point is.
TEST(PartsDrawTest, CircleOfNaNRadiusIsPinned)
{
    Parts part;
    part.AddCircle(P3{0, 0, 0}, std::nan(""), 1);
    RecordingDC rec;
    EXPECT_TRUE(part.DrawDC(&rec.dc, EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{}), TestMap(), -1));
    ASSERT_FALSE(rec.log.ellipses.empty());
    EXPECT_TRUE(SameRect(rec.log.ellipses[0], RECT{0, 0, 0, 0}));
}

// Run by OutlineModeSkipsFacesOfOneOrTwoVertices in a second process (the
// outline setting is read once per process); returns at once otherwise.
TEST(PartsDrawChild, OutlineMode)
{
    if (!std::getenv("QUELT_PARTS_OUTLINE_CHILD"))
        return;
    Env(KAVO_ProfileName()).WriteInt(L"Parts\\DrawFace", L"DrawFaceLine", 1);
    Parts part;
    part.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    P3A two, one;
    two.Add(P3{0, 0, 2});
    two.Add(P3{1, 0, 2});
    one.Add(P3{0, 0, 3});
    part.AddFace(two, 1);
    part.AddFace(one, 1);
    ASSERT_EQ(part.GetFaceCount(), 8);
    part.m_draw[Parts::kDrawShade] = 0;
    RecordingDC rec;
    EXPECT_TRUE(part.DrawDC(&rec.dc, ObliqueEye(), TestMap(), -1));
    // The three faces towards the eye are outlined (closed: four lines
    // each) and then painted; the faces of one or two vertices are skipped.
    EXPECT_EQ(rec.log.moves, 3);
    EXPECT_EQ(rec.log.lines, 12);
    EXPECT_EQ(rec.log.polygons.size(), 3u);
}

TEST(PartsDrawTest, OutlineModeSkipsFacesOfOneOrTwoVertices)
{
    EXPECT_EQ(RunChildTest(L"PartsDrawChild.OutlineMode", L"QUELT_PARTS_OUTLINE_CHILD"), 0);
}

TEST(PartsDrawTest, ListDrawsEveryPartWithItsOwnPen)
{
    PartsA list;
    Parts a, b;
    a.AddLine(P3(0, 0, 0), P3(1, 0, 0));
    b.AddLine(P3(0, 1, 0), P3(1, 1, 0));
    list.Add(Parts1(a, 0x0000FF, 0, L"a"));
    list.Add(Parts1(b, 0x00FF00, 0, L"b"));
    RecordingDC rec;
    EXPECT_TRUE(list.MakeDisplayData(&rec.dc, ObliqueEye(), TestMap()));
    const auto& pens = rec.log.penColors;
    const auto red = std::find(pens.begin(), pens.end(), COLORREF(0x0000FF));
    ASSERT_NE(red, pens.end());
    EXPECT_NE(std::find(red, pens.end(), COLORREF(0x00FF00)), pens.end());
    EXPECT_GE(rec.log.lines, 2);
}
