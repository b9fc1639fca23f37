/*
 * Tests the file and folder searches on a small real tree. FindFileNearby looks for a name around
 * its expected place in widening levels, and FindFileNearbyBySearch serves as the reference for
 * both the hit and its spelling. SearchFile and SearchFolder keep their results inside the object,
 * to be read through GetCount and GetAt until the next search or Clear. Links that point back up
 * the tree make sure that the walks end.
 */
#include <gtest/gtest.h>

#include "platform/EntryIdentity.h"
#include "system/SearchFF.h"
#include "tests/system/FileFixture.h"
#include "tests/system/NearbyReference.h"

namespace {

// a/b/root/ (levels 4 stay inside the scratch folder)
//   q/q1/q2/far.txt
//   p/up.txt
//   p/sib/side.txt
//   p/F/here.txt
//   p/F/sub/down.txt
//   p/F/sub/deep/deeper.txt
class SearchFFTest : public FileFixture {
protected:
    void SetUp() override
    {
        for (const char* file : {"q/q1/q2/far.txt", "p/up.txt", "p/sib/side.txt", "p/F/here.txt", "p/F/sub/down.txt",
                                 "p/F/sub/deep/deeper.txt"}) {
            // Each file contains its own relative path as text.
            const std::string sys = m_scratch.Path() + "/a/b/root/" + file;
            RunSh("mkdir -p \"$(dirname \"$0\")\"", {sys});
            WriteSysFile(sys, file);
        }
    }
    std::wstring R(const std::wstring& rel) const { return P(L"a\\b\\root\\" + rel); }
    static bool SameFile(const std::wstring& a, const std::wstring& b)
    {
        EntryIdentity ia, ib;
        return GetEntryIdentity(a, ia, true) && GetEntryIdentity(b, ib, true) && ia.SameEntry(ib);
    }
};

} // namespace

TEST_F(SearchFFTest, FindFileNearbyWidensByLevel)
{
    const struct {
        const wchar_t* name;
        int levels;
        const wchar_t* found; // below root; null: nothing found
    } cases[] = {
        {L"here.txt", 1, L"p\\F\\here.txt"},
        {L"down.txt", 1, L"p\\F\\sub\\down.txt"},
        // The ".." entry of the folder: the folder above is searched at level 1.
        {L"up.txt", 1, L"p\\up.txt"},
        {L"side.txt", 1, nullptr},
        {L"deeper.txt", 1, nullptr},
        {L"side.txt", 2, L"p\\sib\\side.txt"},
        {L"deeper.txt", 2, L"p\\F\\sub\\deep\\deeper.txt"},
        {L"far.txt", 2, nullptr},
        {L"far.txt", 3, L"q\\q1\\q2\\far.txt"},
        {L"far.txt", 4, L"q\\q1\\q2\\far.txt"},
        {L"none.txt", 4, nullptr},
    };
    for (const auto& c : cases) {
        const std::wstring path = R(L"p\\F\\") + c.name;
        // The path names a file expected in p\F; the search starts there and takes only the name
        // along. When nothing is found the path comes back unchanged, so callers cannot tell a
        // miss from the result being empty.
        const CString result = FindFileNearby(path.c_str(), c.levels);
        EXPECT_EQ(result, FindFileNearbyBySearch(path.c_str(), c.levels)) << c.name << " " << c.levels;
        if (c.found)
            EXPECT_TRUE(SameFile(result.Std(), R(c.found))) << c.name << " " << c.levels << " " << result.Std();
        else
            EXPECT_EQ(result, path.c_str()) << c.name << " " << c.levels;
    }
}

TEST_F(SearchFFTest, FindFileNearbyGivesTheFirstResultOfTheFullSearch)
{
    // Same folders under several spellings, a link back up the tree, a
    // folder that matches, names in several places: the first result as
    // spelled by the search over the whole folder list.
    RunSh("cd \"$0/a/b/root\" && mkdir -p p/F/sub/x q/q1/side.txt && ln -s ../.. p/sib/loop && "
          "echo > q/q1/down.txt && echo > p/sib/here.txt && echo > b.txt",
          {m_scratch.Path()});
    for (const wchar_t* start : {L"p\\F\\", L"p\\F\\sub\\deep\\", L"q\\q1\\q2\\", L"p\\sib\\loop\\q\\"})
        for (const wchar_t* name : {L"here.txt", L"down.txt", L"side.txt", L"x", L"up.txt", L"far.txt", L"b.txt",
                                    L"deeper.txt", L"none"})
            for (int levels = 1; levels <= 4; ++levels) {
                const std::wstring path = R(start) + name;
                EXPECT_EQ(FindFileNearby(path.c_str(), levels), FindFileNearbyBySearch(path.c_str(), levels))
                    << path << " " << levels;
            }
}

