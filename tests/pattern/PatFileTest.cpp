// Pattern codes, file names and folders, the search for a pattern file and
// the legacy pattern-block area with its key table and block conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "pattern/PatFile.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/PatternFolders.h"

namespace {

int64_t PinnedClock() { return 1767323045; } // 2026-01-02 03:04:05 UTC

} // namespace

TEST(PatFile, CodesNumbersAndNames)
{
    const struct {
        const wchar_t* code;
        int number;
        const wchar_t* tvq;
    } cases[] = {
        {L"123", 123, L"00123.tvq"}, {L"A23", 1023, L"01023.tvq"}, {L"b05", 1105, L"01105.tvq"},
        {L"7", 7, L"00007.tvq"},     {L"", 0, L".tvq"},
        // Codes without a number keep their own names, so no two share one.
        {L"A:1", -1, L"A:1.tvq"},    {L"12A", -1, L"12A.tvq"},  {L"AB12", -1, L"AB12.tvq"},
        {L"ABCD_001", -1, L"ABCD_001.tvq"}, {L"12345678", 12345678, L"12345678.tvq"},
        {L"墓12", -1, L"墓12.tvq"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.number, PatCodeToNumber(c.code)) << c.code;
        EXPECT_EQ(CString(c.tvq), PatCodeToTVQName(c.code)) << c.code;
    }
    EXPECT_EQ(0, PatCodeToNumber(nullptr));
    EXPECT_EQ(0, PatCodeToPatBlockNo(nullptr));
    EXPECT_EQ(23, PatCodeToPatBlockNo(L"123"));

    const struct {
        const wchar_t* path;
        bool user;
    } names[] = {
        {L"ABCD_001", true}, {L"ABCDE001", false}, {L"C:\\pat\\ABCD-001.tvk", true},
        {L"ABCD_001.tvk", false}, {L"\\p\\ABCD{001.tvh", true}, {L"AB_D", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.user, IsUserPatName(n.path)) << n.path;
}

TEST(PatFile, FoldersOfCodes)
{
    PatternFolders f;
    const CString kavo = CString(f.Kavo()) + L"\\";
    const CString user = CString(f.User()) + L"\\";
    const struct {
        const wchar_t* code;
        bool user;
        CString expected;
    } cases[] = {
        {L"123", false, kavo + L"0\\"},     {L"12345", false, kavo + L"1\\"},
        {L"1234", false, kavo + L"_\\"},    {L"ABCD_001", false, user + L"ABCD\\"},
        {L"123", true, user + L"0\\"},      {L"C:\\x.tvk", false, CString()},
        {L"\\a\\b.tvk", false, CString()},  {L"", false, kavo},
        {L"1", false, kavo + L"0\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetPatFolder(c.code, c.user, true, false)) << c.code;
    EXPECT_EQ(kavo, GetPatFolder(L"123", false, false, false));
    // With the check a missing sub-folder gives the folder itself.
    EXPECT_EQ(kavo, GetPatFolder(L"123", false, true, true));
    f.Make("/kavo/0/keep");
    EXPECT_EQ(kavo + L"0\\", GetPatFolder(L"123", false, true, true));
    const long long before = GetPatFolderCalls();
    EXPECT_EQ(kavo + L"0\\", GetPatFolderCounted(L"123", true, true, false));
    EXPECT_EQ(before + 1, GetPatFolderCalls());
}

TEST(PatFile, FindPatFileCandidates)
{
    PatternFolders f;
    EXPECT_EQ(CString(), FindPatFile(L""));
    EXPECT_EQ(CString(), FindPatFile(L"555"));
    const std::wstring tvq = f.Make("/kavo/0/00555.tvq");
    EXPECT_EQ(CString(tvq), FindPatFile(L"555"));
    // A .tvk in the product's sub-folder comes before the product folder's.
    f.Make("/kavo/12345.tvk");
    const std::wstring sub = f.Make("/kavo/1/12345.tvk");
    EXPECT_EQ(CString(sub), FindPatFile(L"12345"));
    // A four-character code is found as "0" and the code.
    const std::wstring zero = f.Make("/kavo/0/01234.tvk");
    EXPECT_EQ(CString(zero), FindPatFile(L"1234"));
    // User patterns: the user folder's sub-folder, then a layout folder.
    const std::wstring mine = f.Make("/user/ABCD/ABCD_001.tvk");
    EXPECT_EQ(CString(mine), FindPatFile(L"ABCD_001"));
    const std::wstring layout = f.Make("/layout/WXYZ-002.tvk");
    EXPECT_TRUE(AddOncePatPath(f.Scratch().WidePath("/layout").c_str()));
    EXPECT_TRUE(AddOncePatPath(f.Scratch().WidePath("/layout").c_str()));
    EXPECT_FALSE(AddOncePatPath(f.Scratch().WidePath("/none").c_str()));
    const std::vector<CString> paths = GetPatPaths();
    EXPECT_EQ(1, std::count(paths.begin(), paths.end(), CString(f.Scratch().WidePath("/layout"))));
    EXPECT_EQ(CString(f.Scratch().WidePath("/layout") + L"\\"), FindUserPatFolder(L"WXYZ-002", true));
    EXPECT_EQ(CString(), FindUserPatFolder(L"WXYZ002", true));
    EXPECT_EQ(CString(layout), FindPatFile(L"WXYZ-002"));
}

TEST(PatFile, TvqAndUserPatternPaths)
{
    PatternFolders f;
    const std::wstring named = f.Make("/kavo/A23.tvq");
    EXPECT_EQ(CString(named), GetPatTVQPath(L"A23"));
    // An empty file does not count.
    f.Make("/kavo/B23.tvq", "");
    const std::wstring numbered = f.Make("/kavo/01123.tvq");
    EXPECT_EQ(CString(numbered), GetPatTVQPath(L"B23"));
    EXPECT_EQ(CString(L"C99.tvq"), GetPatTVQPath(L"C99"));
    EXPECT_EQ(CString(named), GetPatTVQPath(named.c_str()));

    EXPECT_EQ(CString(f.User()) + L"\\", GetUserPatPath(L""));
    // Without the sub-folder the user folder itself takes the file.
    EXPECT_EQ(CString(f.User()) + L"\\ABCD_009.tvk", GetUserPatPath(L"\\x\\ABCD_009.tvk"));
    f.Make("/user/ABCD/keep");
    EXPECT_EQ(CString(f.User()) + L"\\ABCD\\ABCD_009.tvk", GetUserPatPath(L"\\x\\ABCD_009.tvk"));
}

TEST(PatFile, LegacyKeyTableAndBlockConversion)
{
    const char* old = std::getenv("QUELT_DRIVE_C");
    const std::string saved = old ? old : "";
    setenv("QUELT_DRIVE_C", (std::string(QUELT_TEST_DATA) + "/drive_c").c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockSource(PinnedClock);

    EXPECT_EQ(CString(L"c:\\kavomast\\patblock\\Pat023"), LegacyPatBlockPath(L"123"));
    // A code below 100 has no block: nothing is named or looked up.
    EXPECT_EQ(CString(), LegacyPatBlockPath(L"12"));
    EXPECT_EQ(CString(), LegacyPatBlockPath(L"AB12"));

    UnloadPatKeyTable();
    ASSERT_TRUE(LoadPatKeyTable());
    PatKeyRecord key{};
    // The header claims 50 records; three fit, the first of two equal keys wins.
    ASSERT_TRUE(FindPatKey(23, &key));
    EXPECT_EQ(5, key[2]);
    EXPECT_FALSE(FindPatKey(0, nullptr));
    EXPECT_FALSE(FindPatKey(24, nullptr));

    ScratchFolder out;
    const std::wstring folder = out.WidePath();
    ASSERT_TRUE(ConvertPatBlockFile(L"123", L"竿石テスト", folder.c_str()));
    EXPECT_EQ(ReadSysFile(std::string(QUELT_TEST_DATA) + "/pattern/00123.tvq"), ReadSysFile(out.Path() + "/00123.tvq"));
    // No key, no block, or a code or name that is no bare file name.
    EXPECT_FALSE(ConvertPatBlockFile(L"124", L"x", folder.c_str()));
    for (const wchar_t* code : {L"..\\123", L"a/123", L"c:123", L"12\x01", L"..123"})
        EXPECT_FALSE(ConvertPatBlockFile(code, L"x", folder.c_str())) << code;
    EXPECT_FALSE(ConvertPatBlockFile(L"123", L"..\\..\\x", folder.c_str()));

    // Another drive, or no mapping: the legacy area is missing.
    unsetenv("QUELT_DRIVE_C");
    UnloadPatKeyTable();
    EXPECT_FALSE(LoadPatKeyTable());
    if (old)
        setenv("QUELT_DRIVE_C", saved.c_str(), 1);
    SetWallClockSource(nullptr);
    unsetenv("TZ");
    tzset();
}
