// Picking by rectangles in view coordinates, and the view and screen caches
// behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "parts/Parts.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Seen from the front: view x is world x, view z is world z.
EyeV FrontEye() { return EyeV::EyeV_Pos(P3{0, -1, 0}, 'P', P3{0, 0, 0}); }

// A part in the plane y = 0 seen from the front.
Parts FrontPart()
{
    Parts p;
    p.ViewEye() = FrontEye();
    return p;
}

const Box2 kRect{0, 0, 10, 10};

TEST(PartsPickTest, FindInRectIsStrict)
{
    struct Case {
        P3 point;
        int found;
    };
    const Case cases[] = {
        {{5, 99, 5}, 0},   // depth plays no part
        {{0, 0, 5}, -1},   // on the left side
        {{5, 0, 10}, -1},  // on the top side
        {{10, 0, 10}, -1}, // a corner
        {{5, 0, -1}, -1},
        {{9.999, 0, 0.001}, 0},
    };
    for (const Case& c : cases) {
        P3A view;
        view.Add(c.point);
        EXPECT_EQ(P3A::FindInRect(view, kRect), c.found) << c.point.x << " " << c.point.z;
    }
    P3A two;
    two.Add(P3{20, 0, 20});
    two.Add(P3{1, 0, 1});
    EXPECT_EQ(P3A::FindInRect(two, kRect), 1);
    EXPECT_EQ(P3A::FindInRect(P3A(), kRect), -1);
}

TEST(PartsPickTest, LinePicksMakeTheCacheAndStartWhereAsked)
{
    Parts p = FrontPart();
    p.AddLine(P3{20, 0, 20}, P3{30, 0, 20});  // 0: beside the rectangle
    p.AddLine(P3{-5, 0, 5}, P3{15, 0, 5});    // 1: crosses it, both ends outside
    p.AddLine(P3{2, 0, 2}, P3{3, 0, 3});      // 2: inside
    Line1 dangling;
    dangling.m_vertex1 = 4;
    dangling.m_vertex2 = 50;                  // 3: an end outside the table
    p.SetLine(3, dangling);
    p.AddLine(P3{5, 7, 5}, P3{5, -7, 5});     // 4: one point seen end-on, inside

    ASSERT_TRUE(p.ViewCache().IsEmpty());
    struct Case {
        int start, found;
    };
    for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{2, 2}, Case{3, 4}, Case{5, -1}, Case{99, -1}})
        EXPECT_EQ(p.PickLineInRect(kRect, c.start), c.found) << c.start;
    EXPECT_EQ(p.ViewCache().GetSize(), p.GetVertexCount());
    EXPECT_EQ(p.PickLineInRect(Box2{100, 100, 200, 200}, 0), -1);
}

TEST(PartsPickTest, PointAndTextPicks)
{
    Parts p = FrontPart();
    p.AddPoint(P3{0, 0, 5});  // on the border
    p.AddPoint(P3{50, 0, 5});
    p.AddPoint(P3{4, 0, 4});
    p.AddPoint(P3{6, 0, 6});
    EXPECT_EQ(p.PickPointInRect(kRect, -1), 2);
    EXPECT_EQ(p.PickPointInRect(kRect, 3), 3);
    EXPECT_EQ(p.PickPointInRect(kRect, 4), -1);
    // The vertex pick looks at every cached vertex, elements or not.
    EXPECT_EQ(p.PickVertexInRect(kRect), 2);

    // Texts 0 and texts are two lists; the pick searches texts 0 only.
    p.AddText(P3{5, 0, 5}, L"in the text list");
    p.AddText0(P3{40, 0, 40}, L"outside");
    p.AddText0(P3{5, 0, 5}, L"inside");
    p.EnsureViewCache();
    EXPECT_EQ(p.PickText0InRect(kRect), 1);
    EXPECT_EQ(p.PickText0InRect(Box2{100, 100, 200, 200}), -1);
}