TEST_F(SearchFFTest, SearchKeepsTheDotEntriesOfTheStartFolder)
{
    SearchFile search;
    EXPECT_TRUE(search.Search((R(L"p\\F\\") + L"up.txt").c_str(), 1));
    CStringArray folders;
    for (INT_PTR i = 0; i < search.GetFolders().GetSize(); ++i)
        folders.Add(search.GetFolders()[i]);
    // At level 1 the list holds the entries of the start folder as they were read: ".", ".." and
    // sub.
    ASSERT_EQ(folders.GetSize(), 3);
    EXPECT_EQ(folders[0], R(L"p\\F\\."));
    EXPECT_EQ(folders[1], R(L"p\\F\\.."));
    EXPECT_EQ(folders[2], R(L"p\\F\\sub"));
    // The hit in the parent folder keeps the ".." in its path; nothing is reduced.
    EXPECT_EQ(search.GetAt(0), R(L"p\\F\\..\\up.txt"));
    // An index past the last result gives an empty text, not a failure.
    EXPECT_EQ(search.GetAt(1), L"");
    EXPECT_EQ(search.GetStartFolder(), R(L"p\\F"));
}

TEST_F(SearchFFTest, SetStartSearchesTheStartFolderAlone)
{
    SearchFile search;
    EXPECT_TRUE(search.SetStart(R(L"p\\F\\*.txt").c_str()));
    // down.txt also matches the pattern but lies in a subfolder, which SetStart does not enter.
    ASSERT_EQ(search.GetCount(), 1);
    EXPECT_EQ(search.GetAt(0), R(L"p\\F\\here.txt"));
    EXPECT_FALSE(search.SetStart(R(L"p\\F\\*.doc").c_str()));

    // Each hit is put in quotes and followed by a space, so even a single one ends in a space.
    // Without hits the result is empty, with no quotes.
    EXPECT_EQ(SearchFilesQuoted(R(L"p\\*.txt").c_str()), L"\"" + R(L"p\\up.txt") + L"\" ");
    EXPECT_EQ(SearchFilesQuoted(R(L"p\\*.doc").c_str()), L"");
}

TEST_F(SearchFFTest, GetResultFiltersFoldersAndSorts)
{
    SearchFile search;
    search.SetStart(R(L"p\\*").c_str()); // F, sib and up.txt, with "." and ".."
    CStringArray all, files, ordered;
    // The second argument leaves out folders: only up.txt of the five entries remains. The sorted
    // list is the one asked for with false as the third argument; for true only the number of
    // entries is compared.
    search.GetResult(all, false, false);
    search.GetResult(files, true, false);
    search.GetResult(ordered, false, true);
    EXPECT_EQ(ordered.GetSize(), search.GetCount());
    ASSERT_EQ(files.GetSize(), 1);
    EXPECT_EQ(files[0], R(L"p\\up.txt"));
    ASSERT_EQ(all.GetSize(), 5);
    for (INT_PTR i = 1; i < all.GetSize(); ++i)
        EXPECT_LT(all[i - 1].Std(), all[i].Std());
    search.Clear();
    EXPECT_EQ(search.GetCount(), 0);
    EXPECT_EQ(search.GetFolders().GetSize(), 0);
}

TEST_F(SearchFFTest, SearchFolderWalksDepthFirstWithoutFollowingLinks)
{
    // A link to an ancestor: followed, the walk would never end.
    RunSh("ln -s ../.. \"$0/a/b/root/p/sib/loop\"", {m_scratch.Path()});
    SearchFolder search;
    ASSERT_TRUE(search.SearchStep(R(L"p").c_str(), true, true));
    // The start folder comes first, each folder precedes its subfolders, and siblings follow in
    // name order. The link appears as an entry of its own, but nothing below it is listed.
    const std::wstring expected[] = {
        R(L"p\\"), R(L"p\\F\\"), R(L"p\\F\\sub\\"), R(L"p\\F\\sub\\deep\\"), R(L"p\\sib\\"), R(L"p\\sib\\loop\\"),
    };
    ASSERT_EQ(search.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(search.GetAt(i), expected[i]) << i;

    // Without the walk into subfolders only the start folder remains. The count of 1 also shows
    // that a new search replaces the six earlier results.
    ASSERT_TRUE(search.SearchStep(R(L"p").c_str(), false, true));
    ASSERT_EQ(search.GetCount(), 1);
    EXPECT_EQ(search.GetAt(0), R(L"p\\"));

    EXPECT_TRUE(search.SetStart(R(L"p\\*").c_str()));
    // Given a pattern, the matching folders are listed without the start folder, the dot entries
    // or the file up.txt.
    ASSERT_EQ(search.GetCount(), 2);
    EXPECT_EQ(search.GetAt(0), R(L"p\\F\\"));
    EXPECT_EQ(search.GetAt(1), R(L"p\\sib\\"));
}
