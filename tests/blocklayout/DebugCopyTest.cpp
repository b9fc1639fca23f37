// Debug copies of a layout and the clearing of the work folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "blocklayout/BlockLay.h"
#include "blocklayout/DebugCopy.h"
#include "blocklayout/WorkFolders.h"
#include "draw2d/TitleCache.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "system/TextArchive.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/pattern/PatternFolders.h"
#include "tests/system/SettingsFixture.h"

namespace {

int64_t g_now = 1710407107; // 2024-03-14 09:05:07 UTC
int64_t Now() { return g_now; }

// Gives each test a clock that stands still and a copy counter of known value, so the expected
// file names can be written out in full.
class DebugCopyTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // A test may move g_now on, so it is set back here. With the counter at 0 the first copy
        // of a test ends in _01.
        g_now = 1710407107;
        SetWallClockSource(Now);
        SetDebugCopyCounter(0);
    }
    void TearDown() override
    {
        // The clock source is a plain function pointer. It is taken out again so that later tests
        // of this process do not run on the standing time.
        SetWallClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    // The date part is written out by hand and matches g_now; a test that moves the clock past
    // midnight needs another name.
    static std::wstring DatedFolder() { return MakeKAVOTmpPath(L"Debug") + L"\\20240314"; }
    static std::string Sys(const std::wstring& path) { return ToSysPath(path); }
    static std::string Listing(const std::wstring& folder)
    {
        // The folder arrives as $0, so blanks in its path do no harm. If cd fails, find does not
        // run, so a folder that does not exist and an empty one both list as "". The sort makes
        // the order independent of the file system.
        return RunShOutput("cd \"$0\" 2>/dev/null && find . -mindepth 1 | sort", {Sys(folder)});
    }
    static BlockLay SmallLayout()
    {
        BlockLay layout;
        layout.AddPart(layouttest::Part({{1, 2, 3}}));
        return layout;
    }
};

SYSTEMTIME At(int year, int month, int day, int hour, int minute)
{
    // Fields not named here stay zero; the expected names use just the date, hour and minute.
    SYSTEMTIME t{};
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    return t;
}

} // namespace

