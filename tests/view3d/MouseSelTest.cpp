// Point entry by mouse on a window of the offscreen platform: the mode table,
// the drag switch's release thresholds, the bands kept across a pan, and the
// reference lookups with their one release per pick.
#include <gtest/gtest.h>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"
#include "view3d/MouseBands.h"
#include "view3d/MouseSel.h"

// Feeds hand-made mouse messages to a MouseSel and checks the points, modes and bands that result.
// The fixture shows a window and sets up a map in which world units equal client pixels, so a
// click can be compared directly with the stored point. A test attaches the window and map, sets a
// mode and then gives the points and clicks meant for it. Reference lookups go to a stub whose
// counters show whether picks and releases stay paired.
QUELT_TESTS_USE_WIDGETS();

// Points compare exactly here: every expected value is a whole number.
static bool operator==(const P2& a, const P2& b)
{
    return a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& out, const P2& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// Picks nothing, counts its calls.
class CountingReference : public MouseSelReference {
public:
    int Pick(const MSG&) override { return ++picks; }
    int PointIndicator() override { return points.empty() ? 0 : 1; }
    int PointCount() override { return int(points.size()); }
    int LineIndicator() override { return lines.empty() ? 0 : 1; }
    int LineCount() override { return int(lines.size()); }
    P3 GetPoint(int i) override { return points.at(size_t(i)); }
    Line GetLine(int i) override { return lines.at(size_t(i)); }
    int Release() override { return ++releases; }
    std::vector<P3> points;
    std::vector<Line> lines;
    int picks = 0, releases = 0;
};

class MouseSelFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_wnd.Create(L"sel", CRect(0, 0, 400, 300)));
        m_wnd.ShowWindow(SW_SHOW);
        // World units equal device pixels.
        m_map.m_scale = 1;
        m_map.m_signX = m_map.m_signY = 1;
        m_map.m_offsetX = m_map.m_offsetY = 0;
        m_map.m_device = {0, 0, 400, 300};
        m_sel = std::make_unique<MouseSel>();
    }
    // The position travels twice, in screen coordinates in pt and in client coordinates in lParam;
    // the two have to agree because a receiver may read either.
    MSG Message(UINT message, int x, int y)
    {
        MSG msg;
        msg.hwnd = m_wnd.GetSafeHwnd();
        msg.message = message;
        POINT p{x, y};
        ClientToScreen(msg.hwnd, &p);
        msg.pt = p;
        msg.lParam = MAKELPARAM(WORD(x), WORD(y));
        return msg;
    }
    int Click(int x, int y) { return m_sel->OnMessage(Message(WM_LBUTTONDOWN, x, y)); }
    int Release(int x, int y) { return m_sel->OnMessage(Message(WM_LBUTTONUP, x, y)); }

    CWnd m_wnd;
    Map2D m_map;
    // Made after the settings home, whose profile it reads.
    std::unique_ptr<MouseSel> m_sel;
};

TEST_F(MouseSelFixture, ClicksAdvanceTheModesAsTheTableSays)
{
    ASSERT_EQ(m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, nullptr), 1);
    // For example, {3, 1, 4, 1} starts in mode 3 with one point, stores the click at index 1 and
    // goes on to mode 4. {10, 2, 11, 1} already has two points, so the click replaces the second.
    const struct {
        int mode;
        int presetPoints; // points given before the click
        int nextMode;
        int storedAt; // index of the clicked point, -1 none
    } cases[] = {
        {0, 0, 0, -1}, {1, 0, 1, 0}, {2, 0, 3, 0}, {3, 1, 4, 1}, {5, 2, 7, 2}, {6, 2, 7, 2},
        {8, 1, 9, 1},  {10, 2, 11, 1}, {4, 2, 0, 2}, {7, 3, 0, 3}, {12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The row for mode 12 expects a count of 0 straight after a row that stored index 3, so
        // points must not survive from one row to the next.
        m_sel->SetMode(c.mode);
        for (int i = 0; i < c.presetPoints; ++i)
            m_sel->AddPoint(c.mode, P2(10 + i, 20 + i));
        EXPECT_EQ(Click(123, 45), 1);
        EXPECT_EQ(m_sel->GetMode(), c.nextMode) << "mode " << c.mode;
        if (c.storedAt < 0) {
            EXPECT_EQ(m_sel->GetCount(), c.presetPoints);
        } else {
            EXPECT_EQ(m_sel->GetPoint(c.storedAt), P2(123, 45)) << "mode " << c.mode;
        }
    }
    // An index outside the list yields a default point, not an error.
    EXPECT_EQ(m_sel->GetPoint(-1), P2());
    EXPECT_EQ(m_sel->GetPoint(99), P2());
}

TEST_F(MouseSelFixture, DragSwitchTakesFarReleasesAsClicks)
{
    const int r = Env(KAVO_ProfileName()).GetMouseSearchPixels();
    // The radius has to exceed 6 so that the 5-pixel release below counts as near, while 3 * r is
    // far for whatever value is configured.
    ASSERT_GT(r, 6);
    for (int drag : {0, 1}) {
        Env(KAVO_ProfileName()).WriteInt(L"MouseSel", L"FrameSelectIsDrag", drag);
        m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, nullptr);
        EXPECT_EQ(MouseSel_GetFrameSelectIsDrag(), drag);
        m_sel->SetMode(1);
        Click(100, 100);
        Release(105, 100);
        EXPECT_EQ(m_sel->GetCount(), 1) << drag;
        Click(200, 100);
        Release(200 + 3 * r, 100);
        EXPECT_EQ(m_sel->GetCount(), drag ? 3 : 2);
    }
}

