// Mouse tools on a real window under the offscreen platform: each band's
// figure against one drawn by hand from its definition, the inverting-pen
// discipline (drawing twice restores every byte), the list's bookkeeping,
// the matrix-cell highlight and the repainted area of a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "draw2d/Grid.h"
#include "platform/Resources.h"
#include "tests/common/Widgets.h"
#include "tests/view3d/ViewWindow.h"
#include "view3d/Mouse.h"
#include "view3d/MouseBands.h"

// Runs lists of mouse tools against a patterned window and judges them by comparing pixel
// snapshots. A test takes a start picture, adds tools, moves the mouse and compares the changed
// pixels with a figure drawn separately in a memory bitmap. Because the tools invert pixels,
// drawing a figure again erases it, so moves, paired redraws and removal must bring back earlier
// snapshots exactly. The matrix and grid tests use the same snapshots, and also check cell
// arithmetic and which tools a grid adds to its list.
QUELT_TESTS_USE_WIDGETS();

namespace {

constexpr COLORREF kPen = 0x3366CC;
// The window and the bitmap in FigurePixels share this size, since both number a pixel as y *
// width + x and the lists are compared directly.
constexpr int kW = 200, kH = 120;

// By the GDI convention LineTo leaves out the end pixel, so swapping the two ends changes the
// figure.
void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// The pixels covered an odd number of times by the figure, drawn with the
// pen style on a black picture.
std::vector<int> FigurePixels(int style, const std::function<void(CDC&)>& figure)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* bitmap = CreateCompatibleBitmap(nullptr, kW, kH);
    dc.SelectObject(bitmap);
    CPen pen(style, 1, RGB(255, 255, 255));
    dc.SelectObject(&pen);
    // Without this the default brush would also fill the inside of a Rectangle, where the bands
    // have just an outline.
    dc.SelectStockObject(NULL_BRUSH);
    // White XORed onto black toggles between white and 0, so a pixel covered twice reads as
    // untouched, just as it does under an inverting band.
    dc.SetROP2(R2_XORPEN);
    figure(dc);
    std::vector<int> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (dc.GetPixel(x, y) != 0)
                out.push_back(y * kW + x);
    // The DC goes first because GDI does not delete a bitmap that is still selected into one.
    dc.DeleteDC();
    DeleteObject(bitmap);
    return out;
}

// Pairs a tool with its expected picture: make adds exactly one tool to the list, and figure draws
// the same shape with plain calls in the given pen style.
struct BandCase {
    const char* name;
    std::function<void(Mouse&, CWnd*)> make;
    int style;
    // The figure with the mouse at (120, 70).
    std::function<void(CDC&)> figure;
};

Map2D* ScaledMap()
{
    // Static, so the pointer handed to a tool stays valid after this function returns.
    static Map2D map;
    map.m_scale = 2;
    map.m_signX = 1;
    map.m_signY = -1;
    return &map;
}

