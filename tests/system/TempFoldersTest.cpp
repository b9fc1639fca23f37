#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/Paths.h"
#include "system/RunWorkFolder.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "tests/system/TempEnv.h"

TEST(TempFolders, PrivateFolderAndItsRefusal)
{
    TempEnv env;
    const std::wstring priv = env.Wide("/tmp/quelt-" + TempEnv::Uid() + "/");
    EXPECT_EQ(GetTempFolder(), priv);
    EXPECT_EQ(GetTempFolderCS(), priv.c_str());
    EXPECT_EQ(GetProductTempFolderCS(), (priv + L"KAVO.tmp\\").c_str());
    EXPECT_EQ(GetMetaFileTempFolderCS(), (priv + L"KAVO.tmp\\_MetaFSE.tmp\\").c_str());

    // A folder name taken by a link: never the shared folder named by TMP,
    // nor a /tmp/<user> folder, but the user's own common documents.
    ASSERT_EQ(0, RunSh("rm -rf \"$0/tmp/quelt-$1\" && mkdir \"$0/elsewhere\" && ln -s \"$0/elsewhere\" \"$0/tmp/quelt-$1\"",
                       {env.Sys(), TempEnv::Uid()}));
    const std::wstring fallback = env.Wide("/docs/Temp/Temp");
    EXPECT_EQ(GetTempFolder(), fallback);
    EXPECT_EQ(GetEntryInfo(fallback).kind, EntryKind::Folder);
    EXPECT_EQ(GetTempFolderCS(), (fallback + L"\\").c_str());
    EXPECT_EQ(GetToolTempSub(L"x"), fallback + L"\\Wrenkit.tmp\\x");
}

TEST(TempFolders, WindowsReplacementOnlyInsideTheWindowsFolder)
{
    TempEnv env;
    {
        EnvOverride tmp("TMP", env.Sys() + "/WindowsUser");
        RunSh("mkdir -p \"$0/WindowsUser\"", {env.Sys()});
        EXPECT_EQ(GetTempFolder(), env.Wide("/WindowsUser/quelt-" + TempEnv::Uid() + "/"));
    }
    EnvOverride tmp("TMP", env.Sys() + "/Win");
    const std::wstring inWindows = env.Wide("/Win/quelt-" + TempEnv::Uid() + "/");
    EXPECT_EQ(GetTempFolder(), env.Wide("/docs/Temp/Temp"));
    EXPECT_EQ(GetTempFolderCS(), inWindows.c_str());
}

TEST(TempFolders, NamedFoldersBelowTheTemporaryFolder)
{
    TempEnv env;
    const std::wstring wrenkit = env.Wide("/tmp/quelt-" + TempEnv::Uid() + "/Wrenkit.tmp\\");
    // The running program's version texts name it "quelt".
    EXPECT_EQ(GetProgramName(), L"quelt");
    EXPECT_EQ(GetToolTempFolder(), wrenkit + L"quelt\\");
    EXPECT_FALSE(Exists(wrenkit));
    // The run's own work folder, named by the process id.
    const std::wstring run = wrenkit + L"quelt\\" + std::to_wstring(getpid()) + L"\\";
    EXPECT_EQ(GetRunWorkFolder(), run);
    EXPECT_FALSE(Exists(wrenkit));
    EXPECT_EQ(GetWorkFolder(), run);
    EXPECT_EQ(GetEntryInfo(DelLastSep(run)).kind, EntryKind::Folder);

    const std::wstring today = NowToText(L"%Y%m%d");
    const std::wstring dated = GetDatedWorkFolder();
    if (today == NowToText(L"%Y%m%d")) {
        EXPECT_EQ(dated, run + today + L"\\");
    }
    EXPECT_EQ(GetToolTempSubDated(L"job").substr(0, wrenkit.size() + 4), wrenkit + L"job\\");
    EXPECT_EQ(GetToolFolder(), env.Wide("/docs/Temp/Wrenkit"));
}

TEST(TempFolders, ConvertFoldersOfOneSecondAreNumbered)
{
    TempEnv env;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt uses its own extension, so folders a failed attempt
        // made in the next second do not count against this one.
        const std::string ext = "ob" + std::to_string(attempt);
        const std::wstring wideExt(ext.begin(), ext.end());
        const std::wstring base = GetWorkFolder() + L"convert\\" + wideExt + L"\\";
        const std::wstring before = NowToText(L"%y%m%d\\%H%M%S");
        const std::wstring first = GetConvertFolder(L"C:\\in\\Model." + wideExt);
        const std::wstring second = GetConvertFolder(L"other." + wideExt);
        if (before != NowToText(L"%y%m%d\\%H%M%S"))
            continue;
        EXPECT_EQ(first, base + before);
        EXPECT_EQ(second, base + before + L".000");
        EXPECT_EQ(GetEntryInfo(second).kind, EntryKind::Folder);
        return;
    }
    FAIL() << "the clock kept crossing seconds";
}

// A run removes its work folder whole when it ends; a start removes those
// of runs that were killed, never one of a running process or of another
// name.
TEST(TempFolders, WorkFoldersGoWithTheirRun)
{
    TempEnv env;
    const std::string tool = env.Sys() + "/tmp/quelt-" + TempEnv::Uid() + "/Wrenkit.tmp/quelt";
    const std::string ended = RunShOutput("sh -c 'echo $$'");
    const std::string gone = ended.substr(0, ended.find('\n'));
    // Process 1 always runs.
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/$1/20261217\" \"$0/1/x\" \"$0/zip_func/unpack\" \"$0/keep\" && "
                       "printf w > \"$0/$1/20261217/-000.tvk\" && printf w > \"$0/1/x/f\" && printf w > \"$0/keep/f\"",
                       {tool, gone}));
    EXPECT_EQ(1, RemoveEndedRunsWorkFolders());
    EXPECT_FALSE(SysFileExists(tool + "/" + gone));
    EXPECT_EQ(0, RunSh("test -f \"$0/1/x/f\" && test -f \"$0/keep/f\" && test -d \"$0/zip_func/unpack\"", {tool}));

    const std::wstring work = GetDatedWorkFolder();
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/a/b\" && printf w > \"$0/a/b/f\" && ln -s \"$1\" \"$0/a/out\"",
                       {ToSysPath(work), tool + "/keep"}));
    EXPECT_TRUE(RemoveRunWorkFolder());
    EXPECT_FALSE(Exists(DelLastSep(GetRunWorkFolder())));
    EXPECT_EQ(0, RunSh("test -f \"$0/keep/f\"", {tool})) << "a link inside is not followed";
}
