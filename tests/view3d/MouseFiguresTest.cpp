// The band figures drawn on a window of the offscreen platform: every figure
// changes pixels and a second drawing restores them; degenerate constructions
// draw nothing; the shape filters thin out short and repeated segments.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <type_traits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/GlyphOutline.h"
#include "platform/CDC.h"
#include "platform/Wnd.h"
#include "system/Profile.h"
#include "system/SmallUtils.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"
#include "view3d/MouseFigures.h"
#include "tests/view3d/Degrees.h"

// Shows band figures on a white window and judges them by comparing snapshots of its pixels. The
// helper templates build a tool for the window and set its public fields; MoveTo then draws it at
// a cursor point, and a further Draw at the same place takes it off again because the drawing
// inverts pixels. One group of tests counts or probes changed pixels, another reads the label text
// and its place without drawing, and the last compares a text figure with glyph outlines drawn
// directly. Figures in a test share one window, so each must be taken off before the next is
// measured.
QUELT_TESTS_USE_WIDGETS();

namespace {

// Side of the window and also the row length of a snapshot: pixel (x, y) is element y * kSide + x.
constexpr int kSide = 200;
class MouseFigures : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so its settings are in place before the window exists. If
        // the window can't be created, the fatal assertion also keeps the test body from running.
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_wnd.Create(L"bands", CRect(0, 0, kSide, kSide)));
        m_wnd.ShowWindow(SW_SHOW);
        CClientDC dc(&m_wnd);
        const CRect all(0, 0, kSide, kSide);
        // A uniform background makes a figure's own pixels stand out, and gives each test the same
        // start.
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    // Goes row by row, x fastest; the tests that probe single pixels depend on this order.
    std::vector<COLORREF> Pixels()
    {
        CClientDC dc(&m_wnd);
        std::vector<COLORREF> out;
        out.reserve(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
    // Both snapshots must have the same length, since the loop runs over the first and indexes the
    // second with it. Each unequal pair adds 1.
    static int Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    // Pixels the figure changes at C; the second drawing must restore them.
    int DrawTwice(Mouse0& tool, CPoint c)
    {
        // Taken afresh at each call, so pixels left behind by an earlier figure are not counted as
        // changes of this one.
        const auto before = Pixels();
        tool.MoveTo(c, 1);
        const int changed = Changed(before, Pixels());
        tool.Draw();
        // A non-fatal check, so the count is still returned and the caller's own expectation is
        // tested too.
        EXPECT_EQ(Changed(before, Pixels()), 0);
        return changed;
    }
    // The tools get a pointer to this window. They are locals of the test bodies and so are gone
    // before it is destroyed.
    CWnd m_wnd;
};

// A, B and the cursor C form a real triangle: at x 110 the line AB is at y 72, while C is at y
// 140. C also differs from A in both coordinates, by 60 and 80, so their distance is 100.
const P2 kA(50, 60), kB(150, 80);
const CPoint kC(110, 140);

// Takes the window alone and returns the base pointer, so an instance can stand in the figure
// tables as it is. The helpers with more parameters need a lambda there, even where these have
// defaults, because a function pointer doesn't carry default arguments.
template <typename T> std::unique_ptr<Mouse0> Two(CWnd* w)
{
    auto t = std::make_unique<T>(w);
    t->m_ref1 = kA;
    t->m_ref2 = kB;
    return t;
}
template <typename T> std::unique_ptr<Mouse0> One(CWnd* w, P2 ref = kA)
{
    auto t = std::make_unique<T>(w);
    t->m_ref1 = ref;
    return t;
}
// The angle is in radians: callers multiply degrees by kDeg.
template <typename T> std::unique_ptr<Mouse0> Angled(CWnd* w, double theta)
{
    auto t = std::make_unique<T>(w);
    t->m_ref1 = kA;
    t->m_ref2 = kB;
    t->m_theta = theta;
    return t;
}
// The value has no common scale: the callers pass 20 for the thick line but 0.5 for the aspect
// rectangles.
template <typename T> std::unique_ptr<Mouse0> Valued(CWnd* w, double value)
{
    auto t = std::make_unique<T>(w);
    t->m_ref1 = kA;
    t->m_w = value;
    return t;
}
template <typename T> std::unique_ptr<Mouse0> Vectors(CWnd* w)
{
    auto t = std::make_unique<T>(w);
    t->m_ref1 = kA;
    t->m_v1 = P2(-20, 0);
    t->m_v2 = P2(20, 10);
    return t;
}
// Shapes are lists of point pairs, one pair a segment, so each corner is added twice. Side 10
// gives (0,0)-(10,0), (10,0)-(10,10), (10,10)-(0,10), (0,10)-(0,0); the modulo closes the outline.
P2A Square(double side)
{
    P2A s;
    const P2 k[4] = {P2(0, 0), P2(side, 0), P2(side, side), P2(0, side)};
    for (int i = 0; i < 4; ++i) {
        s.Add(k[i]);
        s.Add(k[(i + 1) % 4]);
    }
    return s;
}
// The anchor is assigned only for types derived from BandTurnedTextFigure; for others that
// statement is discarded at compile time and the argument has no effect. The concrete type is
// returned, not the base pointer.
template <typename T> std::unique_ptr<T> Text(CWnd* w, P2 offset = P2(), P2 anchor = P2(60, 60))
{
    auto t = std::make_unique<T>(w);
    t->m_text = L"AB";
    t->m_height = 24;
    t->m_weight = 400;
    t->m_offset = offset;
    if constexpr (std::is_base_of_v<BandTurnedTextFigure, T>)
        t->m_anchor = anchor;
    return t;
}
// Fits any figure that has both m_shape and m_anchor. The shape is expected as point pairs, as
// Square and Pairs make them.
template <typename T> std::unique_ptr<T> Shape(CWnd* w, const P2A& shape, P2 anchor = P2(60, 60))
{
    auto t = std::make_unique<T>(w);
    t->m_shape = shape;
    t->m_anchor = anchor;
    return t;
}

TEST_F(MouseFigures, EveryFigureDrawsAndASecondDrawingRestores)
{
    using Make = std::function<std::unique_ptr<Mouse0>(CWnd*)>;
    // The name serves only to identify the row in a failure message; the maker builds a new tool,
    // so no state passes from one figure to the next.
    const struct {
        const char* name;
        Make make;
    } figures[] = {
        {"BandPieByCursor", Two<BandPieByCursor>},
        {"BandArc3PointsSorted", Two<BandArc3PointsSorted>},
        {"BandPieByRef", Two<BandPieByRef>},
        {"BandArcThroughRef2", Two<BandArcThroughRef2>},
        {"BandArcByBisector", Two<BandArcByBisector>},
        {"BandArcThroughCursor", Two<BandArcThroughCursor>},
        {"BandCircle3Points", Two<BandCircle3Points>},
        {"BandCircleAtRef", [](CWnd* w) { return One<BandCircleAtRef>(w); }},
        {"BandEllipseFixed", [](CWnd* w) { return One<BandEllipseFixed>(w, P2(40, 20)); }},
        {"BandCircleByBisector", Two<BandCircleByBisector>},
        {"BandCircleAtRefPlain", [](CWnd* w) { return One<BandCircleAtRefPlain>(w); }},
        {"BandShapeFit", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeFit>(w, Square(10)); }},
        {"BandShapeCentred", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeCentred>(w, Square(10)); }},
        {"BandShapeTurnedAtCursor",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeTurnedAtCursor>(w, Square(30)); }},
        {"BandShapeTurnedAtMidpoint",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeTurnedAtMidpoint>(w, Square(30)); }},
        {"BandShapeTurnedAtAnchor",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeTurnedAtAnchor>(w, Square(30)); }},
        {"BandShapeAtCursor", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeAtCursor>(w, Square(30)); }},
        {"BandHorizontal", [](CWnd* w) { return One<BandHorizontal>(w); }},
        {"BandSegmentAtMidpoint", Vectors<BandSegmentAtMidpoint>},
        {"BandThickLine", [](CWnd* w) { return Valued<BandThickLine>(w, 20); }},
        {"BandVertical", [](CWnd* w) { return One<BandVertical>(w); }},
        {"BandShapeAtMidpoint",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandShapeAtMidpoint>(w, Square(30)); }},
        {"BandSegmentTurnedAtCursor", Vectors<BandSegmentTurnedAtCursor>},
        {"BandSegmentTurnedHalfway", Vectors<BandSegmentTurnedHalfway>},
        {"BandSegmentTurned", Vectors<BandSegmentTurned>},
        {"BandSlantSweepH", [](CWnd* w) { return Angled<BandSlantSweepH>(w, 30 * kDeg); }},
        {"BandSlantSweepV", [](CWnd* w) { return Angled<BandSlantSweepV>(w, 30 * kDeg); }},
        {"BandTurnedFrame", [](CWnd* w) { return Angled<BandTurnedFrame>(w, 10 * kDeg); }},
        {"BandTurnedFrameQuarter", [](CWnd* w) { return Angled<BandTurnedFrameQuarter>(w, 10 * kDeg); }},
        {"BandSweepH", Two<BandSweepH>},
        {"BandSweepV", Two<BandSweepV>},
        {"BandParallelCopy", Two<BandParallelCopy>},
        {"BandSlantCopy", [](CWnd* w) { return Angled<BandSlantCopy>(w, 30 * kDeg); }},
        {"BandParallelCopyH", Two<BandParallelCopyH>},
        {"BandParallelCopyV", Two<BandParallelCopyV>},
        {"BandRectAspect", [](CWnd* w) { return Valued<BandRectAspect>(w, 0.5); }},
        {"BandRectAspectCentred", [](CWnd* w) { return Valued<BandRectAspectCentred>(w, 0.5); }},
        {"BandRectCentred", [](CWnd* w) { return One<BandRectCentred>(w); }},
        {"BandPolylineToCursor",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandPolylineToCursor>(w, Square(30)); }},
        {"BandSplineToCursor",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Shape<BandSplineToCursor>(w, Square(30)); }},
        {"BandAngleText", Two<BandAngleText>},
        {"BandOffsetText", [](CWnd* w) { return One<BandOffsetText>(w); }},
        {"BandOffsetTextSigned", [](CWnd* w) { return One<BandOffsetTextSigned>(w); }},
        {"BandDistanceText", [](CWnd* w) { return One<BandDistanceText>(w); }},
        {"BandText", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Text<BandText>(w); }},
        {"BandTextTurnedAtCursor", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Text<BandTextTurnedAtCursor>(w); }},
        {"BandTextTurnedAtMidpoint",
         [](CWnd* w) -> std::unique_ptr<Mouse0> { return Text<BandTextTurnedAtMidpoint>(w); }},
        {"BandTextTurnedAtAnchor", [](CWnd* w) -> std::unique_ptr<Mouse0> { return Text<BandTextTurnedAtAnchor>(w); }},
    };
    for (const auto& f : figures) {
        auto tool = f.make(&m_wnd);
        // The floor of 20 pixels rules out a figure that leaves just a dot or two. The check is
        // non-fatal, so the remaining rows still run.
        EXPECT_GT(DrawTwice(*tool, kC), 20) << f.name;
    }
}

