/*
 * Draws small layouts into a memory picture and reads the pixels back, or checks the generated
 * geometry directly where exact positions matter. A View projects a box through an eye and fits
 * the result onto the picture; the same eye and map then go to the drawing call and locate the
 * pixel where a world point should appear. Settings and palette entries that steer the drawing are
 * written before the layout under test is built. The link tests share one six-part layout, whose
 * part indices follow from the order in which the fixture adds them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "blocklayout/LayoutLinks.h"
#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/common/MemoryPicture.h"
#include "tests/system/SettingsFixture.h"

using layouttest::Part;

namespace {

// The pixel helpers scan kW by kH, so the pictures given to them have to be created with this
// size.
constexpr int kW = 240;
constexpr int kH = 240;
const wchar_t* const kSection = L"BlockLay\\2006_08_16";

class LayoutDrawTest : public SettingsFixture {};

// A size of 0, 0, 0 stands for a layout without a site box, which leaves the parts alone to
// determine the extent.
FenceBL FenceWithPartSize(double w, double d, double h)
{
    FenceBL fence;
    fence.SetSizeWDH(w, d, h);
    return fence;
}

// A view from above fitted onto the picture around the box.
struct View {
    EyeM eye;
    Map2D map;
    // The order matters: the eye is aimed at the box's centre first, then the box is projected
    // through it, and the map is fitted to that projected rectangle. Changing the eye afterwards
    // would leave the map fitted to the wrong area.
    explicit View(const Box3& box, int code = 'n')
    {
        eye = EyeM::EyeM_PresetCenter(code, (box.min + box.max) * 0.5);
        Box2 b{};
        eye.ProjectBox(box.min, box.max, b);
        map.SetRects(kW, kH, b);
    }
    POINT At(const P3& p) const
    {
        const P2 v = eye.ProjectPoint(p.x, p.y, p.z);
        return map.ToDevice(v.x, v.y);
    }
};

int CountColour(const CDC& dc, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            n += dc.GetPixel(x, y) == colour;
    return n;
}

// The colour within two pixels of the point.
bool ColourNear(const CDC& dc, POINT p, COLORREF colour)
{
    // The window of 5 by 5 pixels absorbs the rounding of a projected point to device pixels and
    // of the line drawn through it.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dc.GetPixel(p.x + dx, p.y + dy) == colour)
                return true;
    return false;
}

std::vector<COLORREF> Pixels(const CDC& dc)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    return pixels;
}

void SetPalette(int index, COLORREF rgb)
{
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"Color", Color32(int16_t(index)).GetName(), int(rgb));
}

// A valid placed part whose geometry is the square's four edges.
std::unique_ptr<DaverErf> SquarePart(const P3& min, double side, int colour = 1)
{
    auto part = std::make_unique<DaverErf>();
    part->Color = SHORT(colour);
    part->DimCount = 1;
    Parts g;
    const P3 c[4] = {min, min + P3{side, 0, 0}, min + P3{side, side, 0}, min + P3{0, side, 0}};
    for (int i = 0; i < 4; ++i)
        g.AddLine(c[i], c[(i + 1) % 4]);
    // The points follow the corner order, so vertex 0 is the minimum corner, 1 lies along x, 2 is
    // opposite and 3 lies along y. Joins refer to these numbers: vertex 2 of a square of side 100
    // at the origin is (100, 100, 0).
    for (const P3& p : c)
        g.AddPoint(p);
    part->SetParts(g);
    part->SetPartVertices(0, 1);
    return part;
}

} // namespace

TEST_F(LayoutDrawTest, SiteGeometryAndItsPointPositions)
{
    // Part -1 addresses the site geometry itself. The layout holds only part 0, so the probes of
    // part 1 ask for a missing part and expect the fallback position (-100, -100, -100).
    struct Probe {
        int part, point;
        P3 pos;
    };
    struct Case {
        const char* what;
        P3 partSize;
        int drawExtent;
        int points, lines;
        std::vector<Probe> probes;
    };
    // DrawExtent is on in the first case too, yet only the site box's 4 lines are there: the five
    // extent lines appear only when there is no site. Without a site, one point at the origin
    // remains.
    const Case cases[] = {
        {"site box",
         {1000, 600, 200},
         1,
         8,
         4,
         {{-1, 0, {0, 0, 0}},
          {-1, 1, {1000, 0, 0}},
          {-1, 3, {0, 600, 0}},
          {-1, 4, {0, 0, 200}},
          {-1, 6, {1000, 600, 200}},
          {1, 0, {-100, -100, -100}}}},
        {"no site, extent lines off", {0, 0, 0}, 0, 1, 0, {{-1, 0, {0, 0, 0}}, {1, 6, {-100, -100, -100}}}},
        {"no site, extent lines of the parts' box", {0, 0, 0}, 1, 1, 5, {{-1, 0, {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        Profile(L"").WriteInt(kSection, L"DrawExtent", c.drawExtent);
        BlockLay layout;
        layout.SetFenceBL(FenceWithPartSize(c.partSize.x, c.partSize.y, c.partSize.z));
        auto part = Part({{10, 20, 0}, {50, 80, 30}});
        layout.AddPart(std::move(part));
        EXPECT_EQ(1, layout.MakeSiteGeometry()) << c.what;
        const Parts& site = layout.GetSiteParts();
        EXPECT_EQ(c.points, site.GetPointCount()) << c.what;
        EXPECT_EQ(c.lines, site.GetLineCount()) << c.what;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(p.pos.IsNear(layout.GetPointPos(p.part, p.point), 1e-12))
                << c.what << ": " << p.part << "," << p.point;
    }
}

TEST_F(LayoutDrawTest, ExtentLinesRunAlongTheBoxAndTheAxes)
{
    Profile(L"").WriteInt(kSection, L"DrawExtent", 1);
    BlockLay layout;
    layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
    layout.AddPart(Part({{10, 20, 0}, {50, 80, 30}}));
    layout.MakeSiteGeometry();
    const Parts& site = layout.GetSiteParts();
    // The first two lines follow the lower edges of the part's box from its minimum corner. The
    // other three start at the origin and run along x, y and z as far as the box's maximum, 50, 80
    // and 30.
    const P3 expected[5][2] = {{{10, 20, 0}, {50, 20, 0}}, {{10, 20, 0}, {10, 80, 0}}, {{0, 0, 0}, {50, 0, 0}},
                               {{0, 0, 0}, {0, 80, 0}},    {{0, 0, 0}, {0, 0, 30}}};
    ASSERT_EQ(5, site.GetLineCount());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(expected[i][0].IsNear(site.GetLineStart(i), 1e-12)) << i;
        EXPECT_TRUE(expected[i][1].IsNear(site.GetLineEnd(i), 1e-12)) << i;
    }
}

// For palette entry (200, 100, 50), halving gives (100, 50, 25) and the complement to 255 gives
// (155, 205, 230). The fill expected for black is the complement of (40, 20, 0), since plain black
// would give pure white.
TEST_F(LayoutDrawTest, SiteFillIsTheHalvedComplementOfPaletteSeven)
{
    struct Case {
        const char* what;
        COLORREF palette7;
        int technology;
        COLORREF fill;
        bool filled;
    };
    const Case cases[] = {
        {"black becomes a dark brown first", RGB(0, 0, 0), DT_RASDISPLAY, RGB(215, 235, 255), true},
        {"halved, then complemented", RGB(200, 100, 50), DT_RASDISPLAY, RGB(155, 205, 230), true},
        {"no fill on a raster printer", RGB(0, 0, 0), DT_RASPRINTER, RGB(215, 235, 255), false},
        {"no fill on a plotter", RGB(0, 0, 0), DT_PLOTTER, RGB(215, 235, 255), false},
    };
    for (const Case& c : cases) {
        SetPalette(7, c.palette7);
        BlockLay layout;
        layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
        const View view(Box3{{0, 0, 0}, {1000, 600, 200}});
        MemoryPicture pic(kW, kH);
        // Only the reported device technology changes; the drawing still lands in the memory
        // picture, so a missing fill on a printer or plotter can be counted.
        pic.dc.SetDeviceCaps(DeviceCapsOf(c.technology, kW, kH, 96, 96));
        BlockLyL layers;
        EXPECT_EQ(1, layout.DrawSite(&pic.dc, view.eye, view.map, layers)) << c.what;
        const int filled = CountColour(pic.dc, c.fill);
        if (c.filled)
            EXPECT_GT(filled, kW * kH / 8) << c.what;
        else
            EXPECT_EQ(0, filled) << c.what;
    }
}

TEST_F(LayoutDrawTest, AxisCrossFollowsItsSetting)
{
    const COLORREF axis = Color32ToRGB(ColorCodeToColor32(6));
    for (int on : {0, 1}) {
        BlockLay layout;
        layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
        EXPECT_EQ(1, layout.SetAxisDrawn(on));
        EXPECT_EQ(on, layout.IsAxisDrawn());
        // The cross starts a little outside the site, at -1/50 of its diagonal.
        const View view(Box3{{-200, -200, 0}, {1000, 600, 200}});
        MemoryPicture pic(kW, kH);
        EXPECT_EQ(on, layout.DrawAxis(&pic.dc, view.eye, view.map)) << on;
        EXPECT_EQ(on == 1, CountColour(pic.dc, axis) > 20) << on;
        // The diagonal is about 1183, so the cross starts near -23.7 on both axes. The probes lie
        // 30 units along each arm, at about (6.3, -23.7) and (-23.7, 6.3), so each arm is checked
        // by itself.
        const double f = -P3(1000, 600, 200).Length() / 50;
        EXPECT_EQ(on == 1, ColourNear(pic.dc, view.At({f + 30, f, 0}), axis)) << on;
        EXPECT_EQ(on == 1, ColourNear(pic.dc, view.At({f, f + 30, 0}), axis)) << on;
    }
}

// Parts joined in every way the link drawing tells apart, each with its
// route's last leg in a column of its own.
class LinkLayoutTest : public LayoutDrawTest {
protected:
    BlockLay layout;
    const View view{Box3{{-50, -50, 0}, {1100, 400, 0}}};

    void SetUp() override
    {
        // The override replaces the base fixture's SetUp, so that one has to be called explicitly,
        // before anything is added to the layout.
        LayoutDrawTest::SetUp();
        layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
        // The drawing geometry's points 0 and 1 hold the base.
        layout.GetSiteParts().AddPoint({0, 0, 0});
        layout.GetSiteParts().AddPoint({100, 0, 0});
        // 0: the base on the drawing geometry.
        Add(SquarePart({0, 0, 0}, 100), {-1, 0, {0, 0, 0}}, {-1, 1, {100, 0, 0}});
        // 1: on the base's corners: matching joins.
        Add(SquarePart({180, 280, 0}, 40), {0, 1, {100, 0, 0}}, {0, 2, {100, 100, 0}});
        // 2: placed beside the base's corners: joins that do not match.
        Add(SquarePart({380, 280, 0}, 40), {0, 1, {105, 0, 0}}, {0, 2, {100, 105, 0}});
        // 3: a linked copy of 4's group, placed on the base.
        Add(SquarePart({580, 280, 0}, 40), {0, 1, {100, 0, 0}}, {0, 2, {100, 100, 0}});
        layout.GetPart(3)->SetCompoundNo(7);
        // 4: the source of group 7, placed on the base.
        Add(SquarePart({780, 280, 0}, 40), {0, 1, {100, 0, 0}}, {0, 2, {100, 100, 0}});
        layout.GetPart(4)->SetCompoundId(7);
        // 5: joined to itself.
        Add(SquarePart({950, 100, 0}, 100), {5, 0, {950, 100, 0}}, {5, 1, {1050, 100, 0}});
        // 1 and 2 mirror each other.
        layout.GetPart(1)->SetSymmetryId(4);
        layout.GetPart(2)->SetSymmetryId(4);
    }

    // The part and vertex name the target, and the position is what the joining part stores for
    // it. A join matches when the two agree: vertex 1 of part 0 is at (100, 0, 0), so part 1,
    // storing just that, matches, while part 2 stores (105, 0, 0) and does not.
    struct JoinAt {
        int part, vertex;
        P3 at;
    };
    // A part's index is its place in the order of calls. Part 5 names index 5 as its own target,
    // so inserting a part before it would turn the join to itself into something else.
    void Add(std::unique_ptr<DaverErf> p, const JoinAt& j1, const JoinAt& j2)
    {
        p->SetPlace1(j1.part, j1.vertex);
        p->SetPlace2(j2.part, j2.vertex);
        p->SetPlacePoint1(j1.at);
        p->SetPlacePoint2(j2.at);
        layout.AddPart(std::move(p));
    }
    // Where the vertical leg of part i's routes runs.
    POINT Leg(int i) const
    {
        // The height 200 lies between the base's top edge at 100 and the lower edge at 280 of
        // parts 1 to 4, where only a route can leave colour. For part 1 the point is (200, 200,
        // 0).
        const P3 c = (layout.GetPart(i)->DrawBox.min + layout.GetPart(i)->DrawBox.max) * 0.5;
        return view.At({c.x, 200, 0});
    }
};

TEST_F(LinkLayoutTest, RoutesGoIntoTheirLayers)
{
    const COLORREF normal = Color32ToRGB(13), error = Color32ToRGB(9), compo = Color32ToRGB(3),
                   symmet = Color32ToRGB(10);
    struct Case {
        const char* what;
        bool normal, error, compo, symmet;
    };
    const Case cases[] = {
        {"all link layers", true, true, true, true},  {"matching joins only", true, false, false, false},
        {"errors only", false, true, false, false},   {"linked copies only", false, false, true, false},
        {"symmetry only", false, false, false, true},
    };
    for (const Case& c : cases) {
        BlockLyL layers;
        layers.Set(kLayerLinkNormal, c.normal);
        layers.Set(kLayerLinkError, c.error);
        layers.Set(kLayerLinkCompo, c.compo);
        layers.Set(kLayerLinkSymmet, c.symmet);
        MemoryPicture pic(kW, kH);
        EXPECT_EQ(1, layout.DrawLinks(&pic.dc, view.eye, view.map, layers)) << c.what;
        EXPECT_EQ(c.normal, ColourNear(pic.dc, Leg(1), normal)) << c.what;
        EXPECT_EQ(c.error, ColourNear(pic.dc, Leg(2), error)) << c.what;
        // A linked copy placed on a part outside its group.
        EXPECT_EQ(c.compo, ColourNear(pic.dc, Leg(3), compo)) << c.what;
        // A group's source placed on another part is a plain join.
        EXPECT_EQ(c.normal, ColourNear(pic.dc, Leg(4), normal)) << c.what;
        EXPECT_FALSE(ColourNear(pic.dc, Leg(4), compo)) << c.what;
        // The part joined to itself: its far edge, away from its routes.
        EXPECT_EQ(c.error, ColourNear(pic.dc, view.At({1000, 200, 0}), error)) << c.what;
        // Parts 1 and 2 have their centres at (200, 300) and (400, 300), so the probe sits halfway
        // between them, in the gap that neither square covers.
        EXPECT_EQ(c.symmet, ColourNear(pic.dc, view.At({300, 300, 0}), symmet)) << c.what;
        // Nothing of a layer that is off.
        EXPECT_EQ(c.normal, CountColour(pic.dc, normal) > 0) << c.what;
        EXPECT_EQ(c.compo, CountColour(pic.dc, compo) > 0) << c.what;
        EXPECT_EQ(c.symmet, CountColour(pic.dc, symmet) > 0) << c.what;
    }
}

// The same layout is evaluated twice with the colours swapped. First only the base is visible, and
// its two joins give the six lines; no target is hidden, so there are no texts. Then the base is
// hidden and its name has to appear at the ends of the visible parts' joins.
TEST_F(LinkLayoutTest, HiddenPartsAreSkippedAndNamedAtTheirTargets)
{
    BlockLyL layers;
    layers.Show(kLayerLinkNormal);
    layers.HideColor(1);
    layout.GetPart(0)->SetColor(2);
    layout.GetPart(0)->SetName(L"BASE");
    // Route building gets the point lookup as a callback, so it asks for a position by part and
    // vertex and learns from the result whether there is one.
    const LinkRoutes routes =
        MakeLinkRoutes(layout, layers, [this](int i, int k, P3& out) { return layout.FindPointPos(i, k, out); });
    // Only the base is shown; its joins on the drawing geometry match.
    EXPECT_EQ(6, routes.normal.GetLineCount());
    EXPECT_EQ(0, routes.error.GetLineCount() + routes.compo.GetLineCount());
    EXPECT_EQ(0, routes.normal.GetText0Count());
    layers.ShowColor(1);
    layers.HideColor(2);
    const LinkRoutes named =
        MakeLinkRoutes(layout, layers, [this](int i, int k, P3& out) { return layout.FindPointPos(i, k, out); });
    // Two parts with two joins each give 4 texts. Parts 2 and 3 are placed on the base as well,
    // but their joins belong to the error and linked-copy routes.
    EXPECT_EQ(4, named.normal.GetText0Count()) << "parts 1 and 4 name the hidden base at both joins";
}

TEST_F(LinkLayoutTest, NoDeviceHandleDrawsNothingAndTheTextColourComesBack)
{
    BlockLyL layers;
    layers.Show(kLayerLinkError);
    CDC none;
    EXPECT_EQ(0, layout.DrawLinks(&none, view.eye, view.map, layers));
    MemoryPicture pic(kW, kH);
    pic.dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(1, layout.DrawLinks(&pic.dc, view.eye, view.map, layers));
    EXPECT_EQ(RGB(1, 2, 3), pic.dc.GetTextColor());
}

// One unset number is enough for a pair of marks, one at each stored place point. An unset own
// vertex takes precedence over an unset target, as the third case shows, and brings a line to the
// part's centre; an unset target alone gives grey pens and no line.
TEST_F(LayoutDrawTest, LinkErrorMarksByWhatIsUnset)
{
    struct Case {
        const char* what;
        int place1, place2, own1, own2;
        int marks;
        COLORREF pen, brushFirst, brushSecond;
        int lines;
    };
    const Case cases[] = {
        {"all four set", 0, 1, 0, 1, 0, 0, 0, 0, 0},
        {"own vertex 1 unset", 0, 1, -1, 1, 2, RGB(160, 64, 64), RGB(127, 0, 0), RGB(0, 127, 0), 1},
        {"own vertex 2 unset, target unset too", -1, 1, 0, -1, 2, RGB(160, 64, 64), RGB(127, 0, 0), RGB(0, 127, 0),
         1},
        {"target point 2 unset", 0, -1, 0, 1, 2, RGB(128, 128, 128), RGB(255, 0, 0), RGB(255, 255, 0), 0},
        {"target point 1 unset", -1, 1, 0, 1, 2, RGB(128, 128, 128), RGB(255, 0, 0), RGB(255, 255, 0), 0},
    };
    const P3 j1{3, 4, 5}, j2{7, 8, 9};
    for (const Case& c : cases) {
        BlockLay layout;
        auto p = SquarePart({0, 0, 0}, 10);
        p->SetPlace1(0, c.place1);
        p->SetPlace2(0, c.place2);
        p->SetPartVertices(c.own1, c.own2);
        p->SetPlacePoint1(j1);
        p->SetPlacePoint2(j2);
        layout.AddPart(std::move(p));
        // A deleted part never has marks.
        auto deleted = SquarePart({0, 0, 0}, 10);
        // Both own vertices are unset, which would earn a valid part its marks, so the count also
        // proves that the colour 255 part is passed over.
        deleted->SetPartVertices(-1, -1);
        deleted->Color = 255;
        layout.AddPart(std::move(deleted));
        const PartsA marks = MakeLinkErrorMarks(layout);
        ASSERT_EQ(c.marks, marks.GetSize()) << c.what;
        if (c.marks == 0)
            continue;
        // The second join's mark comes first.
        const Parts1 second = marks.GetAt(0), first = marks.GetAt(1);
        EXPECT_TRUE(j1.IsNear(first.GetPointPos(0), 1e-12)) << c.what;
        EXPECT_TRUE(j2.IsNear(second.GetPointPos(0), 1e-12)) << c.what;
        // Pen and brush side both offer GetColor, so the base has to be named to say which of the
        // two is meant.
        EXPECT_EQ(c.brushFirst, first.MetricB::GetColor()) << c.what;
        EXPECT_EQ(c.brushSecond, second.MetricB::GetColor()) << c.what;
        for (const Parts1& m : {first, second}) {
            EXPECT_EQ(c.pen, m.MetricP::GetColor()) << c.what;
            EXPECT_EQ(0.6, m.MetricP::GetWidth()) << c.what;
            EXPECT_EQ(0, m.MetricB::GetStyle()) << c.what;
            EXPECT_EQ(c.lines, m.GetLineCount()) << c.what;
        }
        if (c.lines) {
            EXPECT_TRUE(P3(5, 5, 0).IsNear(first.GetLineEnd(0), 1e-12)) << c.what << ": to the part's centre";
        }
    }
}

TEST_F(LayoutDrawTest, HiddenPartsShowInTheOutsideColourWhileTheirJoinsAreIncomplete)
{
    const COLORREF outside = RGB(1, 2, 250);
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"Color", L"Col_Sel ", int(outside));
    // Checked before the cases: if this code did not resolve to the colour just written, the
    // counts below would search for the wrong pixels.
    ASSERT_EQ(outside, Color32ToRGB(0xFFFF));
    const COLORREF own = Color32ToRGB(1);
    struct Case {
        const char* what;
        bool layerOn;
        int link;
        bool complete;
        bool ownDrawn, outsideDrawn;
    };
    const Case cases[] = {
        {"layer on", true, 0, false, true, false},
        {"layer off, Link 0", false, 0, false, false, false},
        {"layer off, Link 1, joins incomplete", false, 1, false, false, true},
        {"layer off, Link 1, all four join numbers set", false, 1, true, false, false},
    };
    for (const Case& c : cases) {
        Profile(L"").WriteInt(kSection, L"Link", c.link);
        BlockLay layout;
        layout.SetFenceBL(FenceWithPartSize(0, 0, 0));
        auto p = SquarePart({0, 0, 0}, 100);
        // SquarePart sets both own vertices and the second place vertex is 0, so this one number
        // decides whether the joins are complete. The part index -1 does not count as unset here.
        p->SetPlace1(-1, c.complete ? 0 : -1);
        p->SetPlace2(-1, 0);
        layout.AddPart(std::move(p));
        BlockLyL layers;
        layers.SetColor(1, c.layerOn);
        const View view(Box3{{0, 0, 0}, {100, 100, 0}});
        MemoryPicture pic(kW, kH);
        EXPECT_EQ(1, layout.Draw(&pic.dc, view.eye, view.map, layers)) << c.what;
        EXPECT_EQ(c.ownDrawn, CountColour(pic.dc, own) > 20) << c.what;
        EXPECT_EQ(c.outsideDrawn, CountColour(pic.dc, outside) > 20) << c.what;
    }
}

// Two layouts differ only in the target stored with their eye. Equal pictures show that the fitted
// drawing does not depend on it.
TEST_F(LayoutDrawTest, DrawFitAimsAtTheLayoutNotAtTheStoredTarget)
{
    std::vector<COLORREF> pictures[2];
    const P3 targets[2] = {{0, 0, 0}, {5000, -3000, 800}};
    for (int k = 0; k < 2; ++k) {
        BlockLay layout;
        layout.SetFenceBL(FenceWithPartSize(1000, 600, 200));
        layout.AddPart(SquarePart({100, 100, 0}, 300));
        // In perspective, where the eye stands against its target shows.
        EyeV eye = layout.GetEye(0);
        eye.m_kind = '3';
        eye.m_center = targets[k];
        ASSERT_EQ(1, layout.SetEye(0, eye));
        MemoryPicture pic(kW, kH);
        EXPECT_EQ(1, layout.DrawFit(&pic.dc, RECT{0, 0, kW, kH}));
        pictures[k] = Pixels(pic.dc);
        // Without this check, two blank pictures would compare equal and the test would pass on
        // nothing.
        EXPECT_GT(CountColour(pic.dc, Color32ToRGB(1)), 50) << k;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
}
