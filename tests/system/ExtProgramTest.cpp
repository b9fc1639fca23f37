#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ConsoleCtrl.h"
#include "platform/NamedMutex.h"
#include "platform/SysTime.h"
#include "system/ExtProgram.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/ToolPreferences.h"
#include "tests/common/FakePrograms.h"
#include "tests/system/SettingsFixture.h"

namespace {

std::atomic<int> g_archivePolls{0};

// The layer's sleep, which still sleeps, counting the archive wait's polls.
void CountArchivePolls(DWORD ms)
{
    if (ms == kArchivePollMs)
        ++g_archivePolls;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Counts the archive wait's polls while it lives.
class ArchivePollCount {
public:
    ArchivePollCount()
    {
        g_archivePolls = 0;
        SetSleepWaiter(CountArchivePolls);
    }
    ~ArchivePollCount() { SetSleepWaiter(nullptr); }
    ArchivePollCount(const ArchivePollCount&) = delete;
    ArchivePollCount& operator=(const ArchivePollCount&) = delete;
    // The polls since the last call.
    int Take() { return g_archivePolls.exchange(0); }
};

struct StateCase {
    int from;
    bool (*op)();
    int to;
    const char* text;
};

} // namespace

TEST(JobState, TransitionsWriteTheirTexts)
{
    const auto setState = [](int s) {
        Set_finish();
        if (s == kJobRunning)
            Set_start();
        if (s == kJobStopRequested) {
            Set_start();
            Req_stop();
        }
    };
    const StateCase cases[] = {
        {kJobIdle, Set_start, kJobRunning, ""},
        {kJobRunning, Set_start, kJobRunning, "Set_start  ... cannot start\n"},
        {kJobIdle, Set_finish, kJobIdle, "Set_finish  ... Idle ??    \n"},
        {kJobRunning, Set_finish, kJobIdle, ""},
        {kJobIdle, Req_stop, kJobStopRequested, "Req_stop    ... Idle ??    \n"},
        {kJobRunning, Req_stop, kJobStopRequested, ""},
    };
    for (const auto& c : cases) {
        setState(c.from);
        testing::internal::CaptureStderr();
        c.op();
        EXPECT_EQ(c.text, testing::internal::GetCapturedStderr()) << c.from << " -> " << c.to;
        EXPECT_EQ(c.to == kJobIdle, IsIdle());
        EXPECT_EQ(c.to == kJobStopRequested, IsStopRequested());
    }
    Set_finish();
}

namespace {

std::atomic<bool> g_markerArmed{false};
std::atomic<bool> g_markerSeen{false};

// Registered after the program's handlers, so called before them: while armed
// it takes the event itself and notes it. Events are handled one at a time,
// so an event taken here was raised after the ones before it were handled.
BOOL MarkerHandler(DWORD)
{
    if (!g_markerArmed)
        return FALSE;
    g_markerSeen = true;
    return TRUE;
}

} // namespace

// Ctrl+C while a job runs: the job is asked to stop, the handler waits for
// it, and the process goes on.
TEST(JobState, CtrlCStopsTheJobAndTheProcessGoesOn)
{
    ASSERT_TRUE(InstallCtrlHandler());
    testing::internal::CaptureStderr();
    {
        // The first job may add the program's handler once more.
        AP_state job;
        ASSERT_TRUE(SetConsoleCtrlHandler(MarkerHandler, TRUE));
        ASSERT_TRUE(RaiseConsoleCtrlEvent(CTRL_C_EVENT));
        bool stopped = false;
        for (int i = 0; i < 1200 && !stopped; ++i) {
            stopped = job.IsStopRequested();
            Sleep(50);
        }
        EXPECT_TRUE(stopped);
    }
    // The handler has returned (after its own pause) once a second event
    // reaches the marker.
    g_markerArmed = true;
    ASSERT_TRUE(RaiseConsoleCtrlEvent(CTRL_C_EVENT));
    for (int i = 0; i < 1200 && !g_markerSeen; ++i)
        Sleep(50);
    SetConsoleCtrlHandler(MarkerHandler, FALSE);
    EXPECT_TRUE(g_markerSeen);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("\tCTRL_C_EVENT\t")) << err;
    EXPECT_TRUE(IsIdle());
}