TEST_F(MouseFigures, DegenerateConstructionsDrawNothing)
{
    using Make = std::function<std::unique_ptr<Mouse0>(CWnd*)>;
    // The two slants of 4 and -4 degrees show that the limit holds for the size of the angle,
    // whatever its sign.
    const struct {
        const char* name;
        Make make;
    } figures[] = {
        {"slant below 5 degrees", [](CWnd* w) { return Angled<BandSlantSweepH>(w, 4 * kDeg); }},
        {"slant copy below 5 degrees", [](CWnd* w) { return Angled<BandSlantCopy>(w, -4 * kDeg); }},
        {"aspect on an axis", [](CWnd* w) { return Valued<BandRectAspect>(w, std::numbers::pi / 2); }},
        {"aspect of 0", [](CWnd* w) { return Valued<BandRectAspectCentred>(w, 0); }},
        {"flat shape fit",
         [](CWnd* w) -> std::unique_ptr<Mouse0> {
             // The shape is 10 wide and 0 high, so it has no height that could be scaled to fit.
             P2A line;
             line.Add(P2(0, 0));
             line.Add(P2(10, 0));
             return Shape<BandShapeFit>(w, line);
         }},
        {"point shape", [](CWnd* w) -> std::unique_ptr<Mouse0> {
             // Both ends of the only segment coincide, so its length is 0.
             P2A dot;
             dot.Add(P2(5, 5));
             dot.Add(P2(5, 5));
             return Shape<BandShapeAtCursor>(w, dot);
         }},
    };
    for (const auto& f : figures) {
        auto tool = f.make(&m_wnd);
        EXPECT_EQ(DrawTwice(*tool, kC), 0) << f.name;
    }
    // Parallel sides never reach the horizontal through C.
    auto sweep = Two<BandSweepH>(&m_wnd);
    // The same construction does draw at kC in the test above. There the cursor's y of 140 is
    // below both reference points; here 70 lies between their 60 and 80.
    EXPECT_EQ(DrawTwice(*sweep, CPoint(130, 70)), 0);
}

