// Real widgets on the offscreen platform, under the application object the
// test main makes for this folder.
#include <gtest/gtest.h>

#include <QWidget>

#include <cwchar>
#include <thread>

#include "platform/Beep.h"
#include "platform/CDC.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"
#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/PeerWindows.h"
#include "platform/QtWnd.h"
#include "system/Browse.h"
#include "system/EnumWin.h"
#include "system/Profile.h"
#include "system/Tree.h"
#include "system/WindowPlacement.h"
#include "tests/common/Widgets.h"
#include "tests/system/GuiFixture.h"

// Drives real widgets through the program's window, dialog, tree and settings wrappers and
// compares the results with what the widgets themselves report. Each test starts with the
// fixture's shown main window, which serves as parent for the controls, as an entry in the window
// list and as the source of the DPI. File dialogs and message boxes are answered by callbacks set
// in the test, so no test waits for a user, and the fixture clears those callbacks afterwards.
// Where a test moves, shows or restores a top-level window, it processes pending events before it
// reads the geometry back.
QUELT_TESTS_USE_WIDGETS();

namespace {

// A window class with a name of its own, so that tests can tell its settings key and its entry in
// the window list from those of a plain CWnd, which reports "CWnd".
class CTestDlg : public CWnd {
public:
    const char* GetClassName() const override { return "CTestDlg"; }
};

// The window must exist: the result of GetWindowRect is dropped, so a failure would not show here.
CRect WindowRect(const CWnd& w)
{
    CRect r;
    w.GetWindowRect(&r);
    return r;
}

} // namespace

// A handle is valid from Create to DestroyWindow, and the window object outlives it: afterwards it
// has a null handle again and its queries fail.
TEST_F(GuiTest, HandlesDieWithTheirWindows)
{
    EXPECT_TRUE(HasGuiApplication());
    CWnd w;
    EXPECT_EQ(nullptr, w.GetSafeHwnd());
    ASSERT_TRUE(w.Create(L"temp", CRect(0, 0, 100, 100)));
    // A second Create on an object that already has a window is refused, and the checks below
    // still find the first window in place.
    EXPECT_FALSE(w.Create(L"again", CRect(0, 0, 100, 100)));
    // The handle is copied because the object gives null once destroyed, and the old value is
    // needed to show that it no longer names a window.
    const HWND h = w.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(&w, CWnd::FromHandlePermanent(h));
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(nullptr, w.GetSafeHwnd());
    CRect r(1, 2, 3, 4);
    EXPECT_FALSE(w.GetWindowRect(&r));
    EXPECT_GE(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_GT(GetDpiForWindow(m_main.GetSafeHwnd()), 0u);
}

// A dialog saved and restored through a real widget lands where it was.
TEST_F(GuiTest, DialogPositionRoundTrip)
{
    CTestDlg dialog;
    ASSERT_TRUE(dialog.Create(L"dialog", CRect(0, 0, 200, 150)));
    dialog.ShowWindow(SW_SHOW);
    dialog.MoveWindow(60, 70, 240, 160);
    GuiApplication::ProcessEvents();
    const CRect saved = WindowRect(dialog);
    // MoveWindow takes a width and a height while CRect holds edges: 60 + 240 = 300 and 70 + 160 =
    // 230.
    EXPECT_EQ(CRect(60, 70, 300, 230), saved);
    Profile app;
    ASSERT_EQ(1, app.SaveDialogPosition(&dialog, L"Test"));
    // The key joins the name passed in with the window's class name, so two dialog classes saved
    // under the same name keep separate positions.
    EXPECT_EQ(saved, app.GetRect(L"Position\\Dialog_2002_08", L"Position_Test_CTestDlg", CRect()));
    // Moves the dialog away first; otherwise the restore could do nothing and the last check would
    // still pass.
    dialog.MoveWindow(5, 5, 100, 100);
    EXPECT_EQ(1, app.RestoreDialogPosition(&dialog, L"Test"));
    GuiApplication::ProcessEvents();
    EXPECT_EQ(saved, WindowRect(dialog));
}

// Saves a maximized frame and restores it into a second window. Both the maximized state and the
// normal rectangle behind it have to survive.
TEST_F(GuiTest, MainFramePlacementRoundTrip)
{
    CWnd frame;
    ASSERT_TRUE(frame.Create(L"frame", CRect(30, 40, 330, 240)));
    frame.ShowWindow(SW_SHOW);
    GuiApplication::ProcessEvents();
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    EXPECT_EQ(SW_SHOWNORMAL, wp.showCmd);
    const CPoint origin = WorkspaceOrigin();
    CRect frameRect = WindowRect(frame);
    // A placement holds its normal rectangle in workspace coordinates, while GetWindowRect gives
    // screen coordinates, so the workspace origin is taken off before the two are compared.
    frameRect.OffsetRect(-origin.x, -origin.y);
    EXPECT_EQ(frameRect, CRect(wp.rcNormalPosition));

    // Works on a copy, because wp keeps the normal rectangle that the restored frame is compared
    // with at the end.
    WINDOWPLACEMENT maxed = wp;
    maxed.showCmd = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(frame.SetWindowPlacement(&maxed));
    GuiApplication::ProcessEvents();
    EXPECT_TRUE(frame.IsZoomed());
    Profile app;
    ASSERT_EQ(1, app.SaveMainFramePosition(&frame));
    EXPECT_EQ(1, app.GetInt(L"Position\\MainFrame", L"Maximized", 0));

    CWnd again;
    // Created at another place and size, so the rectangle checked below can come only from the
    // saved settings and not from the window's creation.
    ASSERT_TRUE(again.Create(L"frame", CRect(0, 0, 100, 100)));
    ASSERT_EQ(1, app.RestoreMainFramePosition(&again));
    GuiApplication::ProcessEvents();
    EXPECT_TRUE(again.IsZoomed());
    WINDOWPLACEMENT back;
    ASSERT_TRUE(again.GetWindowPlacement(&back));
    EXPECT_EQ(SW_SHOWMAXIMIZED, back.showCmd);
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(back.rcNormalPosition));
}