TEST(JobState, HandlerAnswersByEvent)
{
    // With the job idle the handler returns after its pause.
    const struct {
        DWORD event;
        const char* name;
        BOOL handled;
    } cases[] = {{CTRL_C_EVENT, "\tCTRL_C_EVENT\t", TRUE},
                 {CTRL_BREAK_EVENT, "\tCTRL_BREAK_EVENT\t", TRUE},
                 {CTRL_CLOSE_EVENT, "\tCTRL_CLOSE_EVENT\t", FALSE},
                 {CTRL_LOGOFF_EVENT, "\tCTRL_LOGOFF_EVENT\t", FALSE},
                 {CTRL_SHUTDOWN_EVENT, "\tCTRL_SHUTDOWN_EVENT\t", FALSE},
                 {77, "\tCTRL_???_EVENT\t", TRUE}};
    for (const auto& c : cases) {
        Set_start();
        // The job ends once asked to, after the handler looked at it.
        std::thread finisher([] {
            for (int i = 0; i < 1200 && !IsStopRequested(); ++i)
                Sleep(50);
            Set_finish();
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.handled, CtrlHandler(c.event)) << c.name;
        finisher.join();
        EXPECT_EQ(c.name, testing::internal::GetCapturedStderr());
    }
}

// The child of the ending-event tests: a job that finishes when asked to
// stop (or, with QUELT_JOB_STUCK, never), with marker files for the parent.
TEST(JobStateChild, WaitsForAnEvent)
{
    const char* dir = std::getenv("QUELT_JOB_DIR");
    if (!dir)
        return;
    const bool stuck = std::getenv("QUELT_JOB_STUCK") != nullptr;
    AP_state job;
    WriteSysFile(std::string(dir) + "/ready", "1");
    for (int i = 0; i < 600; ++i) {
        if (!stuck && job.IsStopRequested()) {
            WriteSysFile(std::string(dir) + "/stopped", "1");
            break;
        }
        Sleep(50);
    }
    Set_finish();
    Sleep(30000);
}

class JobEndingEvent : public testing::TestWithParam<DWORD> {};

// SIGTERM and SIGHUP end the program after the job ended, or after at most
// 10 s when it does not (never after hours).
TEST_P(JobEndingEvent, EndsTheProgramAfterTheJob)
{
    for (bool stuck : {false, true}) {
        ScratchFolder dir;
        ChildProcess child;
        std::vector<std::wstring> env{L"QUELT_JOB_DIR=" + Utf8ToWide(dir.Path())};
        if (stuck)
            env.push_back(L"QUELT_JOB_STUCK=1");
        ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=JobStateChild.WaitsForAnEvent"}, env));
        for (int i = 0; i < 400 && ReadSysFile(dir.Path() + "/ready").empty(); ++i)
            Sleep(50);
        ASSERT_TRUE(child.SendCtrlEvent(GetParam()));
        int code = -1;
        ASSERT_TRUE(child.Wait(40000, &code)) << "stuck " << stuck;
        EXPECT_EQ(128 + SignalOfCtrlEvent(GetParam()), code);
        EXPECT_EQ(stuck ? "" : "1", ReadSysFile(dir.Path() + "/stopped"));
    }
}

INSTANTIATE_TEST_SUITE_P(Events, JobEndingEvent, testing::Values(CTRL_CLOSE_EVENT, CTRL_SHUTDOWN_EVENT));

TEST(ExtProgram, MutexNameOfPath)
{
    EXPECT_EQ(L"c:/work/a b/x.zip", MutexNameOfPath(L"C:\\Work\\\\A B/x.ZIP"));
    EXPECT_EQ(L"home/u/a.obj", MutexNameOfPath(L"\\home\\u\\a.obj"));
    EXPECT_EQ(L"", MutexNameOfPath(L"\\/"));
}

TEST(ExtProgram, MutexProbeSeesHoldersOfOtherProcesses)
{
    EXPECT_FALSE(W_mutex(L"probe-free-name").AlreadyExisted());
    CMutex held(L"probe-held-name");
    EXPECT_TRUE(W_mutex(L"probe-held-name").AlreadyExisted());
}

class ExtProgramTest : public SettingsFixture {
protected:
    FakePrograms m_fakes;

    void TearDown() override
    {
        ResetPreferenceReadMode();
        SettingsFixture::TearDown();
    }
    // Points "path_system" at the folder.
    void SetSystemPath(const std::wstring& folder)
    {
        ASSERT_TRUE(CreateFolders(GetFolder(GetPrefFilePath())));
        ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\nis_GPPS=0\r\npath_system=" + folder + L"\r\n"));
        ResetPreferenceReadMode();
    }
    static std::wstring FakeArchiveFolder() { return FromSysPath(QUELT_TEST_BIN_DIR "/fake_archive"); }
};

TEST_F(ExtProgramTest, BatPathOfNamesByTheCommandLine)
{
    const std::wstring folder = AddLastSep(GetToolTempSubDated(L"cmd_bat"), L'\\');
    EXPECT_EQ(folder + L"where_a.exe_c_t_x.chk.bat", BatPathOf(L"where a.exe > c:\\t\\x.chk"));
    EXPECT_EQ(folder + L"_q__r__.bat", BatPathOf(L"\"q\" //r\\\""));
    const std::wstring longLine(80, L'x');
    const std::wstring path = BatPathOf(longLine + L" tail");
    EXPECT_EQ(folder + std::wstring(50, L'x') + L".bat", path);
}

TEST_F(ExtProgramTest, WhichSearchesPathInProcess)
{
    m_fakes.Add("convert");
    const std::wstring fake = m_fakes.Dir().WidePath("/convert");
    EXPECT_EQ(fake, get_which(L"convert"));
    EXPECT_EQ(fake, get_which(L"  convert.exe \t"));
    EXPECT_EQ(fake, get_which(L"\\no\\such\\folder\\convert"));
    EXPECT_EQ(L"", get_which(L"no-such-program-here"));
    EXPECT_EQ(L"", get_which(L"   "));
    // A full path that exists is taken as it is, executable or not.
    const std::wstring plain = m_env.Wide("/docs/plain.txt");
    WriteBytes(plain, "x");
    EXPECT_EQ(plain, get_which(plain));
    // Nothing of "where" is left behind.
    EXPECT_FALSE(FileExistsW(GetDatedWorkFolder() + L"convert.chk"));
}

TEST_F(ExtProgramTest, ConvertGetsAbsolutePathsAsArguments)
{
    m_fakes.Add("convert");
    // A name that a command interpreter or the converter would read as
    // commands, an option or a format prefix.
    const std::wstring source = m_env.Wide("/docs/-x\" & rm x; $(id) png:a.png");
    WriteBytes(source, "img");
    const std::string sysSource = ToSysPath(source);
    ASSERT_TRUE(ConvertImage(source, m_env.Wide("/docs/out.png")));
    EXPECT_EQ(sysSource + "\n" + m_env.Sys() + "/docs/out.png\n", m_fakes.Args("convert"));

    const std::wstring bmp = ConvertImageToBmp(source, 300);
    EXPECT_EQ(GetDatedWorkFolder() + GetFileName(source) + L".bmp", bmp);
    EXPECT_EQ(sysSource + "\n-resize\n300x\n-depth\n32\n-alpha\nset\n" + ToSysPath(bmp) + "\n",
              m_fakes.Args("convert"));
    ConvertImageToBmp(source, 0);
    EXPECT_EQ(std::string::npos, m_fakes.Args("convert").find("-resize"));
}

TEST_F(ExtProgramTest, ConvertIsNotRunWhenMissing)
{
    EnvOverride path("PATH", m_env.Sys() + "/nowhere");
    const std::wstring bmp = ConvertImageToBmp(m_env.Wide("/docs/a.png"), 10);
    EXPECT_FALSE(bmp.empty());
    EXPECT_FALSE(FileExistsW(bmp));
    EXPECT_TRUE(ConvertImage(L"\\a", L"\\b"));
}

TEST_F(ExtProgramTest, ArchiveProgramWritesItsTarget)
{
    SetSystemPath(FakeArchiveFolder());
    EXPECT_EQ(FakeArchiveFolder() + L"\\eZIP.exe", FindArchiveProgram());
    const std::wstring source = m_env.Wide("/docs/a b.txt");
    const std::wstring target = m_env.Wide("/docs/a b.zip");
    WriteBytes(source, "data");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RunArchiveProgram(L"a", source, target));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("a:data", ReadBytes(target));
    EXPECT_NE(std::string::npos, err.find("\ta  \"")) << err;
    EXPECT_TRUE(IsIdle());
}

