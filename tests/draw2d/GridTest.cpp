// The grid: box and step rules, snapping, cells and their rectangles, tips
// and flat start, the mouse tools it asks for, and what its drawings leave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw2d/Grid.h"
#include "draw2d/UseGdiPlus.h"
#include "platform/Wnd.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/MemoryPicture.h"

namespace {

// Records the tool operations the grid asks for.
class RecordingTools : public GridMouseTools {
public:
    // The points mean different things for each op: NewLinF puts its two ends in a and b and its
    // reference point in c, NewMtxR puts min, max and step in that order, and Move uses a alone.
    struct Call {
        std::string op;
        POINT a, b, c;
        int style = 0;
        COLORREF color = 0;
    };
    // Keeps only the pointer, so the list must outlive the tools.
    explicit RecordingTools(std::vector<Call>* calls) : m_calls(calls) {}
    void NewLinF(CWnd*, int, POINT ref, POINT a, POINT b, int style, COLORREF color) override
    {
        // The reference point comes first in the call but is stored last, in c.
        m_calls->push_back({"NewLinF", a, b, ref, style, color});
    }
    void NewMtxR(CWnd*, POINT min, POINT max, POINT step) override { m_calls->push_back({"NewMtxR", min, max, step}); }
    void Remove(CWnd*) override { m_calls->push_back({"Remove", {}, {}, {}}); }
    void Move(CWnd*, POINT p) override { m_calls->push_back({"Move", p, {}, {}}); }
    // This style and the colour below come back in the line calls checked after Attach, so the
    // values must change together with that test.
    int DefaultPenStyle() const override { return 2; }
    COLORREF DefaultPenColor() const override { return 0x0000FF; }

private:
    std::vector<Call>* m_calls;
};

// A grid with its recorder. The list is declared before the grid, so it is built first and
// destroyed last, and the recorder held by the grid never points to a dead list.
struct ToolGrid {
    std::vector<RecordingTools::Call> calls;
    Grid grid;
    ToolGrid(const P3& a, const P3& b, const P3& step, int mode) : grid(a, b, step, mode)
    {
        grid.SetMouseTools(std::make_unique<RecordingTools>(&calls));
    }
};

// The position goes into pt; the tests set no coordinates in lParam.
MSG MouseAt(UINT message, int x, int y)
{
    MSG msg;
    msg.message = message;
    msg.pt = POINT{x, y};
    return msg;
}

CString LogValue(const wchar_t* key)
{
    Log log;
    return log.GetString(log.GetSection(), key, L"<none>");
}

int WhitePixels(CDC& dc, int w, int h)
{
    int n = 0;
    // Each comparison adds 0 or 1, so a pixel that is only nearly white counts as drawn.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += dc.GetPixel(x, y) == RGB(255, 255, 255);
    return n;
}

} // namespace

TEST(GridGeometry, ConstructorOrdersTheBoxAndDerivesTheStep)
{
    // The corners are mixed axis by axis, so they must be ordered per coordinate. Each step of -1
    // is replaced by a tenth of the extent: 10, 20 and 5 give 1, 2 and 0.5.
    Grid g(P3(10, 0, 5), P3(0, 20, 0), P3(-1, -1, -1), 0);
    EXPECT_EQ(g.BoxMin(), P3(0, 0, 0));
    EXPECT_EQ(g.BoxMax(), P3(10, 20, 5));
    EXPECT_EQ(g.Step(), P3(1, 2, 0.5));
}

TEST(GridGeometry, RoundingToTheStep)
{
    struct Case {
        double value, step, rounded;
    };
    // Halves go up: 4.5 / 3 is 1.5 and becomes 2 steps, 6. Below the half it goes down: 0.2 / 0.5
    // is 0.4 and gives 0.
    const Case cases[] = {{4, 3, 3}, {5, 3, 6}, {4.5, 3, 6}, {6, 3, 6}, {0, 3, 0}, {0.2, 0.5, 0}, {0.3, 0.5, 0.5}};
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(Grid::RoundToStep(k.value, k.step), k.rounded) << k.value << " by " << k.step;
    // The box itself is rounded to the step on construction: 4 becomes 3, 5 becomes 6, and 10
    // becomes 9.
    Grid g(P3(4, 5, 0), P3(10, 10, 0), P3(3, 3, 3), 0);
    EXPECT_EQ(g.BoxMin(), P3(3, 6, 0));
    EXPECT_EQ(g.BoxMax(), P3(9, 9, 0));
}