std::vector<BandCase> BandCases()
{
    // Captured by value below, because the cases outlive this local.
    const double halfPi = std::acos(0.0);
    // In LinFMapped the scale is 2 and y is flipped. The first end is (120 + 2 * (1 + 5), 70 - 2 *
    // 5) = (132, 60), the second (120 + 2 * (1 - 5), 70 + 2 * 5) = (112, 80).
    return {
        {"Line", [](Mouse& m, CWnd* w) { m.NewLine(w, nullptr, P2(30, 20), PS_SOLID, kPen); }, PS_SOLID,
         [](CDC& dc) { Line(dc, 30, 20, 120, 70); }},
        {"LineDefault", [](Mouse& m, CWnd* w) { m.NewLineDefault(w, CPoint(30, 20)); }, PS_DOT,
         [](CDC& dc) { Line(dc, 30, 20, 120, 70); }},
        {"Rect", [](Mouse& m, CWnd* w) { m.NewRect(w, nullptr, P2(30, 20), PS_SOLID, kPen); }, PS_SOLID,
         [](CDC& dc) { dc.Rectangle(30, 20, 120, 70); }},
        {"RectDefault", [](Mouse& m, CWnd* w) { m.NewRectDefault(w, CPoint(150, 100)); }, PS_DOT,
         [](CDC& dc) { dc.Rectangle(150, 100, 120, 70); }},
        // A = (0, 20), B = (40, 0), centred on C + O = (125, 67).
        {"RctF", [](Mouse& m, CWnd* w) { m.NewRctF(w, nullptr, P2(5, -3), 0, 0, 40, 20, PS_SOLID, kPen); },
         PS_SOLID, [](CDC& dc) { dc.Rectangle(145, 57, 105, 77); }},
        // The square (0, 0, 30, 30) centred on the mouse.
        {"RctFDefault", [](Mouse& m, CWnd* w) { m.NewRctFDefault(w, CPoint(0, 0), 0, 0, 30, 30); }, PS_DOT,
         [](CDC& dc) { dc.Rectangle(135, 85, 105, 55); }},
        {"LinF", [](Mouse& m, CWnd* w) { m.NewLinF(w, nullptr, P2(0, 0), P2(0, 15), P2(0, -15), PS_SOLID, kPen); },
         PS_SOLID, [](CDC& dc) { Line(dc, 120, 85, 120, 55); }},
        // World lengths: 2 x (1 + 5, 0 + 5) with y down.
        {"LinFMapped",
         [](Mouse& m, CWnd* w) { m.NewLinF(w, ScaledMap(), P2(1, 0), P2(5, 5), P2(-5, -5), PS_SOLID, kPen); },
         PS_SOLID, [](CDC& dc) { Line(dc, 132, 60, 112, 80); }},
        {"LinFDefault", [](Mouse& m, CWnd* w) { m.NewLinFDefault(w, CPoint(0, 0), P2(15, 0), P2(-15, 0)); },
         PS_DOT, [](CDC& dc) { Line(dc, 135, 70, 105, 70); }},
        // Angle 0: horizontal from A to the mouse's x.
        {"LinS", [](Mouse& m, CWnd* w) { m.NewLinS(w, nullptr, P2(30, 20), 0, PS_SOLID, kPen); }, PS_SOLID,
         [](CDC& dc) { Line(dc, 30, 20, 120, 20); }},
        // Angle pi/2: vertical from A to the mouse's y.
        {"LinSDefault", [halfPi](Mouse& m, CWnd* w) { m.NewLinSDefault(w, CPoint(30, 20), halfPi); }, PS_DOT,
         [](CDC& dc) { Line(dc, 30, 20, 30, 70); }},
        {"Rc2H", [](Mouse& m, CWnd* w) { m.NewRc2H(w, nullptr, P2(30, 20), P2(40, 60), PS_SOLID, kPen); }, PS_SOLID,
         [](CDC& dc) {
             // The fixed side joins the two given points, and horizontals run from its ends to the
             // mouse's x, where a vertical closes the shape; the mouse's y plays no part. The
             // first two lines both start at (30, 20), so that pixel is covered twice and cancels
             // out.
             Line(dc, 30, 20, 40, 60);
             Line(dc, 30, 20, 120, 20);
             Line(dc, 40, 60, 120, 60);
             Line(dc, 120, 20, 120, 60);
         }},
        {"Rc2VDefault", [](Mouse& m, CWnd* w) { m.NewRc2VDefault(w, CPoint(30, 20), CPoint(60, 30)); }, PS_DOT,
         [](CDC& dc) {
             // Here the sides run vertically to the mouse's y, 70, and the mouse's x of 120 has no
             // effect.
             Line(dc, 30, 20, 60, 30);
             Line(dc, 30, 20, 30, 70);
             Line(dc, 60, 30, 60, 70);
             Line(dc, 30, 70, 60, 70);
         }},
        {"Rc2HDefault", [](Mouse& m, CWnd* w) { m.NewRc2HDefault(w, CPoint(30, 20), CPoint(40, 60)); }, PS_DOT,
         [](CDC& dc) {
             Line(dc, 30, 20, 40, 60);
             Line(dc, 30, 20, 120, 20);
             Line(dc, 40, 60, 120, 60);
             Line(dc, 120, 20, 120, 60);
         }},
        {"Rc2V", [](Mouse& m, CWnd* w) { m.NewRc2V(w, nullptr, P2(30, 20), P2(60, 30), PS_SOLID, kPen); }, PS_SOLID,
         [](CDC& dc) {
             Line(dc, 30, 20, 60, 30);
             Line(dc, 30, 20, 30, 70);
             Line(dc, 60, 30, 60, 70);
             Line(dc, 30, 70, 60, 70);
         }},
        // The owner adds the cross-hair itself: the whole client width and
        // height through C + O.
        {"CrsF", [](Mouse& m, CWnd* w) { m.Add(new MouseCrsF(w, nullptr, P2(0, 0), PS_SOLID, kPen)); }, PS_SOLID,
         [](CDC& dc) {
             // Both lines cover (120, 70), so the crossing itself is missing from the expected
             // pixels. The vertical is drawn upwards, which decides which of its ends is left out.
             Line(dc, 0, 70, kW, 70);
             Line(dc, 120, kH, 120, 0);
         }},
    };
}