TEST_F(ExtProgramTest, ArchiveSourceInUseStartsNothing)
{
    SetSystemPath(FakeArchiveFolder());
    const std::wstring source = m_env.Wide("/docs/busy.txt");
    WriteBytes(source, "data");
    CMutex busy(MutexNameOfPath(source));
    // Every start is logged before the program runs.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunArchiveProgram(L"a", source, m_env.Wide("/docs/busy.zip")));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string::npos, err.find("eZIP.exe")) << err;
    EXPECT_FALSE(FileExistsW(m_env.Wide("/docs/busy.zip")));
}

// A start that fails, and a program that exits without a target, end the
// wait at once instead of after its 1000 polls.
TEST_F(ExtProgramTest, ArchiveFailuresAreKnownAtOnce)
{
    const std::wstring source = m_env.Wide("/docs/s.txt");
    WriteBytes(source, "data");
    const std::wstring broken = m_env.Wide("/docs/bin");
    ASSERT_TRUE(CreateFolders(broken));
    WriteBytes(broken + L"\\eZIP.exe", "not a program");
    SetSystemPath(broken);
    ArchivePollCount polls;
    EXPECT_FALSE(RunArchiveProgram(L"a", source, m_env.Wide("/docs/s.zip")));
    EXPECT_LT(polls.Take(), kArchivePolls);

    SetSystemPath(FakeArchiveFolder());
    EnvOverride mode("QUELT_FAKE_ARCHIVE_MODE", "fail");
    EXPECT_FALSE(RunArchiveProgram(L"a", source, m_env.Wide("/docs/s.zip")));
    EXPECT_LT(polls.Take(), kArchivePolls);
    EXPECT_TRUE(IsIdle());

    SetSystemPath(m_env.Wide("/docs/none"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunArchiveProgram(L"a", source, m_env.Wide("/docs/s.zip")));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("not found ... eZIP.exe\n"));
}

// A stop request ends the wait once the program has freed its mutex, and
// the program is ended with it.
TEST_F(ExtProgramTest, ArchiveStopEndsTheProgram)
{
    SetSystemPath(FakeArchiveFolder());
    EnvOverride mode("QUELT_FAKE_ARCHIVE_MODE", "hang");
    const std::wstring source = m_env.Wide("/docs/h.txt");
    const std::wstring target = m_env.Wide("/docs/h.zip");
    WriteBytes(source, "data");
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && !FileExistsW(target + L".released"))
            Sleep(50);
        Req_stop();
    });
    ArchivePollCount polls;
    EXPECT_FALSE(RunArchiveProgram(L"a", source, target));
    done = true;
    stopper.join();
    EXPECT_LT(polls.Take(), kArchivePolls);
    EXPECT_FALSE(W_mutex(L"fake-archive-alive").AlreadyExisted());
    EXPECT_TRUE(IsIdle());
}
