// The zoom control: wheel arithmetic, point picking, frame zoom, the ring of
// views, the middle button, the menu state and the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

#include "platform/QtWnd.h"
#include "tests/common/Widgets.h"
#include "tests/view3d/ViewFixture.h"
#include "view3d/Zoom.h"

// Sends made-up window messages and commands to a Zoom and looks at what became of the map and the
// eye it is attached to. In the zoom tests the expected map is a copy taken beforehand and moved
// by a direct Map2D call, so a test checks which operation was chosen and at which point, not the
// map's arithmetic. The cursor, the mouse capture and the Map2D factors are shared between tests,
// so the fixture places the cursor before each test and puts the other two back after it.
QUELT_TESTS_USE_WIDGETS();

namespace {

// The tests take the client area as 400 by 300 pixels, so its centre is (200, 150) and a cursor at
// x = 500 is outside. The map and the eye are declared before m_zoom, which changes them in place,
// so they outlive it.
class ZoomTest : public ViewFixture {
protected:
    Map2D m_map;
    EyeChg m_eye;
    Zoom m_zoom;

    void SetUp() override
    {
        ViewFixture::SetUp();
        // Device y runs from 300 at the bottom to 0 at the top, while world x and y both run from
        // 0 to 100.
        m_map.SetRects(0, 300, 400, 0, 0, 0, 100, 100);
        m_eye.SetWnd(m_view.Wnd());
        m_eye.SetBox(Box3{P3(0, 0, 0), P3(10, 20, 5)});
        m_eye.SetEye(EyeFromName(L"StdR", P3(10, 20, 5)));
        m_zoom.AttachEye(m_view.Wnd(), &m_map, &m_eye);
        PutCursor(100, 100);
    }
    void TearDown() override
    {
        ReleaseCapture();
        // These factors are static in Map2D and the settings test changes them; without this line
        // the 1.4 and 0.7 expected by other tests would depend on the order of the run.
        Map2D::SetZoomFactors(0.9, 1.4, 0.7);
        ViewFixture::TearDown();
    }
    void PutCursor(int x, int y)
    {
        const POINT p = m_view.Screen(x, y);
        SetCursorPos(p.x, p.y);
    }
    // Gives the cursor in client coordinates, the ones PutCursor takes, so both can be compared
    // directly.
    POINT Cursor() const
    {
        POINT p;
        GetCursorPos(&p);
        m_view.Wnd()->ScreenToClient(&p);
        return p;
    }
    // As in WM_COMMAND, a high word of 0 stands for a menu and 1 for an accelerator; the Zoom
    // treats the two differently when a point has to be picked.
    int Run(UINT id, WORD high = 0) { return m_zoom.OnMessage(m_view.Command(id, high)); }
};

TEST_F(ZoomTest, WheelNotchesZoomByTheirShareOfTheFactor)
{
    struct Row {
        int delta;
        int inverse;
        double factor;
    };
    // A notch is 120 units of delta. Zooming in adds 0.4 for each notch, so -240 gives 2 * 0.4 + 1
    // = 1.8 and -60 gives 1.2. Zooming out takes the reciprocal, so 120 gives 1 / (1 / 0.7) = 0.7.
    // With InverseWheel set, both directions are expected to give 1.4.
    const Row rows[] = {{-120, 0, 1.4}, {-240, 0, 1.8}, {120, 0, 0.7}, {-60, 0, 1.2}, {120, 1, 1.4}, {-120, 1, 1.4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delta);
        EyeProductProfile().WriteInt(L"Zoom", L"InverseWheel", row.inverse);
        // The row before left the cursor at the centre, so it has to go back to the zoomed point.
        PutCursor(100, 100);
        // The scale carries over from row to row, so each factor is measured against the scale
        // just before its own message.
        const double before = m_map.m_scale;
        Map2D want = m_map;
        const double notches = std::abs(row.delta) / 120.0;
        const bool in = row.delta < 0 || row.inverse;
        want.ZoomAt(100, 100, in ? notches * (1.4 - 1) + 1 : 1 / (notches * (1 / 0.7 - 1) + 1));
        EXPECT_EQ(1, m_zoom.OnMessage(m_view.Wheel(row.delta, 0, 100, 100)));
        EXPECT_NEAR(row.factor, m_map.m_scale / before, 1e-12);
        EXPECT_TRUE(want.IsEqual(m_map));
        // The cursor goes to the centre, over the point that moved there.
        EXPECT_EQ(200, Cursor().x);
        EXPECT_EQ(150, Cursor().y);
        EXPECT_EQ(nullptr, GetCapture());
        EXPECT_FALSE(m_zoom.IsFit());
    }
}

TEST_F(ZoomTest, AWheelDeltaOfZeroPansWithoutScaleOrCursorMove)
{
    const double before = m_map.m_scale;
    const int slot = m_zoom.GetCurrentView();
    EXPECT_EQ(1, m_zoom.OnMessage(m_view.Wheel(0, 0, 100, 100)));
    EXPECT_EQ(before, m_map.m_scale);
    EXPECT_EQ(100, Cursor().x);
    // The pan still stores a view, so the ring moves on by one slot and wraps at kRing.
    EXPECT_EQ((slot + 1) % Zoom::kRing, m_zoom.GetCurrentView());
}

TEST_F(ZoomTest, MenuZoomsActAtOnceOrWaitForAPoint)
{
    // PointSelect 0: at the cursor over the view.
    Map2D want = m_map;
    want.ZoomInAt(100, 100);
    EXPECT_EQ(1, Run(40004));
    EXPECT_TRUE(want.IsEqual(m_map));
    EXPECT_EQ(100, Cursor().x) << "a menu zoom leaves the cursor";
    // ... or at the centre when the cursor is elsewhere.
    PutCursor(500, 100);
    want = m_map;
    want.ZoomOutAt(200, 150);
    Run(40005);
    EXPECT_TRUE(want.IsEqual(m_map));

    // PointSelect 1: the menu command waits for a click.
    SetZoomSettings(0.9, 1.4, 0.7, 1);
    PutCursor(100, 100);
    // Choosing the command must not move the map yet: it only sets mode 1, takes the capture and
    // puts two tools in place until the click.
    const Map2D still = m_map;
    EXPECT_EQ(1, Run(40004));
    EXPECT_EQ(1, m_zoom.GetMode());
    EXPECT_TRUE(still.IsEqual(m_map));
    EXPECT_EQ(2, m_zoom.Tools().GetCount());
    EXPECT_EQ(m_view.Handle(), GetCapture());
    CCmdUI radio(40004, nullptr);
    m_zoom.OnUpdateCommand(radio);
    EXPECT_EQ(1, radio.GetCheck());
    // The click alone decides the point: the zoom happens at (60, 70) although the cursor was put
    // at (100, 100).
    want = m_map;
    want.ZoomInAt(60, 70);
    EXPECT_EQ(1, m_zoom.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 60, 70)));
    EXPECT_EQ(0, m_zoom.GetMode());
    EXPECT_TRUE(want.IsEqual(m_map));
    EXPECT_EQ(0, m_zoom.Tools().GetCount());
    // From an accelerator with the cursor over the view it acts at once.
    PutCursor(100, 100);
    want = m_map;
    want.ZoomInAt(100, 100);
    Run(40004, 1);
    EXPECT_EQ(0, m_zoom.GetMode());
    EXPECT_TRUE(want.IsEqual(m_map));
    // Pan waits even with PointSelect 0 when it came from the menu.
    SetZoomSettings(0.9, 1.4, 0.7, 0);
    Run(40006);
    EXPECT_EQ(3, m_zoom.GetMode());
    Run(40000);
    EXPECT_EQ(0, m_zoom.GetMode()) << "every command cancels first";
}