TEST(DebugCopyNames, FolderAndFileNames)
{
    struct Case {
        SYSTEMTIME t;
        int counter;
        const wchar_t* folder;
        // The file name takes the counter modulo 100 in two digits: 99 stays 99, while 100 gives
        // 00, the same name as counter 0.
        const wchar_t* file;
    } cases[] = {
        {At(2024, 3, 14, 9, 5), 1, L"20240314", L"0905_01.tvr"},
        {At(1999, 12, 31, 23, 59), 99, L"19991231", L"2359_99.tvr"},
        {At(2026, 1, 2, 0, 0), 0, L"20260102", L"0000_00.tvr"},
        {At(2026, 1, 2, 0, 0), 100, L"20260102", L"0000_00.tvr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.folder), DebugCopyFolderName(c.t));
        EXPECT_EQ(CString(c.file), DebugCopyFileName(c.t, c.counter));
    }
}

TEST_F(DebugCopyTest, CopiesAreNamedByTheClockAndTheCounterSkipsTakenNames)
{
    BlockLay layout = SmallLayout();
    // Argument 0 leaves the copy on disk. From counter 0 the two calls write 0905_01 and 0905_02.
    ASSERT_EQ(1, layout.DumpDebugFile(0));
    ASSERT_EQ(1, layout.DumpDebugFile(0));
    // A copy of this minute already there (another process, or a counter
    // that came round) is never replaced.
    RunSh("echo taken > \"$0/0905_03.tvr\"", {Sys(DatedFolder())});
    // The counter now points at 03, which the shell has just taken, so this copy must land on 04.
    ASSERT_EQ(1, layout.DumpDebugFile(0));
    EXPECT_EQ("./0905_01.tvr\n./0905_02.tvr\n./0905_03.tvr\n./0905_04.tvr\n", Listing(DatedFolder()));
    EXPECT_EQ("taken\n", ReadSysFile(Sys(DatedFolder() + L"\\0905_03.tvr")));

    // The next count is 100, which is written as 00. Moving the clock 60 seconds on gives the
    // prefix 0906, under which no name is taken yet.
    SetDebugCopyCounter(99);
    g_now += 60;
    ASSERT_EQ(1, layout.DumpDebugFile(0));
    EXPECT_NE(std::string::npos, Listing(DatedFolder()).find("./0906_00.tvr")) << "the counter wraps to 00";

    BlockLay reopened;
    // The copy has to be a complete layout file that opens again, not just a file of the right
    // name.
    ASSERT_EQ(1, reopened.Open((DatedFolder() + L"\\0905_01.tvr").c_str()));
    EXPECT_EQ(1, reopened.GetPartCount());
    EXPECT_EQ(1, layout.GetPartCount()) << "the layout itself is not changed";

    CStringArray noted;
    ASSERT_TRUE(LoadLinesFileCS(MakeCMF_OthFilesPath(), noted));
    // Counts the matches instead of stopping at the first, so a path noted twice would fail as
    // well as one left out.
    int found = 0;
    for (int i = 0; i < noted.GetSize(); ++i)
        found += noted[i] == CString((DatedFolder() + L"\\0905_02.tvr").c_str()) ? 1 : 0;
    EXPECT_EQ(1, found) << "noted for the preview cache";
}

TEST_F(DebugCopyTest, EveryNameOfTheMinuteTakenWritesNothing)
{
    // seq -w pads to two digits, so 0905_00 to 0905_99 are taken, every name the counter can form
    // in this minute. The folder is made here because no copy has been written yet.
    RunSh("mkdir -p \"$0\" && cd \"$0\" && for i in $(seq -w 0 99); do echo old > 0905_$i.tvr; done",
          {Sys(DatedFolder())});
    BlockLay layout = SmallLayout();
    // The search for a free name has to end after a full round and report 0, without writing over
    // an old copy.
    EXPECT_EQ(0, layout.DumpDebugFile(0));
    EXPECT_EQ("old\n", ReadSysFile(Sys(DatedFolder() + L"\\0905_01.tvr")));
}

TEST_F(DebugCopyTest, TheCopyNeitherAsksNorCarriesUserPatterns)
{
    PatternFolders folders;
    Env(KAVO_ProfileName()).WriteInt(L"BlockLay\\2006_08_16", L"UserNumber", 34);
    Env(KAVO_ProfileName()).WriteInt(L"BlockLay\\2006_08_16", L"AskSaveNewType", 1);
    // The settings were just written to the store; dropping the cache makes the next reader fetch
    // them from there.
    ResetProfileCache();
    folders.Make("/user/0012STEP.tvk", "step");
    BlockLay layout = SmallLayout();
    // The part now names the pattern in the user folder, which gives the dump something it could
    // ask about or copy.
    layout.GetPart(0)->SetShape(L"0012STEP");
    // Must exist before the dump, so that a message box shown during it is recorded.
    MessageBoxRecorder boxes;
    ASSERT_EQ(1, layout.DumpDebugFile(0));
    EXPECT_TRUE(boxes.Texts().empty()) << "no save question";
    EXPECT_EQ("./0905_01.tvr\n", Listing(DatedFolder())) << "no pattern copied beside the debug copy";
    EXPECT_EQ("step", ReadSysFile(folders.Scratch().Path() + "/user/0012STEP.tvk"));
}

// The deletions of the work folders run when the program ends: these two run
// in a child process of this test program, in the same folders, when the
// variable asks for them.
TEST(DebugCopyChild, ClearsOrDumpsWhenAsked)
{
    // In an ordinary run neither variable is set and the test passes without doing anything.
    // RunChildTest selects it by name and sets one of them.
    const char* clear = std::getenv("QUELT_TEST_CLEAR_WORK");
    const char* dump = std::getenv("QUELT_TEST_DUMP_REMOVE");
    if (!clear && !dump)
        return; // not started as a child step
    // The value is the name of the work folder to clear, such as Hewmark. For the dump variable
    // just its presence counts.
    if (clear)
        ClearKAVOTmpFolder(Utf8ToWide(clear));
    if (dump) {
        BlockLay layout;
        layout.AddPart(layouttest::Part({{1, 2, 3}}));
        // Argument 1 asks for a copy that is removed afterwards. The fixture's clock is not set
        // here, so the parent looks through the whole Debug folder, not the one dated 20240314.
        EXPECT_EQ(1, layout.DumpDebugFile(1));
    }
}

TEST_F(DebugCopyTest, ClearingAWorkFolderRemovesALinkNotItsTarget)
{
    const std::wstring work = MakeKAVOTmpFolder(L"Hewmark");
    // Lies outside the work folder and is reached from it by two links, one at the top and one a
    // level down. A clearing that followed either would delete keep.txt and inner.
    const std::string outside = m_env.Sys() + "/outside";
    RunSh("mkdir -p \"$0/inner\" && echo keep > \"$0/keep.txt\" && mkdir -p \"$1/sub/deeper\" && "
          "echo x > \"$1/sub/deeper/f.txt\" && ln -s \"$0\" \"$1/sub/link\" && ln -s \"$0\" \"$1/top\"",
          {outside, Sys(work)});
    ASSERT_TRUE(RunChildTest(L"DebugCopyChild.*", L"QUELT_TEST_CLEAR_WORK=Hewmark"));
    EXPECT_EQ("", Listing(work)) << "the work folder is gone";
    EXPECT_EQ("./inner\n./keep.txt\n", Listing(FromSysPath(outside))) << "the links' target is kept whole";
}

TEST_F(DebugCopyTest, RemovedAfterwardsNoCopyRemains)
{
    const std::wstring debug = MakeKAVOTmpFolder(L"Debug");
    // An older dated folder with a subfolder, so the check also covers what earlier days left
    // behind, not just the child's own copy.
    RunSh("mkdir -p \"$0/19990101/old\"", {Sys(debug)});
    ASSERT_TRUE(RunChildTest(L"DebugCopyChild.*", L"QUELT_TEST_DUMP_REMOVE=1"));
    EXPECT_EQ("", Listing(debug)) << "no copy remains and the Debug work folder is emptied";
}