// The real chooser answered through the hook returns program paths.
TEST_F(GuiTest, FileDialogAnsweredThroughTheHook)
{
    ScratchFolder dir;
    RunSh("touch \"$0/Model.OBJ\" \"$0/b.obj\"", {dir.Path()});
    std::vector<FileDialogRequest> shown;
    // The answer is in the system's form, with forward slashes; the checks below expect it back as
    // a program path that starts with a backslash. The lambda refers to locals of this test, so no
    // dialog may open between the end of the body and the fixture's teardown.
    SetFileDialogHook([&](const FileDialogRequest& r) {
        shown.push_back(r);
        return FileDialogAnswer{true, {std::wstring(dir.Path().begin(), dir.Path().end()) + L"/Model.OBJ"}};
    });
    BrowseFile browse(nullptr, dir.WidePath().c_str());
    browse.SetFilter(L"OBJ (*.obj)|*.obj||");
    ASSERT_TRUE(browse.DoModal());
    ASSERT_EQ(1, browse.GetCount());
    EXPECT_EQ(dir.WidePath("/Model.OBJ"), browse.GetResult().Std());
    EXPECT_EQ(L'\\', browse.GetResult().Std()[0]);
    ASSERT_EQ(1u, shown.size());
    // The chooser gets the description followed by the pattern in brackets. This description
    // already ends in its pattern, so "OBJ (*.obj)" with "*.obj" shows it twice.
    EXPECT_EQ(std::vector<std::wstring>{L"OBJ (*.obj) (*.obj)"}, shown[0].nameFilters);

    // A default answer stands for a cancelled dialog. The same browse object is used again to show
    // that the file from the first run does not linger.
    SetFileDialogHook([&](const FileDialogRequest&) { return FileDialogAnswer{}; });
    EXPECT_FALSE(browse.DoModal());
    EXPECT_EQ(0, browse.GetCount());

    SetFileDialogHook([&](const FileDialogRequest&) {
        return FileDialogAnswer{true, {std::wstring(dir.Path().begin(), dir.Path().end())}};
    });
    BrowseFolder folder(nullptr, L"");
    ASSERT_TRUE(folder.DoModal());
    EXPECT_EQ(dir.WidePath(), folder.GetPath().Std());
}

