// The preview cache: short paths and cache names, the validity of a cached
// EMF by its source's time, and the other-files list, also with two
// processes noting files at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "draw2d/PreviewCache.h"
#include "draw2d/TitleCache.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/TextArchive.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/system/TempEnv.h"

namespace {

CStringArray OtherFiles()
{
    CStringArray lines;
    LoadLinesFileCS(MakeCMF_OthFilesPath(), lines);
    return lines;
}

// A positive offset makes the file newer than its source, a negative one older. The source's time
// is read anew on each call.
void SetTimeOffset(const std::wstring& path, const std::wstring& source, int64_t seconds)
{
    F_Time(path).SetMTime(FileModTime(source.c_str()).GetTime() + seconds);
}

} // namespace

TEST(PreviewCache, ShortenPath)
{
    const CString shortPath = L"\\home\\u\\a.txt";
    EXPECT_EQ(ShortenPath(shortPath), shortPath);
    // The whole path is too long, so the 90-character folder goes and the last two folders stay
    // with the name.
    const CString longFolders = L"\\" + CString(L'x', 90) + L"\\outer\\inner\\file.txt";
    EXPECT_EQ(ShortenPath(longFolders), L"outer\\inner\\file.txt");
    // 60 double-width characters (120 columns) in the path.
    const CString wide = L"\\d\\" + CString(L'漢', 60) + L"\\in\\f.txt";
    // Dropping outer folders is not enough here: the wide folder itself is cut to 15 characters,
    // 30 columns, while the inner folder and the name stay whole.
    EXPECT_EQ(ShortenPath(wide), CString(L'漢', 15) + L"\\in\\f.txt");
    const CString longName = L"\\a\\b\\" + CString(L'n', 101) + L".txt";
    // A name that is too long by itself loses both folders but is never cut.
    EXPECT_EQ(ShortenPath(longName), CString(L'n', 101) + L".txt");
    const CString longInner = L"\\" + CString(L'o', 10) + L"\\" + CString(L'i', 50) + L"\\" + CString(L'f', 45);
    // With the outer folder the result would take 107 columns; without it 50 + 1 + 45 = 96.
    EXPECT_EQ(ShortenPath(longInner), CString(L'i', 50) + L"\\" + CString(L'f', 45));
    // Backslash, blank, colon and question mark become underscores, the quote and the bar become
    // dots, the asterisk an x, and angle brackets round ones.
    EXPECT_EQ(PathToCacheName(L"\\d\\a b:c?\"x|y*<z>.emf"), L"_d_a_b_c_.x.yx(z).emf");
}

TEST(PreviewCache, CheckCachedEMFKeepsFiveSeconds)
{
    TempEnv env;
    const std::wstring source = env.Wide("/s.tpg"), cache = env.Wide("/c.emf");
    ASSERT_TRUE(SaveTextUTF8(source, L"s", false));
    const struct {
        int64_t offset;
        bool kept;
    } cases[] = {{5, true}, {-5, true}, {6, false}, {-6, false}, {0, true}};
    for (const auto& k : cases) {
        // The pass before may have deleted the cache file, so each case writes its own.
        ASSERT_TRUE(SaveTextUTF8(cache, L"c", false));
        // This has to follow the save, which gives the file the current time.
        SetTimeOffset(cache, source, k.offset);
        // The result is 1 whether the file is kept or deleted, so only the existence check tells
        // the two apart.
        EXPECT_EQ(CheckCachedEMF(cache.c_str(), source.c_str()), 1);
        EXPECT_EQ(FileExists(cache.c_str()), k.kept) << k.offset;
    }
    // Another case of the extension works alike; another extension is no
    // cache file.
    const std::wstring upper = env.Wide("/C.EMF"), wmf = env.Wide("/c.wmf");
    ASSERT_TRUE(SaveTextUTF8(upper, L"c", false));
    ASSERT_TRUE(SaveTextUTF8(wmf, L"c", false));
    SetTimeOffset(upper, source, -600);
    SetTimeOffset(wmf, source, -600);
    EXPECT_EQ(CheckCachedEMF(upper.c_str(), source.c_str()), 1);
    EXPECT_FALSE(FileExists(upper.c_str()));
    // 0 marks a file the check does not handle; it is left in place although it is ten minutes
    // older than the source.
    EXPECT_EQ(CheckCachedEMF(wmf.c_str(), source.c_str()), 0);
    EXPECT_TRUE(FileExists(wmf.c_str()));
    // A read-only cache file stays.
    ASSERT_TRUE(SaveTextUTF8(cache, L"c", false));
    SetTimeOffset(cache, source, -600);
    // On POSIX systems deleting depends on the folder's rights, not the file's, so the file stays
    // only because the check respects its mode.
    ASSERT_EQ(0, RunSh("chmod a-w \"$0\"", {env.Sys() + "/c.emf"}));
    EXPECT_EQ(CheckCachedEMF(cache.c_str(), source.c_str()), 1);
    EXPECT_TRUE(FileExists(cache.c_str()));
}

