/*
 * Checks the program's log and the code that writes to it: plain log lines, message boxes, the
 * named mutex and the settings store. Tests on the fixture work in a scratch folder, with the
 * documents, temp and time zone variables redirected and a clock that returns g_now, so the path
 * and text of a log are known beforehand. A test writes through the log functions, then LogLines
 * reads the hour's file back, checks mark and header, and hands over the remaining lines for
 * comparison with what Line builds. The purge is tested in a second process, because it hangs on a
 * run's first write and on its exit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/SpecialFolders.h"
#include "platform/UtfBytes.h"
#include "platform/Wnd.h"
#include "system/LogMessage.h"
#include "system/MutexS.h"
#include "system/Files.h"
#include "system/RegAccess.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "tests/common/Scratch.h"

namespace {

constexpr int64_t k0905 = 1710407107; // 2024-03-14 09:05:07 UTC
constexpr int64_t k1000 = 1710410400; // 2024-03-14 10:00:00 UTC

// The time the log sees, in seconds since 1970. SetUp puts it back to k0905, since a test may move
// it on to reach another hour's file.
int64_t g_now = k0905;
int64_t FixedClock()
{
    return g_now;
}

const std::wstring kProgram = L"test_system";
constexpr const char* kPurgeChildVar = "QUELT_LOG_PURGE_CHILD";

// Reads the time zone again when it leaves its scope.
struct TzReset {
    // In the fixture this member is declared before m_tz and so destroyed after it; tzset then
    // reads the TZ that is in force once the override has ended.
    ~TzReset() { tzset(); }
};

// The log of a scratch common documents folder, in UTC, at a fixed time.
class LogMessageTest : public testing::Test {
protected:
    // Comes first because the overrides below build their values from its path, and members are
    // constructed in the order they are declared.
    ScratchFolder m_scratch;
    EnvOverride m_docs{"QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/docs"};
    EnvOverride m_tmp{"TMP", m_scratch.Path()};
    TzReset m_tzReset;
    EnvOverride m_tz{"TZ", "UTC"};

    void SetUp() override
    {
        // The TZ override was set while the fixture was constructed, so the C library has to read
        // it now; otherwise the stamps and the hour in the file name could follow the machine's
        // own zone.
        tzset();
        g_now = k0905;
        SetLogClock(FixedClock);
    }
    // Takes FixedClock out of the log again, so that tests outside this fixture do not inherit a
    // standing clock.
    void TearDown() override { SetLogClock(nullptr); }

    // A plain file (no folder can be made below it).
    std::string PlainFile(const char* name) const
    {
        const std::string path = m_scratch.Path() + "/" + name;
        // The path arrives in the shell as $0, and the quoted redirection creates the file empty,
        // or empties one that is there, whatever characters the path holds.
        RunSh(": > \"$0\"", {path});
        return path;
    }

    // The stem is month, day, underscore and hour: 09:05:07 on 14 March gives 0314_09, and ten
    // o'clock that day gives 0314_10.
    std::string LogPath(const char* stem = "0314_09") const
    {
        return m_scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/" + stem + ".txt";
    }
    // The file after its byte-order mark, which must be there exactly once.
    std::wstring ReadLog(const char* stem = "0314_09") const
    {
        const std::string bytes = ReadSysFile(LogPath(stem));
        EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
        const std::wstring text = Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
        // The first two bytes were cut off before decoding, so a mark found here would be a second
        // one, written by a later append.
        EXPECT_EQ(std::wstring::npos, text.find(L'\xFEFF'));
        return text;
    }
    // The log's lines (CR LF cut off) after its one header line.
    std::vector<std::wstring> LogLines(const char* stem = "0314_09", const wchar_t* time = L"2024/03/14 09:05:07") const
    {
        // Splits the text at CR LF, compares the first line with the header expected for this
        // user, temp folder, current folder and program, and returns the rest. Callers pass the
        // stamp of the header as time when the file was not begun at 09:05:07.
        std::vector<std::wstring> lines;
        const std::wstring text = ReadLog(stem);
        for (size_t pos = 0; pos < text.size();) {
            const size_t end = text.find(L"\r\n", pos);
            EXPECT_NE(std::wstring::npos, end) << "unterminated line";
            // Without this exit, npos + 2 would wrap round to 1 and the loop would start over near
            // the beginning of the text.
            if (end == std::wstring::npos)
                break;
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        const std::wstring header = std::wstring(time) + L"\t" + UserName() + L"\t\t" + GetTempFolder() + L"\t\t"
            + GetCurrentFolder() + L"\t\t" + GetModulePathW() + L"\t\t";
        EXPECT_FALSE(lines.empty());
        // The EXPECT above records the failure but carries on, and front() on an empty vector is
        // undefined. An ASSERT cannot be used here, as the function returns a value.
        if (lines.empty())
            return lines;
        EXPECT_EQ(header, lines.front());
        lines.erase(lines.begin());
        return lines;
    }
    // The expected form of an entry: time stamp, program name and text, parted by tabs. The text
    // must be given as it stands in the file, with line breaks already turned into tabs.
    static std::wstring Line(const std::wstring& text, const wchar_t* time = L"2024/03/14 09:05:07")
    {
        return std::wstring(time) + L"\t" + kProgram + L"\t" + text;
    }
};

// A presenter that answers what it is told and records what it was shown.
class FakePresenter : public MessageBoxPresenter {
public:
    // The test sets this before a box is shown; Show returns it unchanged, even when it is no
    // button's number. The other fields keep the arguments of the latest call, so an earlier box
    // is overwritten.
    int answer = 0;
    std::wstring text;
    UINT type = 0, helpId = 0;
    int Show(CWnd*, const std::wstring& t, UINT ty, UINT help) override
    {
        text = t;
        type = ty;
        helpId = help;
        return answer;
    }
};

} // namespace

TEST_F(LogMessageTest, LinesOfAnHourShareOneFileWithOneMark)
{
    // Each CR and each LF becomes a tab of its own, so CR LF gives two: "a\r\nb" is logged as
    // "a\t\tb" and "x\ry\nz" as "x\ty\tz". An entry therefore stays on one line of the file.
    EXPECT_TRUE(LogLine(L"a\r\nb"));
    EXPECT_TRUE(LogMessage(L""));
    EXPECT_TRUE(WriteLogLine(L"x\ry\nz"));
    // The hour is part of the file name, so this write begins a second file, with a mark and
    // header of its own.
    g_now = k1000;
    EXPECT_TRUE(LogMessage(L"next hour"));

    EXPECT_EQ((std::vector<std::wstring>{Line(L"a\t\tb"), Line(L""), Line(L"x\ty\tz")}), LogLines());
    EXPECT_EQ(std::vector<std::wstring>{Line(L"next hour", L"2024/03/14 10:00:00")},
              LogLines("0314_10", L"2024/03/14 10:00:00"));
    // Mode 600: the owner may read and write the log, and nobody else has access.
    EXPECT_EQ(0, RunSh("test \"$(stat -c %a \"$0\")\" = 600", {LogPath()}));
}

// Several lines under one hold: in order, each with its own time stamp.
TEST_F(LogMessageTest, SeveralLinesInOrderEachWithItsStamp)
{
    // Static so that the lambda can use it without a capture; a lambda with captures would not
    // convert to a plain function pointer. It is assigned separately because a static's
    // initialiser runs once per process, also when the test is repeated.
    static int64_t tick;
    tick = k0905;
    SetLogClock([] { return tick++; });
    // The clock moves on by one at every reading: the lines take 07, 08 and 09, one reading falls
    // between, and the header gets 11.
    EXPECT_TRUE(LogMessages({L"a", L"b\r\nc", L""}));
    // An empty list counts as success and adds no line to the file.
    EXPECT_TRUE(LogMessages({}));
    // The header, written first, is stamped after the lines were made.
    EXPECT_EQ((std::vector<std::wstring>{Line(L"a", L"2024/03/14 09:05:07"), Line(L"b\t\tc", L"2024/03/14 09:05:08"),
                                         Line(L"", L"2024/03/14 09:05:09")}),
              LogLines("0314_09", L"2024/03/14 09:05:11"));
}

TEST_F(LogMessageTest, AnEmptyFileGetsTheMarkAgain)
{
    // The file exists but has no bytes. Mark and header must hang on the file being empty, not on
    // its being new, or LogLines would fail here.
    RunSh("mkdir -p \"$(dirname \"$0\")\" && : > \"$0\"", {LogPath()});
    EXPECT_TRUE(LogMessage(L"one"));
    EXPECT_EQ(std::vector<std::wstring>{Line(L"one")}, LogLines());
}

TEST_F(LogMessageTest, ALinkOrAnUncreatableFolderLosesTheLineQuietly)
{
    // A symbolic link in the file's place is never followed.
    const std::string target = m_scratch.Path() + "/target";
    RunSh("mkdir -p \"$(dirname \"$0\")\" && : > \"$1\" && ln -s \"$1\" \"$0\"", {LogPath(), target});
    EXPECT_FALSE(LogMessage(L"secret"));
    EXPECT_FALSE(WriteLogLine(L"secret"));
    // LogLine answers true although the line is lost, where LogMessage and WriteLogLine answer
    // false; its result cannot be used to learn whether anything was written.
    EXPECT_TRUE(LogLine(L"secret"));
    EXPECT_EQ("", ReadSysFile(target));

    // The common documents folder is a file: no folder can be made below it.
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", target);
    EXPECT_FALSE(LogMessage(L"lost"));
    EXPECT_TRUE(LogLine(L"lost"));
    EXPECT_EQ("", ReadSysFile(target));
}

TEST_F(LogMessageTest, NoLogLandsInTheCurrentFolderWhenCommonDocumentsIsUnknown)
{
    const std::wstring before = GetCurrentDirectoryW();
    // With the scratch folder as current folder, a log path that had lost its root would show up
    // as a Temp folder below it, which the last check looks for.
    ASSERT_TRUE(SetCurrentDirectoryW(m_scratch.WidePath()));
    {
        // A name with a backslash cannot be a program path: no folder.
        EnvOverride docs("QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/a\\b");
        EXPECT_FALSE(LogMessage(L"nowhere"));
        EXPECT_TRUE(LogLine(L"nowhere"));
    }
    // The current folder belongs to the whole process, so it is put back before the following
    // tests run.
    SetCurrentDirectoryW(before);
    EXPECT_NE(0, RunSh("test -e \"$0\"/Temp", {m_scratch.Path()}));
}

TEST_F(LogMessageTest, ManyThreadsLoseAndMixNoLine)
{
    constexpr int kLines = 2000;
    // The long tail of dots makes a torn or mixed line visible: each line must begin with the
    // stamp and program name and end in all 200 dots.
    const std::wstring padding(200, L'.');
#pragma omp parallel for num_threads(8) schedule(static)
    for (int i = 0; i < kLines; ++i) {
        const std::wstring text = std::to_wstring(i) + padding;
        // LogLine takes no mutex: the file itself keeps the writers apart.
        i % 4 ? LogMessage(text.c_str()) : LogLine(text.c_str());
    }
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_EQ(size_t(kLines), lines.size());
    std::set<std::wstring> seen;
    for (const auto& line : lines) {
        const std::wstring prefix = Line(L"");
        ASSERT_EQ(prefix, line.substr(0, prefix.size()));
        const std::wstring text = line.substr(prefix.size());
        ASSERT_EQ(padding, text.substr(text.size() - padding.size()));
        seen.insert(text);
    }
    // 2000 lines with 2000 different texts mean that no line was lost and none was written twice;
    // the count alone would not tell the two apart.
    EXPECT_EQ(size_t(kLines), seen.size());
}

TEST_F(LogMessageTest, MessageBoxesWithoutAWindowAnswerTheDefaultAndAreLogged)
{
    // An entry has four padded columns: icon, button set, default button and the answer in
    // brackets. Values without a name have their own forms: icon bits 0x50 give "----", button set
    // 6 gives sixteen blanks and OK, and a fourth default button on a three-button box gives "(1)"
    // and the first button's answer.
    struct Case {
        UINT type;
        int answer;
        std::wstring entry;
    } cases[] = {
        {MB_OK, IDOK, L"---- OK              Button1  [OK]    \t"},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO, L"(?)  Yes No          Button2  [No]    \t"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4 | MB_ICONSTOP, IDABORT, L"Stop AbortRetryInore Non  (1) [Abort] \t"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, IDCANCEL, L"(!)  Yes No Cancel   Button3  [CANCEL]\t"},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION, IDCANCEL, L"(i)  OK Cancel       Button2  [CANCEL]\t"},
        {MB_RETRYCANCEL | 0x50, IDRETRY, L"---- Retry Cancel    Button1  [Retry] \t"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE, L"---- AbortRetryInore Button3  [Innore]\t"},
        {6, IDOK, L"---- " + std::wstring(16, L' ') + L"Button1  [OK]    \t"},
    };
    std::vector<std::wstring> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer, LogMessageBox(L"Save?\nReally", c.type)) << c.type;
        // The message follows the columns between double tabs, and its line feed has become a
        // single tab.
        expected.push_back(Line(c.entry + L"\t\tSave?\tReally\t\t"));
    }
    EXPECT_EQ(expected, LogLines());
}

TEST_F(LogMessageTest, WithoutAWindowTheDefaultButtonAnswers)
{
    // Rows: button bits 0 to 5, then 6 to 15; columns: MB_DEFBUTTON1, 2, 3,
    // any other default bits.
    const int table[7][4] = {
        {IDOK, IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDOK, IDOK},
        {IDABORT, IDRETRY, IDIGNORE, IDABORT},
        {IDYES, IDNO, IDCANCEL, IDYES},
        {IDYES, IDNO, IDYES, IDYES},
        {IDRETRY, IDCANCEL, IDRETRY, IDRETRY},
        {IDOK, IDOK, IDOK, IDOK},
    };
    // The last two entries share the table's fourth column through the min below, as button sets 6
    // to 15 share its last row. For example MB_YESNO with MB_DEFBUTTON3 reads table[4][2], IDYES:
    // a box of two buttons has no third, so the first answers.
    const UINT defaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3, MB_DEFBUTTON4, MB_DEFMASK};
    for (UINT buttons = 0; buttons < 16; ++buttons)
        for (size_t d = 0; d < std::size(defaults); ++d) {
            const UINT type = buttons | defaults[d];
            EXPECT_EQ(table[std::min(buttons, 6u)][std::min<size_t>(d, 3)], LogMessageBox(L"", type))
                << std::hex << type;
        }
}

TEST_F(LogMessageTest, AShownBoxLogsWhatItAnswered)
{
    FakePresenter presenter;
    // 42 is no button's number. The caller gets it back unchanged, while the log writes "Bug..."
    // in place of a button name.
    presenter.answer = 42;
    CWnd window; // no window behind it
    SetMessageBoxPresenter(&presenter);
    // It takes both a presenter and a main window on this thread for the box to be shown rather
    // than answered by its default.
    SetThreadMainWnd(&window);
    EXPECT_EQ(42, LogMessageBox(L"odd", MB_YESNO, 77));
    // The default is the second button, No, yet Yes is returned and logged: once a box is shown,
    // the presenter's answer counts.
    presenter.answer = IDYES;
    EXPECT_EQ(IDYES, LogMessageBox(L"fine", MB_YESNO | MB_DEFBUTTON2, 0));
    // Both pointers lead to locals of this test and are taken back before those go out of scope.
    SetThreadMainWnd(nullptr);
    SetMessageBoxPresenter(nullptr);

    EXPECT_EQ(L"fine", presenter.text);
    EXPECT_EQ(MB_YESNO | MB_DEFBUTTON2, presenter.type);
    EXPECT_EQ((std::vector<std::wstring>{Line(L"---- Yes No          Button1  Bug...  \t\t\todd\t\t"),
                                         Line(L"---- Yes No          Button2  [Yes]   \t\t\tfine\t\t")}),
              LogLines());
}

TEST_F(LogMessageTest, TheFlagTellsWhetherTheLockWasTaken)
{
    _MutexS_ held(L"::LogTest");
    ASSERT_TRUE(held.Lock(0xFFFFFFFF));
    // The rival runs on a thread of its own with its own object of the same name. It gives up
    // after 20 ms, and its failed Lock must leave IsLocked false and Unlock without anything to
    // release.
    auto other = std::async(std::launch::async, [] {
        _MutexS_ mutex(L"::LogTest");
        const bool got = mutex.Lock(20);
        return std::make_pair(got, mutex.IsLocked() || mutex.Unlock());
    });
    EXPECT_EQ(std::make_pair(false, false), other.get());
    EXPECT_TRUE(held.IsLocked());
    EXPECT_TRUE(held.Unlock());
    EXPECT_FALSE(held.IsLocked());
    // A second Unlock has no hold left to give up and reports false.
    EXPECT_FALSE(held.Unlock());

    // A mutex whose lock files cannot be made is never locked.
    EnvOverride tmp("TMP", PlainFile("plain"));
    _MutexS_ broken(L"::Broken");
    EXPECT_FALSE(broken.Lock(0xFFFFFFFF));
    EXPECT_FALSE(broken.IsLocked());
}

TEST_F(LogMessageTest, LogMessageKeepsAHoldOfItsCallerAndWritesWithoutItsMutex)
{
    _MutexS_ outer(L"::LogMessage");
    ASSERT_TRUE(outer.Lock(0xFFFFFFFF));
    EXPECT_TRUE(LogMessage(L"inside"));
    // LogMessage has just run on the thread that holds this name. Another thread's Lock(0), which
    // does not wait, must still fail, which shows that the call did not release its caller's hold.
    EXPECT_FALSE(std::async(std::launch::async, [] { return _MutexS_(L"::LogMessage").Lock(0); }).get());
    EXPECT_TRUE(outer.Unlock());

    {
        // Its mutex cannot be made: the line is written all the same.
        EnvOverride tmp("TMP", PlainFile("plain"));
        EXPECT_TRUE(LogMessage(L"unlocked"));
    }
    EXPECT_EQ((std::vector<std::wstring>{Line(L"inside"), Line(L"unlocked")}), LogLines());
}

TEST_F(LogMessageTest, ACorruptSettingsStoreIsReportedInTheLog)
{
    EnvOverride config("XDG_CONFIG_HOME", m_scratch.Path() + "/config");
    RunSh("mkdir -p \"$0\"/GorvaIT && echo 'garbage' > \"$0\"/GorvaIT/registry.reg", {m_scratch.Path() + "/config"});
    RegAccess reg;
    // An unreadable store does not fail the read: the caller gets the default it passed, 5 here
    // and 6 below, and the damage is reported on the side.
    EXPECT_EQ(5, reg.GetInt(HKEY_CURRENT_USER, L"Software\\X", L"v", 5));
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[0].find(L"registry.reg is corrupt (line 1"));

    // Without a log the line goes to standard error.
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", PlainFile("plain"));
    RunSh("echo 'garbage' > \"$0\"/GorvaIT/registry.reg", {m_scratch.Path() + "/config"});
    // Capturing starts just before the read and ends in the check, so the text searched comes from
    // this one call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(6, reg.GetInt(HKEY_CURRENT_USER, L"Software\\X", L"v", 6));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("registry.reg is corrupt"));
}

// Run by the purge test in a separate process: the first two writes of a run.
TEST(LogPurgeChild, Run)
{
    // The variable is set for the child process alone. In an ordinary run of all tests it is
    // absent and the test ends at once without touching any log.
    const char* dbgDump = std::getenv(kPurgeChildVar);
    if (!dbgDump)
        return;
    SetLogClock(FixedClock);
    EXPECT_TRUE(LogLine(L"first")); // the hour's file is a link: nothing is written
    // Made after the first write and dated well past the age limit. That it survives shows that
    // the list of files to delete was drawn up at the first write, not at exit.
    RunSh("touch -d '20 days ago' \"$0\"/late.txt", {dbgDump});
    EXPECT_TRUE(LogLine(L"second"));
}

TEST_F(LogMessageTest, TheFirstWriteOfARunQueuesOldWritableLogsForExit)
{
    const std::string dbgDump = m_scratch.Path() + "/docs/Temp/Temp/DbgDump";
    // Fills DbgDump and its WC folder alike with text files on either side of the age limit (11
    // and 9 days), an old read-only one and an old one with another extension. Ages count from the
    // system's clock, not from FixedClock. The hour's log is a link to a target that does not
    // exist, so a followed link would create it.
    ASSERT_EQ(0, RunSh("mkdir -p \"$0\"/WC && cd \"$0\" && for d in . WC; do"
                       " touch -d '11 days ago' $d/old.txt $d/old-ro.txt $d/old.dat &&"
                       " touch -d '9 days ago' $d/new.txt && chmod a-w $d/old-ro.txt || exit 1; done &&"
                       " ln -s \"$0\"/target WC/0314_09.txt",
                       {dbgDump}));
    // A separate process is needed because this one may have made its first log write long ago,
    // and because the deletions happen when a run ends.
    ChildProcess child;
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=LogPurgeChild.Run"},
                            {L"QUELT_LOG_PURGE_CHILD=" + std::wstring(dbgDump.begin(), dbgDump.end())}));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(0, code);

    // Both folders must have lost the old writable text file and nothing else; each kept file
    // differs from it in one respect: write permission, extension or age.
    for (const std::string& folder : {dbgDump, dbgDump + "/WC"}) {
        EXPECT_FALSE(SysFileExists(folder + "/old.txt")) << folder;
        for (const char* kept : {"/old-ro.txt", "/old.dat", "/new.txt"})
            EXPECT_TRUE(SysFileExists(folder + kept)) << folder << kept;
    }
    EXPECT_TRUE(SysFileExists(dbgDump + "/late.txt"));
    EXPECT_FALSE(SysFileExists(dbgDump + "/target"));
}