// A tree filled into a tree view selects and expands its item.
TEST_F(GuiTest, TreeInTreeView)
{
    CTreeCtrl view;
    ASSERT_TRUE(view.Create(0, CRect(0, 0, 200, 300), &m_main, 100));
    // With nothing selected there is no item data to return, so the result is 0.
    EXPECT_EQ(0, ExpandSelectedTreeItem(&view));
    Tree root(L"root");
    Tree* a = new Tree(L"A");
    root.AddChild(a);
    a->AddChild(new Tree(L"A1"));
    root.AddChild(new Tree(std::wstring(150, L'x').c_str()));
    // An item left from earlier use. The count of 4 after filling is root, A, A1 and the long one,
    // so filling clears the view first.
    view.InsertItem(L"stale");
    root.InsertIntoTreeCtrl(view, TVI_ROOT, 1);
    EXPECT_EQ(4u, view.GetCount());
    EXPECT_EQ(L"root", view.GetItemText(view.GetRootItem()).Std());
    // The 150-character name is cut to 100 characters in the view.
    EXPECT_EQ(100, view.GetItemText(root.GetChild(1)->GetTreeItem()).GetLength());
    ASSERT_TRUE(a->SelectInTreeCtrl(view));
    EXPECT_EQ(a->GetTreeItem(), view.GetSelectedItem());
    EXPECT_EQ(0u, view.GetItemState(a->GetTreeItem(), TVIS_EXPANDED));
    // Selecting leaves the item collapsed; this call expands it and returns its item data, which
    // is the address of the Tree node it was made from.
    EXPECT_EQ(reinterpret_cast<LPARAM>(a), ExpandSelectedTreeItem(&view));
    EXPECT_EQ(TVIS_EXPANDED, view.GetItemState(a->GetTreeItem(), TVIS_EXPANDED));
    EXPECT_EQ(view.GetChildItem(a->GetTreeItem()), a->GetChild(0)->GetTreeItem());

    // The root's children only, the root itself without an item.
    a->GetChild(0)->InsertChildrenOfRoot(view, TVI_ROOT, 1);
    // Called on the leaf A1, the fill still starts from the top of its tree: A, A1 and the long
    // item replace the former four, and A becomes the first top-level item.
    EXPECT_EQ(4u - 1u, view.GetCount());
    EXPECT_EQ(L"A", view.GetItemText(view.GetRootItem()).Std());
    const HTREEITEM gone = view.GetRootItem();
    view.DeleteItem(TVI_ROOT);
    // The handle was taken before the view was emptied, so it names a deleted item and must be
    // refused rather than selected.
    EXPECT_FALSE(view.SelectItem(gone));
    EXPECT_EQ(0, ExpandSelectedTreeItem(&view));
}

