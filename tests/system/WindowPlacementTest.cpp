/*
 * Tests how window rectangles are laid out, saved to the registry store and restored, with fake
 * windows and fake monitors in place of a real screen. The layout tests call free functions on
 * plain rectangles, while the others run in a fixture that installs the fake monitor list around
 * each test. Geometry goes from a fake window's fields through Profile into the store; a restore
 * comes back as a recorded move for a dialog or a recorded placement for the main frame. A dialog
 * save also stores the DPI, and a later restore drops the saved positions if the DPI has changed
 * since. The last test covers a component's own settings, read and written through Env.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/Utf8.h"
#include "system/Profile.h"
#include "system/WindowPlacement.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Monitors the test lays out; the DPI of every window is one value.
class FakeMonitors : public MonitorService {
public:
    std::vector<MonitorDesc> monitors;
    // Tests change this between a save and a restore to imitate a DPI change; it is separate from
    // the 96.0 that Screen puts into each monitor.
    UINT dpi = 96;
    std::vector<MonitorDesc> Monitors() override { return monitors; }
    UINT DpiForWindow(HWND) override { return dpi; }
};

MonitorDesc Screen(CRect monitor, CRect work, bool primary)
{
    return MonitorDesc{monitor, work, primary, 96.0};
}

// A window without a widget: geometry and placement kept in fields.
class FakeWnd : public CWnd {
public:
    // Screen coordinates, 400 by 300 by default. MoveWindow overwrites it, so a second layout call
    // starts from where the first one left the window.
    CRect frame{10, 20, 410, 320};
    CRect client{0, 0, 400, 300};
    // Screen position of the client area's corner. At (0, 0) screen and client coordinates are the
    // same, which lets the layout tests compare a child's frame directly with the container's
    // client rectangle.
    CPoint clientOrigin{0, 0};
    bool iconic = false;
    WINDOWPLACEMENT placement;
    // Kept apart from placement, so that a test can tell what a restore set from what the window
    // reported.
    WINDOWPLACEMENT setPlacement;
    // One entry for each MoveWindow call; an empty list shows that a restore left the dialog
    // alone.
    std::vector<CRect> moves;

    // The class name becomes the last part of the value name in the store, as in
    // "Position_D_CFakeDlg", so changing it breaks the expected names below.
    const char* GetClassName() const override { return "CFakeDlg"; }
    // The object's own address serves as a handle that is not null and differs between live
    // windows. It is no real window handle; FakeMonitors ignores it when asked for a DPI.
    HWND GetSafeHwnd() const override { return reinterpret_cast<HWND>(const_cast<FakeWnd*>(this)); }
    BOOL GetWindowRect(LPRECT rect) const override { return *rect = frame, TRUE; }
    void GetClientRect(LPRECT rect) const override { *rect = client; }
    void ScreenToClient(LPRECT rect) const override
    {
        CRect r(*rect);
        r.OffsetRect(-clientOrigin.x, -clientOrigin.y);
        *rect = r;
    }
    void MoveWindow(int x, int y, int w, int h, BOOL) override
    {
        // The call passes a width and a height, but the tests compare edges, so the rectangle is
        // rebuilt as left, top, right, bottom.
        moves.push_back(CRect(x, y, x + w, y + h));
        frame = moves.back();
    }
    BOOL IsIconic() const override { return iconic; }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const override { return *p = placement, TRUE; }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) override { return setPlacement = *p, TRUE; }
};

class PlacementTest : public SettingsFixture {
protected:
    FakeMonitors m_monitors;

    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the monitor service is installed
        // only while the settings environment stands.
        SettingsFixture::SetUp();
        m_monitors.monitors = {Screen(CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true)};
        SetMonitorService(&m_monitors);
    }
    void TearDown() override
    {
        // The service is installed as a pointer to a member of this fixture, so it has to be taken
        // out before the fixture is destroyed.
        SetMonitorService(nullptr);
        SettingsFixture::TearDown();
    }
    void TwoMonitors()
    {
        // The primary work area starts at y = 40 here, so workspace coordinates differ from screen
        // coordinates: screen y 1080 is workspace y 1040. With the single monitor of SetUp the two
        // systems coincide and a mix-up would not show.
        m_monitors.monitors = {Screen(CRect(0, 0, 1920, 1080), CRect(0, 40, 1920, 1080), true),
                               Screen(CRect(1920, 0, 3200, 1024), CRect(1920, 0, 3200, 984), false)};
    }
    // The store file's lines from the section header of the key to the next
    // blank line.
    static std::string StoreBlock(const std::wstring& key)
    {
        // Reads the file itself instead of asking m_reg, so the expected text covers the stored
        // form of each value, padding and escaped quotes included.
        const std::string text = ReadSysFile(RegStoreFilePath());
        const std::string header = "[HKEY_CURRENT_USER\\" + WideToUtf8(key) + "]";
        // The closing bracket is part of the search, so "Position" does not match the section of
        // "Position\MainFrame". A key that is not in the file gives an empty string.
        const size_t at = text.find(header + "\n");
        if (at == std::string::npos)
            return {};
        const size_t end = text.find("\n\n", at);
        // Adding 1 keeps the newline that ends the last value and drops the blank line; without a
        // blank line the block runs to the end of the file.
        return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    bool KeyExists(const std::wstring& key)
    {
        CStringArray names;
        // The names are thrown away; only the result of the enumeration tells whether the key is
        // there.
        return m_reg.EnumValues(HKEY_CURRENT_USER, key.c_str(), names) == 1;
    }
};

} // namespace

TEST(PlacementLayoutTest, FitRectInto)
{
    // A rectangle is moved before it is cut. (90, 70, 130, 100) is 40 by 30 and goes back by 30
    // and 20 to (60, 50, 100, 80), keeping its size; only a side longer than the area is
    // shortened, and each axis is treated by itself.
    const CRect area(0, 0, 100, 80);
    struct Case {
        CRect in, out;
    } cases[] = {
        {CRect(10, 10, 50, 50), CRect(10, 10, 50, 50)},      // inside
        {CRect(-20, 5, 30, 25), CRect(0, 5, 50, 25)},        // left of the area
        {CRect(90, 70, 130, 100), CRect(60, 50, 100, 80)},   // past right and bottom
        {CRect(-50, -50, 250, 250), CRect(0, 0, 100, 80)},   // larger: cut
        {CRect(30, 10, 230, 20), CRect(0, 10, 100, 20)},     // wider, ends past the right
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, FitRectInto(c.in, area)) << c.in.left << "," << c.in.top;
}

TEST(PlacementLayoutTest, SplitPaneRectsAllCodes)
{
    const CRect r(0, 0, 100, 60);
    const POINT p{40, 25};
    // The four quarters around the point (40, 25). Codes 31 to 37 join two of them into one pane.
    // 41 and 42 give the same four panes, 41 column by column and 42 row by row, so the order in
    // the table matters. Code 0 gives the result of 42.
    const CRect tl(0, 0, 40, 25), tr(40, 0, 100, 25), bl(0, 25, 40, 60), br(40, 25, 100, 60);
    struct Case {
        int code;
        std::vector<CRect> panes;
    } cases[] = {
        {21, {CRect(0, 0, 40, 60), CRect(40, 0, 100, 60)}},
        {22, {CRect(0, 0, 100, 25), CRect(0, 25, 100, 60)}},
        {31, {CRect(0, 0, 40, 60), tr, br}},
        {32, {CRect(0, 0, 100, 25), bl, br}},
        {36, {tl, bl, CRect(40, 0, 100, 60)}},
        {37, {tl, tr, CRect(0, 25, 100, 60)}},
        {41, {tl, bl, tr, br}},
        {42, {tl, tr, bl, br}},
        {0, {tl, tr, bl, br}},
    };
    CRectArray panes;
    // A leftover entry, so that the size check fails if SplitPaneRects appends to the array
    // instead of replacing what it holds. The array is reused for every case for the same reason.
    panes.Add(CRect(1, 1, 2, 2));
    for (const Case& c : cases) {
        ASSERT_EQ(1, SplitPaneRects(c.code, r, p, &panes));
        ASSERT_EQ(INT_PTR(c.panes.size()), panes.GetSize()) << c.code;
        for (size_t i = 0; i < c.panes.size(); ++i)
            EXPECT_EQ(c.panes[i], panes[INT_PTR(i)]) << c.code << " pane " << i;
    }
    EXPECT_EQ(0, SplitPaneRects(21, r, p, nullptr));
}

TEST(PlacementLayoutTest, SideFlagsAndChildLayout)
{
    // One hex digit for each side, from the lowest: 0x1 left, 0x10 top, 0x100 right, 0x1000
    // bottom. The masks in the calls below are built the same way.
    const Sides s = SideFlags(0x1011);
    EXPECT_TRUE(s.left && s.top && s.bottom);
    EXPECT_FALSE(s.right);

    FakeWnd container, child;
    container.client = CRect(0, 0, 200, 100);
    child.frame = CRect(10, 10, 41, 30); // 31 wide, 20 high
    // Left and right: centred with integer halves, one pixel narrower.
    EXPECT_EQ(CRect(85, 10, 115, 30), AlignChildUniform(&container, &child, 0x101, 7));
    // Starts from the frame the call before has left, so x stays 85 to 115. The bottom lands at
    // 100 - 7 = 93 and the height of 20 puts the top at 73.
    EXPECT_EQ(CRect(85, 73, 115, 93), AlignChildUniform(&container, &child, 0x1000, 7));
    child.frame = CRect(10, 10, 40, 30);
    // Aligning keeps the size: the right edge goes to 200 - 10 = 190 and the left follows to 160,
    // while the top takes its own margin of 5.
    EXPECT_EQ(CRect(160, 5, 190, 25), AlignChildMask(&container, &child, 0x110, Sides{0, 5, 10, 0}));
    child.frame = CRect(10, 10, 40, 30);
    // Anchoring moves only the flagged edges and so stretches the child: left 3, right 200 - 6 =
    // 194, bottom 100 - 4 = 96. The top is not flagged and stays at 10.
    EXPECT_EQ(CRect(3, 10, 194, 96), AnchorChildEdgesMask(&container, &child, 0x1101, Sides{3, 0, 6, 4}));
    EXPECT_EQ(child.moves.back(), CRect(3, 10, 194, 96));
    // Without a container the result is an empty rectangle.
    EXPECT_EQ(CRect(), AnchorChildEdgesUniform(nullptr, &child, 0x1111, 1));
}

TEST_F(PlacementTest, MonitorAreas)
{
    CRect monitor, work;
    // With a single monitor the call returns 1, leaves the monitor rectangle null and gives the
    // work area wherever the point lies. With two it returns 0 and fills both.
    EXPECT_EQ(1, GetMonitorAreas(CPoint(5000, 5000), &monitor, &work));
    EXPECT_TRUE(monitor.IsRectNull());
    EXPECT_EQ(CRect(0, 0, 1920, 1040), work);
    TwoMonitors();
    EXPECT_EQ(2, GetMonitorCount());
    EXPECT_EQ(0, GetMonitorAreas(CPoint(3000, 500), &monitor, &work));
    EXPECT_EQ(CRect(1920, 0, 3200, 1024), monitor);
    EXPECT_EQ(CRect(1920, 0, 3200, 984), work);
    // A point off every monitor takes the nearest one.
    EXPECT_FALSE(IsOnPrimaryMonitor(CPoint(9000, 100)));
    EXPECT_TRUE(IsOnPrimaryMonitor(CPoint(-300, 100)));
    m_monitors.monitors.clear();
    // An empty monitor list still counts as one monitor.
    EXPECT_EQ(1, GetMonitorCount());
}

// The values one dialog save and one main-frame save write, byte for byte.
TEST_F(PlacementTest, SavesWriteTheseValues)
{
    Profile app;
    FakeWnd dialog;
    dialog.frame = CRect(100, 50, 500, 350);
    // 120 is 0x78, the dword expected in the Position key below.
    m_monitors.dpi = 120;
    ASSERT_EQ(1, app.SaveDialogPosition(&dialog, L"CFontOline"));
    FakeWnd frame;
    frame.placement.showCmd = SW_SHOWMAXIMIZED;
    frame.placement.rcNormalPosition = CRect(8, 16, 1032, 784);
    ASSERT_EQ(1, app.SaveMainFramePosition(&frame));

    // Each rectangle is stored twice: as four numbers padded to nine digits, and under the same
    // name with "_LTRB" as plain numbers within quotes, which the file escapes.
    EXPECT_EQ("[HKEY_CURRENT_USER\\Software\\GorvaIT\\KAVO\\Quelt\\Position]\n"
              "\"DPI\"=dword:00000078\n",
              StoreBlock(AppKey(L"Position")));
    EXPECT_EQ("[HKEY_CURRENT_USER\\Software\\GorvaIT\\KAVO\\Quelt\\Position\\Dialog_2002_08]\n"
              "\"Position_CFontOline_CFakeDlg\"=\"000000100 000000050 000000500 000000350\"\n"
              "\"Position_CFontOline_CFakeDlg_LTRB\"=\"\\\"100 50 500 350\\\"\"\n",
              StoreBlock(AppKey(L"Position\\Dialog_2002_08")));
    EXPECT_EQ("[HKEY_CURRENT_USER\\Software\\GorvaIT\\KAVO\\Quelt\\Position\\MainFrame]\n"
              "\"Iconic\"=dword:00000000\n"
              "\"Maximized\"=dword:00000001\n"
              "\"Position200208\"=\"000000008 000000016 000001032 000000784\"\n"
              "\"Position200208_LTRB\"=\"\\\"8 16 1032 784\\\"\"\n",
              StoreBlock(AppKey(L"Position\\MainFrame")));
}

TEST_F(PlacementTest, SavesWithoutAWindowOrMinimised)
{
    Profile app;
    m_monitors.dpi = 144;
    // Without a window the save reports 0, yet the DPI is written, as the next line checks.
    EXPECT_EQ(0, app.SaveDialogPosition(nullptr, L"D"));
    EXPECT_EQ(144, app.GetInt(L"Position", L"DPI", 0));
    FakeWnd dialog;
    dialog.iconic = true;
    EXPECT_EQ(0, app.SaveDialogPosition(&dialog, L"D"));
    const CRect given(1, 2, 3, 4);
    // A rectangle passed in replaces the window's own, so even a minimised dialog is saved.
    EXPECT_EQ(1, app.SaveDialogPosition(&dialog, L"D", &given));
    EXPECT_EQ(given, app.GetRect(L"Position\\Dialog_2002_08", L"Position_D_CFakeDlg", CRect()));
    FakeWnd frame;
    // iconic stays false here: the main frame's minimised state is taken from showCmd.
    frame.placement.showCmd = SW_SHOWMINIMIZED;
    EXPECT_EQ(0, app.SaveMainFramePosition(&frame));
    EXPECT_EQ(0, app.SaveMainFramePosition(nullptr));
    // The name is used as it stands, without the "Position_" prefix or the class name, but in the
    // same key as the dialogs.
    EXPECT_EQ(1, app.SaveDialogRect(L"Mine", CRect(5, 6, 7, 8)));
    EXPECT_EQ(CRect(5, 6, 7, 8), app.GetRect(L"Position\\Dialog_2002_08", L"Mine", CRect()));
}

TEST_F(PlacementTest, DialogRestoreFitsTheNearestWorkArea)
{
    Profile app;
    FakeWnd dialog;
    // Nothing saved: the dialog stays.
    EXPECT_EQ(1, app.RestoreDialogPosition(&dialog, L"D"));
    EXPECT_TRUE(dialog.moves.empty());

    TwoMonitors();
    // Lies mostly on the second monitor and is larger than its work area (1920, 0, 3200, 984), so
    // it is cut to that area less one pixel on each side.
    const CRect oversize(1900, -100, 3400, 1200);
    ASSERT_EQ(1, app.SaveDialogPosition(&dialog, L"D", &oversize));
    EXPECT_EQ(1, app.RestoreDialogPosition(&dialog, L"D"));
    ASSERT_EQ(1u, dialog.moves.size());
    EXPECT_EQ(CRect(1921, 1, 3199, 983), dialog.moves[0]);
}

TEST_F(PlacementTest, MainFrameRestoreStates)
{
    Profile app;
    // Iconic decides the show command over Maximized, but the flag follows Maximized alone, so a
    // frame saved with both set comes back with SW_RESTORE and still carries the flag.
    struct Case {
        int iconic, maximized;
        UINT show, flags;
    } cases[] = {
        {0, 0, SW_SHOWNORMAL, 0},
        {0, 1, SW_SHOWMAXIMIZED, WPF_RESTORETOMAXIMIZED},
        {1, 1, SW_RESTORE, WPF_RESTORETOMAXIMIZED},
        {1, 0, SW_RESTORE, 0},
    };
    for (const Case& c : cases) {
        app.WriteInt(L"Position\\MainFrame", L"Iconic", c.iconic);
        app.WriteInt(L"Position\\MainFrame", L"Maximized", c.maximized);
        app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(8, 16, 1032, 784));
        // A new window for each case, so that no placement from the case before can satisfy the
        // checks.
        FakeWnd frame;
        ASSERT_EQ(1, app.RestoreMainFramePosition(&frame));
        EXPECT_EQ(c.show, frame.setPlacement.showCmd) << c.iconic << c.maximized;
        EXPECT_EQ(c.flags, frame.setPlacement.flags);
        EXPECT_EQ(CRect(8, 16, 1032, 784), CRect(frame.setPlacement.rcNormalPosition));
        EXPECT_EQ(-1, frame.setPlacement.ptMaxPosition.x);
        EXPECT_EQ(-1, frame.setPlacement.ptMaxPosition.y);
    }
}

TEST_F(PlacementTest, MainFrameRestoreKeepsTheRectangleOnScreen)
{
    Profile app;
    TwoMonitors();
    FakeWnd frame;
    // Nothing saved: the whole primary work area in workspace coordinates.
    app.RestoreMainFramePosition(&frame);
    EXPECT_EQ(CRect(0, 0, 1920, 1040), CRect(frame.setPlacement.rcNormalPosition));
    // Past the primary area's bottom right: moved back.
    app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(1000, 500, 2200, 1300));
    app.RestoreMainFramePosition(&frame);
    // In workspace coordinates the primary area is 1920 by 1040. The 1200 by 800 rectangle goes
    // left by 280 and up by 260 and keeps its size.
    EXPECT_EQ(CRect(720, 240, 1920, 1040), CRect(frame.setPlacement.rcNormalPosition));
    // Centred on the second monitor: cut to its work area.
    app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(1000, 500, 3000, 1300));
    app.RestoreMainFramePosition(&frame);
    // The width of 2000 is cut to the monitor's 1280, while the height of 800 fits and is only
    // moved up by 316, from bottom 1300 to 984.
    EXPECT_EQ(CRect(1920, 184, 3200, 984), CRect(frame.setPlacement.rcNormalPosition));
    app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(1500, 900, 1900, 1200));
    app.RestoreMainFramePosition(&frame);
    EXPECT_EQ(CRect(1500, 740, 1900, 1040), CRect(frame.setPlacement.rcNormalPosition));
    // On the second monitor: fitted in screen coordinates.
    app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(3000, 100, 3400, 300));
    app.RestoreMainFramePosition(&frame);
    EXPECT_EQ(CRect(2800, 100, 3200, 300), CRect(frame.setPlacement.rcNormalPosition));
    // A monitor that has gone: the nearest one takes the window.
    app.WriteRect(L"Position\\MainFrame", L"Position200208", CRect(5000, 100, 5400, 300));
    app.RestoreMainFramePosition(&frame);
    EXPECT_EQ(CRect(2800, 100, 3200, 300), CRect(frame.setPlacement.rcNormalPosition));
}

// A DPI change clears the saved positions once: the new DPI is saved with
// the clearing, so what is saved afterwards survives the next restore.
TEST_F(PlacementTest, DpiChangeClearsOnce)
{
    Profile app;
    FakeWnd dialog;
    const CRect rect(10, 10, 200, 200);
    ASSERT_EQ(1, app.SaveDialogPosition(&dialog, L"D", &rect));
    // Planted directly in the store, to show that the clearing reaches the Bar and WindowLayout
    // keys as well as the dialog positions.
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Bar\\Tool").c_str(), L"V", 1);
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"WindowLayout\\Pane").c_str(), L"V", 1);
    m_monitors.dpi = 144;
    app.RestoreDialogPosition(&dialog, L"D");
    EXPECT_TRUE(dialog.moves.empty());
    EXPECT_FALSE(KeyExists(AppKey(L"Position\\Dialog_2002_08")));
    EXPECT_FALSE(KeyExists(AppKey(L"Bar\\Tool")));
    EXPECT_FALSE(KeyExists(AppKey(L"WindowLayout\\Pane")));
    // The Position key itself is there after the clearing, holding the new DPI.
    EXPECT_TRUE(KeyExists(AppKey(L"Position")));
    EXPECT_EQ(144, m_reg.GetInt(HKEY_CURRENT_USER, AppKey(L"Position").c_str(), L"DPI", 0));

    ASSERT_EQ(1, app.SaveDialogPosition(&dialog, L"D", &rect));
    app.RestoreDialogPosition(&dialog, L"D");
    ASSERT_EQ(1u, dialog.moves.size());
    EXPECT_EQ(rect, dialog.moves[0]);
}

TEST_F(PlacementTest, ComponentSettings)
{
    Env env(L"Comp");
    // Nothing has been stored for this component yet, so these getters return their defaults.
    EXPECT_EQ(255, env.GetMouseColor1());
    EXPECT_EQ(65535, env.GetMouseColor2());
    EXPECT_EQ(8421504, env.GetMouseColorP());
    EXPECT_EQ(16711680, env.GetMouseColorM());
    EXPECT_EQ(8388736, env.GetMouseColorS());
    EXPECT_EQ(-1, env.GetEyeDrawMax());
    EXPECT_EQ(0, env.GetMetaFileIsWMF());
    EXPECT_EQ(L"", env.GetRecentMetaFile().Std());
    EXPECT_DOUBLE_EQ(4.0, env.GetMouseSearchMM());
    EXPECT_NE(0, env.SetEyeDrawMax(500));
    EXPECT_NE(0, env.SetMetaFileIsWMF(1));
    EXPECT_NE(0, env.SetRecentMetaFile(L"\\tmp\\a.emf"));
    EXPECT_NE(0, env.SetMouseSearchMM(2.5));
    EXPECT_EQ(500, env.GetEyeDrawMax());
    EXPECT_EQ(1, env.GetMetaFileIsWMF());
    EXPECT_EQ(L"\\tmp\\a.emf", env.GetRecentMetaFile().Std());
    EXPECT_DOUBLE_EQ(2.5, env.GetMouseSearchMM());
    // Read past Env to fix the place in the store: the name given to Env stands in the path where
    // Profile's keys have "Quelt".
    EXPECT_EQ(500, m_reg.GetInt(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\Comp\\EyeChg", L"DrawMax", 0));
}
