/*
 * Holds the Windows-style file calls of the platform layer to real files on a POSIX system:
 * copying, moving, attributes, wildcard search, entry kinds, folder listings, streams and access
 * checks. Each test builds its entries in its own TempFolder, with WriteText for plain files and
 * RunSh for links, pipes and permission bits. Paths are wide with backslashes, so they pass
 * through ToSysPath before the shell sees them. Where an error code matters, GetLastError is read
 * straight after the failing call, before another call can replace it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/FileTimes.h"
#include "platform/LastError.h"
#include "platform/RegularFile.h"
#include "platform/SysInfo.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"

namespace {

// The file object closes when it leaves scope, so the bytes are written before the caller looks at
// the file. An existing file is truncated first.
void WriteText(const std::wstring& path, const std::string& bytes)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// A missing file is recorded as a failure but does not stop the test, since the fatal ASSERT
// macros cannot be used in a function that returns a value.
CTime MTime(const std::wstring& path)
{
    CFileStatus st;
    EXPECT_TRUE(CFile::GetStatus(path.c_str(), st));
    return st.m_mtime;
}

// The path travels as the shell's $0 inside quotes, so spaces in it do no harm. The -L test looks
// at the entry itself and therefore also holds for a link whose target is missing.
bool IsLinkEntry(const std::wstring& path)
{
    return RunSh("test -L \"$0\"", {ToSysPath(path)}) == 0;
}

// The path with its last name in capitals: the same folder, named in
// another case.
std::wstring UpperLastName(std::wstring path)
{
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole string is put in
    // capitals.
    for (size_t i = path.rfind(L'\\') + 1; i < path.size(); ++i)
        path[i] = wchar_t(std::towupper(wint_t(path[i])));
    return path;
}

} // namespace

TEST(FileApi, CopyKeepsModificationTimeAndMoveRefusesExistingTarget)
{
    TempFolder dir;
    const std::wstring src = dir / L"src.txt", dst = dir / L"dst.txt", moved = dir / L"moved.txt";
    WriteText(src, "payload");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(src.c_str(), st));
    // A date far in the past tells a kept time from one stamped freshly by the copy or the move.
    st.m_mtime = CTime(978307200); // 2001-01-01
    st.m_atime = CTime(0);
    CFile::SetStatus(src.c_str(), st);

    ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(978307200, MTime(dst).GetTime());
    CFileStatus copied;
    ASSERT_TRUE(CFile::GetStatus(dst.c_str(), copied));
    EXPECT_EQ(7u, copied.m_size);

    // The same call as before now fails, because TRUE forbids overwriting and the target exists.
    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
    ASSERT_TRUE(SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    // FALSE allows overwriting, so only the read-only attribute set just above can refuse this
    // copy.
    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(DeleteFileW(dst.c_str()));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    // Mode 2 asks for writing and mode 4 for reading; read-only takes away just the first.
    EXPECT_EQ(-1, _waccess(dst.c_str(), 2));
    EXPECT_EQ(0, _waccess(dst.c_str(), 4));

    // The refused move must leave the source in place, or the move to the free name below would
    // fail.
    EXPECT_FALSE(MoveFileW(src.c_str(), dst.c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    ASSERT_TRUE(MoveFileW(src.c_str(), moved.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(src.c_str()));
    EXPECT_EQ(978307200, MTime(moved).GetTime());
}

TEST(FileApi, AttributesRoundTrip)
{
    TempFolder dir;
    const std::wstring file = dir / L"a.txt";
    WriteText(file, "x");
    const DWORD table[] = {
        FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_NORMAL,
    };
    // All rows use one file, so each must replace the attributes of the row before: ARCHIVE after
    // the three combined flags must read back as 0x20, not 0x27.
    for (DWORD a : table) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), a));
        EXPECT_EQ(a, GetFileAttributesW(file.c_str()));
        CFileStatus st;
        ASSERT_TRUE(CFile::GetStatus(file.c_str(), st));
        // The mask drops FILE_ATTRIBUTE_NORMAL, which is 0x80, so a normal file has the status
        // attribute 0, while the other flags in the table pass unchanged.
        EXPECT_EQ(a & 0x7F, st.m_attribute);
    }
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(dir.Path().c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir / L"none").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(CreateDirectoryW(dir.Path().c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    // The folder still holds a.txt, which is why it cannot be removed.
    EXPECT_FALSE(RemoveDirectoryW(dir.Path().c_str()));
    EXPECT_EQ(ERROR_DIR_NOT_EMPTY, GetLastError());
}

TEST(FileFind, WildcardsDotsAndEntryFacts)
{
    TempFolder dir;
    for (const wchar_t* name : {L"a.txt", L"B.TXT", L"c.dat", L"noext", L"long.txt"})
        WriteText(dir / name, "12345");
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub").c_str()));

    // The names are compared in order as well as content: sorting ignores case, so B.TXT stands
    // between a.txt and c.dat. A pattern ending in ".*" also matches names without a dot, such as
    // noext and Sub.
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"*.*", {L".", L"..", L"a.txt", L"B.TXT", L"c.dat", L"long.txt", L"noext", L"Sub"}},
        {L"*", {L".", L"..", L"a.txt", L"B.TXT", L"c.dat", L"long.txt", L"noext", L"Sub"}},
        {L"*.txt", {L"a.txt", L"B.TXT", L"long.txt"}},
        {L"?.TXT", {L"a.txt", L"B.TXT"}},
        // Windows lets ? before a dot match nothing, so shorter titles match too.
        {L"????.txt", {L"a.txt", L"B.TXT", L"long.txt"}},
        {L"noext.*", {L"noext"}},
        {L"s?b", {L"Sub"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.pattern).size() << " " << c.names.size());
        CFileFind find;
        std::vector<std::wstring> got;
        BOOL more = find.FindFile((dir / c.pattern).c_str());
        while (more) {
            // FindNextFile loads the current entry and returns whether another follows, so the
            // name is read after the call and the last one is still collected when more is already
            // FALSE.
            more = find.FindNextFile();
            got.push_back(find.GetFileName().Std());
        }
        EXPECT_EQ(c.names, got);
    }
    CFileFind find;
    EXPECT_FALSE(find.FindFile((dir / L"*.none").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    // The finder whose search just failed is used again, so a failure must not spoil the next
    // search.
    ASSERT_TRUE(find.FindFile((dir / L"*").c_str()));
    std::vector<std::wstring> dots, folders;
    BOOL more = TRUE;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots())
            dots.push_back(find.GetFileName().Std());
        else if (find.IsDirectory())
            folders.push_back(find.GetFilePath().Std());
        else
            EXPECT_EQ(5u, find.GetLength());
    }
    EXPECT_EQ((std::vector<std::wstring>{L".", L".."}), dots);
    EXPECT_EQ((std::vector<std::wstring>{dir / L"Sub"}), folders);
    // The root stays available after the last entry and ends in a separator.
    EXPECT_EQ(dir.Path() + L"\\", find.GetRoot().Std());
}

// An entry's kind as it is (a link itself) and as a final link leads: the
// exact path, with or without a trailing separator, else the name matched
// ignoring case.
TEST(FileApi, EntryInfoOfEachKindExactOrInAnotherCase)
{
    TempFolder dir;
    WriteText(dir / L"file.txt", "12345");
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub").c_str()));
    // Link targets are relative to the link's own folder, so toSub leads to the Sub beside it and
    // dangling to nothing. The && chain makes the status nonzero as soon as one step fails.
    ASSERT_EQ(0, RunSh("ln -s Sub \"$0/toSub\" && ln -s nowhere \"$0/dangling\" && mkfifo \"$0/fifo\"",
                       {ToSysPath(dir.Path())}));
    using K = EntryKind;
    // The two kinds differ only for links: toSub is a Link by itself and a Folder when followed,
    // dangling a Link and then Missing.
    struct Case {
        const wchar_t* name;
        K plain, followed;
    } const cases[] = {
        {L"file.txt", K::File, K::File},    {L"FILE.TXT", K::File, K::File},       {L"file.txt\\", K::File, K::File},
        {L"Sub", K::Folder, K::Folder},     {L"sub\\", K::Folder, K::Folder},      {L"toSub", K::Link, K::Folder},
        {L"toSub\\", K::Link, K::Folder},   {L"TOSUB", K::Link, K::Folder},        {L"dangling", K::Link, K::Missing},
        {L"fifo", K::Other, K::Other},      {L"missing", K::Missing, K::Missing},
    };
    for (const auto& c : cases) {
        const std::wstring path = dir / c.name;
        EXPECT_EQ(c.plain, GetEntryInfo(path, false).kind) << ToSysPath(path);
        EXPECT_EQ(c.followed, GetEntryInfo(path, true).kind) << ToSysPath(path);
    }
    EXPECT_EQ(5, GetEntryInfo(dir / L"FILE.TXT", false).size);
    // Equal inodes prove that following the link ends at Sub itself, not merely at some folder.
    EXPECT_EQ(GetEntryInfo(dir / L"Sub", false).inode, GetEntryInfo(dir / L"toSub", true).inode);
    EXPECT_EQ(K::Missing, GetEntryInfo(L"", false).kind);
}

// The walk's listing tells entries apart by the listing alone and says what
// the finder and a status read without following a link say: each entry of
// "*.*" but the dots, in its order, a folder only when it is no link.
TEST(FileFind, FolderEntriesAgreeWithTheFinder)
{
    TempFolder dir;
    for (const wchar_t* name : {L"b.txt", L"A.TXT", L"noext"})
        WriteText(dir / name, "1");
    for (const wchar_t* name : {L"Sub", L"sub2", L".hidden"})
        ASSERT_TRUE(CreateDirectoryW((dir / name).c_str()));
    const std::string sys = ToSysPath(dir.Path());
    ASSERT_EQ(0, RunSh("ln -s Sub \"$0/toSub\" && ln -s nowhere \"$0/dangling\" && mkfifo \"$0/fifo\"", {sys}));

    std::vector<std::pair<std::wstring, bool>> finder;
    CFileFind find;
    BOOL more = find.FindFile((dir / L"*.*").c_str());
    while (more) {
        more = find.FindNextFile();
        // The shell is asked about links only for entries the finder calls directories; toSub must
        // end up as no folder, to agree with the listing.
        if (!find.IsDots())
            finder.emplace_back(find.GetFileName().Std(), find.IsDirectory() && !IsLinkEntry(dir / find.GetFileName().Std()));
    }
    // Three files, three folders, two links and a pipe make nine; the fixed count keeps two empty
    // lists from passing as equal.
    ASSERT_EQ(9u, finder.size());
    // The folder named in another case, and with a trailing separator.
    for (const std::wstring& folder : {dir.Path(), dir.Path() + L"\\", UpperLastName(dir.Path())}) {
        std::vector<std::pair<std::wstring, bool>> listed;
        for (const FolderEntry& e : ListFolderEntries(folder))
            listed.emplace_back(e.name, e.isFolder);
        EXPECT_EQ(finder, listed) << ToSysPath(folder);
    }
    EXPECT_TRUE(ListFolderEntries(dir / L"missing").empty());
    EXPECT_TRUE(ListFolderEntries(dir / L"b.txt").empty());
    // A link to a folder lists the folder it names.
    EXPECT_TRUE(ListFolderEntries(dir / L"toSub").empty());
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub\\inner").c_str()));
    const std::vector<FolderEntry> below = ListFolderEntries(dir / L"toSub");
    ASSERT_EQ(1u, below.size());
    EXPECT_EQ(L"inner", below[0].name);
    EXPECT_TRUE(below[0].isFolder);
}

// The exact path is tried first and the name resolved only when that fails:
// every road ends as the look-up alone ended, in its answer, its size and
// its last error.
TEST(FileApi, StreamsAndStatusFindTheEntryOrTellWhyNot)
{
    TempFolder dir;
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub").c_str()));
    WriteText(dir / L"Sub\\Data.bin", "hello");
    ASSERT_EQ(0, RunSh("ln -s nowhere \"$0\"", {ToSysPath(dir / L"dangling")}));
    // A missing last name and a missing folder on the way both give ENOENT and differ only in the
    // last error. The dangling link counts as not found, because its target decides. A folder is
    // found but cannot be opened as a stream, and its size of -1 switches the size check off.
    struct Case {
        const wchar_t* name;
        errno_t open;    // _wfopen_s "rb"
        DWORD openError; // its last error when it fails
        bool found;      // _wstat64 and _waccess
        int64_t size;    // _wstat64's and the open stream's, when a file
        DWORD attributes;
    } cases[] = {
        {L"Sub\\Data.bin", 0, 0, true, 5, FILE_ATTRIBUTE_NORMAL},
        {L"sub\\DATA.BIN", 0, 0, true, 5, FILE_ATTRIBUTE_NORMAL},
        {L"Sub\\none.bin", ENOENT, ERROR_FILE_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"none\\Data.bin", ENOENT, ERROR_PATH_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"dangling", ENOENT, ERROR_FILE_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"SUB", EACCES, ERROR_ACCESS_DENIED, true, -1, FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Case& c : cases) {
        // Narrowing character by character is enough, as the names in the table are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)));
        const std::wstring path = dir / c.name;
        FILE* stream = nullptr;
        EXPECT_EQ(c.open, _wfopen_s(&stream, path.c_str(), L"rb"));
        if (stream) {
            EXPECT_EQ(uint64_t(c.size), StreamFileSize(stream));
            std::fclose(stream);
        } else {
            EXPECT_EQ(c.openError, GetLastError());
        }
        struct _stat64 st;
        EXPECT_EQ(c.found ? 0 : -1, _wstat64(path.c_str(), &st));
        if (c.size >= 0) {
            EXPECT_EQ(c.size, st.st_size);
        }
        EXPECT_EQ(c.attributes, GetFileAttributesW(path.c_str()));
        EXPECT_EQ(c.found ? 0 : -1, _waccess(path.c_str(), 0));
    }
    // A null stream counts as size 0.
    EXPECT_EQ(0u, StreamFileSize(nullptr));
}

// Read permission is the process's own: a file it may not read is not
// readable, whatever its name. The super-user reads every ordinary file, so
// that row runs only for others; a write-only kernel setting is unreadable
// for everyone.
TEST(FileApi, AccessChecksTheReadPermission)
{
    TempFolder dir;
    WriteText(dir / L"open.obj", "o");
    WriteText(dir / L"closed.obj", "c");
    ASSERT_EQ(0, RunSh("chmod 000 \"$0\"", {ToSysPath(dir / L"closed.obj")}));
    // Permission bits do not stop the super-user from reading, so the closed.obj row would fail
    // there and is skipped.
    const bool root = GetEffectiveUserId() == 0;
    const std::string writeOnly = "/proc/sys/vm/drop_caches";
    const struct {
        std::wstring path;
        int read; // _waccess mode 4
        bool runs;
    } cases[] = {
        {dir / L"open.obj", 0, true},
        {dir / L"closed.obj", -1, !root},
        {FromSysPath(writeOnly), -1, RunSh("test -e \"$0\"", {writeOnly}) == 0},
    };
    for (const auto& c : cases) {
        if (!c.runs) {
            std::printf("skipped (super-user or no such file): %ls\n", c.path.c_str());
            continue;
        }
        // Mode 0 asks only whether the entry exists, so it succeeds even for the files that the
        // next check finds unreadable.
        EXPECT_EQ(0, _waccess(c.path.c_str(), 0)) << c.path;
        EXPECT_EQ(c.read, _waccess(c.path.c_str(), 4)) << c.path;
    }
    // A question answered through errno leaves no Windows error behind.
    SetLastError(0);
    struct _stat64 st;
    EXPECT_EQ(-1, _wstat64((dir / L"missing.obj").c_str(), &st));
    EXPECT_EQ(-1, _waccess((dir / L"missing.obj").c_str(), 4));
    EXPECT_EQ(0u, GetLastError());
    RunSh("chmod 600 \"$0\"", {ToSysPath(dir / L"closed.obj")});
}
