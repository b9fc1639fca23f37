#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "platform/Wnd.h"
#include "system/DelFiles.h"
#include "system/FolderTree.h"
#include "system/Message.h"
#include "system/TempFolders.h"
#include "tests/system/TempEnv.h"

namespace {

// Runs one child test of this executable with the scratch folder named in
// QUELT_DEL_CHILD_DIR; true when it ended with 0.
bool RunChild(const std::string& test, const TempEnv& env)
{
    ChildProcess child;
    if (!child.Start(GetModuleFileNameW(), {L"--gtest_filter=DelFilesChild." + Utf8ToWide(test)},
                     {L"QUELT_DEL_CHILD_DIR=" + Utf8ToWide(env.Sys())}))
        return false;
    int code = -1;
    return child.Wait(60000, &code) && code == 0;
}

std::wstring ChildDir()
{
    const char* dir = std::getenv("QUELT_DEL_CHILD_DIR");
    return dir ? Utf8ToWide(dir) : std::wstring();
}

} // namespace

TEST(DelFiles, FilesBeforeFoldersAndFailedCopiesStay)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p a/sub b && touch a/sub/f a/g b/kept keep.txt && "
                       "mkdir out && chmod 0500 out && mkdir ro && touch ro/x",
                       {env.Sys()}));
    {
        DelFF_E list;
        list.Add(env.Wide("/a"));
        list.Add(env.Wide("/a/sub/"));
        list.AddWithCopy(env.Wide("/a/sub/f"), env.Wide("/copies/deep/f"));
        list.Add(env.Wide("/a/g"));
        list.Add(env.Wide("/b"));
        // The copy target's folder is a file: the copy fails, so the file stays.
        list.AddWithCopy(env.Wide("/keep.txt"), env.Wide("/a/g/keep.txt"));
    }
    EXPECT_FALSE(Exists(env.Wide("/a")));
    EXPECT_TRUE(Exists(env.Wide("/copies/deep/f")));
    EXPECT_TRUE(Exists(env.Wide("/b/kept")));
    EXPECT_TRUE(Exists(env.Wide("/keep.txt")));
}

TEST(DelFiles, LinksAreRemovedNeverFollowed)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p outside/deep work && touch outside/deep/precious outside/file && "
                       "ln -s ../outside work/dirlink && ln -s ../outside/file work/filelink && ln -s work/loop work/loop",
                       {env.Sys()}));
    {
        // The framework list acts last, when only the dangling link is left.
        DelFileE framework;
        framework.Add(env.Wide("/work/loop").c_str());
        framework.Add(env.Wide("/work").c_str());
        DelFF_E wide;
        wide.AddList({env.Wide("/work/dirlink"), env.Wide("/work/dirlink/"),
                      env.Wide("/work/filelink")});
    }
    EXPECT_TRUE(Exists(env.Wide("/outside/deep/precious")));
    EXPECT_TRUE(Exists(env.Wide("/outside/file")));
    EXPECT_FALSE(Exists(env.Wide("/work")));
}

TEST(DelFiles, FrameworkListCopiesOnlyItsPairsAndRetriesFolders)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p d/e && touch d/e/1 d/2 d/3", {env.Sys()}));
    {
        DelFileE list;
        list.Add(env.Wide("/d").c_str()); // not empty yet: tried again after the files
        list.AddWithCopy(env.Wide("/d/e/1").c_str(), env.Wide("/c1").c_str());
        list.Add(env.Wide("/d/e\\").c_str());
        list.Add(env.Wide("/d/2").c_str());
        list.AddWithCopy(env.Wide("/d/3").c_str(), env.Wide("/c3").c_str());
    }
    EXPECT_FALSE(Exists(env.Wide("/d")));
    EXPECT_TRUE(Exists(env.Wide("/c1")));
    EXPECT_TRUE(Exists(env.Wide("/c3")));
    EXPECT_FALSE(Exists(env.Wide("/d/2.copy")));
}