TEST(PreviewCache, OtherFilesList)
{
    TempEnv env;
    NoteOtherFile(L"\\x\\A");
    NoteOtherFile(L"\\x\\A");
    NoteOtherFile(L"\\x\\B");
    // Repeating a path that is not the last line must not add or move a line either.
    NoteOtherFile(L"\\x\\A");
    CStringArray lines = OtherFiles();
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[0], L"\\x\\A");
    EXPECT_EQ(lines[1], L"\\x\\B");

    CStringArray many;
    for (int i = 0; i < 1000; ++i)
        many.Add(CString(L"\\m\\") + CString(std::to_wstring(i).c_str()));
    // Paths added as a batch go in front of the list, whereas a single note goes to its end, as B
    // did after A.
    AppendOtherFiles(many);
    lines = OtherFiles();
    ASSERT_EQ(lines.GetSize(), 1002); // new paths first
    EXPECT_EQ(lines[0], L"\\m\\0");
    EXPECT_EQ(lines[1001], L"\\x\\B");
    // A list of 1002 lines has grown too long for a single note: it is started over and holds just
    // the new path.
    NoteOtherFile(L"\\x\\C");
    lines = OtherFiles();
    ASSERT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(lines[0], L"\\x\\C");
}

// Child side of the test below: notes QUELT_NOTE_COUNT paths named after
// QUELT_NOTE_TAG. Run without them it does nothing.
TEST(PreviewCacheChild, NotesPaths)
{
    const char* tag = std::getenv("QUELT_NOTE_TAG");
    const char* count = std::getenv("QUELT_NOTE_COUNT");
    if (!tag || !count)
        return;
    for (int i = 0; i < std::atoi(count); ++i)
        NoteOtherFile((L"\\" + std::wstring(tag, tag + std::strlen(tag)) + L"\\" + std::to_wstring(i)).c_str());
}

TEST(PreviewCache, TwoProcessesNotingAtOnceLoseNoLine)
{
    TempEnv env;
    // Must match the count passed to both children as text below.
    constexpr int kEach = 40;
    ChildProcess a, b;
    const std::vector<std::wstring> args{L"--gtest_filter=PreviewCacheChild.NotesPaths"};
    // Each child is this same test program, filtered to the one test that notes paths. Both start
    // before either is waited for, so that their writes can overlap.
    ASSERT_TRUE(a.Start(GetModuleFileNameW(), args, {L"QUELT_NOTE_TAG=a", L"QUELT_NOTE_COUNT=40"}));
    ASSERT_TRUE(b.Start(GetModuleFileNameW(), args, {L"QUELT_NOTE_TAG=b", L"QUELT_NOTE_COUNT=40"}));
    int codeA = -1, codeB = -1;
    ASSERT_TRUE(a.Wait(120000, &codeA));
    ASSERT_TRUE(b.Wait(120000, &codeB));
    EXPECT_EQ(codeA, 0);
    EXPECT_EQ(codeB, 0);
    const CStringArray lines = OtherFiles();
    std::set<std::wstring> seen;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        seen.insert(lines[i].Std());
    // 80 distinct paths mean that none was lost; the list's own size of 80 means that none was
    // written twice.
    EXPECT_EQ(seen.size(), size_t(2 * kEach));
    EXPECT_EQ(lines.GetSize(), 2 * kEach);
}
