// 3D dimensions: their rows, the row reader, text placement, attaching to
// placed parts, value texts and drawing.
#include <gtest/gtest.h>

#include <memory>

#include "blocklayout/Size3D.h"
#include "draw2d/Color16.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "pattern/DaverErf.h"
#include "pattern/MaPat.h"
#include "platform/CrtNumbers.h"
#include "tests/blocklayout/Size3Settings.h"
#include "tests/common/MemoryPicture.h"

namespace {

// The column codes of a row in the order the rows are written, and the
// trailing blank's column.
CWordArray RowCodes()
{
    CWordArray codes;
    for (int code = 1; code <= 27; ++code)
        codes.Add(WORD(code == 2 ? 3 : code == 3 ? 2 : code));
    codes.Add(0);
    return codes;
}

CWordArray Codes(std::initializer_list<int> list)
{
    CWordArray codes;
    for (int code : list)
        codes.Add(WORD(code));
    return codes;
}

// A dimension of the kind the row's first field names, read from the row.
std::unique_ptr<Size3D> ReadRow(const CString& row)
{
    std::unique_ptr<Size3D> d(NewSize3DOfKind(WinWtoi(row)));
    d->ImportRow(row, RowCodes());
    return d;
}

// A placed part of a compound: the box of its dimensions W, D, H placed
// at (10, 0, 0), with the eight corners as point elements.
DaverErf BoxPart(double w, double d, double h)
{
    DaverErf part;
    part.CompoundNo = 3;
    part.Color = 9;
    part.Shape = L"no-such-pattern";
    part.DimValues = {};
    part.DimValues[0] = w;
    part.DimValues[1] = d;
    part.DimValues[2] = h;
    part.PlacePoint1 = part.PlacePoint2 = {10, 0, 0};
    return part;
}

// BoxPart whose pattern has the unit cube's corners and two more points
// as vertices (placed at (10, 0, 0) on) and the cube's top as face 0.
DaverErf PartWithVertices()
{
    DaverErf part = BoxPart(2, 3, 4);
    MaPat& p = part.GetPattern().GetMaPat();
    const P3 at[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1},
                     {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {5, 0, 0}, {5, 5, 5}};
    for (int i = 0; i < 10; ++i) {
        auto v = std::make_unique<MaVert>(L"1 1 1 1 1 0");
        v->SetPosition(at[i]);
        p.AppendVert(std::move(v));
    }
    p.AppendFace(std::make_unique<MaFace>(L"1 0 0 \"5 6 7 8\",1"));
    return part;
}

// Two point elements of the geometry that differ along the axis alone.
std::pair<int, int> EdgeAlong(const Parts& geometry, int axis)
{
    for (int i = 0; i < geometry.GetPointCount(); ++i)
        for (int j = 0; j < geometry.GetPointCount(); ++j) {
            const P3 d = geometry.GetPointPos(j) - geometry.GetPointPos(i);
            const double along[3] = {d.x, d.y, d.z};
            if (along[axis] > 0 && d.Length() == along[axis])
                return {i, j};
        }
    return {-1, -1};
}

} // namespace

// ---- Rows ----