TEST(DelFiles, ParallelLoopsLoseNoEntry)
{
    DelFileE list;
    CStringArray batch;
    batch.Add(L"x");
    batch.Add(L"y");
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            list.Add(CString(std::to_wstring(i).c_str()));
        else if (i % 4)
            list.AddWithCopy(CString(L"w"), CString(L""));
        else
            list.AddArray(batch);
    }
    EXPECT_EQ(list.GetSize(), 1000 + 500 + 2 * 500);
}

// Fills the shared list from a parallel loop and queues old files; the
// deletion happens when this process ends.
TEST(DelFilesChild, QueueAndExit)
{
    const std::wstring dir = ChildDir();
    if (dir.empty())
        return;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 200; ++i)
        DelFF_E_DeleteShared(dir + L"\\many\\" + std::to_wstring(i));
    DelFF_E_DeleteShared(dir + L"\\many");
    EXPECT_FALSE(DeleteOldFiles(dir + L"\\logs\\.txt", 10));
    EXPECT_TRUE(DeleteOldFiles(dir + L"\\logs\\.txt", 20));
    // Nothing goes before the end of the program.
    EXPECT_EQ(GetEntryInfo(dir + L"\\logs\\old.txt").kind, EntryKind::File);
}

TEST(DelFiles, SharedAndOldFileListsDeleteAtExit)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir many logs && for i in $(seq 0 199); do touch many/$i; done && "
                       "touch -d '11 days ago' logs/old.txt logs/ro.txt logs/old.bin && touch logs/new.txt && "
                       "chmod a-w logs/ro.txt",
                       {env.Sys()}));
    ASSERT_TRUE(RunChild("QueueAndExit", env));
    EXPECT_FALSE(Exists(env.Wide("/many")));
    EXPECT_FALSE(Exists(env.Wide("/logs/old.txt")));
    EXPECT_TRUE(Exists(env.Wide("/logs/ro.txt")));
    EXPECT_TRUE(Exists(env.Wide("/logs/new.txt")));
    EXPECT_TRUE(Exists(env.Wide("/logs/old.bin")));
}

TEST(DelFilesChild, TreeAndExit)
{
    const std::wstring dir = ChildDir();
    if (dir.empty())
        return;
    EXPECT_TRUE(DeleteTree(dir + L"\\tree"));
    EXPECT_TRUE(DeleteTree(dir + L"\\treelink\\"));
    EXPECT_TRUE(CleanToolTempFolder());
}

TEST(DelFiles, TreesGoAtExitWithoutLeavingTheirFolder)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p tree/a tree/sub/deeper outside/inner outside/empty && "
                       "touch tree/a/f tree/sub/deeper/g outside/precious outside/inner/x && "
                       "ln -s ../outside tree/link && ln -s . tree/sub/loop && ln -s ../../outside/inner tree/a/in && "
                       "ln -s outside treelink && "
                       "w=tmp/quelt-$1/Wrenkit.tmp/quelt && mkdir -p $w/empty/below $w/full && touch $w/full/file",
                       {env.Sys(), TempEnv::Uid()}));
    ASSERT_TRUE(RunChild("TreeAndExit", env));
    EXPECT_FALSE(Exists(env.Wide("/tree")));
    // A tree given as a link: the link goes, nothing behind it.
    EXPECT_FALSE(Exists(env.Wide("/treelink")));
    EXPECT_TRUE(Exists(env.Wide("/outside/precious")));
    EXPECT_TRUE(Exists(env.Wide("/outside/inner/x")));
    EXPECT_TRUE(Exists(env.Wide("/outside/empty")));
    const std::string tool = "/tmp/quelt-" + TempEnv::Uid() + "/Wrenkit.tmp/quelt";
    EXPECT_FALSE(Exists(env.Wide(tool + "/empty")));
    EXPECT_TRUE(Exists(env.Wide(tool + "/full/file")));
}

// The shell commands that put a link to outside/ in the place of a folder
// of tree/ once the tree is listed: a subfolder, and the walked folder.
const char* const kSwaps[] = {
    "mv tree/sub moved && ln -s ../outside tree/sub",
    "mv tree moved && ln -s outside tree",
};

