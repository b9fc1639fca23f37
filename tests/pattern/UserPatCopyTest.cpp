// User patterns carried into a layout folder: codes that are names only,
// the immediate copies and backups, the moves at exit (in a child process)
// and the history of a pattern given a new code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "pattern/BAPat.h"
#include "pattern/MaPat.h"
#include "pattern/UserPatCopy.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/EnvKAVO.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "tests/pattern/PatternFolders.h"

namespace {

// The pattern folders with a pattern-making folder and a layout folder.
class UserPatFolders : public PatternFolders {
public:
    UserPatFolders()
    {
        RunSh("mkdir -p \"$0/make\" \"$0/layout\"", {Sys()});
        SetUser_PatMake(Make().c_str());
    }
    ~UserPatFolders() { SetUser_PatMake(L""); }
    std::string Sys() const { return Scratch().Path(); }
    std::wstring Make() const { return Scratch().WidePath("/make"); }
    std::wstring Layout() const { return Scratch().WidePath("/layout"); }
    std::string Read(const std::string& rel) const { return ReadSysFile(Sys() + rel); }
    bool Has(const std::string& rel) const { return SysFileExists(Sys() + rel); }
    // The four files of a user pattern: user TVK, pattern-making TVK, TFD, UPT.
    void MakeUserPattern(const std::string& code) const
    {
        PatternFolders::Make("/user/" + code + ".tvk", "user-tvk " + code);
        PatternFolders::Make("/make/" + code + ".tvk", "make-tvk");
        PatternFolders::Make("/make/" + code + ".tfd", "tfd");
        PatternFolders::Make("/make/" + code + ".upt", "upt");
    }
};

std::string RescueBytes(const std::wstring& file)
{
    return ReadSysFile(ToSysPath(std::wstring(RescuePathCS(file.c_str(), 0)) + GetFileNameSz(file.c_str())));
}

size_t Registered()
{
    UserPatMoveList* moves = UserPatMoves();
    return moves ? moves->GetSize() : 0;
}

} // namespace

TEST(UserPatCopy, CodesAreBareNames)
{
    UserPatFolders f;
    // A code that climbs out of the user folder would copy, and at exit
    // delete, a file beside it.
    f.PatternFolders::Make("/AAAA_BBB.tvk", "outside");
    f.PatternFolders::Make("/user/AAAA_BBB.tvk", "inside");
    const size_t before = Registered();
    for (const wchar_t* code : {L"..\\AAAA_BBB", L"../AAAA_BBB", L"AAAA_BB*", L"AAAA_BB?", L"A:AA_BBB", L"ABC", L""}) {
        EXPECT_FALSE(CopyUserPatOnce(code, f.Layout().c_str())) << WideToUtf8(code);
        EXPECT_FALSE(RegisterUserPatMove(code, f.Layout().c_str())) << WideToUtf8(code);
    }
    EXPECT_EQ(before, Registered());
    EXPECT_FALSE(f.Has("/layout/AAAA_BBB.tvk"));
    EXPECT_EQ("outside", f.Read("/AAAA_BBB.tvk"));
    // A layout folder that is not there.
    EXPECT_FALSE(CopyUserPatOnce(L"AAAA_BBB", (f.Layout() + L"\\missing").c_str()));
    EXPECT_TRUE(IsBareUserPatCode(L"A[B]_001"));
    EXPECT_FALSE(IsBareUserPatCode(L"AB\\D_001"));
}

TEST(UserPatCopy, PatternOutsideTheUserFolderTouchesNothing)
{
    UserPatFolders f;
    const size_t before = Registered();
    EXPECT_TRUE(CopyUserPatOnce(L"ZZZZ_001", f.Layout().c_str()));
    EXPECT_EQ(before, Registered());
    EXPECT_EQ("", RunShOutput("ls -A \"$0\"", {f.Sys() + "/layout"}));
}

