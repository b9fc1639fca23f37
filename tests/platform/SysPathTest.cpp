/*
 * Checks the translation between program paths (wide, with backslashes and perhaps a drive letter)
 * and system paths (UTF-8 with slashes), then the lookup that finds names whatever their case. The
 * later tests build real folders with shell scripts and compare the resolved system path. What
 * cannot be translated gives an empty string, while a path that is not found comes back translated
 * but otherwise as given.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/PathResolve.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "tests/common/ClockAhead.h"
#include "tests/common/Scratch.h"

TEST(SysPath, BackslashInsideSlashAtTheSystem)
{
    struct Row {
        std::wstring program;
        std::string system;
    } const rows[] = {
        {L"\\home\\u\\a.obj", "/home/u/a.obj"},
        {L"\\", "/"},
        {L"rel\\dir\\", "rel/dir/"},
        {L"\\tmp\\\u56f3\u9762.tzc", "/tmp/\xe5\x9b\xb3\xe9\x9d\xa2.tzc"},
    };
    // These rows hold in both directions, including the slash at the end of rel/dir/.
    for (const auto& row : rows) {
        EXPECT_EQ(row.system, ToSysPath(row.program));
        EXPECT_EQ(row.program, FromSysPath(row.system));
    }
    // Program paths may carry either separator; both leave as slashes.
    EXPECT_EQ("/a/b/c", ToSysPath(L"\\a/b\\c"));
    // A system name with a backslash cannot be held.
    std::wstring out = L"stale";
    // The output starts out filled to show that a failed conversion empties it.
    EXPECT_FALSE(FromSysPath("/tmp/a\\b", out));
    EXPECT_EQ(L"", out);
}

TEST(SysPath, ListingLeavesOutNamesWithABackslash)
{
    ScratchFolder scratch;
    // The four backslashes are two for the shell, which inside double quotes make one: the file is
    // back\slash.txt.
    ASSERT_EQ(0, RunSh("touch \"$0/plain.txt\" \"$0/back\\\\slash.txt\"", {scratch.Path()}));
    CFileFind find;
    ASSERT_TRUE(find.FindFile((scratch.WidePath() + L"\\*.txt").c_str()));
    // False means that no entry follows, but the call still loads the current one, so its name can
    // be read afterwards.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(L"plain.txt", find.GetFileName().Std());
    EXPECT_EQ(scratch.WidePath() + L"\\plain.txt", find.GetFilePath().Std());
}

TEST(SysPath, DrivePathsMapOntoTheirFolderOrNothing)
{
    ScratchFolder scratch;
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/kavomast\" && echo x > \"$0/kavomast/a.txt\"", {scratch.Path()}));
    // One variable has an upper case letter and the other a lower case one; the rows reach both
    // with either case. The slash at the end of the value must not show up twice in the result.
    EnvOverride upper("QUELT_DRIVE_C", scratch.Path() + "/");
    EnvOverride lower("QUELT_DRIVE_d", "/");
    // Both spellings are cleared so that the surrounding environment cannot map the drive.
    EnvOverride none("QUELT_DRIVE_E", std::nullopt);
    EnvOverride noneLower("QUELT_DRIVE_e", std::nullopt);
    struct Row {
        std::wstring program;
        std::string system;
    } const rows[] = {
        {L"c:\\kavomast\\a.txt", scratch.Path() + "/kavomast/a.txt"},
        {L"C:/kavomast\\a.txt", scratch.Path() + "/kavomast/a.txt"},
        {L"C:", scratch.Path()},
        {L"c:\\", scratch.Path()},
        {L"D:\\etc\\x:y", "/etc/x:y"},
        {L"d:", "/"},
        // Unmapped drives name no file, never a folder below the current one.
        {L"e:\\kavomast\\a.txt", ""},
        {L"E:", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.system, ToSysPath(row.program)) << WideToUtf8(row.program);
    // The folder on disk is kavomast, so the attribute lookup must match case freely after the
    // drive is mapped.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"C:\\KAVOMAST\\a.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"E:\\kavomast\\a.txt"));
}

TEST(PathResolve, ComponentsMatchIgnoringCaseBelowTheLongestExactPrefix)
{
    ScratchFolder scratch;
    const std::string root = scratch.Path();
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/Alpha/Beta\" \"$0/Alpha/2024.10\" && : > \"$0/Alpha/Beta/gamma.txt\" && "
                       ": > \"$0/Alpha/\u00c41\" && : > \"$0/Alpha/\u212a1\"",
                       {root}));
    auto program = [&](const std::string& tail) { return FromSysPath(root + "/" + tail); };
    // Names take their spelling from the disk, but . and .. stay in the path, a double slash
    // becomes one and a slash at the end is kept.
    struct Row {
        std::string given;
        bool exists;
        std::string resolved;
    } const rows[] = {
        {"Alpha/Beta/gamma.txt", true, "Alpha/Beta/gamma.txt"},
        {"alpha/BETA/Gamma.TXT", true, "Alpha/Beta/gamma.txt"},
        {"Alpha/beta/", true, "Alpha/Beta/"},
        {"alpha/Beta/../beta/GAMMA.txt", true, "Alpha/Beta/../Beta/gamma.txt"},
        {"Alpha//BETA/./gamma.txt", true, "Alpha/Beta/./gamma.txt"},
        {"Alpha/Beta/gamma.txt/", true, "Alpha/Beta/gamma.txt/"},
        {"alpha/missing/gamma.txt", false, ""},
        // Letters beyond ASCII fold too, also onto ASCII ones (the Kelvin sign);
        // a name without letters has no other form.
        {"Alpha/\u00e41", true, "Alpha/\u00c41"},
        {"alpha/k1", true, "Alpha/\u212a1"},
        {"ALPHA/2024.10/", true, "Alpha/2024.10/"},
        {"Alpha/2024-10", false, ""},
    };
    for (const Row& row : rows) {
        std::string sys;
        EXPECT_EQ(row.exists, ResolveExistingPath(program(row.given), sys)) << row.given;
        // On failure the whole path stays as given: alpha/missing/gamma.txt keeps its small alpha
        // although Alpha exists.
        EXPECT_EQ(row.exists ? root + "/" + row.resolved : root + "/" + row.given, sys) << row.given;
    }
    // A missing last name joins the resolved folder as given.
    EXPECT_EQ(root + "/Alpha/Beta/New.TXT", ResolvePathForCreate(program("ALPHA/beta/New.TXT")));
    // Here a folder in the middle is missing, not just the last name, so even alpha is left as
    // given.
    EXPECT_EQ(root + "/alpha/none/x", ResolvePathForCreate(program("alpha/none/x")));
}

// Answers found by listing a settled folder are kept while the folder stays
// as it was: an entry added, renamed or removed is seen at once.
TEST(PathResolve, KeptAnswersFollowTheFolderEntries)
{
    ScratchFolder scratch;
    const std::string root = scratch.Path();
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/Dir\" && : > \"$0/Dir/one.txt\"", {root}));
    // Settled at once: the clock the answers are kept by runs ahead.
    const ClockAhead ahead;
    auto resolve = [&](const std::string& tail) {
        std::string sys;
        return ResolveExistingPath(FromSysPath(root + "/" + tail), sys) ? sys : std::string("(missing)");
    };
    // The second round asks the same again, when answers may come from the kept ones; found and
    // missing must both repeat.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(root + "/Dir/one.txt", resolve("dir/ONE.txt"));
        EXPECT_EQ("(missing)", resolve("DIR/Two.txt"));
    }
    // Makes one kept answer of each kind stale: Two.txt was missing and now exists, one.txt was
    // found and is now gone.
    ASSERT_EQ(0, RunSh(": > \"$0/Dir/two.TXT\" && mv \"$0/Dir/one.txt\" \"$0/Dir/uno.txt\"", {root}));
    EXPECT_EQ(root + "/Dir/two.TXT", resolve("DIR/Two.txt"));
    EXPECT_EQ("(missing)", resolve("dir/ONE.txt"));
    ASSERT_EQ(0, RunSh("rm \"$0/Dir/two.TXT\"", {root}));
    EXPECT_EQ("(missing)", resolve("DIR/Two.txt"));
}
