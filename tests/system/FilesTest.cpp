/*
 * Exercises the file and folder helpers on real files in a scratch folder: existence, wildcards,
 * free names, folder creation, listings, attributes, copies, moves and opens with retries. A test
 * sets up its tree with Put and MakeDir, calls a helper, and checks the result with Get or an
 * existence test. GoogleTest builds a new fixture object for each test, so a tree is not shared
 * between them. The retry tests do share state: SetSleepWaiter puts a counting function in place
 * of the pause, and that function works on two globals which SetUp and TearDown must reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/SpecialFolders.h"
#include "platform/MsvcFormat.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/TextEncoding.h"
#include "tests/system/FileFixture.h"

namespace {

// Adds folder creation and comparable listings to FileFixture. Expected lists in the tests are
// written in sorted order and relative to the scratch folder.
class FilesTest : public FileFixture {
protected:
    // Creates one level, so parents come first: "sub" before "sub\\deep". A failing ASSERT here
    // leaves this helper but not the test that called it.
    void MakeDir(const std::wstring& rel) { ASSERT_TRUE(CreateDirectoryW(P(rel).c_str())); }

    // Drops the first cut characters of each path and sorts, so that the order in which the folder
    // is read does not matter. A path shorter than cut would make substr throw.
    static std::vector<std::wstring> Names(const std::vector<std::wstring>& paths, size_t cut)
    {
        std::vector<std::wstring> out;
        for (const auto& p : paths)
            out.push_back(p.substr(cut));
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::wstring> Names(const CStringArray& paths, size_t cut)
    {
        std::vector<std::wstring> v;
        for (const CString& p : paths)
            v.push_back(p.Std());
        return Names(v, cut);
    }
    // Length of the scratch path with its trailing backslash, which leaves "ab.txt" of a full
    // path.
    size_t Cut() const { return P(L"").size(); }
};

} // namespace

TEST_F(FilesTest, ExistenceAndEmptiness)
{
    Put(P(L"empty.txt"), "");
    Put(P(L"full.txt"), "x");
    MakeDir(L"dir");
    const std::wstring unc = L"\\" + P(L"empty.txt"); // two leading backslashes
    // The second argument asks for content: an empty file then counts as absent. A folder passes
    // either way.
    EXPECT_FALSE(FileExistsW(P(L"empty.txt"), true));
    EXPECT_TRUE(FileExistsW(P(L"empty.txt"), false));
    EXPECT_TRUE(FileExistsW(P(L"full.txt"), true));
    EXPECT_TRUE(FileExistsW(P(L"dir"), true));
    EXPECT_FALSE(FileExistsW(P(L"nothing"), false));
    EXPECT_TRUE(FileExistsW(unc, true)); // the access test alone
    EXPECT_TRUE(FolderExistsW(unc));      // does not tell files from folders
    EXPECT_TRUE(FolderExistsW(P(L"dir\\")));
    EXPECT_FALSE(FolderExistsW(P(L"full.txt")));

    EXPECT_FALSE(FileExists(P(L"empty.txt").c_str(), true));
    EXPECT_TRUE(FileExists(P(L"dir").c_str(), true));
    EXPECT_TRUE(IsFolderW(P(L"dir")));
    EXPECT_FALSE(IsFolderW(P(L"nothing")));
    EXPECT_TRUE(GetFileAttrCS(P(L"dir\\").c_str()) & CFile::directory);
    EXPECT_EQ(0, GetFileAttrCS(P(L"nothing").c_str()));

    EXPECT_TRUE(IsFolderEmpty(P(L"dir")));
    // A missing folder counts as empty, so this answer does not prove that the folder exists.
    EXPECT_TRUE(IsFolderEmpty(P(L"nothing")));
    EXPECT_FALSE(IsFolderEmpty(P(L"")));
    EXPECT_TRUE(IsFolderEmptyOf(P(L"dir\\")));
    // IsFolderEmptyOf judges the folder part of the path: for "dir\\" that is dir itself, for a
    // file the folder holding it.
    EXPECT_FALSE(IsFolderEmptyOf(P(L"full.txt"))); // its folder holds entries
    EXPECT_FALSE(IsFolderEmptyCS(P(L"").c_str()));
}

TEST_F(FilesTest, MatchWildcard)
{
    // The name after the last separator is compared, ignoring case. An empty pattern fits
    // everything, "*" may stand for nothing, and "?" is an ordinary character. Text on both sides
    // of a star needs characters of its own: "ab" does not fit "ab*b", because the one b cannot
    // serve twice.
    const struct {
        const wchar_t* name;
        const wchar_t* pattern;
        bool match;
    } rows[] = {
        {L"C:\\d\\ab", L"ab", true},        {L"C:\\d\\abxab", L"ab", false}, // no "*": the whole name
        {L"x\\ABC.Txt", L"abc.txt", true},  {L"a.txt", L"", true},           {L"noext", L"*", true},
        {L"noext", L"*.*", false},          {L"a.b", L"*.*", true},          {L"abc", L"a?c", false},
        {L"a?c", L"a?c", true},             {L"report1.txt", L"rep*.txt", true},
        {L"report1.txt", L"*1.t*", true},   {L"report1.doc", L"rep*.txt", false},
        {L"xreport.txt", L"rep*", false},   {L"a", L"a*a", false},           {L"aba", L"a*b*a", true},
        {L"abab", L"ab*ab", true},          {L"ab", L"ab*b", false},         {L"a", L"**", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.match, MatchWildcard(r.name, r.pattern)) << WideToUtf8Str(r.name, -1) << " / "
                                                              << WideToUtf8Str(r.pattern, -1);
}

TEST_F(FilesTest, FreeNumberedNames)
{
    Put(P(L"a.txt"), "x");
    Put(P(L"a"), "x");
    EXPECT_EQ(P(L"b.txt"), FreeNumberedName(P(L"b.txt"), false));
    // With true a number is added even though the plain name is free.
    EXPECT_EQ(P(L"b.000.txt"), FreeNumberedName(P(L"b.txt"), true));
    EXPECT_EQ(P(L"a.000.txt"), FreeNumberedName(P(L"a.txt"), false));
    // The number goes before the extension, or at the end when there is none.
    EXPECT_EQ(P(L"a.000"), FreeNumberedName(P(L"a"), false));
    Put(P(L"a.000.txt"), "x");
    EXPECT_EQ(P(L"a.001.txt"), FreeNumberedName(P(L"a.txt"), false));
    // Takes a.000.txt to a.999.txt. The files are empty, which shows that an empty file also
    // blocks its name.
    for (int n = 0; n < 1000; ++n)
        Put(P(FormatText(L"a.%03d.txt", n)), "");
    // Every number taken: no name rather than an existing file.
    EXPECT_EQ(L"", FreeNumberedName(P(L"a.txt"), false));
}

TEST_F(FilesTest, CreateFoldersMakesTheChainButNoDrive)
{
    // Mixed separators and a trailing one are accepted, and a chain that already exists counts as
    // success, as the next call but one shows.
    EXPECT_TRUE(CreateFolders(P(L"x\\y/z\\")));
    EXPECT_TRUE(FolderExistsW(P(L"x\\y\\z")));
    EXPECT_TRUE(CreateFolders(P(L"x\\y")));
    Put(P(L"file"), "x");
    // A file standing where a folder is needed stops the chain, directly above the target or
    // further up.
    EXPECT_FALSE(CreateFolders(P(L"file\\sub")));
    EXPECT_FALSE(CreateFolders(P(L"file\\sub\\deeper")));
    // Below an existing folder in another case, and through a missing one's "..".
    EXPECT_TRUE(CreateFolders(P(L"X\\Y\\new\\newer")));
    EXPECT_TRUE(FolderExistsW(P(L"x\\y\\new\\newer")));
    EXPECT_TRUE(CreateFolders(P(L"gone\\..\\back")));
    EXPECT_TRUE(FolderExistsW(P(L"gone")) && FolderExistsW(P(L"back")));

    // "C:" is never created: relative to the current folder here.
    const std::wstring old = GetCurrentDirectoryW();
    ASSERT_TRUE(SetCurrentDirectoryW(P(L"")));
    EXPECT_FALSE(CreateFolders(L"C:\\x"));
    // Must be looked up while the scratch folder is still current, since "C:" is a relative name
    // here. The result is kept and the old folder restored before the check, because the current
    // folder belongs to the whole process and later tests would inherit it.
    const bool driveMade = FileExistsW(L"C:");
    ASSERT_TRUE(SetCurrentDirectoryW(old));
    EXPECT_FALSE(driveMade);
    EXPECT_EQ(old, GetCurrentFolder());

    EXPECT_TRUE(CreateFoldersCS(P(L"cs\\a\\b").c_str()));
    EXPECT_TRUE(FolderExistsW(P(L"cs\\a\\b")));
    EXPECT_FALSE(CreateFoldersCS(P(L"file\\sub").c_str()));
}

TEST_F(FilesTest, ListingsAndPatterns)
{
    MakeDir(L"sub");
    MakeDir(L"sub\\deep");
    MakeDir(L"other");
    for (const wchar_t* f : {L"abcd.txt", L"ab.txt", L"abcde.txt", L"x.doc", L"sub\\in.txt"})
        Put(P(f), "x");
    using V = std::vector<std::wstring>;
    EXPECT_EQ((V{L"ab.txt", L"abcd.txt", L"abcde.txt", L"other\\", L"sub\\", L"x.doc"}),
              Names(ListFolder(P(L""), true), Cut()));
    // A file's path lists its folder; the dots come with a backslash.
    EXPECT_EQ((V{L"..\\", L".\\", L"deep\\", L"in.txt"}), Names(ListFolder(P(L"sub\\in.txt"), false), Cut() + 4));
    // The pattern is matched without regard to case: "*.TXT" finds the .txt files.
    EXPECT_EQ((V{L"ab.txt", L"abcd.txt", L"abcde.txt"}), Names(ListFilesMatch(P(L""), L"*.TXT"), Cut()));

    // The title length of "????.txt" is fixed.
    CStringArray found;
    // Four characters are needed before the dot: ab is too short and abcde too long.
    // MatchWildcard, in contrast, takes "?" literally.
    EXPECT_EQ(1, GetFileList(P(L"").c_str(), &found, L"????.txt", true));
    EXPECT_EQ((V{L"abcd.txt"}), Names(found, Cut()));
    // Without a list the files are just counted.
    EXPECT_EQ(3, GetFileList(P(L"").c_str(), nullptr, L"*.txt", true));
    EXPECT_EQ(2 + 2, GetFileList(P(L"sub").c_str(), nullptr, L"*", false)); // dots included

    CStringArray tree;
    EXPECT_EQ(0, ListFolderTreeCS(P(L"nothing").c_str(), tree));
    EXPECT_EQ(0, tree.GetSize());
    // Four folders: the start folder itself at index 0, then other and sub, then sub\\deep one
    // level further down.
    EXPECT_EQ(4, ListFolderTreeCS(P(L"").c_str(), tree));
    EXPECT_EQ(P(L"").substr(0, Cut() - 1), tree[0].Std());
    EXPECT_EQ(P(L"sub\\deep"), tree[3].Std()); // breadth first, no trailing separator

    CStringArray files;
    // Three text files in the start folder and in.txt in sub. The other two folders add none, and
    // x.doc does not fit.
    EXPECT_EQ(4, GetFilesOfFolders(tree, files, L"*.txt"));
}

TEST_F(FilesTest, UndoAttributeRestoresReadOnly)
{
    Put(P(L"ro.txt"), "x");
    ASSERT_TRUE(SetFileAttributesW(P(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    {
        // The attributes are stored on construction and put back when the object goes out of
        // scope, so the inner block is needed. The trailing slash is removed from the path.
        UndoAttribute undo(P(L"ro.txt/"));
        EXPECT_EQ(P(L"ro.txt"), undo.GetPath());
        EXPECT_TRUE(undo.ClearRHS());
        EXPECT_FALSE(GetFileAttributesW(P(L"ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        // Has answers from the stored attributes and not from the disk, where the bit has just
        // been cleared.
        EXPECT_TRUE(undo.Has(FILE_ATTRIBUTE_READONLY)); // the stored bits stay
    }
    EXPECT_TRUE(GetFileAttributesW(P(L"ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    const F_Attribute missing(P(L"nothing"));
    EXPECT_TRUE(missing.IsError());
    EXPECT_EQ(L"", missing.GetPath());

    const F_Stat stat(P(L"ro.txt"));
    EXPECT_TRUE(stat.IsFile());
    EXPECT_EQ(1u, stat.GetSize());
    EXPECT_TRUE(F_Stat(P(L"nothing")).IsError());
}

TEST_F(FilesTest, CopyOrMoveFilesReportsEveryFailure)
{
    MakeDir(L"src");
    MakeDir(L"src\\sub");
    Put(P(L"src\\a.txt"), "a");
    Put(P(L"src\\b.txt"), "b");
    Put(P(L"src\\sub\\c.txt"), "c");
    // The last two arguments are move and include subfolders. A source equal to its target is
    // refused, even when one of them ends in a backslash.
    EXPECT_FALSE(CopyOrMoveFiles(P(L"src"), P(L"src\\"), false, true));
    EXPECT_FALSE(CopyOrMoveFiles(L"", P(L"dst"), false, true));

    EXPECT_TRUE(CopyOrMoveFiles(P(L"src"), P(L"dst"), false, true));
    EXPECT_EQ("c", Get(P(L"dst\\sub\\c.txt")));
    // A pattern picks the files, and with false as the last argument sub is left out.
    EXPECT_TRUE(CopyOrMoveFiles(P(L"src\\*.txt"), P(L"flat"), false, false));
    EXPECT_EQ("<missing>", Get(P(L"flat\\sub\\c.txt")));
    EXPECT_EQ("b", Get(P(L"flat\\b.txt")));

    // A folder in the way of one target: that file fails, the others move.
    MakeDir(L"moved");
    // A folder named like the file blocks a.txt. The call as a whole then reports false, yet b.txt
    // has moved, so false does not mean that nothing was done.
    MakeDir(L"moved\\a.txt");
    EXPECT_FALSE(CopyOrMoveFiles(P(L"src"), P(L"moved"), true, true));
    EXPECT_EQ("b", Get(P(L"moved\\b.txt")));
    EXPECT_EQ("<missing>", Get(P(L"src\\b.txt")));
    EXPECT_EQ("a", Get(P(L"src\\a.txt")));
    EXPECT_TRUE(FolderExistsW(P(L"src\\sub"))); // folders stay
}

TEST_F(FilesTest, CopiesOfSingleFiles)
{
    Put(P(L"s.txt"), "new");
    // Missing folders of the target are made. The last argument forbids replacing an existing
    // file, which is why the same call fails the second time.
    EXPECT_TRUE(CopyFileMkDir(P(L"s.txt"), P(L"d1\\t.txt"), true));
    EXPECT_FALSE(CopyFileMkDir(P(L"s.txt"), P(L"d1\\t.txt"), true));
    EXPECT_FALSE(CopyFileMkDir(P(L"nothing"), P(L"d1\\u.txt"), false));
    EXPECT_TRUE(MoveFileMkDir(P(L"d1\\t.txt"), P(L"d2\\t.txt"), false));
    EXPECT_EQ("new", Get(P(L"d2\\t.txt")));
    EXPECT_EQ("<missing>", Get(P(L"d1\\t.txt")));

    // CopyFileCS copies only over an older target.
    Put(P(L"old.txt"), "old");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(P(L"old.txt").c_str(), st));
    // Sets old.txt back by 100 seconds, which makes it clearly older than s.txt.
    st.m_mtime = CTime(st.m_mtime.GetTime() - 100);
    CFile::SetStatus(P(L"old.txt").c_str(), st);
    // The source is the older file here, so s.txt keeps its text. The same pair the other way
    // round succeeds further down.
    EXPECT_FALSE(CopyFileCS(P(L"old.txt").c_str(), P(L"s.txt").c_str()));
    EXPECT_EQ("new", Get(P(L"s.txt")));
    EXPECT_FALSE(RemoveUnlessSameTime(P(L"nothing").c_str(), P(L"s.txt").c_str()));
    // A missing target is copied to as well, and its folder is made.
    EXPECT_TRUE(CopyFileCS(P(L"s.txt").c_str(), P(L"cs\\old.txt").c_str()));
    EXPECT_TRUE(CopyFileCS(P(L"s.txt").c_str(), P(L"old.txt").c_str()));
    EXPECT_EQ("new", Get(P(L"old.txt")));
    EXPECT_FALSE(CopyFileCS(P(L"s.txt").c_str(), P(L"s.txt").c_str()));

    // The derived file goes when its time differs by more than 3 seconds.
    EXPECT_TRUE(RemoveUnlessSameTime(P(L"old.txt").c_str(), P(L"s.txt").c_str()));
    EXPECT_EQ("new", Get(P(L"old.txt")));
    // st still holds the time from before the copy. It is read again so that the 4 seconds are
    // taken off the present time, just beyond the tolerance of 3.
    ASSERT_TRUE(CFile::GetStatus(P(L"old.txt").c_str(), st));
    st.m_mtime = CTime(st.m_mtime.GetTime() - 4);
    CFile::SetStatus(P(L"old.txt").c_str(), st);
    EXPECT_TRUE(RemoveUnlessSameTime(P(L"old.txt").c_str(), P(L"s.txt").c_str()));
    EXPECT_EQ("<missing>", Get(P(L"old.txt")));
}

TEST_F(FilesTest, CopyOrMoveFilesCSAndEmptyFiles)
{
    MakeDir(L"src");
    MakeDir(L"src\\sub");
    Put(P(L"src\\a.txt"), "a");
    Put(P(L"src\\b.doc"), "b");
    Put(P(L"src\\sub\\c.txt"), "c");
    EXPECT_FALSE(CopyOrMoveFilesCS(P(L"src").c_str(), P(L"src").c_str(), false, false));
    // Here the third argument moves the files and the fourth leaves out subfolders.
    EXPECT_TRUE(CopyOrMoveFilesCS(P(L"src\\*.txt").c_str(), P(L"dst\\").c_str(), true, false));
    EXPECT_EQ("a", Get(P(L"dst\\a.txt")));
    EXPECT_EQ("<missing>", Get(P(L"src\\a.txt")));
    EXPECT_EQ("<missing>", Get(P(L"dst\\c.txt"))); // nothing below the folder

    Put(P(L"full.txt"), "data");
    // An existing file is emptied, so a caller loses its contents.
    EXPECT_TRUE(CreateEmptyFile(P(L"full.txt")));
    EXPECT_EQ("", Get(P(L"full.txt")));
    // The folders e1 and e2 are made on the way, and forward slashes work too.
    EXPECT_TRUE(CreateEmptyFile(P(L"e1/e2/new.txt")));
    EXPECT_EQ("", Get(P(L"e1\\e2\\new.txt")));
    EXPECT_TRUE(CreateEmptyFileCS(P(L"e3\\new.txt").c_str()));
    EXPECT_EQ("", Get(P(L"e3\\new.txt")));
    // full.txt is a file and cannot serve as a folder, so the call fails.
    EXPECT_FALSE(CreateEmptyFileCS(P(L"full.txt\\x").c_str()));
}

TEST_F(FilesTest, OpenFileRetry)
{
    // An empty path fails even with ten seconds given.
    EXPECT_EQ(nullptr, OpenFileRetry(L"", L"rb", 10));
    EXPECT_EQ(nullptr, OpenFileRetry(P(L"nothing"), L"rb", 0));
    FILE* f = OpenFileRetry(P(L"w.bin"), L"wb", 0);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, fclose(f));
}

namespace {

// The waits of OpenFileRetry, counted instead of slept; the held stream is
// closed at the third wait.
int g_retryWaits = 0;
// Open stream that keeps a file held, or null when there is none. Whoever closes it must also set
// it to null, or TearDown closes it again.
FILE* g_held = nullptr;

// Returns at once, so the tests do not really wait. The comparison is with exactly 3: a counter
// starting far below zero does not reach it and the stream stays open. std::exchange clears g_held
// as it passes the stream to fclose.
void CountWait(DWORD)
{
    if (++g_retryWaits == 3 && g_held)
        fclose(std::exchange(g_held, nullptr));
}

// Puts CountWait in place of the pause for the length of one test.
class OpenRetryTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        g_retryWaits = 0;
        SetSleepWaiter(CountWait);
    }
    void TearDown() override
    {
        // Takes CountWait out again so that later tests do not run into it, then closes a stream
        // that a test left open on purpose or after a failure.
        SetSleepWaiter(nullptr);
        if (g_held)
            fclose(std::exchange(g_held, nullptr));
        FilesTest::TearDown();
    }
};

} // namespace

// Waiting helps only while another program holds the file: every other
// failure ends at the first attempt, with 10 seconds given.
TEST_F(OpenRetryTest, FailsAtOnceUnlessTheFileIsHeld)
{
    Put(P(L"locked.bin"), "x");
    ASSERT_EQ(0, chmod(ToSysPath(P(L"locked.bin")).c_str(), 0));
    // Finds out whether the permission bits bind this process at all. For root, access succeeds in
    // spite of mode 0, and the two locked.bin cases that open it would not fail.
    const bool lockedOut = access(ToSysPath(P(L"locked.bin")).c_str(), R_OK) != 0;
    MakeDir(L"dir");
    const struct {
        std::wstring path;
        const wchar_t* mode;
    } cases[] = {
        {P(L"missing\\new.bin"), L"wb"},
        {P(L"missing.bin"), L"rb"},
        {P(L"dir"), L"rb"},
        {P(L"dir"), L"wb"},
        {P(L"locked.bin"), L"rb"},
        {P(L"locked.bin"), L"wb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToSysPath(c.path) + (c.mode[0] == L'w' ? " wb" : " rb"));
        if (c.path == P(L"locked.bin") && !lockedOut) {
            // Root reads and writes whatever the permission bits say.
            continue;
        }
        g_retryWaits = 0;
        EXPECT_EQ(nullptr, OpenFileRetry(c.path, c.mode, 10));
        // Zero waits show that the open gave up after its first attempt instead of using its 10
        // seconds.
        EXPECT_EQ(0, g_retryWaits);
    }
    chmod(ToSysPath(P(L"locked.bin")).c_str(), 0600);
}

TEST_F(OpenRetryTest, HeldFileIsWaitedForUntilReleased)
{
    Put(P(L"held.bin"), "x");
    // Holds the file through a second stream of the same process, left open in g_held.
    ASSERT_EQ(0, _wfopen_s(&g_held, P(L"held.bin").c_str(), L"wb"));
    FILE* f = OpenFileRetry(P(L"held.bin"), L"rb", 10);
    ASSERT_NE(nullptr, f);
    // Exactly three: the third wait closes the stream, and the attempt after it succeeds.
    EXPECT_EQ(3, g_retryWaits);
    fclose(f);
    // Held for good, the open gives up after its attempts.
    ASSERT_EQ(0, _wfopen_s(&g_held, P(L"held.bin").c_str(), L"wb"));
    // Starting at -100 keeps the counter below 3, so CountWait does not release the file during
    // this open.
    g_retryWaits = -100;
    EXPECT_EQ(nullptr, OpenFileRetry(P(L"held.bin"), L"rb", 2));
    // With 2 seconds given the open pauses 19 times, which brings the counter from -100 to -81.
    // The stream is still open at this point and is closed by TearDown.
    EXPECT_EQ(-100 + 19, g_retryWaits);
}