TEST_F(GuiTest, ComboAndListLines)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(0, CRect(0, 0, 50, 24), &m_main, 101));
    // The width the list needs besides its text: an edge on both sides and the vertical scroll
    // bar. An empty combo box needs just this, but never drops narrower than its own 50 pixels.
    const int bare = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_EQ(1, FitComboDropWidth(&combo));
    EXPECT_EQ(std::max(50, bare), combo.GetDroppedWidth());

    Tree root(L"root");
    root.AddPath(new Tree(L"leaf"), L"branch");
    ASSERT_EQ(1, root.FillComboBox(combo, 3));
    ASSERT_EQ(3, combo.GetCount());
    CString line;
    combo.GetLBText(2, line);
    // Each line is indented by depth times the given 3 spaces: root 0, branch 3, leaf 6.
    EXPECT_EQ(L"      leaf", line.Std());
    CDC* dc = combo.GetDC();
    ASSERT_NE(nullptr, dc);
    TEXTMETRICW tm;
    ASSERT_TRUE(dc->GetTextMetrics(&tm));
    const CSize longText = dc->GetTextExtent(L"a much longer item text");
    EXPECT_EQ(1, combo.ReleaseDC(dc));
    // The extent is estimated from the longest line, indent included: "      leaf" has 6 + 4 = 10
    // characters, against 9 for the branch line. With an average width of 8 that gives 8 * 10 *
    // 0.75 = 60.
    EXPECT_EQ(UINT(tm.tmAveCharWidth * 10 * 0.75), combo.GetHorizontalExtent());
    combo.AddString(L"a much longer item text   ");
    ASSERT_EQ(1, FitComboDropWidth(&combo));
    // The added item ends in three spaces, but the expected width is that of the text without
    // them, so trailing blanks do not widen the list.
    EXPECT_EQ(std::max(50, longText.cx + bare), combo.GetDroppedWidth());

    CListBox list;
    ASSERT_TRUE(list.Create(0, CRect(0, 30, 100, 130), &m_main, 102));
    // Filling starts at the branch, yet depth still counts from the root: with 2 spaces a level,
    // branch gets 2 and leaf 4.
    root.GetChild(0)->FillListBox(list, 2);
    ASSERT_EQ(2, list.GetCount());
    list.GetText(0, line);
    EXPECT_EQ(L"  branch", line.Std());
    list.GetText(1, line);
    EXPECT_EQ(L"    leaf", line.Std());
}

// A control's DC draws on a picture of the client's size at the window's
// DPI and measures in the control's own font: a large font set on a combo
// box widens its drop-down list and its extent as a memory DC with that
// font measures them.
TEST_F(GuiTest, ControlDCMeasuresInTheControlsFont)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(0, CRect(0, 0, 50, 24), &m_main, 103));
    LOGFONTW lf;
    // A negative height asks for the character height, without internal leading, so the glyphs are
    // 40 units high.
    lf.lfHeight = -40;
    lf.lfWeight = FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"IPAGothic");
    CFont big;
    ASSERT_TRUE(big.CreateFontIndirect(&lf));
    combo.SetFont(&big);

    CDC* dc = combo.GetDC();
    ASSERT_NE(nullptr, dc);
    EXPECT_NE(nullptr, dc->GetSafeHdc());
    EXPECT_EQ(int(GetDpiForWindow(combo.GetSafeHwnd())), dc->GetDeviceCaps(LOGPIXELSX));
    EXPECT_EQ(50, dc->GetDeviceCaps(HORZRES));
    LOGFONTW selected;
    ASSERT_TRUE(dc->GetCurrentFont()->GetLogFont(&selected));
    EXPECT_EQ(-40, selected.lfHeight);
    EXPECT_STREQ(L"IPAGothic", selected.lfFaceName);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    memory.SelectObject(&big);
    // Measured independently of the combo box, with the same font in a memory DC, to give the
    // reference for the control's DC and for the drop-down width.
    const CSize expected = memory.GetTextExtent(L"漢字 text", 7);
    EXPECT_EQ(expected, dc->GetTextExtent(L"漢字 text", 7));
    EXPECT_EQ(1, combo.ReleaseDC(dc));
    // The DC was given back on the line before, so a second release finds nothing to release and
    // returns 0.
    EXPECT_EQ(0, combo.ReleaseDC(dc));

    const int bare = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    combo.AddString(L"漢字 text   ");
    ASSERT_EQ(1, FitComboDropWidth(&combo));
    EXPECT_EQ(expected.cx + bare, combo.GetDroppedWidth());
    // Guards against both measurements agreeing on a small default font: seven characters must
    // average more than 20 pixels. At full width 40 and half width 20, the text takes 2 * 40 + 5 *
    // 20 = 180, above 140.
    EXPECT_GT(expected.cx, 7 * 20);

    Tree root(L"漢字");
    root.FillComboBox(combo, 2);
    TEXTMETRICW tm;
    ASSERT_TRUE(memory.GetTextMetrics(&tm));
    // The factor 2 is the length of the tree's single, unindented line; the longer string added
    // earlier does not count.
    EXPECT_EQ(UINT(tm.tmAveCharWidth * 2 * 0.75), combo.GetHorizontalExtent());

    CWnd none;
    EXPECT_EQ(nullptr, none.GetDC());
}

