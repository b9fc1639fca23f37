/*
 * Checks what the program reports about itself and its machine: build text, user and computer
 * names, drives, elapsed time, program lookup and version texts. Values that depend on the machine
 * are tested only for their form, the others exactly. The stopwatch test swaps in a fake tick
 * source, and the lookup test points the program folders into a scratch folder. Messages expected
 * on stderr are captured and compared.
 */
#include <gtest/gtest.h>

#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "system/DiskInfo.h"
#include "system/FVersion.h"
#include "system/SysInfo.h"
#include "tests/system/TempEnv.h"

TEST(SysInfo, BuildAndOpenMpTexts)
{
    EXPECT_EQ(OpenMpThreadsText(8, 8, false), L"8");
    EXPECT_EQ(OpenMpThreadsText(8, 8, true), L"8,N");
    // Equal counts are written once; different ones both appear, the second argument first.
    EXPECT_EQ(OpenMpThreadsText(8, 4, false), L"4,8");
    EXPECT_EQ(OpenMpThreadsText(8, 4, true), L"4,8,N");
    const std::wstring info = BuildInfoText().Std();
    EXPECT_EQ(info.rfind(L" OpenMP(", 0), 0u);
    EXPECT_NE(info.find(L")  UNICODE  AFXDLL  Win 603 "), std::wstring::npos);
    EXPECT_EQ(MfcVersionText(), L" MFC e00 ");
}

TEST(SysInfo, NamesOfUserAndComputer)
{
    EXPECT_FALSE(UserName().empty());
    EXPECT_EQ(UserName(), GetUserNameCS().Std());
    const std::wstring computer = GetComputerNameCS().Std();
    // Computer names follow the NetBIOS form: at most 15 characters and no small letters.
    EXPECT_LE(computer.size(), 15u);
    for (wchar_t c : computer)
        EXPECT_FALSE(c >= L'a' && c <= L'z');
}