TEST(GridGeometry, CellsOfAListGrid)
{
    Grid g(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 1), 1);
    CPoint cell;
    // The height 25 lies well inside the box, so only x = 0 makes this point miss the cells.
    g.CellAtPoint(cell, POINT{0, 25});
    EXPECT_EQ(cell, CPoint(-1, -1)); // on the left edge
    g.CellAtPoint(cell, POINT{35, 12});
    EXPECT_EQ(cell, CPoint(3, 1));
    // The index counts along the rows: 10 columns, so cell (3, 1) is 1 * 10 + 3 = 13.
    EXPECT_EQ(g.CellIndexAt(POINT{35, 12}), 13);
    EXPECT_LT(g.CellIndexAt(POINT{200, 12}), 0);
    CRect r;
    g.CellRect(r, CPoint(3, 1));
    EXPECT_EQ(r, CRect(30, 10, 40, 20));
    // The way back from the index: 13 % 10 is column 3 and 13 / 10 is row 1.
    EXPECT_EQ(g.CellRectOf(r, 13), 1);
    EXPECT_EQ(r, CRect(30, 10, 40, 20));
    g.CellRectAt(r, POINT{35, 12});
    EXPECT_EQ(r, CRect(30, 10, 40, 20));
}

TEST(GridGeometry, CellRectOfWithoutWholeColumns)
{
    // A box narrower than one step has no column: no division by zero.
    Grid narrow(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    // The box is now 5 wide with a step of 10, which leaves no whole column to divide an index by.
    narrow.SetListMode(P2(0, 0), P2(5, 50), P2(10, 10), 1, 1);
    CRect r;
    EXPECT_EQ(narrow.CellRectOf(r, 3), 0);
    EXPECT_EQ(r, CRect(-10, -10, 0, 0)); // the cell (-1, -1)
    // Here the x step itself is 0, so neither the cell of an index nor the index of a point can be
    // worked out.
    Grid flat(P3(0, 0, 0), P3(100, 50, 0), P3(0, 10, 0), 1);
    EXPECT_EQ(flat.CellRectOf(r, 3), 0);
    EXPECT_EQ(flat.CellIndexAt(POINT{35, 12}), -1);
}

TEST(GridGeometry, ScreenToGridWithADegenerateView)
{
    Grid g(P3(0, 0, 0), P3(10, 10, 10), P3(2, 2, 0), 0);
    g.SetView(EyeM::EyeM_PresetCenter('l', P3()));
    // Snapping is on at the start: this call turns it off and the next one turns it on again. In
    // this view image x runs along -y and image y along z, so (3, 4) gives y = -3 and z = 4, while
    // x does not show and comes out as 0.
    g.ToggleSnap();
    P3 p;
    g.ScreenToGrid(p, P2(3, 4));
    EXPECT_EQ(p, P3(0, -3, 4));
    g.ToggleSnap();
    // -3 / 2 is -1.5, and a half goes up for negative values too: -1 step, so -2 and not -4.
    g.ScreenToGrid(p, P2(3, 4));
    // y to the step 2; z has no step and keeps its value.
    EXPECT_EQ(p, P3(0, -2, 4));
}

TEST(GridGeometry, ScreenToGridSolvesAPlainView)
{
    Grid g(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    // With a step of 1, snapping would hide an error of the solution of almost half a unit.
    g.ToggleSnap();
    EyeM eye = EyeM::EyeM_PresetCenter('R', P3());
    g.SetView(eye);
    // The image gives two numbers for three unknowns. The expected solution has z = 0, so the
    // projected point must lie in that plane.
    const P2 image = eye.ProjectPoint(3, 2, 0);
    P3 p;
    g.ScreenToGrid(p, image);
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, 2, 1e-9);
    EXPECT_EQ(p.z, 0);
}

TEST(GridTools, AttachAddsTheToolsOfItsMode)
{
    CWnd wnd;
    // The x step of 0 is replaced on Attach by -10, both in the tool's step and in the grid's own.
    ToolGrid list(P3(0, 0, 0), P3(100, 50, 0), P3(0, 5, 0), 1);
    list.grid.Attach(&wnd, nullptr);
    ASSERT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.calls[0].op, "NewMtxR");
    EXPECT_EQ(list.calls[0].c.x, -10);
    EXPECT_EQ(list.calls[0].c.y, 5);
    EXPECT_EQ(list.grid.Step().x, -10);

    ToolGrid free(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    free.grid.Attach(&wnd, nullptr);
    // A free grid asks for two lines, the first spanning y and the second spanning x, where a list
    // grid asks for one matrix.
    ASSERT_EQ(free.calls.size(), 2u);
    EXPECT_EQ(free.calls[0].a.y, 15);
    EXPECT_EQ(free.calls[0].b.y, -15);
    EXPECT_EQ(free.calls[1].a.x, 15);
    EXPECT_EQ(free.calls[1].b.x, -15);
    EXPECT_EQ(free.calls[1].style, 2);
    EXPECT_EQ(free.calls[1].color, 0x0000FFu);

    free.calls.clear();
    free.grid.ToggleSnap();
    free.grid.ToggleSnap();
    // The three calls fit one Remove for switching off and the two lines added again for switching
    // on.
    ASSERT_EQ(free.calls.size(), 3u);
    EXPECT_EQ(free.calls[0].op, "Remove");
    EXPECT_EQ(free.calls[1].op, "NewLinF");
}

TEST(GridTools, MessagesReachTheTrackers)
{
    ToolGrid g(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    MSG move = MouseAt(WM_MOUSEMOVE, 7, 8);
    EXPECT_EQ(g.grid.OnMessage(&move), 0);
    EXPECT_TRUE(g.calls.empty()); // no window bound
    CWnd wnd;
    g.grid.Attach(&wnd, nullptr);
    // Drops the calls made by Attach, so that the count below is that of the messages alone.
    g.calls.clear();
    g.grid.OnMessage(&move);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].op, "Move");
    EXPECT_EQ(g.calls[0].a.x, 7);
    MSG button = MouseAt(WM_LBUTTONDOWN, 1, 1);
    EXPECT_EQ(g.grid.OnMessage(&button), 0);
    MSG other = MouseAt(0x0100, 1, 1);
    EXPECT_EQ(g.grid.OnMessage(&other), 0);
    // Neither the button nor the other message added a call.
    EXPECT_EQ(g.calls.size(), 1u);
}

