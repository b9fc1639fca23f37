#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/RegAccess.h"
#include "tests/system/FileFixture.h"

namespace {

using FileWaitTest = FileFixture;
// The case a test runs in a second process.
using FileWaitChild = FileFixture;

constexpr const char* kHoldVar = "QUELT_FILEWAIT_HOLD";

std::wstring Marker(const wchar_t* name)
{
    return RegAccess().GetString(HKEY_CURRENT_USER, FileWaitRegKey(), name, L"<none>");
}

// The holder of OpenWriteWaitsForAnotherProcess, and how often the open
// waited for it.
ChildProcess* g_holder = nullptr;
std::string g_release;
int g_waits = 0;

// The open's pause between two attempts: the first tells the holder to let
// go, and each lasts until the holder has ended.
void WaitForTheHolder(DWORD)
{
    if (g_waits++ == 0)
        WriteSysFile(g_release, "go");
    g_holder->Wait(60000);
}

} // namespace

TEST_F(FileWaitTest, MarkerOfAFileBeingWritten)
{
    Put(P(L"a.txt"), "x");
    {
        FileWait wait;
        EXPECT_FALSE(wait.Begin(L"", true));
        EXPECT_TRUE(wait.Begin(P(L"nothing").c_str(), true)); // missing: no marker
        EXPECT_EQ(0, IsFileWaitWriting());
        EXPECT_TRUE(wait.Begin(P(L"a.txt").c_str(), false));
        EXPECT_EQ(0, IsFileWaitWriting());
        EXPECT_TRUE(wait.Begin(P(L"a.txt").c_str(), true));
        EXPECT_EQ(1, IsFileWaitWriting());
        EXPECT_EQ(P(L"a.txt"), Marker(L"Open_FilePath"));
        EXPECT_EQ(GetModulePath(nullptr).Std(), Marker(L"Open_ExeName"));
    }
    EXPECT_EQ(0, IsFileWaitWriting());
    EXPECT_EQ(L"", Marker(L"Open_FilePath"));
    EXPECT_EQ(L"", Marker(L"Open_ExeName"));

    // Made on a storing archive it marks the archive's file.
    CFile file(P(L"a.txt").c_str(), CFile::modeReadWrite);
    CArchive ar(&file, CArchive::store);
    {
        const FileWait wait(ar);
        EXPECT_EQ(1, IsFileWaitWriting());
    }
    EXPECT_EQ(0, IsFileWaitWriting());
    ar.Abort();
}

TEST_F(FileWaitTest, OpensOfMissingFiles)
{
    CFile file;
    EXPECT_FALSE(FileWait::OpenRead(L"", file, CFile::modeRead));
    EXPECT_FALSE(FileWait::OpenRead(P(L"nothing").c_str(), file, CFile::modeRead));
    EXPECT_FALSE(FileWait::OpenWrite(P(L"no\\such\\folder").c_str(), file, CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(FileWait::OpenWrite(P(L"new.txt").c_str(), file, CFile::modeCreate | CFile::modeWrite));
    file.Close();
    // Any failure but a sharing violation ends the wait at once.
    EXPECT_FALSE(FileWait::OpenRead(P(L"").c_str(), file, CFile::modeReadWrite));
}

// Another process holds the file exclusively for a while: the open waits
// and succeeds once the holder has let go.
TEST_F(FileWaitTest, OpenWriteWaitsForAnotherProcess)
{
    const std::wstring path = P(L"held.txt");
    Put(path, "held");
    ChildProcess child;
    ASSERT_TRUE(child.Start(FromSysPath(QUELT_TEST_BIN_DIR "/test_system"),
                            {L"--gtest_filter=FileWaitChild.Hold"},
                            {Utf8ToWide(std::string(kHoldVar) + "=" + ToSysPath(path))}));
    // The marker may be seen created but not yet written: wait for its text.
    for (int i = 0; i < 300 && Get(path + L".ready") != "ready"; ++i)
        Sleep(100);
    ASSERT_EQ("ready", Get(path + L".ready"));
    g_holder = &child;
    g_release = ToSysPath(path) + ".go";
    g_waits = 0;
    SetSleepWaiter(WaitForTheHolder);
    CFile file;
    EXPECT_TRUE(FileWait::OpenWrite(path.c_str(), file, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    SetSleepWaiter(nullptr);
    EXPECT_GE(g_waits, 1);
    EXPECT_EQ("closing", Get(path + L".closing"));
    file.Close();
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(0, code);
}

TEST_F(FileWaitChild, Hold)
{
    const char* target = std::getenv(kHoldVar);
    if (!target)
        return;
    const std::wstring path = FromSysPath(target);
    CFile held(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    Put(path + L".ready", "ready");
    // Held until the parent's open has met it.
    for (int i = 0; i < 600 && Get(path + L".go") != "go"; ++i)
        Sleep(100);
    Put(path + L".closing", "closing");
    held.Close();
}