TEST(MouseBands, EachFigureFollowsTheMouseAndLeavesNoTrace)
{
    ViewWindow view(kW, kH);
    for (const BandCase& c : BandCases()) {
        SCOPED_TRACE(c.name);
        // The window is shared by all cases, so it is repainted to keep a trace left by one from
        // failing the next.
        view.Paint();
        const std::vector<COLORREF> start = view.Pixels();
        Mouse tools;
        c.make(tools, view.Wnd());
        ASSERT_EQ(1, tools.GetCount());
        EXPECT_TRUE(view.Changed(start, view.Pixels()).empty()) << "adding draws nothing";

        tools.Move(view.Wnd(), CPoint(120, 70));
        const std::vector<COLORREF> first = view.Pixels();
        EXPECT_EQ(FigurePixels(c.style, c.figure), view.Changed(start, first));

        tools.Move(view.Wnd(), CPoint(60, 90));
        // Repeating the same position must not leave the figure erased, as a single unpaired
        // inversion would.
        tools.Move(view.Wnd(), CPoint(60, 90));
        EXPECT_FALSE(view.Changed(start, view.Pixels()).empty());
        const std::vector<COLORREF> shown = view.Pixels();
        tools.Redraw(view.Wnd());
        tools.Redraw(view.Wnd());
        EXPECT_TRUE(view.Changed(shown, view.Pixels()).empty()) << "two redraws restore";

        // Removal has to erase the figure at its last position, (60, 90), before the tool goes
        // away.
        EXPECT_EQ(1, tools.Remove(view.Wnd()));
        EXPECT_EQ(0, tools.GetCount());
        EXPECT_TRUE(view.Changed(start, view.Pixels()).empty()) << "removal restores every pixel";
    }
}

TEST(MouseBands, AToolAtTheClientOriginShowsNothing)
{
    ViewWindow view(kW, kH);
    const std::vector<COLORREF> start = view.Pixels();
    Mouse tools;
    tools.NewLine(view.Wnd(), nullptr, P2(30, 20), PS_SOLID, kPen);
    tools.Move(view.Wnd(), CPoint(0, 0));
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());
    // Cleared flag: the figure toggles at the point it has, which is kept.
    Mouse0* line = tools.GetTool(0);
    tools.Move(view.Wnd(), CPoint(50, 50));
    EXPECT_EQ(1, line->MoveTo(CPoint(90, 10), 0));
    EXPECT_EQ(50, line->m_cur.x);
    // The move to (50, 50) showed the line, so the toggle erased it; had it used (90, 10), two
    // figures would remain on the window.
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());
}