const char* const kSwapTree = "mkdir -p tree/sub/deeper tree/keep outside/deeper && "
                              "touch tree/top tree/sub/f tree/sub/deeper/g tree/keep/ro outside/f outside/deeper/g && "
                              "chmod a-w tree/keep/ro";

// A walk's entries are removed relative to handles on the folders they were
// listed in: a folder swapped for a link after the listing leads no removal
// outside the tree, and what was listed below it stays where it went.
TEST(DelFiles, FolderSwappedForALinkAfterListingLeadsNowhere)
{
    for (const char* swap : kSwaps) {
        TempEnv env;
        ASSERT_EQ(0, RunSh(std::string("cd \"$0\" && ") + kSwapTree, {env.Sys()}));
        {
            DelFF_E list;
            EXPECT_TRUE(list.AddListedBelow(env.Wide("/tree"), ListFolderDeep(env.Wide("/tree"))));
            ASSERT_EQ(0, RunSh(std::string("cd \"$0\" && ") + swap, {env.Sys()}));
        }
        EXPECT_TRUE(Exists(env.Wide("/outside/f"))) << swap;
        EXPECT_TRUE(Exists(env.Wide("/outside/deeper/g"))) << swap;
        EXPECT_TRUE(Exists(env.Wide("/moved"))) << swap;
    }
}

// Without a swap the same list removes the tree's entries, a read-only file
// and its folder excepted, as DeleteFileW would.
TEST(DelFiles, ListedEntriesGoRelativeToTheirFolder)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh(std::string("cd \"$0\" && ") + kSwapTree, {env.Sys()}));
    {
        DelFF_E list;
        EXPECT_TRUE(list.AddListedBelow(env.Wide("/tree"), ListFolderDeep(env.Wide("/tree"))));
        EXPECT_FALSE(list.AddListedBelow(env.Wide("/none"), {env.Wide("/none/x")}));
        list.Add(env.Wide("/tree"));
    }
    EXPECT_FALSE(Exists(env.Wide("/tree/top")));
    EXPECT_FALSE(Exists(env.Wide("/tree/sub")));
    EXPECT_TRUE(Exists(env.Wide("/tree/keep/ro")));
}

// DeleteTree now, the subfolder swapped for a link before the exit.
TEST(DelFilesChild, TreeSwappedAndExit)
{
    const std::wstring dir = ChildDir();
    if (dir.empty())
        return;
    EXPECT_TRUE(DeleteTree(dir + L"\\tree"));
    EXPECT_EQ(0, RunSh(std::string("cd \"$0\" && ") + kSwaps[0], {ToSysPath(dir)}));
}

TEST(DelFiles, TreeSwappedBeforeExitLeadsNowhere)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh(std::string("cd \"$0\" && ") + kSwapTree, {env.Sys()}));
    ASSERT_TRUE(RunChild("TreeSwappedAndExit", env));
    EXPECT_TRUE(Exists(env.Wide("/outside/f")));
    EXPECT_TRUE(Exists(env.Wide("/outside/deeper/g")));
    EXPECT_TRUE(Exists(env.Wide("/moved/deeper/g")));
    EXPECT_FALSE(Exists(env.Wide("/tree/top")));
    EXPECT_FALSE(Exists(env.Wide("/tree/sub")));
}

TEST(DelFilesChild, ConvertAndExit)
{
    const std::wstring dir = ChildDir();
    if (dir.empty())
        return;
    EXPECT_FALSE(GetConvertFolder(L"a.obj").empty());
}

// The purges of the tool folders at exit never walk a folder that is a
// link: the empty folders behind it stay.
TEST(DelFiles, ToolFolderPurgesStopAtLinks)
{
    TempEnv env;
    const std::string wrenkit = "tmp/quelt-" + TempEnv::Uid() + "/Wrenkit.tmp";
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p awayA/empty awayB/empty $1 && ln -s \"$0/awayA\" $1/quelt",
                       {env.Sys(), wrenkit}));
    ASSERT_TRUE(RunChild("TreeAndExit", env));
    EXPECT_TRUE(Exists(env.Wide("/awayA/empty")));

    ASSERT_EQ(0, RunSh("cd \"$0\" && rm -rf $1 && ln -s \"$0/awayB\" $1", {env.Sys(), wrenkit}));
    ASSERT_TRUE(RunChild("ConvertAndExit", env));
    EXPECT_TRUE(Exists(env.Wide("/awayB/empty")));
}