TEST_F(MouseSelFixture, PanKeepsTheBandsAndZoomRebuildsThem)
{
    m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, nullptr);
    m_sel->SetMode(1);
    m_sel->AddPoint(1, P2(50, 60));
    auto* band = dynamic_cast<MouseLine*>(m_sel->Bands().GetTool(0));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->m_ref1, P2(50, 60));
    m_sel->SetBands(0); // records the mapping
    m_map.m_offsetX = 30;
    EXPECT_EQ(m_sel->SetBands(0), 1);
    EXPECT_EQ(dynamic_cast<MouseLine*>(m_sel->Bands().GetTool(0))->m_ref1, P2(50, 60));
    m_map.m_scale = 2;
    m_sel->SetBands(0);
    // The rebuilt reference is the world point under the current map: 50 * 2 + 30 = 130 and 60 * 2
    // + 0 = 120. The earlier pan, which left the band alone, counts now.
    EXPECT_EQ(dynamic_cast<MouseLine*>(m_sel->Bands().GetTool(0))->m_ref1, P2(130, 120));
}

TEST_F(MouseSelFixture, AlongLineModeProjectsOntoTheSegmentWithOneReleasePerPick)
{
    CountingReference ref;
    m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, &ref);
    // Both segment ends are set before the click, which then replaces point 1, so the value
    // returned is the entered point.
    auto enter = [&](int useReference) {
        m_sel->SetMode(10);
        m_sel->SetPoint0(10, P2(0, 0));
        m_sel->SetPoint1(10, P2(100, 100));
        m_sel->SetUseReference(useReference);
        Click(100, 40);
        return m_sel->GetPoint1();
    };
    EXPECT_EQ(enter(0), P2(100, 40));
    EXPECT_EQ(ref.picks, 0);
    // With no reference geometry to use, the click is projected onto the diagonal: (100 + 40) / 2
    // = 70 for both coordinates.
    EXPECT_EQ(enter(1), P2(70, 70));
    EXPECT_EQ(ref.picks, 1);
    EXPECT_EQ(ref.releases, 1);
    // A line crossing the segment, then a picked point: each lookup releases once.
    ref.lines.push_back({P3(0, 100, 0), P3(100, 0, 0)});
    // The line x + y = 100 meets the diagonal at (50, 50), and that crossing wins over the
    // projected click.
    EXPECT_EQ(enter(1), P2(50, 50));
    ref.lines.clear();
    ref.points.push_back(P3(20, 0, 0));
    // The picked point (20, 0) is itself projected: (20 + 0) / 2 = 10.
    EXPECT_EQ(enter(1), P2(10, 10));
    EXPECT_EQ(ref.picks, 3);
    EXPECT_EQ(ref.releases, 3);
}

TEST_F(MouseSelFixture, ReferenceLineSnapsToItsNearestEndOrMiddle)
{
    CountingReference ref;
    m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, &ref);
    m_sel->SetUseReference(1);
    ref.lines.push_back({P3(0, 0, 0), P3(100, 0, 0)});
    // At x = 10 the near end is closest, at 60 the middle and at 95 the far end. The click at (25,
    // 0) lies 25 from both the near end and the middle and stays where it is.
    const struct {
        int x, y;
        P2 entered;
    } cases[] = {{10, 5, {0, 0}}, {60, 5, {50, 0}}, {95, 30, {100, 0}}, {25, 0, {25, 0}}};
    for (const auto& c : cases) {
        m_sel->SetMode(1);
        Click(c.x, c.y);
        EXPECT_EQ(m_sel->GetPoint(0), c.entered) << c.x;
    }
    // A line off the ground plane leaves the point as clicked.
    ref.lines[0].end.z = 3;
    m_sel->SetMode(1);
    Click(10, 5);
    EXPECT_EQ(m_sel->GetPoint(0), P2(10, 5));
    EXPECT_EQ(ref.picks, ref.releases);
}

TEST_F(MouseSelFixture, OtherMessagesAndCommandsAreRefused)
{
    EXPECT_EQ(m_sel->OnMessage(Message(WM_LBUTTONDOWN, 1, 1)), 0); // not attached
    m_sel->Attach(&m_wnd, &m_map, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_sel->OnMessage(Message(WM_TIMER, 1, 1)), 0);
    MSG command = Message(WM_COMMAND, 0, 0);
    command.wParam = 40001;
    EXPECT_EQ(m_sel->OnMessage(command), 0);
    EXPECT_EQ(m_sel->OnMenuCommand(command), 0);
    // A move is accepted even though no mode was set, so the zeros above are refusals of those
    // particular messages.
    EXPECT_EQ(m_sel->OnMessage(Message(WM_MOUSEMOVE, 30, 30)), 1);
}

} // namespace