TEST(GridTips, SetTipTextNeedsListModeAndKeepsLaterTips)
{
    Grid free(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    EXPECT_EQ(free.SetTipText(0, L"x"), 0);
    EXPECT_EQ(LogValue(L"Grid_SetTipText_1"), L"リスト形式以外はサポートされていません");
    EXPECT_EQ(LogValue(L"Grid_SetTipText_2"), L"または設定する前にモード変更が必要です");

    Grid list(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    EXPECT_EQ(list.SetTipText(5, L"five"), 1);
    // The success also cleared the entry left by the other grid's refused call.
    EXPECT_EQ(LogValue(L"Grid_SetTipText_1"), L"<none>");
    EXPECT_EQ(list.SetTipText(2, L"two"), 1);
    ASSERT_EQ(list.Tips().GetSize(), 6);
    EXPECT_EQ(list.Tips()[2], L"two");
    EXPECT_EQ(list.Tips()[5], L"five"); // an earlier tip does not cut the list
    EXPECT_EQ(list.SetTipText(-1, L"none"), 0);
}

TEST(GridTips, FlatStartIsSetInEitherMode)
{
    Grid free(P3(0, 0, 0), P3(10, 10, 10), P3(1, 1, 1), 0);
    // Unlike SetTipText, this succeeds in free mode and only logs the message.
    EXPECT_EQ(free.SetFlatStart(3), 1);
    EXPECT_EQ(LogValue(L"Grid_SetFlatStart_1"), L"リスト形式以外はサポートされていません");
    Grid list(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    EXPECT_EQ(list.SetFlatStart(3), 1);
    EXPECT_EQ(LogValue(L"Grid_SetFlatStart_2"), L"<none>");
}

TEST(GridTips, TrackListShowsTheTipOfTheCell)
{
    CWnd wnd;
    ToolGrid g(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    g.grid.Reattach(&wnd);
    g.grid.SetTipText(0, L"zero");
    g.grid.SetTipText(1, L"one");
    CToolTipCtrl& tip = g.grid.ToolTip();
    ASSERT_TRUE(tip.IsCreated());

    MSG over0 = MouseAt(WM_MOUSEMOVE, 5, 5);
    g.grid.TrackList(&over0);
    // Moving over cell 0 is no change from the initial last cell, so the text is not set, though
    // the tip becomes active. Only after a visit to cell 1 does the return to cell 0 set "zero".
    EXPECT_EQ(tip.GetToolText(&wnd, 0), L""); // the last cell starts at 0
    EXPECT_TRUE(tip.IsActive());
    MSG over1 = MouseAt(WM_MOUSEMOVE, 15, 5);
    g.grid.TrackList(&over1);
    EXPECT_EQ(tip.GetToolText(&wnd, 0), L"one");
    g.grid.TrackList(&over0);
    EXPECT_EQ(tip.GetToolText(&wnd, 0), L"zero");
    MSG outside = MouseAt(WM_MOUSEMOVE, 500, 5);
    g.grid.TrackList(&outside);
    EXPECT_FALSE(tip.IsActive());

    // A second grid's tip does not depend on the first grid's last cell.
    CWnd other;
    Grid second(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    second.Reattach(&other);
    second.SetTipText(1, L"uno");
    // Puts the first grid on cell 1 just before the second. With a shared last cell the second
    // grid would see no change and its text would stay empty.
    g.grid.TrackList(&over1);
    second.TrackList(&over1);
    EXPECT_EQ(second.ToolTip().GetToolText(&other, 0), L"uno");
}

TEST(GridTips, CellsBeforeTheFlatStartMoveTheTools)
{
    CWnd wnd;
    ToolGrid g(P3(0, 0, 0), P3(100, 50, 0), P3(10, 10, 0), 1);
    g.grid.Attach(&wnd, nullptr);
    // Cell 1 lies before this start and moves the tools; cell 3 lies behind it and does not.
    g.grid.SetFlatStart(2);
    g.calls.clear();
    MSG over1 = MouseAt(WM_MOUSEMOVE, 15, 5);
    MSG over3 = MouseAt(WM_MOUSEMOVE, 35, 5);
    g.grid.TrackList(&over1);
    g.grid.TrackList(&over3);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].a.x, 15);
}

TEST(GridDraw, NonPositiveStepsDrawOneRowColumnOrLevel)
{
    // Adding a step of 0 or less would never bring a loop to the far side of the box, so such an
    // axis gets one position.
    for (const double step : {0.0, -2.0}) {
        Grid g(P3(0, 0, 0), P3(10, 10, 0), P3(step, 5, step), 0);
        // Without marks only the dots at the grid points remain to be counted.
        g.SetMarks(0);
        g.SetMajorMarks(0);
        MemoryPicture pic(100, 100);
        const CRect all(0, 0, 100, 100);
        pic.dc.FillSolidRect(&all, RGB(255, 255, 255));
        // 100 units on 100 pixels: dots 5 units apart fall on separate pixels.
        const Map2D map = Map2D::Map2D_Rects(0, 0, 100, 100, -50, -50, 50, 50);
        const EyeM eye = EyeM::EyeM_PresetCenter('n', P3());
        EXPECT_EQ(g.Draw(&pic.dc, eye, map), 1);
        // x = 0 only, y = 0, 5, 10, z = 0 only: three black dots.
        EXPECT_EQ(100 * 100 - WhitePixels(pic.dc, 100, 100), 3) << step;
    }
}

TEST(GridDraw, DrawListInvertsLinesAndPaintsCells)
{
    // The setting is written to both stores and the remembered value dropped, so that the drawing
    // below sees it. The pixel values checked hold for drawing without GDI+.
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", 0);
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", 0);
    ForgetGdiPlusSettings();
    CWnd wnd;
    ToolGrid g(P3(0, 0, 0), P3(40, 20, 0), P3(10, 10, 0), 1);
    g.grid.Attach(&wnd, nullptr);
    g.grid.SetFlatStart(1);
    g.calls.clear();
    // Larger than the 40 x 20 box, so that a pixel outside it can be seen to stay black.
    MemoryPicture pic(50, 30);
    EXPECT_EQ(g.grid.DrawList(&pic.dc), 1);
    EXPECT_EQ(pic.dc.GetPixel(40, 5), RGB(255, 255, 255)); // the last column line, inverted
    EXPECT_EQ(pic.dc.GetPixel(45, 5), RGB(0, 0, 0));
    EXPECT_EQ(pic.dc.GetPixel(5, 5), RGB(192, 192, 192));
    EXPECT_EQ(pic.dc.GetPixel(5, 0), RGB(255, 255, 255));  // cell 0 raised: light top
    EXPECT_EQ(pic.dc.GetPixel(15, 0), RGB(96, 96, 96));    // cell 1 sunken: dark top
    ASSERT_EQ(g.calls.size(), 2u);
    // Drawing takes the matrix tool away and adds it anew, in this order.
    EXPECT_EQ(g.calls[0].op, "Remove");
    EXPECT_EQ(g.calls[1].op, "NewMtxR");

    Grid free(P3(0, 0, 0), P3(40, 20, 0), P3(10, 10, 0), 0);
    EXPECT_EQ(free.DrawList(&pic.dc), 0);
    Grid empty(P3(5, 5, 0), P3(5, 5, 0), P3(10, 10, 0), 1);
    EXPECT_EQ(empty.DrawList(&pic.dc), 0);
    // The stores outlive the test, so GDI+ is switched on again for the tests that follow.
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", 1);
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", 1);
    ForgetGdiPlusSettings();
}