// n points in pairs: short segments of 3 pixels, every other one long.
P2A Pairs(int n)
{
    // Pair i lies at y = 4 * i, so the segments never share pixels. An odd n loses its last point,
    // as n / 2 rounds down.
    P2A s;
    for (int i = 0; i < n / 2; ++i) {
        const double y = 4.0 * i;
        s.Add(P2(0, y));
        s.Add(P2(i % 2 ? 40 : 3, y));
    }
    return s;
}

TEST_F(MouseFigures, DrawLineMinThinsDenseShapesOnly)
{
    // With the setting at 25, 40 points lose their short segments and 30 points keep them, so the
    // number of points matters too. With 40 points again, the settings 0 and 101 leave the short
    // segments in.
    const struct {
        int setting;
        int points;
        bool shortShown;
    } cases[] = {{25, 40, false}, {25, 30, true}, {0, 40, true}, {101, 40, true}};
    for (const auto& c : cases) {
        // Written before the tool is made, so the figure meets the new value whether it reads it
        // on construction or on drawing.
        Env(KAVO_ProfileName()).WriteInt(L"Mouse", L"DrawLineMin", c.setting);
        auto tool = Shape<BandShapeAtCursor>(&m_wnd, Pairs(c.points), P2());
        const auto before = Pixels();
        // With the cursor at (20, 20) a shape point (x, y) lands on (20 + x, 20 + y). Pair 0 then
        // covers x 20 to 23 at y 20, and pair 1 covers x 20 to 60 at y 24.
        tool->MoveTo(CPoint(20, 20), 1);
        const auto after = Pixels();
        // Pair 0 is short (0..3 at y 20), pair 1 long.
        EXPECT_EQ(after[20 * kSide + 21] != before[20 * kSide + 21], c.shortShown) << c.setting << "/" << c.points;
        // Pixel (50, 24) is inside the long pair 1, which must show in every case: the filter may
        // drop short segments only.
        EXPECT_NE(after[24 * kSide + 50], before[24 * kSide + 50]);
        tool->Draw();
    }
}

