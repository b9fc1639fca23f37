// Font choices and the recent-fonts file: byte fixtures of what a first
// use and a confirmation write, the confirmation table, hand-written files
// in other encodings, the installed-face checks and the duplicate filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FontChoices.h"
#include "system/TextFiles.h"
#include "tests/system/TempEnv.h"

namespace {

// Raw bytes of an expected file, so a comparison also covers the byte-order mark and the line
// ends.
std::string Fixture(const std::string& name) { return ReadSysFile(std::string(QUELT_TEST_DATA) + "/fontlist/" + name); }

// Googletest builds a new fixture object for each test, so each one starts with its own TempEnv.
// File() must name the same file as RecentFontsPath(): tests save through one and compare bytes
// through the other.
class RecentFontsTest : public testing::Test {
protected:
    TempEnv m_env;
    std::string File() const { return m_env.Sys() + "/docs/Temp/Wrenkit/Recent/fontlist.ifl"; }
    // The assertion returns from this helper alone; the calling test goes on after a failed save.
    void Write(const FaceNames& names) { ASSERT_TRUE(SaveRecentFonts(RecentFontsPath(), names)); }
    // Reads the lines directly, because LoadRecentFonts would write the defaults for a missing
    // file and so hide a failed save.
    FaceNames Read() const { return LoadLines(RecentFontsPath()); }
};

bool Has(const FaceNames& list, const std::wstring& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A fresh machine has no Recent folder: the first use makes it and writes
// the 53 defaults.
TEST_F(RecentFontsTest, FirstUseWritesTheDefaults)
{
    ASSERT_FALSE(SysFileExists(File()));
    const FaceNames list = LoadRecentFonts();
    EXPECT_EQ(53u, list.size());
    EXPECT_EQ(DefaultRecentFonts(), list);
    EXPECT_EQ(Fixture("first_use.ifl"), ReadSysFile(File()));
    EXPECT_EQ(list, LoadRecentFonts()); // read back from the file now
}

TEST_F(RecentFontsTest, ConfirmingWithoutAFileStartsFromTheCommonNames)
{
    // No load comes first: LoadRecentFonts would create the file with the defaults, and the new
    // name would then be put before those.
    EXPECT_TRUE(AddRecentFont(L"@ＭＳ 明朝"));
    EXPECT_EQ(Fixture("after_add_no_file.ifl"), ReadSysFile(File()));
}

// A confirmed name goes to the front without its "@", and an older entry equal to it apart from
// case is dropped. A list of ten or more also loses its last entry, whether or not the name is
// new. So ten names with "c" confirmed become nine: "j" goes for length and the old "c" as a
// repeat. Twelve names with "x" confirmed stay twelve.
TEST_F(RecentFontsTest, ConfirmationTable)
{
    const FaceNames ten = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"};
    struct Case {
        const char* name;
        FaceNames before;
        std::wstring confirmed;
        FaceNames after;
    } cases[] = {
        {"third of five to the front", {L"a", L"b", L"c", L"d", L"e"}, L"c", {L"c", L"a", L"b", L"d", L"e"}},
        {"third of ten: last dropped", ten, L"c", {L"c", L"a", L"b", L"d", L"e", L"f", L"g", L"h", L"i"}},
        {"new to nine: ten", FaceNames(ten.begin(), ten.end() - 1), L"x",
         {L"x", L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i"}},
        {"new to ten: the tenth dropped", ten, L"x", {L"x", L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i"}},
        {"stored without @", {L"a"}, L"@ＭＳ 明朝", {L"ＭＳ 明朝", L"a"}},
        {"empty name first", {L"a", L"b"}, L"", {L"", L"a", L"b"}},
        {"empty lines skipped", {L"a", L"", L"b", L""}, L"b", {L"b", L"a"}},
        {"case repeats kept once", {L"Arial", L"b"}, L"arial", {L"arial", L"b"}},
        {"a long hand-made list keeps its length", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11",
                                                    L"12"},
         L"x", {L"x", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11"}},
    };
    for (const Case& c : cases) {
        // Each row replaces the whole file, so no row depends on the one before.
        Write(c.before);
        AddRecentFont(c.confirmed);
        EXPECT_EQ(c.after, Read()) << c.name;
    }
}

TEST_F(RecentFontsTest, SaveThenLoadGivesTheListBack)
{
    // The inner empty line, the leading "@" and the trailing space must all survive: tidying
    // belongs to confirming a name, not to saving or loading.
    const FaceNames list = {L"IPAGothic", L"", L"ＭＳ Ｐゴシック", L"@x", L"Name with spaces "};
    Write(list);
    EXPECT_EQ(list, LoadRecentFonts());
    Write({});
    // An empty list still makes a file, holding just the UTF-16 little-endian byte-order mark.
    EXPECT_EQ("\xff\xfe", ReadSysFile(File()));
}

TEST_F(RecentFontsTest, HandWrittenFilesReadAsTheirNames)
{
    // No save has run yet, so the folder is made here.
    RunSh("mkdir -p \"$(dirname \"$0\")\"", {File()});
    WriteSysFile(File(), Fixture("cp932.ifl"));
    EXPECT_EQ((FaceNames{L"ＭＳ ゴシック", L"IPAGothic"}), LoadRecentFonts());
    WriteSysFile(File(), Fixture("utf8.ifl"));
    EXPECT_EQ((FaceNames{L"IPAゴシック", L"ＭＳ 明朝"}), LoadRecentFonts());
}

// A folder that cannot be made fails the write at once.
TEST_F(RecentFontsTest, UnmakeableFolderFails)
{
    // A plain file stands where the folder should be, which stops even the super-user, unlike
    // taking away permissions.
    RunSh("mkdir -p \"$0/docs/Temp\" && touch \"$0/docs/Temp/Wrenkit\"", {m_env.Sys()});
    EXPECT_FALSE(SaveRecentFonts(RecentFontsPath(), {L"a"}));
    // With no file to read, the defaults are still returned. Confirming reports success too, so
    // its result does not prove that the name was stored.
    EXPECT_EQ(DefaultRecentFonts(), LoadRecentFonts());
    EXPECT_TRUE(AddRecentFont(L"a"));
}

TEST(RemoveDuplicateStrings, AsciiCaseOnly)
{
    // The first spelling and the order of first appearance are kept. Full-width letters that
    // differ in case count as two names.
    EXPECT_EQ((FaceNames{L"Arial", L""}), RemoveDuplicateStrings({L"Arial", L"arial", L"", L"ARIAL", L""}));
    EXPECT_EQ((FaceNames{L"ＡＢＣ", L"ａｂｃ"}), RemoveDuplicateStrings({L"ＡＢＣ", L"ａｂｃ"}));
    EXPECT_EQ((FaceNames{L"b", L"a"}), RemoveDuplicateStrings({L"b", L"a", L"B"}));
}

TEST(FilterFaceNames, SortedByOrientation)
{
    const FaceNames names = {L"b", L"@a", L"", L"a", L"b", L"@a"};
    EXPECT_EQ((FaceNames{L"a", L"b"}), FilterFaceNames(names, false));
    EXPECT_EQ((FaceNames{L"@a"}), FilterFaceNames(names, true));
}

// Installed faces answer in their fontconfig spelling; nothing substitutes.
TEST(InstalledFaceName, ExactFamiliesOnly)
{
    struct Case {
        std::wstring asked, answer;
    } cases[] = {
        {L"IPAGothic", L"IPAGothic"},         {L"ipagothic", L"IPAGothic"},
        {L"IPAゴシック", L"IPAゴシック"},       {L"@IPAGothic", L"@IPAGothic"},
        {L"@ipaゴシック", L"@IPAゴシック"},                {L"ＭＳ ゴシック", L""},
        {L"NoSuchFace", L""},
        {L"@DejaVu Sans", L""},               {L"DejaVu Sans", L"DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, InstalledFaceName(c.asked)) << std::string(c.asked.begin(), c.asked.end());
}

TEST(FontFaces, ShiftJisAndAllFaces)
{
    const FaceNames sjis = ShiftJisFontFaces();
    EXPECT_TRUE(Has(sjis, L"IPAGothic"));
    EXPECT_FALSE(Has(sjis, L"DejaVu Sans"));
    EXPECT_TRUE(std::none_of(sjis.begin(), sjis.end(), [](const std::wstring& n) { return n[0] == L'@'; }));
    const FaceNames all = EnumFontFaces(false);
    EXPECT_TRUE(Has(all, L"IPAGothic"));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    const FaceNames vertical = EnumFontFaces(true);
    EXPECT_TRUE(Has(vertical, L"@IPAGothic"));
    EXPECT_FALSE(Has(vertical, L"@DejaVu Sans"));
}

TEST_F(RecentFontsTest, ChoicesStartWithInstalledRecentFaces)
{
    // The unknown and the empty entry fall out, and "ipapgothic" takes its installed spelling, so
    // the second and fourth lines become choices 0 and 1.
    Write({L"NoSuchFace", L"ipapgothic", L"", L"IPAGothic"});
    const FaceNames h = HorizontalFontChoices();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(L"IPAPGothic", h[0]);
    EXPECT_EQ(L"IPAGothic", h[1]);
    EXPECT_EQ(h, RemoveDuplicateStrings(h));
    const FaceNames v = VerticalFontChoices();
    ASSERT_GE(v.size(), 2u);
    // The same stored names serve vertical writing, with "@" put in front.
    EXPECT_EQ(L"@IPAPGothic", v[0]);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](const std::wstring& n) { return n[0] == L'@'; }));
}

} // namespace