TEST(SysInfo, DriveRoots)
{
    // A share counts as a root only when a separator follows it, so \\server\share alone gives ?:
    // like a relative path. GetDriveText answers ?: for every network path.
    const struct {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* root;
    } cases[] = {
        {L"C:\\doc\\a.txt", L"C:", L"C:"},
        {L"\\\\server\\share\\dir\\f.txt", L"?:", L"\\\\server\\share"},
        {L"\\\\server\\share", L"?:", L"?:"},
        {L"\\\\server", L"?:", L"?:"},
        {L"relative\\f.txt", L"?:", L"?:"},
        {L"", L"?:", L"?:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDriveText(c.path), c.drive) << c.path;
        EXPECT_EQ(DriveRootOf(c.path), c.root) << c.path;
    }
    // RootOf closes the root with a backslash, but a lone backslash gets no second one.
    EXPECT_EQ(DiskInfo::RootOf(L"relative\\f.txt"), L"?:\\");
    EXPECT_EQ(DiskInfo::RootOf(L"\\\\server\\share\\f"), L"\\\\server\\share\\");
    EXPECT_EQ(DiskInfo::RootOf(L"\\"), L"\\");
}

TEST(SysInfo, DisksAreMountPoints)
{
    DiskInfo none(L"relative\\f.txt");
    EXPECT_EQ(none.DriveTypeText(), L"NO_ROOT_DIR ");
    EXPECT_TRUE(none.GetFileSystem().IsEmpty());

    DiskInfo here(GetModuleFileNameW().c_str());
    EXPECT_FALSE(here.GetFileSystem().IsEmpty());
    // Type 1 is the Windows value for a path without a root, which the folder of the running
    // program must not give.
    EXPECT_NE(here.GetDriveType(), 1u);
    EXPECT_FALSE(here.TotalSpaceText().Trim().IsEmpty());

    CStringArray drives;
    EXPECT_TRUE(ListDrives(drives));
    ASSERT_GT(drives.GetSize(), 0);
    // Drives are mount points written with backslashes, so the first entry starts with one and not
    // with a letter.
    EXPECT_EQ(drives[0].Find(L"\\"), 0);
    // The names are padded to 12 characters to line up in columns, the one for an unknown type
    // too.
    EXPECT_EQ(DriveTypeName(7), L"??????????  ");
    EXPECT_EQ(DriveTypeName(6), L"RAMDISK     ");
}

namespace {
// The time the fake source returns; the test moves it by hand, so no real waiting is needed.
DWORD g_tick = 0;
DWORD FakeTick()
{
    return g_tick;
}
} // namespace

TEST(SysInfo, StopwatchSurvivesTheTickWrap)
{
    SetTickSource(FakeTick);
    // Starts 0x1000 ticks before the 32-bit counter wraps. Unsigned subtraction still gives the
    // true distance: 4096 + 2560 + 2000 = 8656 ms, or 8 whole seconds.
    g_tick = 0xFFFFF000u;
    ElapseTick watch;
    g_tick = 0x00000A00u + 2000;
    EXPECT_EQ(watch.ElapsedMs(), 0x1000u + 0xA00u + 2000);
    EXPECT_EQ(watch.ElapsedSec(), (0x1000u + 0xA00u + 2000) / 1000);
    EXPECT_EQ(watch.Restart(), 1);
    EXPECT_EQ(watch.ElapsedMs(), 0u);
    // Takes the fake away so that later tests in this process do not read a frozen tick.
    SetTickSource(nullptr);
}

TEST(SysInfo, ProgramLookupOrder)
{
    // Must come before the overrides below, which use its path; it also points the Windows folder
    // to Win.
    TempEnv env;
    EnvOverride pf("QUELT_PROGRAM_FILES", env.Sys() + "/pf");
    EnvOverride sys("QUELT_SYSTEM_FOLDER", env.Sys() + "/bin");
    // Each name lies where it tells which folder answered: tool.exe in pf and Win, winonly.exe in
    // Win and bin, sysonly.exe in bin alone.
    ASSERT_EQ(0, RunSh("cd \"$0\" && mkdir pf bin && touch pf/tool.exe Win/tool.exe Win/winonly.exe bin/winonly.exe "
                       "bin/conv bin/sysonly.exe pf/x.txt bin/y.txt",
                       {env.Sys()}));
    // The order is pf, Win, bin. An existing full path is kept, while a missing one is looked up
    // by its last segment, in the spelling asked for. y.txt lies in bin but is not found there,
    // unlike the .exe names. A name without a hit comes back unchanged.
    const struct {
        std::wstring name;
        std::wstring found;
    } cases[] = {
        {L"tool.exe", env.Wide("/pf/tool.exe")},
        {env.Wide("/Win/tool.exe"), env.Wide("/Win/tool.exe")},
        {L"winonly.exe", env.Wide("/Win/winonly.exe")},
        {L"C:\\somewhere\\sysonly.EXE", env.Wide("/bin/sysonly.EXE")},
        // A bare word or an address's last segment is no program name.
        {L"conv", L"conv"},
        {L"https://host/KAVO/conv", L"https://host/KAVO/conv"},
        {L"https://host/KAVO/winonly.exe", L"https://host/KAVO/winonly.exe"},
        {L"x.txt", env.Wide("/pf/x.txt")},
        {L"y.txt", L"y.txt"},
        {L"missing.exe", L"missing.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindProgramPath(c.name), c.found) << c.name;
}

TEST(SysInfo, VersionTextsOfTheProgramOnly)
{
    FVersion self(GetModuleFileNameW().c_str());
    EXPECT_EQ(self.GetOriginalFilename(), L"quelt");
    EXPECT_EQ(self.GetProductName(), L"Quelt");
    EXPECT_EQ(self.GetFileVersion(), L"1.0.0");
    // Asking for a text the program does not have writes a line to stderr, so the capture must
    // start before the query.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(self.GetComments().IsEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "::VerQueryValue ...   Comments\n");

    TempEnv env;
    // An empty file has no version data, so every text read from it is empty.
    RunSh("touch \"$0/other.exe\"", {env.Sys()});
    testing::internal::CaptureStderr();
    FVersion other(env.Wide("/other.exe").c_str());
    EXPECT_TRUE(other.GetOriginalFilename().IsEmpty());
    EXPECT_TRUE(other.GetProductName().IsEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("::GetFileVersionInfoSize ... 0\n", 0), 0u);
    EXPECT_TRUE(GetOriginalFilename(env.Wide("/missing.exe").c_str()).IsEmpty());
}