TEST(Size3DRow, OneRowPerKindByteExactAndReadBack)
{
    Size3Settings s;
    s.Int(L"単位種別", -300).Int(L"小数部桁", 0);

    S3Expr expr(N, N, N);
    expr.SetColour(9);
    expr.SetPartIndex(2);
    expr.SetText(L"1.25");
    expr.SetTextPos({1.5, -2, 0.1});
    expr.SetFormula(L"W*D*H");
    expr.SetRef1(2, -1);
    expr.SetRef2(2, -1);

    S3Line line(2, 2, 2);
    line.SetColour(11);
    line.SetViews(1, 1, 1, 0);
    line.SetPartIndex(0);
    line.SetText(L"2000");
    line.SetTextPos({1000, 0, 0});
    line.SetPoint2({2000, 0, 0});
    line.SetRef1(0, 3);
    line.SetRef2(0, 4);

    S3Para para(0, 0, 0);
    para.SetColour(13);
    para.SetDecimals(2);
    para.SetViews(1, 1, 0, 1);
    para.SetText(L"3.5");
    para.SetTextPos({1.75, -0.7, 0});
    para.SetPoint2({3.5, 0, 0});
    para.SetRef1(1, 2);
    para.SetRef2(4, 0);

    S3Site site(2, 0);
    site.SetText(L"3Ｍ");
    site.SetTextPos({1500, -600, 0});
    site.SetPoint2({3000, 0, 0});

    S3Mark mark(N, N, N);
    mark.SetColour(255);
    mark.SetPartIndex(5);
    mark.SetText(L"▲");
    mark.SetTextPos({0.5, 0.5, 1.2});
    mark.SetPoint1({0, 0, 1});
    mark.SetPoint2({1, 1, 1});
    mark.SetRef1(5, 4);
    mark.SetRef2(5, 6);
    mark.SetFaceNumber(0);
    mark.SetMarkShape(0);

    Size3D plain(N, N, N);

    struct Case {
        const Size3D* d;
        const wchar_t* row;
    };
    const Case cases[] = {
        {&expr, L"0,13Red     ,9Red     ,32767,0,1,1,1,1,2,1.25,1.5,-2,0.1,W*D*H,0,0,0,0,0,0,2,2,-1,-1,-1,-1, "},
        {&line, L"1,11Lime    ,11Lime    ,2,0,1,1,1,0,0,2000,1000,0,0,2000,0,0,0,2000,0,0,0,0,3,4,-1,-1, "},
        {&para, L"2,10Blue    ,13Blue    ,0,2,1,1,0,1,-1,3.5,1.75,-0.7,0,3.5,0,0,0,3.5,0,0,1,4,2,0,-1,-1, "},
        {&site, L"3,5Purple  ,6Purple  ,0,3,1,1,0,0,-1,3Ｍ,1500,-600,0,3Ｍ,0,0,0,3000,0,0,-1,-1,-1,-1,-1,-1, "},
        {&mark, L"4,14Col_Del ,255Col_Del ,32767,0,1,1,1,1,5,▲,0.5,0.5,1.2,▲,0,0,1,1,1,1,5,5,4,6,0,0, "},
        {&plain, L"65535,14Col_Non ,240Col_Non ,32767,0,1,1,1,1,-1,,-100,-100,-100,,0,0,0,0,0,0,-1,-1,-1,-1,-1,-1, "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.row), c.d->MakeRow());
        const std::unique_ptr<Size3D> back = ReadRow(c.row);
        EXPECT_EQ(c.d->GetKind(), back->GetKind()) << c.row;
        EXPECT_STREQ(c.d->GetClassName(), back->GetClassName());
        EXPECT_EQ(CString(c.row), back->MakeRow());
    }
    EXPECT_EQ(CString(L"W*D*H"), ReadRow(cases[0].row)->GetFormula());
}

