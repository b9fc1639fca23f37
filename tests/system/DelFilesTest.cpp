#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/FileApi.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/DelFiles.h"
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
    EXPECT_TRUE(CleanToolTempFolder());
}

TEST(DelFiles, TreesGoAtExitWithoutLeavingTheirFolder)
{
    TempEnv env;
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir -p tree/a tree/sub/deeper outside/inner && "
                       "touch tree/a/f tree/sub/deeper/g outside/precious outside/inner/x && "
                       "ln -s ../outside tree/link && ln -s . tree/sub/loop && ln -s ../../outside/inner tree/a/in && "
                       "w=tmp/quelt-$1/Wrenkit.tmp/quelt && mkdir -p $w/empty/below $w/full && touch $w/full/file",
                       {env.Sys(), TempEnv::Uid()}));
    ASSERT_TRUE(RunChild("TreeAndExit", env));
    EXPECT_FALSE(Exists(env.Wide("/tree")));
    EXPECT_TRUE(Exists(env.Wide("/outside/precious")));
    EXPECT_TRUE(Exists(env.Wide("/outside/inner/x")));
    const std::string tool = "/tmp/quelt-" + TempEnv::Uid() + "/Wrenkit.tmp/quelt";
    EXPECT_FALSE(Exists(env.Wide(tool + "/empty")));
    EXPECT_TRUE(Exists(env.Wide(tool + "/full/file")));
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