TEST_F(ZoomTest, AFrameWiderThanTwentyPixelsIsZoomed)
{
    struct Row {
        int dx, dy;
        bool zoomed;
    };
    // One side over 20 pixels is enough, so 15 x 30 zooms. 20 x 20 does not, because the limit
    // itself is not over it. -21 x 0 does, because the distance counts without its sign and the
    // other side may be zero.
    const Row rows[] = {{15, 30, true}, {20, 20, false}, {-21, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << " x " << row.dy);
        EXPECT_EQ(1, Run(40003));
        EXPECT_EQ(4, m_zoom.GetMode());
        EXPECT_EQ(1, m_zoom.Tools().GetCount());
        // The command sets mode 4, the press stores the first corner and sets mode 5, and a large
        // enough frame returns to mode 0 on release.
        m_zoom.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 100, 100));
        m_zoom.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 100, 100));
        EXPECT_EQ(5, m_zoom.GetMode());
        EXPECT_EQ(CPoint(100, 100), m_zoom.FirstCorner());
        Map2D want = m_map;
        // Worked out before the release, since the release changes m_map itself.
        want.ZoomToRect(POINT{100, 100}, POINT{100 + row.dx, 100 + row.dy});
        const Map2D before = m_map;
        m_zoom.OnMessage(m_view.Mouse(WM_LBUTTONUP, 100 + row.dx, 100 + row.dy));
        if (row.zoomed) {
            EXPECT_EQ(0, m_zoom.GetMode());
            EXPECT_TRUE(want.IsEqual(m_map));
        } else {
            EXPECT_EQ(5, m_zoom.GetMode()) << "the frame starts again from the first corner";
            EXPECT_TRUE(before.IsEqual(m_map));
            EXPECT_EQ(1, m_zoom.Tools().GetCount());
            EXPECT_EQ(m_view.Handle(), GetCapture());
            // Leaving the window ends the picking.
            EXPECT_EQ(1, m_zoom.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 500, 100)));
            EXPECT_EQ(0, m_zoom.GetMode());
            EXPECT_EQ(0, m_zoom.Tools().GetCount());
        }
    }
}

