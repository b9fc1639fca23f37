/*
 * Drives the file and folder choosers without a real dialog and checks what they would show and
 * what they return. A hook receives each dialog request, keeps it and gives back a prepared
 * answer, so a test sets answer first, calls DoModal and then looks at shown and at the chooser's
 * results. The hook and the thread's main window are shared state outside the choosers, set before
 * each run and cleared after it. Other tests cover the filter texts, the fallback of start paths
 * and helpers called without windows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "system/Browse.h"
#include "system/EnvKAVO.h"
#include "system/SysInfo.h"
#include "tests/common/Scratch.h"

namespace {

// Answers the choosers without an application object and keeps what each
// one would have shown. The thread gets a main window for the test's span.
class BrowseTest : public testing::Test {
protected:
    std::vector<FileDialogRequest> shown;
    // Read anew at each DoModal, so it stays in force until a test changes it. A default answer
    // stands for a cancelled dialog.
    FileDialogAnswer answer;
    CWnd m_window; // no window behind it
    ScratchFolder m_dir;

    void SetUp() override
    {
        // Needed for the hook to be reached at all: without a main window DoModal returns false
        // and asks nothing.
        SetThreadMainWnd(&m_window);
        SetFileDialogHook([this](const FileDialogRequest& r) {
            shown.push_back(r);
            return answer;
        });
        // The folder's path reaches the script as $0 instead of being pasted into it, so its
        // characters need no escaping. The tests rely on sub/file.tvr being there.
        RunSh("mkdir -p \"$0/sub\" && touch \"$0/sub/file.tvr\"", {m_dir.Path()});
    }
    void TearDown() override
    {
        // The hook holds this fixture's address and must go before the fixture does.
        SetFileDialogHook(nullptr);
        SetThreadMainWnd(nullptr);
    }
    std::wstring P(const std::string& rel) const { return m_dir.WidePath(rel); }
    void Choose(std::vector<std::wstring> paths) { answer = FileDialogAnswer{true, std::move(paths)}; }
};

} // namespace

TEST(BrowseFilterTest, NameFiltersComeFromTheEntriesOwnPatterns)
{
    // A filter alternates labels and patterns, parted by bars. Each pair gives one entry: the
    // label, then its patterns in parentheses with the semicolons turned into spaces. The patterns
    // are added even when the label already shows them.
    EXPECT_EQ((std::vector<std::wstring>{L"Executable Files (*.exe) (*.exe)", L"All Files (*.*) (*.*)"}),
              NameFiltersFromFilter(L"Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||"));
    // The label shows other patterns than the entry has: the entry's count.
    EXPECT_EQ((std::vector<std::wstring>{L"ＫＡＶＯのファイル (*.tvr,*.tpz,*.txf) (*.tvr *.tpz *.txf)",
                                         L"すべてのファイル (*.*) (*.*)"}),
              NameFiltersFromFilter(L"ＫＡＶＯのファイル (*.tvr,*.tpz,*.txf)|*.tvr;*.tpz;*.txf|すべてのファイル (*.*)|*.*||"));
    EXPECT_TRUE(NameFiltersFromFilter(L"").empty());
    // A label with no pattern after it makes no entry.
    EXPECT_TRUE(NameFiltersFromFilter(L"label only").empty());
}

TEST(BrowseFilterTest, ProductFilters)
{
    struct Case {
        int (BrowseFileKAVO::*set)();
        const wchar_t* filter;
    } cases[] = {
        {&BrowseFileKAVO::SetFilterExe, L"実行可能ファイル (*.exe)|*.exe|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterAll,
         L"ＫＡＶＯのファイル (*.tvr,*.tpz,*.txf)|*.tvr;*.tpz;*.txf|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterLayoutInfo,
         L"ＫＡＶＯ配置データ (*.tvr)|*.tvr|ＫＡＶＯ情報データ (*.tpz)|*.tpz|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterInfoLayout,
         L"ＫＡＶＯ情報データ (*.tpz)|*.tpz|ＫＡＶＯ配置データ (*.tvr)|*.tvr|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterDrawingMaster,
         L"ＫＡＶＯ図面レイアウトマスタ (*.tzc) |*.tzc|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterDimensionMaster, L"ＫＡＶＯ寸法マスタ (*.tnk)|*.tnk|すべてのファイル (*.*)|*.*||"},
        {&BrowseFileKAVO::SetFilterPartMaster, L"ＫＡＶＯ部材マスタ (*.tn?)|*.tn?|すべてのファイル (*.*)|*.*||"},
    };
    CWnd window; // no window behind it
    SetThreadMainWnd(&window);
    std::vector<std::wstring> filters;
    // Captures filters by reference, so the hook is removed at the end of the test. The empty
    // answer cancels each dialog, as the request is all that matters here.
    SetFileDialogHook([&](const FileDialogRequest& r) {
        filters = r.nameFilters;
        return FileDialogAnswer{};
    });
    // With no filter set, a chooser offers all files.
    BrowseFileKAVO plain(nullptr, L"");
    plain.DoModal();
    EXPECT_EQ(std::vector<std::wstring>{L"すべてのファイル (*.*) (*.*)"}, filters);
    for (const Case& c : cases) {
        // A new chooser for each case, so that no earlier filter can play a part.
        BrowseFileKAVO browse(nullptr, L"");
        EXPECT_EQ(1, (browse.*c.set)());
        browse.DoModal();
        EXPECT_EQ(NameFiltersFromFilter(c.filter), filters) << c.filter;
    }
    SetFileDialogHook(nullptr);
    SetThreadMainWnd(nullptr);
}

TEST_F(BrowseTest, FileChooserShowsItsSettingsAndReturnsProgramPaths)
{
    BrowseFileKAVO browse(nullptr, L"");
    browse.SetInitialPath(P("/sub").c_str());
    browse.SetFilterLayoutInfo();
    browse.SetFileName(P("/gone/missing.tvr").c_str());
    // The answer is built from Path() while the result is compared with the form WidePath gives,
    // so turning one into the other is left to the chooser.
    Choose({std::wstring(m_dir.Path().begin(), m_dir.Path().end()) + L"/sub/file.tvr"});
    ASSERT_TRUE(browse.DoModal());
    ASSERT_EQ(1u, shown.size());
    const FileDialogRequest& r = shown[0];
    EXPECT_EQ(FileDialogRequest::Open, r.mode);
    EXPECT_EQ(L"ファイルを選択してください", r.title);
    EXPECT_EQ(P("/sub"), r.startFolder);
    // A missing default file is offered by its name alone.
    EXPECT_EQ(L"missing.tvr", r.defaultName);
    EXPECT_EQ(L"*", r.defaultExt);
    EXPECT_EQ(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, r.flags);
    EXPECT_EQ(3u, r.nameFilters.size());
    EXPECT_EQ(1, browse.GetCount());
    EXPECT_EQ(P("/sub/file.tvr"), browse.GetResult().Std());
    // Positions count from 0, and one past the last path gives an empty text.
    EXPECT_EQ(L"", browse.GetPathAt(1).Std());

    browse.SetSave();
    // Cancelling also drops the path chosen in the run before: the count goes back to 0.
    answer = FileDialogAnswer{};
    EXPECT_FALSE(browse.DoModal());
    EXPECT_EQ(0, browse.GetCount());
    EXPECT_EQ(FileDialogRequest::Save, shown.back().mode);
    EXPECT_EQ(L"ファイル名を指定してください", shown.back().title);

    // A missing name without a folder: the open dialog offers no name, the
    // save dialog offers it as given.
    browse.SetFileName(L"bare-missing.tvr");
    browse.DoModal();
    EXPECT_EQ(L"bare-missing.tvr", shown.back().defaultName);
    browse.SetOpen();
    browse.DoModal();
    EXPECT_EQ(L"", shown.back().defaultName);
}

TEST_F(BrowseTest, MultipleSelectionKeepsEveryPath)
{
    BrowseFile browse(nullptr, L"");
    const std::wstring base(m_dir.Path().begin(), m_dir.Path().end());
    std::vector<std::wstring> many;
    // The files are not created, so the answered paths must be taken as they come, without a look
    // at the disk.
    for (int i = 0; i < 3000; ++i)
        many.push_back(base + L"/f" + std::to_wstring(i) + L".obj");
    Choose(many);
    browse.SetFlags(OFN_ALLOWMULTISELECT);
    ASSERT_TRUE(browse.DoModal());
    EXPECT_EQ(3000, browse.GetCount());
    EXPECT_EQ(P("/f2999.obj"), browse.GetPathAt(2999).Std());
    // Without the flag only the first path counts.
    browse.SetFlags(0);
    // The answer still holds all 3000 paths.
    ASSERT_TRUE(browse.DoModal());
    EXPECT_EQ(1, browse.GetCount());
}

TEST_F(BrowseTest, WithoutAMainWindowNothingShows)
{
    SetThreadMainWnd(nullptr);
    // The prepared answer would accept a path, so a false result can come only from the missing
    // window.
    Choose({L"/x"});
    BrowseFile file(nullptr, L"");
    EXPECT_FALSE(file.DoModal());
    BrowseFolder folder(nullptr, L"\\start");
    EXPECT_FALSE(folder.DoModal());
    EXPECT_EQ(L"\\start", folder.GetPath().Std());
    EXPECT_TRUE(shown.empty());
}

TEST_F(BrowseTest, InitialPathFallsBackToTheNearestFolder)
{
    BrowseFolder browse(nullptr, L"");
    // Neither none nor missing.txt exists, so the path is cut back two levels to sub. An existing
    // file is kept as it is, and so is a bare name, which has no folder to fall back to.
    browse.SetInitialPath(P("/sub/none/missing.txt").c_str());
    EXPECT_EQ(P("/sub"), browse.GetInitialPath().Std());
    browse.SetInitialPath(P("/sub/file.tvr").c_str());
    EXPECT_EQ(P("/sub/file.tvr"), browse.GetInitialPath().Std());
    browse.SetInitialPath(L"nowhere");
    EXPECT_EQ(L"nowhere", browse.GetInitialPath().Std());
    // Longer than MAX_PATH: no item, so the nearest short enough folder.
    const std::wstring longPath = P("/sub/") + std::wstring(300, L'x');
    browse.SetInitialPath(longPath.c_str());
    EXPECT_EQ(P("/sub"), browse.GetInitialPath().Std());
    EXPECT_EQ(nullptr, PidlFromPath(L""));
    EXPECT_EQ(nullptr, PidlFromPath(longPath.c_str()));
}

TEST_F(BrowseTest, FolderChooserListsFilesForAFileStart)
{
    BrowseFolder browse(nullptr, L"");
    // Starting at a file adds the flag that lists files in the folder dialog. The folder start
    // further down goes without it.
    browse.SetInitialPath(P("/sub/file.tvr").c_str());
    Choose({std::wstring(m_dir.Path().begin(), m_dir.Path().end()) + L"/sub"});
    ASSERT_TRUE(browse.DoModal());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(FileDialogRequest::Folder, shown[0].mode);
    EXPECT_EQ(L"フォルダを選択してください", shown[0].title);
    EXPECT_EQ(BIF_NEWDIALOGSTYLE | BIF_BROWSEINCLUDEFILES, shown[0].flags);
    EXPECT_EQ(P("/sub"), browse.GetResult().Std());

    BrowseFolder folder(nullptr, (P("/sub") + L"\\").c_str());
    answer = FileDialogAnswer{};
    EXPECT_FALSE(folder.DoModal());
    EXPECT_EQ(BIF_NEWDIALOGSTYLE, shown.back().flags);
    // After a cancel the path is still the start folder, without its trailing backslash.
    EXPECT_EQ(P("/sub"), folder.GetPath().Std());
}

TEST(BrowseHelpersTest, WithoutWindows)
{
    EXPECT_EQ(0, FitComboDropWidth(nullptr));
    CComboBox combo;
    EXPECT_EQ(0, FitComboDropWidth(&combo));
    EXPECT_EQ(0, ExpandSelectedTreeItem(nullptr));
    CTreeCtrl tree;
    EXPECT_EQ(0, ExpandSelectedTreeItem(&tree));
    // The drive keeps its case, and a network path, having no drive letter, gives a question mark
    // in its place.
    EXPECT_EQ(L"c:", GetDriveText(L"c:\\kavo").Std());
    EXPECT_EQ(L"?:", GetDriveText(L"\\\\server\\share").Std());
}

TEST_F(BrowseTest, ProductChoosersStartInTheProductFolders)
{
    SetKAVO_System(P("/sub").c_str());
    SetUser_Master(P("").c_str());
    BrowseFoldKAVO folder(nullptr, L"");
    // An empty start path is replaced by the system folder, while a given one wins. The file
    // chooser gets the user master folder through DefaultFolder.
    EXPECT_EQ(CString(GetKAVO_System()), folder.GetInitialPath());
    BrowseFoldKAVO given(nullptr, P("/sub/file.tvr").c_str());
    EXPECT_EQ(CString(P("/sub/file.tvr")), given.GetInitialPath());
    BrowseFileKAVO file(nullptr, L"");
    EXPECT_EQ(1, file.DefaultFolder());
    EXPECT_EQ(CString(GetUser_Master()), file.GetInitialPath());
    SetKAVO_System(L"");
}