namespace {

// Counts every call the progress display makes.
class CountingSink : public ProgressSink {
public:
    CWnd* FindStatusBar(CWnd* w) override { return ++calls, w; }
    bool IsWindow(CWnd*) override { return ++calls, true; }
    CRect GetItemRect(CWnd*, int) override { return ++calls, CRect(0, 0, 200, 20); }
    CRect GetClientRect(CWnd*) override { return ++calls, CRect(0, 0, 400, 24); }
    std::wstring GetWindowText(CWnd*) override { return ++calls, L""; }
    void SetWindowText(CWnd*, const std::wstring&) override { ++calls; }
    void FillArea(CWnd*, const CRect&, COLORREF, const GradientStyle&) override { ++calls; }
    void DrawLabel(CWnd*, const CRect&, const std::wstring&, COLORREF, COLORREF) override { ++calls; }
    void Invalidate(CWnd*) override { ++calls; }
    COLORREF ButtonFaceColor() override { return ++calls, 0; }
    void PeekQueue() override { ++calls; }
    int PumpOne() override { return ++calls, 0; }
    void MessageBeep(UINT) override { ++calls; }

    int calls = 0;
};

} // namespace

// The lists act at exit, when no window may be touched: removing repeats
// from a long list shows nothing even on a thread with a main window.
TEST(DelFiles, DeletionTouchesNoWindow)
{
    TempEnv env;
    CWnd window; // no window behind it
    CountingSink sink;
    SetThreadMainWnd(&window);
    SetProgressSink(&sink);
    {
        DelFileE list;
        for (int i = 0; i < 1200; ++i)
            list.Add(CString(env.Wide("/none/" + std::to_string(i % 1100))));
    }
    SetProgressSink(nullptr);
    SetThreadMainWnd(nullptr);
    EXPECT_EQ(sink.calls, 0);
}

TEST(DelFiles, WorkFilesNextToAPath)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir w && touch w/WriteTst.tmp && touch afile", {env.Sys()}));
    const std::wstring path = env.Wide("/w/WriteTst.tmp");
    EXPECT_TRUE(TryCreateWorkFile(path));
    EXPECT_TRUE(Exists(path + L".tmp"));
    EXPECT_TRUE(TryCreateWorkFile(path));
    // Named after the module; the previous call's work file is gone, the
    // taken name is not.
    EXPECT_TRUE(Exists(path + L".test_system.tmp"));
    EXPECT_FALSE(Exists(path + L".tmp"));
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(TryCreateWorkFile(env.Wide("/afile/WriteTst.tmp")));
}

TEST(DelFiles, SortUniqueFollowsUtf16Order)
{
    const WStrList sorted = SortUnique({L"b", L"\uFFFD", L"a", L"\U0001F600", L"b", L"B", L"a"});
    EXPECT_EQ(sorted, (WStrList{L"B", L"a", L"b", L"\U0001F600", L"\uFFFD"}));
    EXPECT_EQ(ReverseList({L"1", L"2", L"3"}), (WStrList{L"3", L"2", L"1"}));
}

