/*
 * Checks the functions that split, join and normalize paths, mostly through tables that run one
 * input through several variants. Each row of the parts table goes through the plain functions,
 * their Sz forms and the CS set, which answers some odd names differently. Later tests cover
 * trailing separators, extension changes and separator unification, and the last one ties folder
 * lookups to an environment variable.
 */
#include <gtest/gtest.h>

#include "system/Paths.h"
#include "tests/common/Scratch.h"

namespace {

// The fields after base hold what the CS functions must return. They differ from the plain ones
// for a bare name, where the CS set answers with question marks, and for an empty, blank or
// question-mark name.
struct PartsRow {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* base;
    const wchar_t* folderCS;
    const wchar_t* nameCS;
    const wchar_t* extCS;
    const wchar_t* baseCS;
};

// A bare name has an empty folder in both sets.
TEST(Paths, PartsOfBothSets)
{
    // The last backslash ends the folder, and a slash does so only when there is no backslash:
    // dir\sub/f.txt splits into dir and sub/f.txt. A dot inside the folder starts no extension,
    // and .profile is all extension with an empty base.
    const PartsRow rows[] = {
        {L"abc.txt", L"", L"abc.txt", L"txt", L"abc", L"", L"????????.???", L"????????.???", L"????????"},
        {L"C:\\dir\\", L"C:\\dir", L"", L"", L"", L"C:\\dir", L"", L"", L"????????"},
        {L"C:\\", L"C:", L"", L"", L"", L"C:", L"", L"", L"????????"},
        {L"C:\\d\\a.b.c", L"C:\\d", L"a.b.c", L"c", L"a.b", L"C:\\d", L"a.b.c", L"c", L"a.b"},
        {L"C:\\a.b\\c", L"C:\\a.b", L"c", L"", L"c", L"C:\\a.b", L"c", L"", L"c"},
        {L"C:\\d\\.profile", L"C:\\d", L".profile", L"profile", L"", L"C:\\d", L".profile", L"profile", L""},
        {L"C:\\d\\????.txt", L"C:\\d", L"????.txt", L"", L"", L"C:\\d", L"????.txt", L"txt", L"????"},
        {L"x\\*.txt", L"x", L"*.txt", L"txt", L"*", L"x", L"*.txt", L"txt", L"*"},
        {L"dir\\sub/f.txt", L"dir", L"sub/f.txt", L"txt", L"sub/f", L"dir", L"sub/f.txt", L"txt", L"sub/f"},
        {L"a/b.TXT", L"a", L"b.TXT", L"TXT", L"b", L"a", L"b.TXT", L"TXT", L"b"},
        {L"C:\\d\\ ", L"C:\\d", L" ", L"", L"", L"C:\\d", L" ", L" ", L"????????"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "path " << r.path);
        EXPECT_EQ(GetFolder(r.path), r.folder);
        EXPECT_EQ(GetFolderSz(r.path), r.folder);
        EXPECT_EQ(GetFileName(r.path), r.name);
        EXPECT_EQ(GetFileNameSz(r.path), r.name);
        EXPECT_EQ(GetExt(r.path), r.ext);
        EXPECT_EQ(GetExtSz(r.path), r.ext);
        EXPECT_EQ(GetBaseName(r.path), r.base);
        EXPECT_EQ(GetBaseNameSz(r.path), r.base);
        EXPECT_EQ(GetFolderCS(r.path).Std(), r.folderCS);
        EXPECT_EQ(GetFileNameCS(r.path).Std(), r.nameCS);
        EXPECT_EQ(GetExtCS(r.path).Std(), r.extCS);
        EXPECT_EQ(GetBaseNameCS(r.path).Std(), r.baseCS);
    }
    EXPECT_EQ(GetExtLowerCS(L"a/b.TXT").Std(), L"txt");
    EXPECT_EQ(GetFileNameSz(nullptr), L"");
}

TEST(Paths, SeparatorsAtTheEnd)
{
    // An empty path stays empty, since adding a separator would turn it into the root.
    EXPECT_EQ(AddLastSep(L"", L'\\'), L"");
    EXPECT_EQ(AddLastSep(L"C:", L'\\'), L"C:\\");
    EXPECT_EQ(AddLastSep(L"C:/", L'\\'), L"C:/");
    EXPECT_EQ(AddLastSep(L"a", L'/'), L"a/");
    // Removes a single separator, so a doubled one leaves one behind.
    EXPECT_EQ(DelLastSep(L"C:\\\\"), L"C:\\");
    EXPECT_EQ(DelLastSep(L"a/"), L"a");
    EXPECT_EQ(DelLastSepSz(L"a"), L"a");
    EXPECT_EQ(DelLastSepSz(nullptr), L"");
}

// Results built from a bare name stay relative; a file below the root keeps
// its root.
TEST(Paths, ExtensionChangesKeepTheFolder)
{
    // The new extension may come with or without its dot, and an empty one removes the dot too.
    // The folder is rejoined with a backslash, so dir/a.b.txt becomes dir\a.b.csv. A path without
    // a file name just gets the extension as its name.
    const struct {
        const wchar_t* path;
        const wchar_t* ext;
        const wchar_t* changed;
    } rows[] = {
        {L"a.txt", L"csv", L"a.csv"},
        {L"C:\\d\\a.txt", L"csv", L"C:\\d\\a.csv"},
        {L"C:\\d\\a.txt", L".csv", L"C:\\d\\a.csv"},
        {L"C:\\d\\a.txt", L"", L"C:\\d\\a"},
        {L"C:\\d\\", L"x", L"C:\\d\\.x"},
        {L"\\a.txt", L"csv", L"\\a.csv"},
        {L"\\home\\u\\m.obj", L"mtl", L"\\home\\u\\m.mtl"},
        {L"dir/a.b.txt", L"csv", L"dir\\a.b.csv"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ChangeExt(r.path, r.ext), r.changed) << r.path;
    EXPECT_EQ(ChangeExtSz(L"a.txt", L"csv"), L"a.csv");
    EXPECT_EQ(DelExt(L"C:\\d\\a.txt"), L"C:\\d\\a");
    EXPECT_EQ(DelExt(L"C:\\d\\"), L"C:\\d\\");
    EXPECT_EQ(DelExt(L"a.txt"), L"a");
    EXPECT_EQ(PathWithoutExt(L"C:\\d\\a.txt").Std(), L"C:\\d\\a");
    EXPECT_EQ(PathWithoutExt(L"\\a.txt").Std(), L"\\a");
    // Unlike DelExt, which returns the bare name without its extension, this one answers with the
    // CS placeholder.
    EXPECT_EQ(PathWithoutExt(L"abc.txt").Std(), L"????????");
}

TEST(Paths, LongPathIsThePathItself)
{
    EXPECT_EQ(GetLongPath(L"\\home\\u\\a.obj"), L"\\home\\u\\a.obj");
    EXPECT_EQ(GetLongPathCS(L"\\x").Std(), L"\\x");
}

} // namespace

namespace {

TEST(Paths, UnifyPathSep)
{
    // Runs of separators shrink to one and a trailing one goes, but a doubled pair at the start or
    // right after the drive colon is kept. Text inside quotes is left alone, and an unclosed quote
    // protects the rest of the path.
    const struct {
        const wchar_t* path;
        wchar_t sep;
        const wchar_t* unified;
    } rows[] = {
        {L"C:/a//b/", L'\\', L"C:\\a\\b"},
        {L"\\\\srv\\share\\x", L'/', L"//srv/share/x"},
        {L"C:\\a\\\\\\\\b", L'\\', L"C:\\a\\b"},
        {L"C:\\\\x", L'\\', L"C:\\\\x"},
        {L"\\", L'\\', L""},
        {L"", L'/', L""},
        {L"C:\\Users\\x\\", L'/', L"C:/Users/x"},
        {L"\\home/u//a.obj", L'\\', L"\\home\\u\\a.obj"},
        {L"'a/b", L'\\', L"'a/b"},
        {L"d\\\"x\\y\"\\z", L'/', L"d/\"x\\y\"/z"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(UnifyPathSep(r.path, r.sep), r.unified) << r.path;
    EXPECT_EQ(UnifyPathSeparators(L"a/b", L'\\'), L"a\\b");
    EXPECT_EQ(GetExtLower(L"C:\\d\\A.ObJ"), L"obj");
    // Only the ASCII letter is lowered here; the umlaut keeps its case.
    EXPECT_EQ(GetExtLowerSz(L"x.ÄB"), L"Äb");
}

TEST(Paths, PlatformFolders)
{
    // The override ends in a slash on purpose: the folder must come back with backslashes and
    // without the trailing separator.
    const EnvOverride docs("QUELT_COMMON_DOCUMENTS", "/tmp/quelt-docs/");
    EXPECT_EQ(GetSpecialFolder(0x2E), L"\\tmp\\quelt-docs");
    EXPECT_EQ(GetShellFolder(nullptr, 0x2E, nullptr, 0).Std(), L"\\tmp\\quelt-docs");
    EXPECT_EQ(GetSpecialFolder(0x7777), L"");
    EXPECT_EQ(GetShellFolder(0x7777).Std(), L"");
    const CString program = GetModulePath(nullptr);
    EXPECT_EQ(program.Left(1).Std(), L"\\");
    // A null module means the running program, so renaming the test executable breaks this line.
    EXPECT_EQ(GetFileNameCS(program).Std(), L"test_system");
}

} // namespace