TEST(PartsPickTest, LineOnPointsNeedsBothEndsOnPointElements)
{
    Parts p = FrontPart();
    p.AddLine(P3{1, 0, 1}, P3{2, 0, 2}); // 0: one end on a point only
    p.AddLine(P3{3, 0, 3}, P3{4, 0, 4}); // 1: both ends on points
    p.AddLine(P3{5, 0, 5}, P3{6, 0, 6}); // 2: likewise
    p.AddPoint(P3{9, 0, 9});
    p.AddPoint(P3{1, 0, 1});
    p.AddPoint(P3{4, 0, 4});
    p.AddPoint(P3{3, 0, 3});
    p.AddPoint(P3{4, 0, 4}); // the same vertex again: the first element counts
    p.AddPoint(P3{5, 0, 5});
    p.AddPoint(P3{6, 0, 6});

    int a = 7, b = 7;
    EXPECT_EQ(p.PickLineOnPointsInRect(kRect, 0, &a, &b), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(p.PickLineOnPointsInRect(kRect, 2, &a, &b), 2);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(p.PickLineOnPointsInRect(Box2{0, 0, 2.5, 2.5}, 0, &a, &b), -1);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(p.PickLineOnPointsInRect(kRect, 0, nullptr, nullptr), 1);
}

P3A Region(std::initializer_list<P2> points)
{
    P3A r;
    for (const P2& q : points)
        r.Add(P3{q.x, q.y, 0});
    return r;
}

TEST(PartsPickTest, RegionPicksUseTrianglesOfConsecutivePoints)
{
    const P3A rect = Region({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const P3A quad = Region({{0, 0}, {10, 0}, {10, 10}, {0, 11}}); // not drawn as a rectangle
    const P3A three = Region({{0, 0}, {10, 0}, {10, 10}});
    Parts p = FrontPart();
    p.AddLine(P3{20, 0, 20}, P3{30, 0, 20}); // 0: outside
    p.AddLine(P3{2, 0, 1}, P3{15, 0, 1});    // 1: one end inside
    p.AddLine(P3{-5, 0, 5}, P3{15, 0, 5});   // 2: through two sides, both ends outside
    p.AddLine(P3{2, 0, 1}, P3{3, 0, 2});     // 3: both ends inside
    p.AddLine(P3{12, 0, 15}, P3{8, 0, 15});  // 4: meets the line of the side x = 10 above the side

    struct Case {
        const P3A* region;
        int start, found;
    };
    const Case cases[] = {
        {&quad, 0, 3}, {&quad, 4, -1}, {&rect, -1, 1}, {&rect, 2, 2}, {&rect, 3, 3}, {&rect, 4, -1}, {&three, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.PickLineInRegion(*c.region, c.start), c.found) << c.region->GetSize() << " " << c.start;

    // The centre of the rectangle lies on the sides of all three triangles.
    p.AddPoint(P3{5, 0, 5});
    p.AddPoint(P3{20, 0, 20});
    p.AddPoint(P3{1, 0, 8});
    EXPECT_EQ(p.PickPointInRegion(rect, 0), 2);
    EXPECT_EQ(p.PickPointInRegion(quad, 0), -1); // (1, 8) is not in (0,0)-(10,0)-(10,10) nor (10,0)-(10,10)-(0,11)
    EXPECT_EQ(p.PickPointInRegion(three, 0), -1);

    p.AddText(P3{1, 0, 8}, L"text list");
    p.AddText0(P3{30, 0, 30}, L"outside");
    p.AddText0(P3{1, 0, 8}, L"inside");
    p.EnsureViewCache();
    EXPECT_EQ(p.PickText0InRegion(rect), 1);
    EXPECT_EQ(p.PickText0InRegion(three), -1);

    p.AddPoint(P3{3, 0, 2});
    p.AddPoint(P3{2, 0, 1});
    int a = 0, b = 0;
    EXPECT_EQ(p.PickLineOnPointsInRegion(rect, 0, &a, &b), 3);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);
}

TEST(PartsPickTest, ViewCacheTransformsOnlyNewVerticesForTheSameEye)
{
    Parts p;
    p.AddLine(P3{1, 2, 3}, P3{4, 5, 6});
    const EyeM front = EyeM::EyeM_Copy(FrontEye());
    ASSERT_TRUE(p.UpdateViewCache(front));
    ASSERT_EQ(p.ViewCache().GetSize(), 2);
    EXPECT_EQ(p.ViewCache().GetAt(1), front.ProjectRow(P3{4, 5, 6}));
    EXPECT_EQ(p.ViewCache().GetAt(1).x, 4);
    EXPECT_EQ(p.ViewCache().GetAt(1).z, 6);

    p.ViewCache().At(0) = P3{-99, -99, -99}; // marks an entry that must not be recomputed
    p.AddVertex(P3{7, 8, 9});
    p.UpdateViewCache(front);
    ASSERT_EQ(p.ViewCache().GetSize(), 3);
    EXPECT_EQ(p.ViewCache().GetAt(0), (P3{-99, -99, -99}));
    EXPECT_EQ(p.ViewCache().GetAt(2), front.ProjectRow(P3{7, 8, 9}));

    // Another eye computes every vertex again.
    const EyeM top = EyeM::EyeM_Copy(EyeV::EyeV_Pos(P3{0, 0, 1}, 'P', P3{0, 0, 0}));
    p.UpdateViewCache(top);
    EXPECT_EQ(p.ViewCache().GetAt(0), top.ProjectRow(P3{1, 2, 3}));
    EXPECT_TRUE(p.ViewEye().IsEqual(top));

    // Ensure uses the stored eye.
    p.AddVertex(P3{0, 0, 10});
    EXPECT_TRUE(p.EnsureViewCache());
    EXPECT_EQ(p.ViewCache().GetAt(3), top.ProjectRow(P3{0, 0, 10}));
}

TEST(PartsPickTest, ScreenCacheMapsViewXAndZPinned)
{
    Parts p;
    p.ViewEye() = FrontEye();
    p.AddVertex(P3{1, 0, 2});
    p.AddVertex(P3{1, 50, 2}); // another depth, the same screen point
    p.AddVertex(P3{1e300, 0, -1e300});
    p.AddVertex(P3{std::numeric_limits<double>::quiet_NaN(), 0, 3});
    ASSERT_TRUE(p.EnsureViewCache());

    Map2D map;
    map.m_device = {0, 0, 100, 100};
    map.SetScaleOffsets(2, 10, 20);
    ASSERT_TRUE(p.UpdateScreenCache(map));
    ASSERT_EQ(p.ScreenCache().GetSize(), 4);
    EXPECT_EQ(p.ScreenCache().GetAt(0), Pi2(2 * 1 + 10, 2 * 2 - 20));
    EXPECT_EQ(p.ScreenCache().GetAt(1), p.ScreenCache().GetAt(0));
    EXPECT_EQ(p.ScreenCache().GetAt(2), Pi2(INT32_MAX, INT32_MIN));
    EXPECT_EQ(p.ScreenCache().GetAt(3), Pi2(0, 0)); // the NaN runs through the whole view point
    EXPECT_TRUE(p.ScreenMap().IsEqual(map));

    // A rotated mapping turns the points about the device centre (50, 50).
    Map2D turned = map;
    turned.SetScaleOffsets(1, 0, 0);
    turned.SetRotation(90);
    p.UpdateScreenCache(turned);
    // (1, 2) about (50, 50) by 90 degrees: (50 - (2 - 50), 50 + (1 - 50)).
    EXPECT_EQ(p.ScreenCache().GetAt(0), Pi2(98, 1));

    // New vertices are mapped on the next Ensure with the stored mapping.
    p.AddVertex(P3{3, 0, 4});
    EXPECT_TRUE(p.EnsureViewCache());
    EXPECT_TRUE(p.EnsureScreenCache());
    ASSERT_EQ(p.ScreenCache().GetSize(), 5);
    EXPECT_EQ(p.ScreenCache().GetAt(4), Pi2(96, 3));
}

// The mismatch report, reached through the one check both caches share.
class CacheProbe : public Parts {
public:
    using Parts::CacheCountMatches;
};

class PartsCacheLog : public SettingsFixture {};

TEST_F(PartsCacheLog, MismatchIsLoggedOncePerPart)
{
    const auto count = [](const std::wstring& log, const std::wstring& text) {
        int n = 0;
        for (size_t at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    CacheProbe a, b;
    EXPECT_TRUE(a.CacheCountMatches(3, 3, 1, L"Parts ２次元の生成不正"));
    EXPECT_FALSE(a.CacheCountMatches(2, 3, 1, L"Parts ２次元の生成不正"));
    EXPECT_FALSE(a.CacheCountMatches(1, 3, 1, L"Parts ２次元の生成不正"));
    EXPECT_FALSE(a.CacheCountMatches(0, 3, 2, L"Parts ２次元表示座標の生成不正"));
    EXPECT_EQ(count(ReadLog(), L"Parts ２次元の生成不正"), 1);
    EXPECT_FALSE(b.CacheCountMatches(2, 3, 1, L"Parts ２次元の生成不正"));
    const std::wstring log = ReadLog();
    EXPECT_EQ(count(log, L"Parts ２次元の生成不正"), 2);
    EXPECT_EQ(count(log, L"Parts ２次元表示座標の生成不正"), 1);

    // A part whose caches follow its vertices logs nothing.
    Parts p;
    p.AddLine(P3{0, 0, 0}, P3{1, 1, 1});
    EXPECT_TRUE(p.EnsureViewCache());
    EXPECT_TRUE(p.EnsureScreenCache());
    EXPECT_EQ(count(ReadLog(), L"Parts ２次元"), 3);
}

} // namespace