// Forgetting a folder drops its entries and its walk, nothing else: a
// sibling whose name starts alike stays queued (also walked, its walk
// renumbered) and a copy pair of another entry is still made.
TEST(DelFiles, ForgettingAFolderKeepsTheOtherEntries)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p tree/sub treeX/deep && touch tree/sub/f treeX/deep/g copyme", {env.Sys()}));
    {
        DelFF_E list;
        list.AddWithCopy(env.Wide("/tree/sub/f"), env.Wide("/copies/f"));
        ASSERT_TRUE(list.AddListedBelow(env.Wide("/tree"), ListFolderDeep(env.Wide("/tree"))));
        list.Add(env.Wide("/tree"));
        list.AddWithCopy(env.Wide("/copyme"), env.Wide("/copies/copyme"));
        ASSERT_TRUE(list.AddListedBelow(env.Wide("/treeX/"), ListFolderDeep(env.Wide("/treeX"))));
        list.Add(env.Wide("/treeX/"));
        list.ForgetBelow(env.Wide("/tree/"));
        EXPECT_EQ(list.Paths().size(), 4u);
        for (const std::wstring& path : list.Paths())
            EXPECT_TRUE(path.starts_with(env.Wide("/treeX")) || path == env.Wide("/copyme")) << WideToUtf8(path);
    }
    EXPECT_TRUE(Exists(env.Wide("/tree/sub/f")));
    EXPECT_FALSE(Exists(env.Wide("/copies/f")));
    EXPECT_TRUE(Exists(env.Wide("/copies/copyme")));
    EXPECT_FALSE(Exists(env.Wide("/copyme")));
    EXPECT_FALSE(Exists(env.Wide("/treeX")));
}

// Entries queued before the forgotten folder keep their paths, copy targets
// and walks: the copy is made and the walked tree goes when the list does.
TEST(DelFiles, ForgettingAFolderKeepsTheEntriesBeforeIt)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p kept/sub gone/sub && touch kept/sub/f gone/sub/g copyme",
                       {env.Sys()}));
    {
        DelFF_E list;
        list.AddWithCopy(env.Wide("/copyme"), env.Wide("/copies/copyme"));
        ASSERT_TRUE(list.AddListedBelow(env.Wide("/kept"), ListFolderDeep(env.Wide("/kept"))));
        list.Add(env.Wide("/kept"));
        const WStrList before = list.Paths();
        ASSERT_TRUE(list.AddListedBelow(env.Wide("/gone"), ListFolderDeep(env.Wide("/gone"))));
        list.Add(env.Wide("/gone"));
        list.ForgetBelow(env.Wide("/gone"));
        EXPECT_EQ(list.Paths(), before);
    }
    EXPECT_TRUE(Exists(env.Wide("/copies/copyme")));
    EXPECT_FALSE(Exists(env.Wide("/copyme")));
    EXPECT_FALSE(Exists(env.Wide("/kept")));
    EXPECT_TRUE(Exists(env.Wide("/gone/sub/g")));
}

// A tree queued for exit and then removed now leaves the deletion at exit
// as it was, however often it comes back; a tree that cannot go keeps its
// entries queued.
TEST(DelFiles, TreeRemovedNowLeavesNothingQueued)
{
    TempEnv env;
    const size_t before = SharedDeletionCount();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p tree/a/b && touch tree/a/f tree/a/b/g tree/h", {env.Sys()}));
        EXPECT_TRUE(DeleteTree(env.Wide("/tree")));
        EXPECT_EQ(SharedDeletionCount(), before + 6);
        EXPECT_TRUE(DeleteTreeNow(env.Wide("/tree")));
        EXPECT_FALSE(Exists(env.Wide("/tree")));
        EXPECT_EQ(SharedDeletionCount(), before);
    }
    // A listing the caller took queues the same entries.
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p tree/a/b && touch tree/a/f tree/a/b/g tree/h", {env.Sys()}));
    EXPECT_TRUE(DeleteTreeListed(env.Wide("/tree"), ListFolderDeep(env.Wide("/tree"))));
    EXPECT_EQ(SharedDeletionCount(), before + 6);
    EXPECT_TRUE(DeleteTreeNow(env.Wide("/tree")));
    EXPECT_EQ(SharedDeletionCount(), before);
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p kept && touch kept/ro && chmod a-w kept/ro", {env.Sys()}));
    EXPECT_TRUE(DeleteTree(env.Wide("/kept")));
    EXPECT_FALSE(DeleteTreeNow(env.Wide("/kept")));
    EXPECT_EQ(SharedDeletionCount(), before + 2);
}