TEST_F(GuiTest, MessageBoxesShowThroughTheToolkit)
{
    MessageBoxView seen;
    // The responder sees the box as it would be shown and its return value becomes the result of
    // AfxMessageBox.
    SetMessageBoxResponder([&](const MessageBoxView& v) {
        seen = v;
        return IDNO;
    });
    EXPECT_EQ(IDNO, AfxMessageBox(L"保存しますか", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3));
    EXPECT_EQ(L"Quelt", seen.caption);
    EXPECT_EQ(L"保存しますか", seen.text);
    EXPECT_EQ((std::vector<int>{IDYES, IDNO, IDCANCEL}), seen.answers);
    // MB_DEFBUTTON3 picks the third of Yes, No and Cancel.
    EXPECT_EQ(IDCANCEL, seen.defaultAnswer);
    EXPECT_EQ(MB_ICONQUESTION, seen.icon);
    SetMessageBoxResponder([&](const MessageBoxView& v) { return v.defaultAnswer; });
    // Without a default-button flag the first button is the default, here Retry, and the responder
    // hands it straight back.
    EXPECT_EQ(IDRETRY, AfxMessageBox(L"again", MB_RETRYCANCEL));
    EXPECT_EQ(TRUE, MessageBeep(MB_ICONASTERISK));
}

TEST_F(GuiTest, ClipboardAndWindowList)
{
    ASSERT_TRUE(SetClipboardText(L"リンク https://example.com"));
    EXPECT_EQ(L"リンク https://example.com", GetClipboardText());

    CTestDlg hidden;
    ASSERT_TRUE(hidden.Create(L"hidden one", CRect(0, 0, 50, 50)));
    EnumWin list;
    int index = -1;
    ASSERT_TRUE(list.Find(L"Quelt main", &index, 0));
    EXPECT_EQ(m_main.GetSafeHwnd(), list.GetWindow(index));
    EXPECT_EQ(L"CWnd", list.GetClassName(index).Std());
    // The window was created but never shown, and a list looks at visible windows unless told
    // otherwise.
    EXPECT_FALSE(list.Find(L"hidden one", nullptr, 0));
    EnumWin all;
    all.SetVisibleOnly(0);
    ASSERT_TRUE(all.Find(L"hidden one", &index, 0));
    EXPECT_EQ(L"CTestDlg", all.GetClassName(index).Std());
}

// A window of this process published for cooperating programs: a record
// they can verify, gone when unregistered.
TEST_F(GuiTest, PublishedWindowRecord)
{
    TempEnv env;
    const HWND h = m_main.GetSafeHwnd();
    ASSERT_TRUE(RegisterPeerWindow(h));
    const std::string folder = ToSysPath(PeerWindowFolder());
    std::string name;
    // The record, beside its channel socket.
    RunSh("ls \"$0\" | grep '\\.win$' > \"$1\"", {folder, env.Sys() + "/list"});
    name = ReadSysFile(env.Sys() + "/list");
    ASSERT_FALSE(name.empty());
    // Drops the newline that ends the listing. The rest is used as one file name, so the folder
    // must hold a single record.
    name.pop_back();
    // The two parts are joined without a separator, so the folder path has to end in one.
    const std::string bytes = ReadSysFile(folder + name);
    PeerWindow record;
    ASSERT_TRUE(ParsePeerRecord(bytes.data(), bytes.size(), record));
    EXPECT_EQ(L"Quelt main", record.title);
    EXPECT_EQ(L"CWnd", record.className);
    // This process lists its own windows directly, never through records.
    EXPECT_TRUE(ListPeerWindows().empty());
    EXPECT_TRUE(UnregisterPeerWindow(h));
    EXPECT_FALSE(UnregisterPeerWindow(h));
}