TEST_F(ZoomTest, TheRingKeepsTheLastFiveViewsWithTheirEyes)
{
    std::vector<Map2D> maps;
    // Six views go into slots 0, 1, 2, 3, 4 and 0 again, so the sixth replaces the first. Only the
    // sixth has the eye kind '3', so a recall that restored the map but not the eye would be
    // noticed.
    for (int i = 0; i < 6; ++i) {
        m_map.PanToCenter(200 + 10 * i, 150);
        EyeV eye = m_eye.GetEye();
        eye.m_kind = i == 5 ? '3' : 'P';
        m_eye.SetEye(eye);
        m_zoom.PushView();
        maps.push_back(m_map);
    }
    EXPECT_EQ(0, m_zoom.GetCurrentView());
    // Moves the map away from the view just pushed; otherwise slot 0 would match even if the
    // recall did nothing.
    m_map.PanToCenter(0, 0);
    EXPECT_EQ(1, Run(40010));
    EXPECT_TRUE(maps[5].IsEqual(m_map)) << "slot 0 holds the sixth view";
    EXPECT_EQ('3', m_eye.GetEye().m_kind);
    EXPECT_EQ(1, Run(40011));
    EXPECT_TRUE(maps[1].IsEqual(m_map));
    EXPECT_EQ('P', m_eye.GetEye().m_kind);

    CCmdUI slot(40011, nullptr);
    m_zoom.OnUpdateCommand(slot);
    EXPECT_EQ(1, slot.GetCheck());
    EXPECT_TRUE(slot.IsEnabled());
    // Nothing was pushed into this ring, so the entry of an empty slot is disabled and its command
    // is left unhandled.
    Zoom fresh;
    fresh.Attach(m_view.Wnd(), &m_map);
    CCmdUI empty(40012, nullptr);
    fresh.OnUpdateCommand(empty);
    EXPECT_FALSE(empty.IsEnabled());
    EXPECT_EQ(0, fresh.OnMessage(m_view.Command(40012)));
}