TEST_F(MouseFigures, ShapeAtCursorDrawsARepeatedSegmentOnce)
{
    P2A twice;
    for (int k = 0; k < 2; ++k) {
        twice.Add(P2(0, 0));
        twice.Add(P2(50, 0));
    }
    auto tool = Shape<BandShapeAtCursor>(&m_wnd, twice, P2());
    // The segment is 50 pixels long. Drawn twice in inverting mode it would vanish and give 0, so
    // more than 40 shows that the repeat was dropped.
    EXPECT_GT(DrawTwice(*tool, CPoint(20, 20)), 40);
    // Turned at the anchor, the filter keeps repeats: they cancel out.
    auto turned = Shape<BandShapeTurnedAtAnchor>(&m_wnd, twice, P2(20, 20));
    // The cursor is level with the anchor, so the shape isn't tilted and both copies cover the
    // same pixels.
    EXPECT_EQ(DrawTwice(*turned, CPoint(80, 20)), 0);
}

TEST_F(MouseFigures, PieIsAFullCircleWhenTheCursorIsOnB)
{
    // Each call builds a new tool, so the second measurement doesn't depend on where the first one
    // was drawn.
    auto pie = [this] {
        auto t = std::make_unique<BandPieByCursor>(&m_wnd);
        t->m_ref1 = P2(100, 100);
        t->m_ref2 = P2(140, 100);
        return t;
    };
    // Radius 40: a circle of about 250 pixels; three quarters from 90 degrees.
    const int full = DrawTwice(*pie(), CPoint(140, 100));
    const int part = DrawTwice(*pie(), CPoint(100, 140));
    EXPECT_GT(full, 200);
    // By arc length the missing quarter is about 63 of 251 pixels, so a margin of 40 leaves room
    // for rasterising. The lower limit of 150 then shows that the larger arc was drawn, as a
    // quarter alone would be far below it.
    EXPECT_GT(full, part + 40);
    EXPECT_GT(part, 150);
}