TEST_F(GuiTest, PixelsPerMillimetreOfTheMainWindow)
{
    // 1,000 mm on the main window's client DC, truncated, per millimetre.
    const double dpi = GetDpiForWindow(m_main.GetSafeHwnd());
    // At 96 DPI, 1,000 mm come to 3779.58 pixels, cut to 3779, which gives 3.779 pixels per
    // millimetre. The truncation happens before the division, so the order of the steps matters
    // for the exact comparison below.
    const double ppm = int(dpi * (1000 / 0.0253996 / 1000)) / 1000.0;
    EXPECT_EQ(PixelsPerMM(), ppm);
    Env env;
    env.SetMouseSearchMM(4.0);
    // Whole pixels, cut and not rounded: at 3.779 pixels per millimetre, 4 mm are 15.116 and give
    // 15.
    EXPECT_EQ(env.GetMouseSearchPixels(), int(4.0 * ppm));
    env.SetMouseSearchPixels(30);
    EXPECT_DOUBLE_EQ(env.GetMouseSearchMM(), 30 / ppm);
    // A thread without a main window counts 3.
    std::thread([] { EXPECT_EQ(PixelsPerMM(), 3); }).join();
}

// Two child windows over each other: the flags say what SetWindowPos may
// change of the lower one.
TEST_F(GuiTest, SetWindowPosChangesOnlyWhatTheFlagsAllow)
{
    // The lower window starts at 10, 10 with size 50 by 50, and each call asks for 5, 6 with size
    // 30 by 40 on top. A flag keeps the old value of its part: SWP_NOSIZE with SWP_NOZORDER moves
    // the window to 5, 6 but leaves it 50 by 50 and underneath.
    const struct {
        UINT flags;
        QRect geometry; // where the lower window ends
        bool onTop;     // it is then the one shown at the shared point
    } cases[] = {
        {SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, {10, 10, 50, 50}, true},
        {SWP_NOSIZE | SWP_NOZORDER, {5, 6, 50, 50}, false},
        {SWP_NOMOVE | SWP_NOACTIVATE, {10, 10, 30, 40}, true},
        {SWP_NOZORDER | SWP_NOACTIVATE, {5, 6, 30, 40}, false},
    };
    QWidget* parent = WidgetFromHandle(m_main.GetSafeHwnd());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // A fresh pair for each case, as the call changes the position, size or order that the
        // next case starts from.
        CWnd lower, upper;
        ASSERT_TRUE(lower.Create(L"lower", CRect(10, 10, 60, 60), &m_main));
        ASSERT_TRUE(upper.Create(L"upper", CRect(10, 10, 60, 60), &m_main));
        lower.ShowWindow(SW_SHOW);
        upper.ShowWindow(SW_SHOW);
        QWidget* w = WidgetFromHandle(lower.GetSafeHwnd());
        // The window shown last must cover the other at the start, or being on top afterwards
        // would prove nothing. The point 20, 20 lies inside every rectangle of the table, so it
        // tells which window is in front whatever moved.
        ASSERT_EQ(parent->childAt(20, 20), WidgetFromHandle(upper.GetSafeHwnd()));
        EXPECT_TRUE(SetWindowPos(lower.GetSafeHwnd(), HWND_TOP, 5, 6, 30, 40, c.flags));
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_EQ(parent->childAt(20, 20) == w, c.onTop);
    }
    // A made-up handle that belongs to no window makes the call fail.
    EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(uintptr_t(0x5555)), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE));
}