TEST(MouseBands, RemovingOneWindowKeepsTheOthersToolsInOrder)
{
    ViewWindow a(kW, kH), b(kW, kH, 300, 30);
    const std::vector<COLORREF> startA = a.Pixels();
    Mouse tools;
    EXPECT_EQ(1, tools.Remove(nullptr)) << "empty list";
    tools.NewLine(a.Wnd(), nullptr, P2(10, 10), PS_SOLID, kPen);
    tools.NewRect(b.Wnd(), nullptr, P2(10, 10), PS_SOLID, kPen);
    tools.NewLine(a.Wnd(), nullptr, P2(150, 10), PS_SOLID, kPen);
    tools.NewLine(b.Wnd(), nullptr, P2(190, 110), PS_SOLID, kPen);
    Mouse0* rectB = tools.GetTool(1);
    Mouse0* lineB = tools.GetTool(3);
    // Unlike the call on the empty list, this one reports 0, so the result for a null window
    // depends on whether tools are present.
    EXPECT_EQ(0, tools.Remove(nullptr)) << "a null window removes nothing";
    EXPECT_EQ(4, tools.GetCount());
    tools.Move(a.Wnd(), CPoint(100, 60));
    tools.Move(b.Wnd(), CPoint(100, 60));
    const std::vector<COLORREF> shownB = b.Pixels();

    EXPECT_EQ(1, tools.Remove(a.Wnd()));
    ASSERT_EQ(2, tools.GetCount());
    // The tools of b stood at 1 and 3; once those of a are gone they close up to 0 and 1, still
    // the same objects.
    EXPECT_EQ(rectB, tools.GetTool(0));
    EXPECT_EQ(lineB, tools.GetTool(1));
    EXPECT_TRUE(a.Changed(startA, a.Pixels()).empty());
    EXPECT_TRUE(b.Changed(shownB, b.Pixels()).empty());
    // A new tool takes the first free place, after the kept ones.
    tools.NewLine(a.Wnd(), nullptr, P2(1, 1), PS_SOLID, kPen);
    EXPECT_EQ(3, tools.GetCount());
    EXPECT_EQ(0, tools.Move(nullptr, CPoint(1, 1)));
    EXPECT_EQ(0, tools.Redraw(nullptr));
}

TEST(MouseBands, AToolWithoutAWindowDrawsNothingAndReportsFalse)
{
    Mouse0 base(nullptr);
    EXPECT_EQ(0, base.MoveTo(CPoint(4, 4), 1));
    EXPECT_EQ(0, base.Draw());
    MouseLine line(nullptr, nullptr, PS_SOLID, kPen);
    EXPECT_EQ(0, line.Draw());
    Map2D own;
    EXPECT_EQ(nullptr, line.GetMap());
    // The fallback gives drawing code a map to work with even when none was passed in.
    EXPECT_NE(nullptr, line.GetMapOrOwn());
    MouseMtxR matrix(nullptr, CPoint(0, 0), CPoint(10, 10), CPoint(5, 5));
    // The matrix reports success without a window, whereas the base tool above returns 0.
    EXPECT_EQ(1, matrix.MoveTo(CPoint(3, 3), 1));
}

TEST(MouseGrid, AGridDrawsWithTheMouseListItIsGiven)
{
    ViewWindow view(kW, kH);
    auto cellTools = std::make_unique<MouseGridTools>();
    // Taken before the move below: moving the unique_ptr hands over ownership but leaves the
    // object in place, so the reference stays good for as long as the grid keeps its tools.
    Mouse& cells = cellTools->Tools();
    Grid list(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1, std::move(cellTools));
    list.Attach(view.Wnd(), nullptr);
    ASSERT_EQ(1, cells.GetCount());
    EXPECT_NE(nullptr, dynamic_cast<MouseMtxR*>(cells.GetTool(0)));

    auto hairTools = std::make_unique<MouseGridTools>();
    Mouse& hairs = hairTools->Tools();
    // With 0 as the fourth argument the grid adds two lines, where 1 above gave a single matrix
    // tool.
    Grid free(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0, std::move(hairTools));
    free.Attach(view.Wnd(), nullptr);
    EXPECT_EQ(2, hairs.GetCount()) << "two cross-hair lines";

    // Without tools a grid draws nothing and keeps working.
    Grid bare(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    EXPECT_EQ(1, bare.Attach(view.Wnd(), nullptr));
}

TEST(MouseMatrix, InvertsTheCellUnderTheMouseAndRestoresItOutside)
{
    ViewWindow view(kW, kH);
    const std::vector<COLORREF> start = view.Pixels();
    Mouse tools;
    tools.NewMtxR(view.Wnd(), CPoint(20, 20), CPoint(120, 80), CPoint(25, 20));
    auto* matrix = static_cast<MouseMtxR*>(tools.GetTool(0));
    EXPECT_EQ(CPoint(-1, -1), matrix->CurrentCell());
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());

    tools.Move(view.Wnd(), CPoint(50, 45));
    // Column (50 - 20) / 25 = 1 and row (45 - 20) / 20 = 1, both rounded down. That cell covers x
    // from 45 to 69 and y from 40 to 59, the ranges of the loops below.
    EXPECT_EQ(CPoint(1, 1), matrix->CurrentCell());
    const std::vector<COLORREF> lit = view.Pixels();
    std::vector<int> cell;
    for (int y = 40; y < 60; ++y)
        for (int x = 45; x < 70; ++x)
            cell.push_back(y * kW + x);
    EXPECT_EQ(cell, view.Changed(start, lit));
    for (int i : cell)
        EXPECT_EQ(start[size_t(i)] ^ 0xFFFFFF, lit[size_t(i)]);

    // This is the last pixel of cell (1, 1): 49 / 25 and 39 / 20 still round down to 1.
    tools.Move(view.Wnd(), CPoint(69, 59));
    EXPECT_TRUE(view.Changed(lit, view.Pixels()).empty()) << "within the cell nothing changes";
    // The outer edge counts as outside.
    tools.Move(view.Wnd(), CPoint(120, 45));
    EXPECT_EQ(CPoint(-1, -1), matrix->CurrentCell());
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());

    tools.Move(view.Wnd(), CPoint(21, 21));
    tools.Redraw(view.Wnd());
    tools.Redraw(view.Wnd());
    EXPECT_EQ(CPoint(0, 0), matrix->CurrentCell());
    tools.Remove(view.Wnd());
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());
}

