#include <gtest/gtest.h>

#include "system/FolderTree.h"
#include "tests/common/Scratch.h"

namespace {

// Builds the tree below the scratch folder with a shell script run there.
void Build(const ScratchFolder& root, const std::string& script)
{
    ASSERT_EQ(RunSh("cd \"$0\" && " + script, {root.Path()}), 0);
}

// The entries with the root's path cut off, so expectations read short.
WStrVec Relative(const WStrVec& entries, const std::wstring& root)
{
    WStrVec out;
    for (const std::wstring& e : entries)
        out.push_back(e.substr(0, root.size() + 1) == root + L"\\" ? e.substr(root.size() + 1) : L"!" + e);
    return out;
}

TEST(FolderTree, ListFolderDeepOwnEntriesThenEachFolderBreadthFirst)
{
    ScratchFolder root;
    Build(root, "touch f1 f2 && mkdir -p A/A2/A2y B && touch A/A1 A/A2/A2x A/A2/A2y/deep B/B1");
    const std::wstring r = root.WidePath();
    const WStrVec expected{L"A\\",       L"B\\",       L"f1", L"f2", L"A\\A1", L"A\\A2\\", L"A\\A2\\A2x",
                           L"A\\A2\\A2y\\", L"A\\A2\\A2y\\deep", L"B\\B1"};
    EXPECT_EQ(Relative(ListFolderDeep(r), r), expected);
    // A trailing separator on the folder gives the same paths.
    EXPECT_EQ(Relative(ListFolderDeep(r + L"\\"), r), expected);
    EXPECT_TRUE(ListFolderDeep(r + L"\\missing").empty());
}

TEST(FolderTree, ListFilesMatchDeepKeepsMatchingFilesOnly)
{
    ScratchFolder root;
    Build(root, "mkdir -p a.txt/b && touch x.TXT a.txt/y.txt a.txt/b/z.txt a.txt/b/z.txt.bak a.txt/b/q.dat");
    const std::wstring r = root.WidePath();
    EXPECT_EQ(Relative(ListFilesMatchDeep(r, L"*.txt"), r),
              (WStrVec{L"x.TXT", L"a.txt\\y.txt", L"a.txt\\b\\z.txt"}));
    WStrVec list{L"old"};
    EXPECT_EQ(Relative(ListFilesMatchDeepSz(list, r, L"*.dat"), r), WStrVec{L"a.txt\\b\\q.dat"});
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(ListFilesMatchDeepSz(list, r, nullptr).size(), 5u);
}

// The first match in name order, from a listing taken once or by the
// search itself: a folder of the pattern's name is no match, the case of
// the extension does not count, and nothing matches in an empty listing.
TEST(FolderTree, FirstFileMatchOfAListingOrOfTheFolder)
{
    ScratchFolder root;
    Build(root, "mkdir -p b.amf/c && touch z.AMF b.amf/c/a.amf b.amf/y.amf q.txt");
    const std::wstring r = root.WidePath();
    const WStrVec listed = ListFolderDeep(r);
    const struct {
        const wchar_t* pattern;
        const wchar_t* first;
    } cases[] = {{L"*.amf", L"b.amf\\c\\a.amf"}, {L"*.txt", L"q.txt"}, {L"*.dae", L""}};
    for (const auto& c : cases) {
        const std::wstring expected = *c.first ? r + L"\\" + c.first : L"";
        EXPECT_EQ(FirstFileMatchIn(listed, c.pattern), expected) << c.pattern;
        EXPECT_EQ(FirstFileMatchDeep(r, c.pattern), expected) << c.pattern;
    }
    EXPECT_EQ(FirstFileMatchIn(WStrVec(), L"*.amf"), L"");
}

// A link is an entry of its own: neither a loop back up the tree nor a link
// to a folder outside it is walked, and a link never gets a backslash.
TEST(FolderTree, WalksNeverFollowLinks)
{
    ScratchFolder root;
    Build(root, "mkdir -p in/A out && touch out/secret in/A/a && ln -s .. in/A/up && ln -s ../../out in/A/away"
                " && ln -s ../out in/outlink && ln -s nowhere in/dangling");
    const std::wstring r = root.WidePath() + L"\\in";
    EXPECT_EQ(Relative(ListFolderDeep(r), r),
              (WStrVec{L"A\\", L"dangling", L"outlink", L"A\\a", L"A\\away", L"A\\up"}));
    EXPECT_EQ(Relative(ListSubfolders(r), r), WStrVec{L"A\\"});
    EXPECT_EQ(Relative(ListSubfoldersDeep(r), r), WStrVec{L"A\\"});
}

// The folder a walk is given may be reached through a link; below it
// nothing is.
TEST(FolderTree, StartFolderMayBeALink)
{
    ScratchFolder root;
    Build(root, "mkdir -p real/S && touch real/S/x && ln -s real start");
    const std::wstring r = root.WidePath() + L"\\start";
    EXPECT_EQ(Relative(ListFolderDeep(r), r), (WStrVec{L"S\\", L"S\\x"}));
    EXPECT_EQ(Relative(ListSubfoldersDeep(r), r), WStrVec{L"S\\"});
}

TEST(FolderTree, SubfolderListings)
{
    ScratchFolder root;
    Build(root, "mkdir -p a/b/c a/d e && touch a/f e/g");
    const std::wstring r = root.WidePath();
    EXPECT_EQ(Relative(ListSubfolders(r), r), (WStrVec{L"a\\", L"e\\"}));
    EXPECT_EQ(Relative(ListSubfoldersDeep(r), r), (WStrVec{L"a\\", L"e\\", L"a\\b\\", L"a\\d\\", L"a\\b\\c\\"}));
    EXPECT_TRUE(ListSubfoldersDeep(r + L"\\e").empty());
    EXPECT_TRUE(ListSubfolders(r + L"\\missing").empty());
}

TEST(FolderTree, IsFolderCS)
{
    ScratchFolder root;
    Build(root, "mkdir d && touch f && ln -s d dl");
    const std::wstring r = root.WidePath();
    struct Row {
        std::wstring path;
        bool folder;
    } const rows[] = {
        {r + L"\\d", true},  {r + L"\\d\\", true},   {r + L"/d/", true},       {r + L"\\D", true},
        {r + L"\\f", false}, {r + L"\\f\\", false}, {r + L"\\none", false}, {r + L"\\dl", true},
        {L"", false},
        // A network path counts as a folder when anything of that name exists.
        {L"\\" + r + L"\\f", true}, {L"\\" + r + L"\\none", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsFolderCS(CString(row.path)), row.folder) << testing::PrintToString(row.path);
}

TEST(FolderTree, MakeRelativeNameKeepsSubfolders)
{
    struct Row {
        const wchar_t* base;
        const wchar_t* name;
        const wchar_t* relative;
    } const rows[] = {
        {L"C:\\doc\\a.tvk", L"C:\\doc\\tex.bmp", L"tex.bmp"},
        {L"C:\\doc\\a.tvk", L"C:\\doc\\sub\\tex.bmp", L"sub\\tex.bmp"},
        {L"C:\\doc\\a.tvk", L"C:\\DOC\\tex.bmp", L"C:\\DOC\\tex.bmp"},
        {L"C:\\doc\\a.tvk", L"C:\\docs\\tex.bmp", L"C:\\docs\\tex.bmp"},
        {L"C:\\doc\\a.tvk", L"D:\\doc\\tex.bmp", L"D:\\doc\\tex.bmp"},
        {L"C:\\doc\\a.tvk", L"", L""},
        {L"C:\\doc\\a.tvk", nullptr, L""},
        {L"C:\\doc\\", L"C:\\doc\\sub\\t.bmp", L"sub\\t.bmp"},
        {L"a.tvk", L"sub\\t.bmp", L"sub\\t.bmp"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MakeRelativeName(row.base, row.name).Std(), row.relative) << testing::PrintToString(row.name);
}

} // namespace