TEST(Size3DRow, ColourColumns)
{
    struct Case {
        const wchar_t* row;
        std::initializer_list<int> codes;
        int colour;
    };
    const Case cases[] = {
        {L"1,,12BK      ,", {1, 3, 2}, 12},       // the palette index before a name
        {L"1,3Green   ,", {1, 3, 2}, 3},          // a colour code through its table
        {L"1,15,", {1, 3, 2}, 10},
        {L"1,6,", {1, 3, 2}, 255},
        {L"1,99Other,", {1, 3, 2}, 240},          // outside the table: kept
        {L"1,3Green   ,12BK ,", {1, 3, 2}, 12},   // the later column wins
        {L"1,12BK ,3Green   ,", {1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        S3Line d(N, N, N);
        d.ImportRow(c.row, Codes(c.codes));
        EXPECT_EQ(c.colour, d.GetColour()) << c.row;
    }
}

TEST(Size3DRow, ShortRowsKeepTheLaterColumns)
{
    S3Line d(N, N, N);
    d.SetDecimals(1);
    d.ImportRow(L"1,,,2", RowCodes());
    EXPECT_EQ(2, d.GetUnit());
    // Not the last field again: decimals, views, part and position stay.
    EXPECT_EQ(1, d.GetDecimals());
    EXPECT_EQ(1, d.GetExternal());
    EXPECT_EQ(-1, d.GetPartIndex());
    EXPECT_EQ(P3(-100, -100, -100), d.GetTextPos());
    EXPECT_EQ(-1, d.GetPart2());
}

TEST(Size3DRow, FieldsByTheirColumnCodes)
{
    S3Line d(N, N, N);
    // Another order, a column of no code, numbers with text behind them and
    // more fields than codes.
    d.ImportRow(L"Hello,65535,ignored,2.5,3cm,x,9,8", Codes({11, 1, 0, 12, 4, 13, 7}));
    EXPECT_EQ(CString(L"Hello"), d.GetText());
    EXPECT_EQ(-1, d.GetKind());
    EXPECT_EQ(P3(2.5, 0, -100), d.GetTextPos());
    EXPECT_EQ(3, d.GetUnit());
    EXPECT_EQ(9, d.GetPlan());
    EXPECT_EQ(1, d.GetFront());
    // A text is cleaned as SetText cleans it; a formula is kept as it stands.
    S3Expr e(N, N, N);
    e.ImportRow(L" a b ,W*2 ", Codes({11, 15}));
    EXPECT_EQ(CString(L"ab"), e.GetText());
    EXPECT_EQ(CString(L"W*2 "), e.GetFormula());
}

// ---- Text placement ----

namespace {

struct PlaceCase {
    P3 p1, p2;
    int mode; // of the line's axis
    int plan, front, side;
    P3 text;
    int planAfter, frontAfter, sideAfter;
};

// centre (100, 200, 50): offset 10 % of 2 x 100 = 20.
void CheckPlacement(const PlaceCase& c)
{
    Size3Settings s;
    s.Int(L"平行方向Ｘ", c.mode).Int(L"平行方向Ｙ", c.mode).Int(L"平行方向Ｚ", c.mode);
    S3Para d(N, N, N);
    d.SetPoint1(c.p1);
    d.SetPoint2(c.p2);
    d.SetViews(1, c.plan, c.front, c.side);
    EXPECT_EQ(1, d.PlaceText({100, 200, 50}));
    EXPECT_TRUE(d.GetTextPos().IsNear(c.text, 1e-9))
        << P3::ToText(d.GetTextPos(), 0) << " for " << P3::ToText(c.text, 0);
    EXPECT_EQ(c.planAfter, d.GetPlan()) << P3::ToText(c.text, 0);
    EXPECT_EQ(c.frontAfter, d.GetFront()) << P3::ToText(c.text, 0);
    EXPECT_EQ(c.sideAfter, d.GetSide()) << P3::ToText(c.text, 0);
}

} // namespace

TEST(Size3DPlaceText, ParallelDimensionsByAxisAndMode)
{
    const P3 x1{0, 10, 5}, x2{40, 10, 5};   // midpoint (20, 10, 5)
    const P3 y1{10, 0, 5}, y2{10, 40, 5};   // (10, 20, 5)
    const P3 z1{10, 20, 0}, z2{10, 20, 30}; // (10, 20, 15)
    const PlaceCase cases[] = {
        // X-parallel: mode 0 in Y, 2 in Z, other by plan (Y) and front (Z).
        {x1, x2, 0, 1, 1, 1, {20, -10, 5}, 1, 1, 0},
        {x2, x1, 2, 1, 1, 1, {20, 10, -15}, 1, 1, 0},
        {x1, x2, 1, 1, 1, 1, {20, -10, -15}, 1, 1, 0},
        {x1, x2, 1, 0, 1, 1, {20, 10, -15}, 0, 1, 0},
        {x1, x2, 1, 0, 0, 1, {20, 0, -5}, 0, 0, 0},
        {{0, 300, 80}, {40, 300, 80}, 1, 1, 1, 0, {20, 320, 100}, 1, 1, 0},
        // Y-parallel: mode 0 in X, 1 in Z, other by plan (X) and side (Z).
        {y1, y2, 0, 1, 1, 1, {-10, 20, 5}, 1, 0, 1},
        {y1, y2, 1, 1, 1, 1, {10, 20, -15}, 1, 0, 1},
        {y1, y2, 2, 1, 1, 0, {-10, 20, 5}, 1, 0, 0},
        {y1, y2, 2, 0, 1, 0, {0, 20, -5}, 0, 0, 0},
        // Z-parallel: mode 1 in Y, 2 in X, other by front (X) and side (Y).
        {z1, z2, 1, 1, 1, 1, {10, 0, 15}, 0, 1, 1},
        {z2, z1, 2, 1, 1, 1, {-10, 20, 15}, 0, 1, 1},
        {z1, z2, 0, 1, 1, 1, {-10, 0, 15}, 0, 1, 1},
        {z1, z2, 0, 1, 0, 1, {10, 0, 15}, 0, 0, 1},
        {z1, z2, 0, 1, 0, 0, {0, 10, 15}, 0, 0, 0},
        // A diagonal keeps its midpoint and its views.
        {{0, 0, 0}, {10, 10, 0}, 0, 1, 1, 1, {5, 5, 0}, 1, 1, 1},
        {{0, 0, 0}, {10, 0, 1e-3}, 2, 1, 1, 1, {5, 0, 5e-4}, 1, 1, 1},
    };
    for (const PlaceCase& c : cases)
        CheckPlacement(c);
}

TEST(Size3DPlaceText, SiteDimensionsUseTheSiteGapAndFixedModes)
{
    Size3Settings s;
    s.Int(L"平行方向Ｘ", 2).Int(L"平行方向Ｚ", 1);
    // centre (100, 200, 50): offset 20 % of 200 = 40; a site dimension has
    // plan on, front and side off.
    S3Site x(N, N);
    x.SetPoint2({40, 0, 0});
    x.PlaceText({100, 200, 50});
    EXPECT_EQ(P3(20, -40, 0), x.GetTextPos());
    S3Site z(N, N);
    z.SetPoint1({10, 20, 0});
    z.SetPoint2({10, 20, 30});
    z.PlaceText({100, 200, 50});
    EXPECT_EQ(P3(-10, 0, 15), z.GetTextPos()) << "neither front nor side: half in X and in Y";
}

TEST(Size3DPlaceText, GapBeyondSixteenBitsIsUsedWhole)
{
    Size3Settings s;
    s.Int(L"平行間隔", 70000);
    S3Para d(N, N, N);
    d.SetPoint1({0, 10, 5});
    d.SetPoint2({40, 10, 5});
    d.PlaceText({100, 200, 50});
    // 70000 % of 200, not the 4464 % its low 16 bits give.
    EXPECT_EQ(P3(20, 10 - 140000, 5), d.GetTextPos());
}

TEST(Size3DPlaceText, MarkWithoutDirectionStaysAtTheMidpoint)
{
    S3Mark fresh(N, N, N);
    const std::unique_ptr<Size3D> loaded(NewSize3DOfKind(4));
    for (Size3D* d : {static_cast<Size3D*>(&fresh), loaded.get()}) {
        d->SetPoint1({0, 0, 1});
        d->SetPoint2({2, 4, 1});
        d->SetTextPos({9, 9, 9});
        EXPECT_EQ(1, d->PlaceText({100, 200, 50}));
        EXPECT_EQ(P3(1, 2, 1), d->GetTextPos());
    }
    const S3Mark copy(fresh);
    EXPECT_EQ(P3(), copy.GetDirection());
}

TEST(Size3DPlaceText, OtherKindsLeaveTheText)
{
    S3Line line(N, N, N);
    line.SetPoint2({40, 0, 0});
    line.SetTextPos({1, 2, 3});
    S3Expr expr(N, N, N);
    expr.SetTextPos({1, 2, 3});
    line.PlaceText({100, 200, 50});
    expr.PlaceText({100, 200, 50});
    EXPECT_EQ(P3(1, 2, 3), line.GetTextPos());
    EXPECT_EQ(P3(1, 2, 3), expr.GetTextPos());
}

// ---- Attaching and value texts ----

TEST(Size3DAttach, FreshDimensionIsNotValidUntilAttached)
{
    DaverErf part = BoxPart(2, 3, 4);
    S3Line d(N, N, N);
    EXPECT_EQ(240, d.GetColour());
    EXPECT_EQ(0, d.IsValid());
    d.AttachToPart(part, 7);
    EXPECT_EQ(9, d.GetColour());
    EXPECT_EQ(1, d.IsValid());
    EXPECT_EQ(7, d.GetPartIndex());
    EXPECT_EQ(7, d.GetPart1());
    EXPECT_EQ(7, d.GetPart2());
    EXPECT_TRUE(d.GetTextPos().IsNear({11, 1.5, 2}));
    d.SetColour(255);
    EXPECT_EQ(0, d.IsValid());
}

TEST(Size3DAttach, CalculationViewsByTheLargestSize)
{
    struct Case {
        double w, d, h;
        int plan, front, side;
    };
    const Case cases[] = {
        {5, 3, 4, 1, 1, 0}, {2, 5, 4, 1, 0, 1}, {2, 3, 4, 0, 1, 1},
        {4, 4, 4, 0, 1, 1}, // the height's rule is applied last
        {4, 4, 2, 1, 0, 1},
    };
    for (const Case& c : cases) {
        DaverErf part = BoxPart(c.w, c.d, c.h);
        S3Expr e(N, N, N);
        e.SetViews(0, 0, 0, 0);
        e.AttachToPart(part, 0);
        EXPECT_EQ(1, e.GetExternal());
        EXPECT_EQ(c.plan, e.GetPlan()) << c.w << " " << c.d << " " << c.h;
        EXPECT_EQ(c.front, e.GetFront()) << c.w << " " << c.d << " " << c.h;
        EXPECT_EQ(c.side, e.GetSide()) << c.w << " " << c.d << " " << c.h;
    }
    Size3Settings s;
    s.Int(L"２Ｄ自動", 0);
    DaverErf part = BoxPart(5, 3, 4);
    S3Expr e(N, N, N);
    e.SetViews(0, 1, 0, 1);
    e.AttachToPart(part, 0);
    EXPECT_EQ(0, e.GetExternal()) << "no automatic views: the flags stay";
    EXPECT_EQ(1, e.GetPlan());
    EXPECT_EQ(0, e.GetFront());
}

TEST(Size3DAttach, LinePointsAndViewsByDirection)
{
    DaverErf part = BoxPart(2, 3, 4);
    const Parts geometry = part.GetParts();
    ASSERT_EQ(8, geometry.GetPointCount());
    struct Case {
        int axis, autoViews;
        int plan, front, side;
    };
    // Without automatic views the flags of the settings (all 1) stay but
    // the one the axis hides.
    const Case cases[] = {
        {0, 1, 1, 1, 0}, {1, 1, 1, 0, 1}, {2, 1, 0, 1, 1},
        {0, 0, 1, 1, 0}, {1, 0, 1, 0, 1}, {2, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Size3Settings s;
        s.Int(L"２Ｄ自動", c.autoViews);
        const auto [e1, e2] = EdgeAlong(geometry, c.axis);
        ASSERT_GE(e1, 0);
        S3Line d(N, N, N);
        if (c.autoViews)
            d.SetViews(1, 0, 0, 0);
        EXPECT_EQ(1, d.AttachPoints(part, 4, e1, e2));
        EXPECT_EQ(geometry.GetPointPos(e1), d.GetPoint1());
        EXPECT_EQ(geometry.GetPointPos(e2), d.GetPoint2());
        EXPECT_EQ((d.GetPoint1() + d.GetPoint2()) * 0.5, d.GetTextPos());
        EXPECT_EQ(e1, d.GetPoint1Number());
        EXPECT_EQ(e2, d.GetPoint2Number());
        EXPECT_EQ(4, d.GetPartIndex());
        EXPECT_EQ(c.plan, d.GetPlan()) << c.axis << " " << c.autoViews;
        EXPECT_EQ(c.front, d.GetFront()) << c.axis << " " << c.autoViews;
        EXPECT_EQ(c.side, d.GetSide()) << c.axis << " " << c.autoViews;
    }
}

TEST(Size3DAttach, NumbersPastThePointElements)
{
    DaverErf part = BoxPart(2, 3, 4);
    const Parts geometry = part.GetParts();
    S3Line d(N, N, N);
    // The part has no placed vertices: a number past both keeps the
    // position of a point element that does not exist, and a negative
    // number reads no vertex.
    d.AttachPoints(part, 0, 1, 99);
    EXPECT_EQ(geometry.GetPointPos(1), d.GetPoint1());
    EXPECT_EQ(geometry.GetPointPos(99), d.GetPoint2());
    d.AttachPoints(part, 0, -1, 99);
    EXPECT_EQ(geometry.GetPointPos(-1), d.GetPoint1());
}

TEST(Size3DAttach, NumbersPastThePointElementsTakePlacedVertices)
{
    DaverErf part = PartWithVertices();
    ASSERT_EQ(8, part.GetParts().GetPointCount());
    S3Line d(N, N, N);
    // Number 9 is past the eight point elements: both points are re-read
    // from the placed vertices.
    d.AttachPoints(part, 0, 1, 9);
    EXPECT_EQ(P3(11, 0, 0), d.GetPoint1());
    EXPECT_EQ(P3(15, 5, 5), d.GetPoint2());
    EXPECT_EQ(P3(13, 2.5, 2.5), d.GetTextPos());
    EXPECT_EQ(1, d.GetPoint1Number());
    EXPECT_EQ(9, d.GetPoint2Number());
    // A negative number has no vertex: its point stays the point element's.
    d.AttachPoints(part, 0, -1, 9);
    EXPECT_EQ(part.GetParts().GetPointPos(-1), d.GetPoint1());
    EXPECT_EQ(P3(15, 5, 5), d.GetPoint2());
}

TEST(Size3DAttach, MarkOnAFace)
{
    DaverErf part = PartWithVertices();
    S3Mark m(N, N, N);
    m.SetViews(0, 0, 0, 0);
    EXPECT_EQ(1, m.AttachFace(part, 2, 0, 17));
    EXPECT_EQ(P3(10, 0, 1), m.GetPoint1());
    EXPECT_EQ(P3(11, 1, 1), m.GetPoint2());
    EXPECT_EQ(4, m.GetPoint1Number());
    EXPECT_EQ(6, m.GetPoint2Number());
    EXPECT_EQ(P3(0, 0, 1), m.GetDirection());
    // Off the face by 0.3 times the distance of the part's centre (11, 1.5,
    // 2) from the origin.
    EXPECT_TRUE(m.GetTextPos().IsNear({10.5, 0.5, 1 + 0.3 * P3(11, 1.5, 2).Length()}, 1e-12));
    EXPECT_EQ(CString(L"∵"), m.GetText());
    EXPECT_EQ(2, m.GetPartIndex());
    EXPECT_EQ(2, m.GetPart1());
    EXPECT_EQ(2, m.GetPart2());
    EXPECT_EQ(0, m.GetFaceNumber());
    EXPECT_EQ(17, m.GetMarkShape());
    EXPECT_EQ(1, m.GetFront());
    // The direction is kept for PlaceText but not by a copy.
    m.PlaceText({0, 0, 10});
    EXPECT_EQ(P3(10.5, 0.5, 4), m.GetTextPos());
    S3Mark copy(m);
    copy.PlaceText({0, 0, 10});
    EXPECT_EQ(P3(10.5, 0.5, 1), copy.GetTextPos());
}

TEST(Size3DAttach, TwoPartsGiveAParallelDimensionWithoutPartIndex)
{
    DaverErf a = BoxPart(2, 3, 4);
    DaverErf b = BoxPart(1, 1, 1);
    b.Color = 11;
    S3Para d(N, N, N);
    d.SetPartIndex(3);
    d.AttachTwoParts(a, 1, 0, b, 2, 5);
    EXPECT_EQ(9, d.GetColour());
    EXPECT_EQ(-1, d.GetPartIndex());
    EXPECT_EQ(a.GetParts().GetPointPos(0), d.GetPoint1());
    EXPECT_EQ(b.GetParts().GetPointPos(5), d.GetPoint2());
    EXPECT_EQ(1, d.GetPart1());
    EXPECT_EQ(2, d.GetPart2());
    EXPECT_EQ(0, d.GetPoint1Number());
    EXPECT_EQ(5, d.GetPoint2Number());
}

TEST(Size3DRecalculate, LineLengthInTheDimensionsUnit)
{
    Size3Settings s;
    s.Int(L"小数部桁", 1).Int(L"単位付加", 1);
    DaverErf part = BoxPart(2, 3, 4);
    const auto [e1, e2] = EdgeAlong(part.GetParts(), 1);
    S3Line d(3, 3, 3); // cm
    d.AttachPoints(part, 0, e1, e2);
    EXPECT_EQ(1, d.Recalculate(part, 0, 2)); // the part's values in mm
    EXPECT_EQ(CString(L"0.3cm"), d.GetText());
    // A number past the point elements keeps the text.
    d.SetText(L"kept");
    d.SetRef2(0, 50);
    d.Recalculate(part, 0, 2);
    EXPECT_EQ(CString(L"kept"), d.GetText());
    // Kinds without a value leave the text alone.
    S3Site site(N, N);
    site.SetText(L"site");
    site.Recalculate(part, 0, 2);
    EXPECT_EQ(CString(L"site"), site.GetText());
}

// ---- Display geometry and drawing ----

TEST(Size3DGeometry, LinesOfEachKind)
{
    S3Line line(N, N, N);
    line.SetPoint2({10, 0, 0});
    line.SetTextPos({5, 0, 0});
    S3Para para(N, N, N);
    para.SetPoint2({10, 0, 0});
    para.SetTextPos({5, -3, 0});
    S3Mark mark(N, N, N);
    mark.SetPoint2({10, 0, 0});
    mark.SetTextPos({5, 0, 4});
    const Parts l = line.GetDisplayGeometry(), p = para.GetDisplayGeometry(), m = mark.GetDisplayGeometry();
    EXPECT_EQ(1, l.GetLineCount());
    EXPECT_EQ(1, l.GetPointCount());
    EXPECT_EQ(4, p.GetLineCount());
    EXPECT_EQ(P3(0, -3, 0), p.GetLineEnd(1));
    EXPECT_EQ(P3(10, -3, 0), p.GetLineEnd(2));
    EXPECT_EQ(1, m.GetLineCount());
    EXPECT_EQ(0, m.GetPointCount());
    EXPECT_EQ(P3(5, 0, 4), m.GetLineEnd(0));
    // The cache stays until replaced: moving the text does not rebuild it.
    para.SetTextPos({5, -9, 0});
    EXPECT_EQ(P3(0, -3, 0), para.GetDisplayGeometry().GetLineEnd(1));
    para.SetDisplayGeometry(Parts());
    EXPECT_EQ(P3(0, -9, 0), para.GetDisplayGeometry().GetLineEnd(1));
}

namespace {

constexpr int kW = 200;
constexpr int kH = 100;

Map2D DrawMap()
{
    return Map2D::Map2D_SizeWorld(kW, kH, -2, -1, 2, 1);
}

// The lit pixels after drawing the dimension through the eye.
int DrawnPixels(Size3D& d, const EyeM& eye)
{
    MemoryPicture pic(kW, kH);
    EXPECT_EQ(1, d.Draw(&pic.dc, eye, DrawMap(), 1, 1, 1));
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            lit += pic.dc.GetPixel(x, y) != 0;
    return lit;
}

} // namespace

TEST(Size3DDraw, ViewsShowDimensionsByTheirFlagsAndSide)
{
    struct Case {
        int code;
        int plan, front, side;
        P3 text;
        bool drawn;
    };
    const Case cases[] = {
        {'n', 1, 0, 0, {0, 0, 0}, true},    {'n', 0, 1, 1, {0, 0, 0}, false},
        {'l', 0, 0, 1, {-0.5, 0, 0}, true}, {'l', 0, 0, 1, {0.5, 0, 0}, false},
        {'r', 0, 0, 1, {0.5, 0, 0}, true},  {'r', 1, 1, 0, {0.5, 0, 0}, false},
        {'f', 0, 1, 0, {0, -0.5, 0}, true}, {'f', 0, 1, 0, {0, 0.5, 0}, false},
        {'c', 0, 1, 0, {0, 0.5, 0}, true},  {'c', 1, 0, 1, {0, 0.5, 0}, false},
        {'o', 0, 0, 0, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const EyeM eye = c.code == 'o' ? EyeM::EyeM_Pos({3, -4, 5}, 'P', {}) : EyeM::EyeM_PresetCenter(c.code, {});
        ASSERT_EQ(c.code, eye.m_code);
        S3Line d(N, N, N);
        d.SetColour(9);
        d.SetViews(0, c.plan, c.front, c.side);
        d.SetPoint1({-1, -0.5, -0.5});
        d.SetPoint2({1, 0.5, 0.5});
        d.SetTextPos(c.text);
        EXPECT_EQ(c.drawn, DrawnPixels(d, eye) > 0) << char(c.code) << " " << P3::ToText(c.text, 0);
    }
}

TEST(Size3DDraw, SiteDimensionsOnTheEyesSideOfTheSite)
{
    struct Case {
        int code;
        P3 eyePos;
        P3 text;
        bool drawn;
    };
    const Case cases[] = {
        {'n', {}, {0.5, -0.5, 0}, true},
        {'n', {}, {-0.5, -0.5, 0}, false},
        {'n', {}, {0.5, 0.5, 0}, false},
        // A raised text by x alone; a text on the ground by x and y.
        {'o', {-3, -4, 5}, {-0.5, 0.5, 1}, true},
        {'o', {3, -4, 5}, {-0.5, 0.5, 1}, false},
        {'o', {3, 4, 5}, {0.5, 0.5, 0}, true},
        {'o', {3, 4, 5}, {0.5, -0.5, 0}, false},
        {'o', {-3, -4, 5}, {-0.5, -0.5, 0}, true},
        {'o', {-3, -4, 5}, {-0.5, 0.5, 0}, false},
    };
    for (const Case& c : cases) {
        const EyeM eye = c.code == 'o' ? EyeM::EyeM_Pos(c.eyePos, 'P', {}) : EyeM::EyeM_PresetCenter(c.code, {});
        S3Site d(N, N);
        d.SetPoint1({-1, -0.5, -0.5});
        d.SetPoint2({1, 0.5, 0.5});
        d.SetTextPos(c.text);
        EXPECT_EQ(c.drawn, DrawnPixels(d, eye) > 0) << char(c.code) << " " << P3::ToText(c.text, 0);
    }
    // The site's front flag is off from construction.
    S3Site front(N, N);
    front.SetPoint2({1, 0.5, 0.5});
    EXPECT_EQ(0, DrawnPixels(front, EyeM::EyeM_PresetCenter('f', {})));
}

TEST(Size3DDraw, DrawsInTheColourOfItsPaletteIndex)
{
    S3Line d(N, N, N);
    d.SetColour(11);
    d.SetPoint1({-1.5, 0, 0});
    d.SetPoint2({1.5, 0, 0});
    d.SetTextPos({0, 0, 0.5});
    MemoryPicture pic(kW, kH);
    d.Draw(&pic.dc, EyeM::EyeM_PresetCenter('f', {}), DrawMap(), 1, 1, 1);
    const POINT mid = DrawMap().ToDevice(-1, 0);
    EXPECT_EQ(Color32ToRGB(11), pic.dc.GetPixel(mid.x, mid.y));
}

TEST(Size3DRow, FormulasWithCommasAndTabsComeBack)
{
    const wchar_t* formulas[] = {L"max(W,S)", L"W\t+ 1", L"IF(\"a\",1,2)", L"'x',y"};
    for (const wchar_t* formula : formulas) {
        S3Expr e(N, N, N);
        e.SetFormula(formula);
        const CString row = e.MakeRow();
        const std::unique_ptr<Size3D> back = ReadRow(row);
        EXPECT_EQ(CString(formula), back->GetFormula()) << row.GetString();
        EXPECT_EQ(-1, back->GetPart2()) << "the columns after it stay in place";
        EXPECT_EQ(row, back->MakeRow());
    }
    // A quoted comma inside the formula cell of a hand-written row.
    S3Expr e(N, N, N);
    e.ImportRow(L"0,,,,,,,,,,,,,,\"min(A,B)\",7,", RowCodes());
    EXPECT_EQ(CString(L"min(A,B)"), e.GetFormula());
    EXPECT_EQ(7, e.GetPoint1X());
}

TEST(Size3DRecalculate, CalculationTextCutCountOrVolumeFirst)
{
    DaverErf part = BoxPart(200, 300, 400);
    part.DimNames[0] = L"A";
    part.DimNames[1] = L"B";
    part.DimNames[2] = L"H";
    part.VolumeFormula = L"A*B*H";
    const auto text = [&part](bool cut) {
        CString t;
        if (cut)
            part.CalcCutCount(0, 0, 2, &t, 3, -1, 0, 0);
        else
            part.CalcVolume(0, 0, 2, &t, 3, -1, 0, 0);
        return t;
    };
    part.CutFormula = L"A*B";
    ASSERT_NE(text(true), text(false));
    struct Case {
        const wchar_t* cutFormula;
        int cutFirst;
        bool cutText;
    };
    const Case cases[] = {
        {L"A*B", 1, true},
        {L"A*B", 0, false},
        {L"", 1, false}, // a cut count of 0 gives way to the volume
        {L"0", 1, false},
    };
    for (const Case& c : cases) {
        Size3Settings s;
        s.Int(L"計算種類", c.cutFirst);
        part.CutFormula = c.cutFormula;
        S3Expr e(3, 3, 3);
        EXPECT_EQ(1, e.Recalculate(part, 0, 2));
        const CString expected = text(c.cutText);
        ASSERT_FALSE(expected.IsEmpty());
        EXPECT_EQ(expected, e.GetText()) << c.cutFormula << " " << c.cutFirst;
    }
    Size3Settings s;
    s.Int(L"単位付加", 1);
    part.CutFormula = L"A*B";
    S3Expr e(3, 3, 3);
    e.Recalculate(part, 0, 2);
    EXPECT_EQ(text(true) + L"cm", e.GetText());
}