TEST(MouseMatrix, CellsOfAZeroStepAreNone)
{
    MouseMtxR matrix(nullptr, CPoint(0, 0), CPoint(100, 100), CPoint(0, 10));
    // A zero step in one direction is enough to give no cell, which also keeps it from being used
    // as a divisor.
    EXPECT_EQ(CPoint(-1, -1), matrix.CellAt(CPoint(50, 50)));
    MouseMtxR steps(nullptr, CPoint(0, 0), CPoint(100, 100), CPoint(10, 10));
    EXPECT_EQ(CPoint(9, 0), steps.CellAt(CPoint(99, 1)));
    // The left edge is outside too, although 0 / 10 would give column 0.
    EXPECT_EQ(CPoint(-1, -1), steps.CellAt(CPoint(0, 50)));
}

TEST(MouseBands, AMoveRepaintsOnlyTheBandsArea)
{
    ViewWindow view(400, 300);
    Mouse tools;
    tools.NewLine(view.Wnd(), nullptr, P2(10, 10), PS_SOLID, kPen);
    tools.Move(view.Wnd(), CPoint(30, 20));
    // The counter is a running total, so the test takes a difference. The line is already visible
    // here, which makes the measured move both erase and show.
    const uint64_t before = ClientDCUpdatedPixels();
    tools.Move(view.Wnd(), CPoint(40, 25));
    const uint64_t updated = ClientDCUpdatedPixels() - before;
    // Two drawings (erase and show) of lines within 31 x 16 pixels, each
    // with its pen margin.
    EXPECT_GT(updated, 0u);
    // The 31 x 16 box grows by 5 each way to 36 x 21, so two drawings may touch 1512 pixels, far
    // below the 120000 of the whole window.
    EXPECT_LE(updated, 2u * 36 * 21);
    tools.Remove(view.Wnd());
}

TEST(MouseGrid, TheGridsToolsAreTheListsWithTheDefaultPen)
{
    ViewWindow view(kW, kH);
    const std::vector<COLORREF> start = view.Pixels();
    MouseGridTools grid;
    EXPECT_EQ(50, grid.DefaultPenStyle());
    EXPECT_EQ(COLORREF(0x000031), grid.DefaultPenColor());
    grid.NewLinF(view.Wnd(), 0, POINT{0, 0}, POINT{0, 15}, POINT{0, -15}, grid.DefaultPenStyle(),
                 grid.DefaultPenColor());
    grid.NewMtxR(view.Wnd(), POINT{10, 10}, POINT{50, 50}, POINT{10, 10});
    EXPECT_EQ(2, grid.Tools().GetCount());
    // The mouse is outside the matrix, which ends at (50, 50), so no cell is inverted and the
    // expected change is the line alone, from y = 60 + 15 to 60 - 15.
    grid.Move(view.Wnd(), POINT{100, 60});
    EXPECT_EQ(FigurePixels(PS_DOT, [](CDC& dc) { Line(dc, 100, 75, 100, 45); }), view.Changed(start, view.Pixels()));
    grid.Remove(view.Wnd());
    EXPECT_EQ(0, grid.Tools().GetCount());
    EXPECT_TRUE(view.Changed(start, view.Pixels()).empty());
}

} // namespace
