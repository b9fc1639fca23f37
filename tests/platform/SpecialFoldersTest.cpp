/*
 * Checks the paths given for well-known folders, the running program, the current folder and the
 * private temp folder, all as wide paths with backslashes. The tests steer the answers through
 * environment variables held in EnvOverride objects, or through scratch folders that shell scripts
 * fill, and then compare the text that comes back. An empty path is the refusal expected for an
 * unknown folder number, a name that cannot be held or a temp folder that is not a real folder.
 * Environment and current folder belong to the whole process, so the order of the overrides
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/SpecialFolders.h"
#include "tests/common/Scratch.h"

namespace {

// The variables the first test sets one by one. The defaults test clears them all, so an override
// missing here could let the surrounding environment decide its result.
const char* const kOverrides[] = {"QUELT_COMMON_DOCUMENTS", "QUELT_COMMON_APPDATA", "QUELT_PERSONAL",
                                  "QUELT_PROGRAM_FILES", "QUELT_WINDOWS_FOLDER", "QUELT_SYSTEM_FOLDER"};

// The folder of a program path (text before the last backslash).
std::wstring FolderOf(const std::wstring& path)
{
    // For \b\bin\prog the cut is at 6 and leaves \b\bin; for \b it is at 0 and leaves an empty
    // string.
    const size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

} // namespace

TEST(SpecialFolders, OverridesTakePrecedenceAndLoseTrailingSlashes)
{
    // Trailing slashes go however many there are (/t/me// gives \t\me), but a lone / stays as the
    // root. With 0x8000 set in the number the answer is the same folder.
    struct Case {
        int csidl;
        const char* env;
        const char* value;
        const wchar_t* expected;
    } const cases[] = {
        {CSIDL_COMMON_DOCUMENTS, "QUELT_COMMON_DOCUMENTS", "/t/docs/", L"\\t\\docs"},
        {CSIDL_COMMON_DOCUMENTS | 0x8000, "QUELT_COMMON_DOCUMENTS", "/t/docs", L"\\t\\docs"},
        {CSIDL_COMMON_APPDATA, "QUELT_COMMON_APPDATA", "/t/data", L"\\t\\data"},
        {CSIDL_PERSONAL, "QUELT_PERSONAL", "/t/me//", L"\\t\\me"},
        {CSIDL_PROGRAM_FILES, "QUELT_PROGRAM_FILES", "/opt/quelt", L"\\opt\\quelt"},
        {CSIDL_WINDOWS, "QUELT_WINDOWS_FOLDER", "/", L"\\"},
        {CSIDL_SYSTEM, "QUELT_SYSTEM_FOLDER", "/t/bin", L"\\t\\bin"},
        // A name with a backslash cannot be a program path.
        {CSIDL_PERSONAL, "QUELT_PERSONAL", "/t/a\\b", L""},
    };
    for (const auto& c : cases) {
        EnvOverride env(c.env, c.value);
        EXPECT_EQ(c.expected, GetSpecialFolderPath(c.csidl)) << c.env << "=" << c.value;
    }
    // A number that stands for no known folder gives an empty path.
    EXPECT_EQ(L"", GetSpecialFolderPath(0x99));
}

TEST(SpecialFolders, DefaultsFollowHomeAndXdgDataHome)
{
    // Held by pointer in a vector so that the overrides live until the test ends, not just for one
    // turn of the loop.
    std::vector<std::unique_ptr<EnvOverride>> cleared;
    for (const char* name : kOverrides)
        cleared.push_back(std::make_unique<EnvOverride>(name, std::nullopt));
    EnvOverride home("HOME", "/h/u");
    {
        EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(L"\\h\\u\\.local\\share\\KAVO\\Public", GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS));
        EXPECT_EQ(L"\\h\\u\\.local\\share", GetSpecialFolderPath(CSIDL_COMMON_APPDATA));
        EXPECT_EQ(L"\\h\\u\\Documents", GetSpecialFolderPath(CSIDL_PERSONAL));
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(L"\\x\\data\\KAVO\\Public", GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS));
    }
    {
        // Relative XDG values are ignored.
        EnvOverride xdg("XDG_DATA_HOME", "rel/data");
        EXPECT_EQ(L"\\h\\u\\.local\\share\\KAVO\\Public", GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS));
    }
    const std::wstring exe = GetModuleFileNameW();
    // The default is two levels above the executable: \b\bin\prog gives \b.
    EXPECT_EQ(FolderOf(FolderOf(exe)), GetSpecialFolderPath(CSIDL_PROGRAM_FILES));
    EXPECT_EQ(L"\\usr", GetSpecialFolderPath(CSIDL_WINDOWS));
    EXPECT_EQ(L"\\usr\\bin", GetSpecialFolderPath(CSIDL_SYSTEM));
}

TEST(SpecialFolders, ModulePathAndCurrentFolder)
{
    const std::wstring exe = GetModuleFileNameW();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(L'\\', exe[0]);
    // Ties the test to the name of its executable: renaming the build target breaks this line.
    EXPECT_EQ(L"test_platform", exe.substr(exe.rfind(L'\\') + 1));

    ScratchFolder scratch;
    // Kept so that the process can leave the scratch folder before that is destroyed. The checks
    // in between are EXPECTs, which go on after a failure and so still reach the way back.
    const std::wstring before = GetCurrentDirectoryW();
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.WidePath()));
    EXPECT_EQ(scratch.WidePath(), GetCurrentDirectoryW());
    // A refused change reports false, for a missing folder as for an empty path.
    EXPECT_FALSE(SetCurrentDirectoryW(scratch.WidePath() + L"\\missing"));
    EXPECT_FALSE(SetCurrentDirectoryW(L""));
    ASSERT_TRUE(SetCurrentDirectoryW(before));
    EXPECT_EQ(L"\\x\\y z.txt", GetLongPathNameW(L"\\x\\y z.txt"));
}

TEST(SpecialFolders, PrivateTempFolderIsMadeOwnerOnly)
{
    ScratchFolder scratch;
    // The slash at the end must not be doubled: the prefix below has a single backslash before
    // quelt-.
    EnvOverride tmp("TMP", scratch.Path() + "/");
    const std::wstring temp = GetTempPathW();
    const std::wstring prefix = scratch.WidePath() + L"\\quelt-";
    ASSERT_EQ(prefix, temp.substr(0, prefix.size()));
    EXPECT_EQ(L'\\', temp.back());
    EXPECT_EQ(0, RunSh("test \"$(stat -c %a \"$0\"/quelt-*)\" = 700", {scratch.Path()}));

    // A widened mode of our own folder is narrowed again.
    EXPECT_EQ(0, RunSh("chmod 755 \"$0\"/quelt-*", {scratch.Path()}));
    // The second call must find the folder already there, give the same path and set its mode back
    // from 755 to 700.
    EXPECT_EQ(temp, GetTempPathW());
    EXPECT_EQ(0, RunSh("test \"$(stat -c %a \"$0\"/quelt-*)\" = 700", {scratch.Path()}));
}

TEST(SpecialFolders, TempFolderReplacedAfterUseIsCheckedAgain)
{
    ScratchFolder scratch;
    EnvOverride tmp("TMP", scratch.Path());
    // The first call makes the folder, so the swaps below hit a path that was already accepted
    // once. An answer remembered without a new look would pass here and fail below.
    ASSERT_NE(L"", GetTempPathW());
    // Our folder swapped for a link to a folder of ours, then for a file.
    ASSERT_EQ(0, RunSh("mv \"$0/quelt-$(id -u)\" \"$0/moved\" && ln -s moved \"$0/quelt-$(id -u)\"", {scratch.Path()}));
    // The link leads to the very folder the first call made, yet a link in its place is refused.
    EXPECT_EQ(L"", GetTempPathW());
    ASSERT_EQ(0, RunSh("rm \"$0/quelt-$(id -u)\" && echo x > \"$0/quelt-$(id -u)\"", {scratch.Path()}));
    EXPECT_EQ(L"", GetTempPathW());
}

TEST(SpecialFolders, TempBaseComesFromTmpThenTmpdirThenTemp)
{
    ScratchFolder a, b;
    EnvOverride tmp("TMP", std::nullopt);
    EnvOverride tmpdir("TMPDIR", a.Path());
    EnvOverride temp("TEMP", b.Path());
    // TMP is unset, so TMPDIR wins over TEMP. The 7 is the length of \quelt- after the base
    // folder.
    EXPECT_EQ(a.WidePath() + L"\\quelt-", GetTempPathW().substr(0, a.WidePath().size() + 7));
    // An empty value counts as not set, so the search moves on to TEMP.
    EnvOverride tmpdirEmpty("TMPDIR", "");
    EXPECT_EQ(b.WidePath() + L"\\quelt-", GetTempPathW().substr(0, b.WidePath().size() + 7));
}

TEST(SpecialFolders, TempFolderTakenByLinkOrFileIsRefused)
{
    struct Case {
        const char* what;
        const char* script;
    } const cases[] = {
        {"symbolic link to a folder of ours", "mkdir \"$0/elsewhere\" && ln -s \"$0/elsewhere\" \"$0/quelt-$(id -u)\""},
        {"dangling symbolic link", "ln -s \"$0/nowhere\" \"$0/quelt-$(id -u)\""},
        {"plain file", "echo x > \"$0/quelt-$(id -u)\""},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, since the scripts all put something at the same quelt-
        // name.
        ScratchFolder scratch;
        EnvOverride tmp("TMP", scratch.Path());
        ASSERT_EQ(0, RunSh(c.script, {scratch.Path()})) << c.what;
        EXPECT_EQ(L"", GetTempPathW()) << c.what;
        // Nothing was created behind the link.
        EXPECT_NE(0, RunSh("test -e \"$0/nowhere\"", {scratch.Path()})) << c.what;
    }
}