// The measurement texts and where they go: the angle from A->C to A->B in
// whole degrees (a negative one gains 360), the offsets of C from reference
// point 1, the distance; shifted by 10 a character.
TEST_F(MouseFigures, MeasurementTextsAndTheirPlaces)
{
    // With y growing downwards, B straight below A and C to its right give +90; B above gives -90,
    // shown as 270. In the last row atan2(31, 30) is about 45.9 degrees and the text is 45, so the
    // fraction is cut off, not rounded.
    const struct {
        P2 b;
        CPoint c;
        const wchar_t* text;
    } angles[] = {
        {P2(100, 140), CPoint(140, 100), L"90"},
        {P2(100, 60), CPoint(140, 100), L"270"},
        {P2(140, 100), CPoint(60, 100), L"180"},
        {P2(130, 131), CPoint(140, 100), L"45"},
    };
    for (const auto& a : angles) {
        BandAngleText tool(&m_wnd);
        tool.m_ref1 = P2(100, 100);
        tool.m_ref2 = a.b;
        // The cursor is set directly instead of through MoveTo, so the label is computed with
        // nothing drawn.
        tool.m_cur = P2(a.c.x, a.c.y);
        P2 at;
        EXPECT_EQ(tool.Label(at), a.text);
        // The text's length moves the place: "270" at cursor (140, 100) stands at (170, 70), "45"
        // at (160, 70).
        EXPECT_TRUE(at.IsEqual(P2(a.c.x + 10.0 * double(std::wcslen(a.text)), a.c.y - 30))) << at.x << "," << at.y;
    }
    const auto label = [](Mouse1& tool, P2 ref, CPoint c) {
        tool.m_ref1 = ref;
        tool.m_cur = P2(c.x, c.y);
    };
    P2 at;
    BandOffsetText offset(&m_wnd);
    // The offsets are 110 - 30 = 80 and 140 - 50 = 90. The text has five characters, so it starts
    // 50 to the left of the cursor and 10 above it.
    label(offset, P2(30, 50), CPoint(110, 140));
    EXPECT_EQ(offset.Label(at), L"80 90");
    EXPECT_TRUE(at.IsEqual(P2(110 - 50, 130))) << at.x << "," << at.y;
    // The differences are -20.5 and -30.7. The sign is dropped and the fraction cut off; rounding
    // would give 31 for the second.
    label(offset, P2(30.5, 50.7), CPoint(10, 20));
    EXPECT_EQ(offset.Label(at), L"20 30");
    BandOffsetTextSigned signedOffset(&m_wnd);
    // Same points, but the signs stay. The cut is towards zero: rounding down would give -21 and
    // -31. Seven characters shift the place 70 to the left, here 10 below the cursor.
    label(signedOffset, P2(30.5, 50.7), CPoint(10, 20));
    EXPECT_EQ(signedOffset.Label(at), L"-20 -30");
    EXPECT_TRUE(at.IsEqual(P2(10 - 70, 30))) << at.x << "," << at.y;
    BandDistanceText distance(&m_wnd);
    // The square root of 80 * 80 + 90 * 90 is about 120.4, cut to 120. Three characters shift the
    // place 30 to the right.
    label(distance, P2(30, 50), CPoint(110, 140));
    EXPECT_EQ(distance.Label(at), L"120");
    EXPECT_TRUE(at.IsEqual(P2(140, 130))) << at.x << "," << at.y;
}