TEST_F(ZoomTest, TheMiddleButtonFits)
{
    struct Row {
        const char* name;
        int disable, doubleOnly;
        UINT message;
        int result;
    };
    // The result column serves twice, as the return value and as the fit state afterwards, so a
    // message that is not handled must not fit either.
    const Row rows[] = {
        {"down", 0, 0, WM_MBUTTONDOWN, 1},          {"up", 0, 0, WM_MBUTTONUP, 1},
        {"double only, down", 0, 1, WM_MBUTTONDOWN, 0}, {"double only, double", 0, 1, WM_MBUTTONDBLCLK, 1},
        {"disabled", 1, 0, WM_MBUTTONDBLCLK, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EyeProductProfile().WriteInt(L"Zoom", L"DisableFitByMButton", row.disable);
        EyeProductProfile().WriteInt(L"Zoom", L"FitByMButtonDoubleClick", row.doubleOnly);
        // Clears the fit state an earlier row may have left, so IsFit speaks for this message
        // alone.
        m_zoom.SetZoomed(1);
        EXPECT_EQ(row.result, m_zoom.OnMessage(m_view.Mouse(row.message, 10, 10)));
        EXPECT_EQ(row.result, m_zoom.IsFit());
    }
}

TEST_F(ZoomTest, MenuStateFollowsModeAndRing)
{
    struct Row {
        UINT id;
        BOOL enabled;
        int check;
        int known;
    };
    m_zoom.SetZoomed(1);
    Run(40003);
    // Frame picking is running, so 40003 alone is checked, and slot 0 is empty, so 40010 is
    // disabled. 40030 is unknown: the call returns 0 and the entry stays enabled and unchecked.
    const Row rows[] = {{40000, TRUE, 0, 1}, {40001, TRUE, 0, 1}, {40003, TRUE, 1, 1}, {40004, TRUE, 0, 1},
                        {40010, FALSE, 0, 1}, {40020, TRUE, 0, 1}, {40030, TRUE, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CCmdUI ui(row.id, nullptr);
        EXPECT_EQ(row.known, m_zoom.OnUpdateCommand(ui));
        EXPECT_EQ(row.enabled, ui.IsEnabled());
        EXPECT_EQ(row.check, ui.GetCheck());
    }
    EXPECT_EQ(0, Run(40030));
    EXPECT_EQ(4, m_zoom.GetMode()) << "an unknown command cancels nothing";
    EXPECT_EQ(1, Run(40020));
    EXPECT_EQ(0, m_zoom.GetMode());
}

TEST_F(ZoomTest, SettingsAreWrittenAndSetTheProgramsFactors)
{
    SetZoomSettings(0.75, 1.5, 0.5, 1);
    EXPECT_EQ(DataText("Zoom_settings.txt"), SectionText("Quelt", "Zoom"));
    // Carries the stored settings into the static factors of Map2D. The three values differ from
    // those the fixture restores, so a factor that was not read would show.
    EXPECT_EQ(1, ReadZoomFactors());
    EXPECT_EQ(0.75, Map2D::FitMargin());
    EXPECT_EQ(1.5, Map2D::ZoomInFactor());
    EXPECT_EQ(0.5, Map2D::ZoomOutFactor());
    EXPECT_EQ(1, GetPointSelect());
    // A zoom-in factor below 1 is refused; the margin before it is taken.
    SetZoomSettings(0.8, 0.9, 0.6, 0);
    ReadZoomFactors();
    EXPECT_EQ(0.8, Map2D::FitMargin());
    EXPECT_EQ(1.5, Map2D::ZoomInFactor());
}

TEST_F(ZoomTest, ResetFitsTheProjectedModel)
{
    m_zoom.SetZoomed(1);
    EXPECT_EQ(1, m_zoom.Reset());
    EXPECT_TRUE(m_zoom.IsFit());
    EXPECT_EQ(0, m_zoom.GetCurrentView());
    // The expected extent is worked out without the Zoom: a copy of the eye builds its matrix,
    // which the projection of the model's box needs.
    EyeM eye = EyeM::EyeM_Copy(m_eye.GetEye());
    eye.BuildMatrix();
    Box2 extent;
    eye.ProjectBox(P3(0, 0, 0), P3(10, 20, 5), extent);
    EXPECT_EQ(extent.minX, m_map.m_world.x0);
    EXPECT_EQ(extent.maxY, m_map.m_world.y1);
    EXPECT_EQ(300, m_map.m_device.y0);

    // Without an eye there is no model to project: Reset empties the ring, so the pushed view is
    // gone and the current slot is -1.
    Zoom plain;
    plain.Attach(m_view.Wnd(), &m_map);
    plain.PushView();
    plain.Reset();
    EXPECT_EQ(-1, plain.GetCurrentView());
    EXPECT_FALSE(plain.IsUsed(0));
    Zoom none;
    EXPECT_EQ(0, none.OnMessage(m_view.Command(40001)));
}

TEST_F(ZoomTest, AToolkitWheelEventZoomsAtTheCursor)
{
    QWidget* widget = WidgetFromHandle(m_view.Handle());
    // The toolkit event reaches m_zoom only as a window message, so this also covers the
    // translation between the two.
    SetWindowMessageHandler(m_view.Handle(), [this](const MSG& msg) -> LRESULT { return m_zoom.OnMessage(msg); });
    const double before = m_map.m_scale;
    const QPointF at(100, 100);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the scale can be read at once; an angle
    // of -120 is one notch inwards, 1.4.
    QApplication::sendEvent(widget, &wheel);
    EXPECT_NEAR(1.4, m_map.m_scale / before, 1e-12);
}

} // namespace