TEST(UserPatCopy, CopiesAtOnceBacksUpAndRegistersTheMoves)
{
    UserPatFolders f;
    f.MakeUserPattern("ABCD_003");
    const size_t before = Registered();
    ASSERT_TRUE(CopyUserPatOnce(L"ABCD_003", f.Layout().c_str()));
    // The pattern-making TVK replaces the user folder's copy for now.
    EXPECT_EQ("make-tvk", f.Read("/layout/ABCD_003.tvk"));
    EXPECT_EQ("tfd", f.Read("/layout/ABCD_003.tfd"));
    EXPECT_EQ("upt", f.Read("/layout/ABCD_003.upt"));
    EXPECT_EQ("user-tvk ABCD_003", RescueBytes(f.User() + L"\\ABCD_003.tvk"));
    EXPECT_EQ("make-tvk", RescueBytes(f.Make() + L"\\ABCD_003.tvk"));
    EXPECT_EQ(before + 11, Registered());
    // Moved only at exit.
    EXPECT_TRUE(f.Has("/user/ABCD_003.tvk"));
    EXPECT_TRUE(f.Has("/make/ABCD_003.tfd"));
}

TEST(UserPatCopy, LayoutWithTheTvkStillGetsBackupsAndMoves)
{
    UserPatFolders f;
    f.MakeUserPattern("ABCD_004");
    f.PatternFolders::Make("/layout/ABCD_004.tvk", "old");
    const size_t before = Registered();
    ASSERT_TRUE(CopyUserPatOnce(L"ABCD_004", f.Layout().c_str()));
    EXPECT_EQ("old", f.Read("/layout/ABCD_004.tvk"));
    EXPECT_FALSE(f.Has("/layout/ABCD_004.tfd"));
    EXPECT_EQ("make-tvk", RescueBytes(f.Make() + L"\\ABCD_004.tvk"));
    // The pattern-making TVK also backed up beside the layout's.
    EXPECT_EQ("make-tvk", ReadSysFile(ToSysPath(std::wstring(RescuePathCS((f.Layout() + L"\\ABCD_004.tvk").c_str(), 0)) +
                                                L"ABCD_004.tvk")));
    EXPECT_EQ(before + 11, Registered());
}

// Child side of the test below: copies the patterns of QUELT_USERPAT_CODES
// into QUELT_USERPAT_LAYOUT and ends; the moves run at its exit.
TEST(UserPatCopyChild, CopiesAndExits)
{
    const char* layout = std::getenv("QUELT_USERPAT_LAYOUT");
    if (!layout)
        return;
    SetUser_PatData(Utf8ToWide(std::getenv("QUELT_USERPAT_USER")).c_str());
    SetUser_PatMake(Utf8ToWide(std::getenv("QUELT_USERPAT_MAKE")).c_str());
    for (const wchar_t* code : {L"ABCD_005", L"ABCD_006"})
        EXPECT_TRUE(CopyUserPatOnce(code, Utf8ToWide(layout).c_str()));
}

TEST(UserPatCopy, MovesAtExitDeleteOnlySourcesCopiedBothWays)
{
    UserPatFolders f;
    f.MakeUserPattern("ABCD_005");
    f.MakeUserPattern("ABCD_006");
    // The layout's TVK of ABCD_006 cannot be written (a folder is there).
    RunSh("mkdir -p \"$0/layout/ABCD_006.tvk\"", {f.Sys()});
    ChildProcess child;
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=UserPatCopyChild.CopiesAndExits"},
                            {L"QUELT_USERPAT_LAYOUT=" + f.Layout(), L"QUELT_USERPAT_USER=" + f.User(),
                             L"QUELT_USERPAT_MAKE=" + f.Make()}));
    int code = -1;
    ASSERT_TRUE(child.Wait(120000, &code));
    EXPECT_EQ(0, code);
    // The user folder's TVK copied last, then every source gone.
    EXPECT_EQ("user-tvk ABCD_005", f.Read("/layout/ABCD_005.tvk"));
    EXPECT_EQ("tfd", f.Read("/layout/ABCD_005.tfd"));
    for (const char* gone : {"/user/ABCD_005.tvk", "/make/ABCD_005.tvk", "/make/ABCD_005.tfd", "/make/ABCD_005.upt"})
        EXPECT_FALSE(f.Has(gone)) << gone;
    EXPECT_EQ("user-tvk ABCD_005", RescueBytes(f.User() + L"\\ABCD_005.tvk"));
    // Without a copy in the layout folder the TVKs stay; the others moved.
    EXPECT_EQ("user-tvk ABCD_006", f.Read("/user/ABCD_006.tvk"));
    EXPECT_EQ("make-tvk", f.Read("/make/ABCD_006.tvk"));
    EXPECT_FALSE(f.Has("/make/ABCD_006.tfd"));
    EXPECT_EQ("tfd", f.Read("/layout/ABCD_006.tfd"));
}