// The text figures draw exactly the glyph outlines of their parameters: the
// band's pixels equal DrawTextOutline's in the same inverting pen.
TEST_F(MouseFigures, TextFiguresDrawTheOutlinesOfTheirParameters)
{
    const auto reference = [this](const P2& at, const std::wstring& text, int height, int weight, double angle) {
        TextOutlineParams t;
        t.anchor = at;
        t.text = text;
        t.height = height;
        t.weight = weight;
        t.lineAngle = angle;
        // The pixels can match only if the figures use this default face too.
        t.face = DefaultFontNameCS().GetString();
        CClientDC dc(&m_wnd);
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        // With a black pen this mode inverts whatever is beneath, so a second call with the same
        // arguments removes the text.
        dc.SetROP2(R2_NOTXORPEN);
        DrawTextOutline(&dc, t);
        // The pen is destroyed before the device context, being declared after it, and GDI doesn't
        // delete a pen that is still selected.
        dc.SelectObject(old);
    };
    const auto compare = [&](Mouse0& tool, CPoint c, const P2& at, const std::wstring& text, int height, int weight,
                             double angle) {
        const auto blank = Pixels();
        tool.MoveTo(c, 1);
        const auto band = Pixels();
        // The band must go before the reference is drawn, or the two would cancel each other out.
        tool.Draw();
        reference(at, text, height, weight, angle);
        const auto drawn = Pixels();
        // Takes the reference off again, so the next comparison starts from an empty window.
        reference(at, text, height, weight, angle);
        // Without this check, a figure and a reference that both drew nothing would count as
        // equal.
        EXPECT_GT(Changed(blank, band), 20);
        EXPECT_EQ(Changed(band, drawn), 0);
    };
    BandDistanceText distance(&m_wnd);
    distance.m_ref1 = P2(30, 50);
    // The height 20 and weight 500 are the figure's own, as the test sets neither; the place is
    // the one Label gives for the same points.
    compare(distance, CPoint(110, 140), P2(140, 130), L"120", 20, 500, 0);
    // Offset (10, 0) turned by the direction from the anchor (60, 60) to the
    // cursor (60, 140): 90 degrees, so the text stands at (60, 150).
    auto turned = Text<BandTextTurnedAtCursor>(&m_wnd, P2(10, 0));
    compare(*turned, CPoint(60, 140), P2(60, 150), L"AB", 24, 400, 90);
    auto anchored = Text<BandTextTurnedAtAnchor>(&m_wnd, P2(10, 0));
    // The turned offset is again (0, 10), but it is added to the anchor (60, 60) instead of the
    // cursor, which here only gives the direction.
    compare(*anchored, CPoint(60, 140), P2(60, 70), L"AB", 24, 400, 90);
    auto plain = Text<BandText>(&m_wnd, P2(5, -5));
    // Without turning, the offset is simply added to the cursor: (100 + 5, 100 - 5).
    compare(*plain, CPoint(100, 100), P2(105, 95), L"AB", 24, 400, 0);
}

} // namespace