TEST(UserPatCopy, HistoryTextsAsTheFilesHoldThem)
{
    EnvOverride tz("TZ", std::string("UTC"));
    tzset();
    ScratchFolder s;
    WriteSysFile(s.Path() + "/item.tpg", "ITEM\r\n");
    WriteSysFile(s.Path() + "/p.tvk", "KAVO\r\n");
    const CTime t(1704164645);  // 2024-01-02 03:04:05 UTC
    ASSERT_TRUE(PrependTextToFile(s.WidePath("/item.tpg").c_str(), UserPatItemHistoryLine(L"AAAA_001", L"AAAA_002", t)));
    ASSERT_TRUE(PrependTextToFile(s.WidePath("/p.tvk").c_str(), UserPatTvkHistoryBlock(L"AAAA_001", L"AAAA_002", t)));
    const std::string data = std::string(QUELT_TEST_DATA) + "/pattern/";
    EXPECT_EQ(ReadSysFile(data + "user_history_item.tpg"), ReadSysFile(s.Path() + "/item.tpg"));
    EXPECT_EQ(ReadSysFile(data + "user_history_block.tvk"), ReadSysFile(s.Path() + "/p.tvk"));
}

TEST(UserPatCopy, NewCodeCopiesCompanionsAndWritesHistory)
{
    UserPatFolders f;
    const std::string tvk = ReadSysFile(std::string(QUELT_TEST_DATA) + "/pattern/ABCD_001_2010_utf16.tvk");
    // "[" is a plain character of the code, not a class of a pattern.
    f.PatternFolders::Make("/user/A[B]_001.tvk", tvk);
    f.PatternFolders::Make("/user/A[B]_001.tfd", "tfd");
    f.PatternFolders::Make("/user/AB_001.upt", "another pattern's");
    f.PatternFolders::Make("/user/item.tpg", "ITEM\r\n");

    EXPECT_FALSE(BAPat::OnceSaveUserPat(L"A[B]_01", L"ABCD_010"));
    EXPECT_FALSE(BAPat::OnceSaveUserPat(L"A[B]_001", L"..\\ABCD_"));
    ASSERT_TRUE(BAPat::OnceSaveUserPat(L"A[B]_001", L"ABCD_010"));
    EXPECT_EQ("tfd", f.Read("/make/ABCD_010.tfd"));
    EXPECT_FALSE(f.Has("/make/ABCD_010.upt"));
    const std::string item = f.Read("/user/item.tpg");
    const std::string head = "\xff\xfeI\0N\0_\0H\0";
    EXPECT_EQ(head, item.substr(0, head.size()));

    MaPat p;
    ASSERT_TRUE(p.Load((f.User() + L"\\ABCD_010.tvk").c_str()));
    EXPECT_NE(-1, p.GetComment().Find(L";BAPat::OnceSaveUserPat"));
    EXPECT_NE(-1, p.GetComment().Find(L"A[B]_001 -> ABCD_010"));
    // The new pattern file exists now: a second renaming to it is refused
    // and writes nothing.
    EXPECT_FALSE(BAPat::OnceSaveUserPat(L"A[B]_001", L"ABCD_010"));
    EXPECT_EQ(item, f.Read("/user/item.tpg"));

    // Two item files: no item history, the pattern's history still written.
    f.PatternFolders::Make("/user/other.tpg", "OTHER\r\n");
    ASSERT_TRUE(BAPat::OnceSaveUserPat(L"A[B]_001", L"ABCD_011"));
    EXPECT_EQ(item, f.Read("/user/item.tpg"));
    EXPECT_EQ("OTHER\r\n", f.Read("/user/other.tpg"));
    MaPat q;
    ASSERT_TRUE(q.Load((f.User() + L"\\ABCD_011.tvk").c_str()));
    EXPECT_NE(-1, q.GetComment().Find(L"A[B]_001 -> ABCD_011"));
}
