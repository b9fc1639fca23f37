// The colour-to-texture and texture-to-path tables, texture copying into
// the caches, the texture folders and the name encoding.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <thread>

#include "draw2d/Color32.h"
#include "platform/SysPath.h"
#include "productdata/ColorToTexture.h"
#include "productdata/TextureCopy.h"
#include "productdata/TextureToPath.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/productdata/MastersFixture.h"

class TexturesTest : public MastersFixture {
protected:
    // A source texture file in the scratch tree; its program path.
    std::wstring Source(const std::string& rel, const std::string& bytes = "img")
    {
        // The folder of the file may not exist yet. The path goes in as $0, so blanks in it need
        // no further quoting.
        RunSh("mkdir -p \"$(dirname \"$0\")\"", {Sys(rel)});
        WriteSysFile(Sys(rel), bytes);
        // The file is written by its system path, but the code under test expects the program's
        // form of the path, so that one is returned.
        return P(rel);
    }
    // The system path of a copy in the cache, below the same folder that MTextureCopy's Root
    // answers.
    std::string Cache(const std::string& rel) const { return Sys("root/Temp/GorvaIT/KAVO/Texture/" + rel); }
};

TEST_F(TexturesTest, ColourTextureOutOfRangeTexts)
{
    PutM("Col_Tex.csv", Fixture("col_tex_no_first.csv"));
    MColorToTexture table;
    ASSERT_TRUE(table.EnsureLoaded());
    ASSERT_EQ(2u, table.GetRowCount());
    // Colours count from 0 and texture numbers from 1 to 4; two rows make 0 and 1 the valid
    // colours. 40000 does not fit a signed 16-bit number and becomes 40000 - 65536 = -25536, so it
    // is reported as below 0.
    struct Case {
        int colour, number;
        const wchar_t* text;
    } cases[] = {
        {-1, 1, L"Out of range. color <   0  "}, {2, 1, L"Out of range. color > count"},
        {0, 0, L"Out of range. texNo <   1  "}, {0, 5, L"Out of range. texNo >   4  "},
        {-1, 9, L"Out of range. color <   0  "}, {40000, 1, L"Out of range. color <   0  "},
        {0, 1, L"stone"},                       {1, 2, L"b"},
        {1, 3, L""},
    };
    // For colour -1 with number 9 both are wrong and the text names the colour, so the colour is
    // checked first. An empty cell, as for colour 1 and number 3, is no error and gives an empty
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, table.GetTexture(c.colour, c.number)) << c.colour << "," << c.number;
}

TEST_F(TexturesTest, ColourTableIsReadByTitleAndWrittenWithUnknownColumnsLast)
{
    PutM("Col_Tex.csv", Fixture("col_tex_no_first.csv"));
    MColorToTexture table;
    table.EnsureLoaded();
    // The file read has its unknown column first; saving writes the known columns in their fixed
    // order and puts the unknown one behind them.
    ASSERT_TRUE(table.SaveFile());
    EXPECT_EQ(Fixture("col_tex_no_last.csv"), GetM("Col_Tex.csv"));
    // Read again only after a change of the file.
    const unsigned reads = table.ReadCount();
    // The file is unchanged since it was read, also counting the table's own save, so the read
    // count must stay.
    table.EnsureLoaded();
    EXPECT_EQ(reads, table.ReadCount());
    // The leading 3 belongs to the unknown column and must not shift the others: the new third row
    // is colour 2 and its first texture is "o".
    PutM("Col_Tex.csv", Fixture("col_tex_no_first.csv") + "3,_Olive,o,,,\r\n");
    table.EnsureLoaded();
    EXPECT_EQ(reads + 1, table.ReadCount());
    EXPECT_EQ(L"o", table.GetTexture(2, 1));
}

TEST_F(TexturesTest, MissingOrHeaderOnlyColourTablesGetTheDefaultRows)
{
    // Texture settings other tests of the run left behind are cleared.
    for (int i = 0; i < 32; ++i) {
        Color32(static_cast<int16_t>(i)).WriteTexture(L"");
        // Color16 has 16 colours, so i % 16 keeps the index in range and clears each of them
        // twice.
        Color16(static_cast<int16_t>(i % 16)).WriteTexture(L"");
    }
    MColorToTexture masters;
    masters.EnsureLoaded();
    // Without a file, EnsureLoaded makes the 32 default rows and also writes them to disk.
    EXPECT_EQ(Fixture("col_tex_32.csv"), GetM("Col_Tex.csv"));
    // A file with titles but no rows is treated like a missing one. A second table object is used,
    // so nothing remembered from the first load plays a part.
    PutM("Col_Tex.csv", "Name,Tex1,Tex2,Tex3,Tex4\r\n");
    MColorToTexture again;
    again.EnsureLoaded();
    EXPECT_EQ(32u, again.GetRowCount());

    // The plain form lies below the temporary folder: a private one here,
    // so that parallel runs do not share the file.
    RunSh("mkdir -p \"$0\"", {Sys("tmp")});
    // The folder has to exist before TMP points to it, and the override must be in place before
    // the plain table works out its path.
    EnvOverride temp("TMP", Sys("tmp"));
    ColorToTexture plain;
    plain.EnsureLoaded();
    // The plain form has 16 default rows where the master form above has 32.
    EXPECT_EQ(Fixture("col_tex_16.csv"), ReadSysFile(ToSysPath(plain.FilePath())));
}

TEST_F(TexturesTest, TexturePathTablesReadByTitleInEitherForm)
{
    PutM("Tex_Path.csv", Fixture("tex_path_reordered.csv"));
    TextureToPath english;
    ASSERT_TRUE(english.Load(M("Tex_Path.csv")));
    // The columns were read in another order; the saved file has them in the fixed one.
    ASSERT_TRUE(english.SaveUTF16(M("out.csv")));
    EXPECT_EQ(Fixture("tex_path_en.csv"), GetM("out.csv"));

    PutM("Tex_Path.csv", Fixture("tex_path_ja.csv"));
    MTextureToPath japanese;
    ASSERT_TRUE(japanese.EnsureLoaded());
    ASSERT_NE(nullptr, japanese.Find(L"御影"));
    EXPECT_EQ(L"\\c\\御影.png", japanese.Find(L"御影")->GetPNG());
    ASSERT_TRUE(japanese.SaveFile());
    EXPECT_EQ(Fixture("tex_path_ja.csv"), GetM("Tex_Path.csv"));

    // The M form knows only the Japanese titles.
    PutM("Tex_Path.csv", Fixture("tex_path_en.csv"));
    // The same object notices that its file was replaced and reads again, dropping the Japanese
    // rows.
    ASSERT_TRUE(japanese.EnsureLoaded());
    auto* row = dynamic_cast<TextureTo_1*>(japanese.GetRow(0));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(L"", row->GetName());
    // None of the English titles is known to this class, so the name stays empty and the cells all
    // end up in the extra text, in file order and each after a comma.
    EXPECT_EQ(L",a,\\t\\a.bmp,\\c\\a.png,,x", row->GetExtra());
}

TEST_F(TexturesTest, FindIsExactAndPutKeepsOneRowOfANameAtTheEnd)
{
    TextureToPath table;
    for (const wchar_t* name : {L"a", L"b", L"a", L"c"}) {
        auto* row = new TextureTo_1;
        row->SetName(name);
        row->SetPath(std::wstring(name) + L".bmp");
        table.AddRow(row);
    }
    // Of two rows with the same name the first is found; here the two paths are alike, and
    // PutSorted's test tells such rows apart.
    EXPECT_EQ(L"a.bmp", table.Find(L"a")->GetPath());
    EXPECT_EQ(nullptr, table.Find(L"A"));
    EXPECT_EQ(nullptr, table.Find(L"a "));
    auto* fresh = new TextureTo_1;
    fresh->SetName(L"a");
    fresh->SetPath(L"new");
    // DeleteRow empties the place of "b" and leaves a gap. Put below then removes both rows named
    // "a" and the gap, which leaves "c" and the new row at the end.
    table.DeleteRow(1);
    ASSERT_TRUE(table.Put(fresh));
    ASSERT_EQ(2u, table.GetRowCount());
    EXPECT_EQ(L"c", dynamic_cast<TextureTo_1*>(table.GetRow(0))->GetName());
    // The table keeps the very object it was given, not a copy.
    EXPECT_EQ(fresh, table.GetRow(1));
    EXPECT_EQ(fresh, table.Find(L"a"));
    EXPECT_FALSE(table.Put(nullptr));
}

TEST_F(TexturesTest, PutSortedEqualsPutThenSort)
{
    // Tables in order and out of order, with emptied rows, repeated names
    // and names beyond the BMP; the new row's name new or already there.
    const std::wstring names[] = {L"a", L"b", L"ab", L"B", L"\uE000", L"\U0001F600", L"z", L"a b"};
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        TextureToPath fast, plain;
        // Up to 11 rows from only 8 names make repeated names common, and 0 covers the empty
        // table.
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            const std::wstring name = names[random() % std::size(names)];
            // Both tables get rows of equal content but each its own object, since a table keeps
            // the pointer it is given.
            for (TextureToPath* table : {&fast, &plain}) {
                auto* row = new TextureTo_1;
                row->SetName(name);
                // The path holds the insertion number, so that rows of the same name can be told
                // apart afterwards.
                row->SetPath(std::to_wstring(i));
                table->AddRow(row);
            }
        }
        // Every third round leaves the rows unsorted, so PutSorted may not rely on finding them in
        // order.
        if (round % 3 != 0) {
            fast.SortRows();
            plain.SortRows();
        }
        // The row is emptied after the sort, so a null can stand in the middle of an otherwise
        // sorted table.
        if (round % 5 == 0 && n > 0) {
            const unsigned emptied = static_cast<unsigned>(random()) % static_cast<unsigned>(n);
            fast.DeleteRow(emptied);
            plain.DeleteRow(emptied);
        }
        const std::wstring name = names[random() % std::size(names)];
        for (TextureToPath* table : {&fast, &plain}) {
            auto* row = new TextureTo_1;
            row->SetName(name);
            row->SetPath(L"new");
            if (table == &fast) {
                // PutSorted has to reach in one call what Put and SortRows give together, gaps and
                // repeated names included.
                ASSERT_TRUE(fast.PutSorted(row));
            } else {
                plain.Put(row);
                plain.SortRows();
            }
        }
        ASSERT_EQ(plain.GetRowCount(), fast.GetRowCount()) << round;
        for (unsigned i = 0; i < plain.GetRowCount(); ++i) {
            auto* want = dynamic_cast<TextureTo_1*>(plain.GetRow(i));
            auto* got = dynamic_cast<TextureTo_1*>(fast.GetRow(i));
            ASSERT_TRUE(want && got) << round;
            EXPECT_EQ(want->GetName(), got->GetName()) << round;
            EXPECT_EQ(want->GetPath(), got->GetPath()) << round;
            // Find is compared as well as the rows, because a lookup that kept old positions would
            // pass the checks above and still answer wrongly.
            EXPECT_EQ(plain.Find(want->GetName())->GetPath(), fast.Find(want->GetName())->GetPath()) << round;
        }
    }
    EXPECT_FALSE(TextureToPath().PutSorted(nullptr));
}

TEST_F(TexturesTest, MissingTexturePathFileBecomesAHeaderLine)
{
    MTextureToPath table;
    // A missing file is no failure: the table is empty and the file is created.
    ASSERT_TRUE(table.EnsureLoaded());
    EXPECT_EQ(0u, table.GetRowCount());
    // The new file holds the UTF-8 mark and the four titles with a line end, and no rows.
    EXPECT_EQ("\xef\xbb\xbf\xe5\x90\x8d\xe7\xa7\xb0,\xe3\x83\x86\xe3\x82\xaf\xe3\x82\xb9\xe3\x83\x81\xe3\x83\xa3\xe3\x83\x91\xe3\x82\xb9,PNG\xe3\x83\x91\xe3\x82\xb9,TGA\xe3\x83\x91\xe3\x82\xb9\r\n",
              GetM("Tex_Path.csv"));
}

TEST_F(TexturesTest, PngSourceCopiedOnceLoggedAndRecorded)
{
    const std::wstring source = Source("lib/Stones/Grey/granite.png");
    MTextureCopy copier;
    EXPECT_EQ(P("root/Temp/GorvaIT/KAVO/Texture"), copier.Root());
    // The last two folders of the source, Stones and Grey, are kept below the cache root; the
    // folders before them are dropped. The TGA target differs in the extension alone.
    EXPECT_EQ(P("root/Temp/GorvaIT/KAVO/Texture/Stones/Grey/granite.png"), copier.PngTarget(source));
    EXPECT_EQ(P("root/Temp/GorvaIT/KAVO/Texture/Stones/Grey/granite.tga"), copier.TgaTarget(source));
    ASSERT_TRUE(copier.CopyTexture(source));
    EXPECT_EQ("img", ReadSysFile(Cache("Stones/Grey/granite.png")));
    const std::string log = ReadSysFile(Cache("Stones/Grey/CopyDIB.txt"));
    // regex_match has to cover the whole text and the dot does not match a line end, so this also
    // proves that the log has exactly one line.
    EXPECT_TRUE(std::regex_match(log, std::regex("\xef\xbb\xbf\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d Copy    PNG .*granite\\.png\r\n")))
        << log;
    // The row's key is the file name without its extension.
    TextureTo_1* row = copier.GetTable().Find(L"granite");
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(source, row->GetPath());
    EXPECT_EQ(copier.PngTarget(source), row->GetPNG());
    // Only the PNG was copied, so no TGA path is recorded.
    EXPECT_EQ(L"", row->GetTGA());

    // Unchanged: no copy, no log line, false; one backup per minute stamp.
    EXPECT_FALSE(copier.CopyTexture(source));
    EXPECT_EQ(log, ReadSysFile(Cache("Stones/Grey/CopyDIB.txt")));
    EXPECT_FALSE(copier.BackupTable());
    EXPECT_FALSE(copier.CopyTexture(P("lib/none.png")));
}

TEST_F(TexturesTest, ClimbingPathsStayInsideTheCache)
{
    const std::wstring source = Source("lib/a/b/c.png");
    MTextureCopy copier;
    // Steps of ".." are dropped, not followed. lib/a/b/../../../x leaves lib, a, b and x, and the
    // last two give b/x; following the steps would have led out of lib. A source with no folder
    // names left goes to the root itself.
    struct Case {
        std::wstring source;
        std::wstring folder;
    } cases[] = {
        {P("lib/a/b/c.png"), P("root/Temp/GorvaIT/KAVO/Texture/a/b")},
        {P("lib/a/b/../../../x/c.png"), P("root/Temp/GorvaIT/KAVO/Texture/b/x")},
        {L"..\\..\\c.png", P("root/Temp/GorvaIT/KAVO/Texture")},
        {L"c.png", P("root/Temp/GorvaIT/KAVO/Texture")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder, copier.Folder(c.source)) << ToSysPath(c.source);
    // This path begins with the root's text but climbs out of it, so comparing beginnings would
    // not be enough.
    EXPECT_FALSE(copier.IsSafeTarget(copier.Root() + L"\\..\\x.png"));
    EXPECT_FALSE(copier.IsSafeTarget(P("elsewhere/x.png")));
    EXPECT_TRUE(copier.IsSafeTarget(copier.Target(source)));
    // A source whose last part is ".." names no file and is refused.
    EXPECT_FALSE(copier.CopyTexture(P("lib/a/b/..")));
}

TEST_F(TexturesTest, CopyTextureOnceFromEightThreadsCopiesOnce)
{
    const std::wstring source = Source("lib/Once/Eight/tile.png");
    // The counter runs on for the whole process, so the test compares the difference and not the
    // value.
    const unsigned before = CopyTextureOnceRuns();
    std::vector<std::wstring> answers(8);
    std::vector<std::thread> threads;
    // The answers have their full size before the threads start and each thread writes its own
    // place, so no lock is needed; t is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] { answers[t] = CopyTextureOnce(source); });
    for (auto& t : threads)
        t.join();
    // One of the eight does the copying and the others get its result, the same path.
    EXPECT_EQ(1u, CopyTextureOnceRuns() - before);
    for (const auto& a : answers)
        EXPECT_EQ(P("root/Temp/GorvaIT/KAVO/Texture/Once/Eight/tile.png"), a);
    EXPECT_EQ(answers[0], GetTextureFile(source));
    EXPECT_EQ(L"", GetTextureFile(L""));
}

TEST_F(TexturesTest, TemporaryTexturePathsAndLibraryLookups)
{
    EXPECT_EQ(CString(P("root/Temp/KAVO/Master/Texture/").c_str()), TempTextureFolder());
    const CString temp = TempTextureFolder();
    // A texture lying directly in the texture folder goes to Other.tmp, one in a subfolder keeps
    // the subfolder's name, and one outside any texture folder goes to Other.tmp as well.
    EXPECT_EQ(temp + L"Other.tmp\\a.png", TempTexturePath(L"\\x\\Master\\Texture\\a.png"));
    EXPECT_EQ(temp + L"Sub\\a.png", TempTexturePath(L"\\x\\Master\\Texture\\Sub\\a.png"));
    EXPECT_EQ(temp + L"Other.tmp\\a.png", TempTexturePath(L"\\y\\z\\a.png"));
    // Here too the climbing steps are dropped, so what remains, etc and a.png, stays below the
    // temporary folder.
    EXPECT_EQ(temp + L"etc\\a.png", TempTexturePath(L"\\x\\Master\\Texture\\..\\..\\etc\\a.png"));
    // The folder names are matched without regard to case, and the answer keeps the spelling of
    // the path given.
    EXPECT_EQ(CString(L"\\x\\master\\texture\\"), TextureRootOf(L"\\x\\master\\texture\\s\\a.png"));
    EXPECT_FALSE(IsInTextureSubfolder(L"\\y\\z\\a.png"));
    EXPECT_TRUE(IsInTextureSubfolder(L"\\x\\Art\\My Library\\s\\a.png"));
    EXPECT_EQ(L"etc\\passwd", RelativeBelow(L"\\r\\..\\..\\etc\\passwd", L"\\r"));
    EXPECT_EQ(CString(L""), FindInTextureLibraries(L""));
    // When no library holds the file, the path comes back as it was given, so a result is no proof
    // that the file exists.
    EXPECT_EQ(CString(L"\\q\\Master\\Texture\\none.png"), FindInTextureLibraries(L"\\q\\Master\\Texture\\none.png"));
}

TEST(TextureNames, EncodeNameIsExact)
{
    // The result starts with the mark \xfeff and a blank. The letters stay, and the blank between
    // them becomes \x0020 followed by a blank that ends the code.
    EXPECT_EQ(CString(L"\\xfeff a\\x0020 b"), EncodeName(L"a b", false));
    // A mark already at the start of the name is not written twice.
    EXPECT_EQ(CString(L"\\xfeff a"), EncodeName(CString(L"\xFEFF") + L"a", false));
    // With true, plain letters are written as codes too. With false, as below, a backslash and
    // letters beyond ASCII still are.
    EXPECT_EQ(CString(L"\\xfeff \\x0061 "), EncodeName(L"a", true));
    EXPECT_EQ(CString(L"\\xfeff \\x005c \\x00e9 "), EncodeName(L"\\é", false));
    EXPECT_EQ(CString(L"stone"), EncodeNameIfNeeded(L"stone"));
}

TEST(TextureNames, SettingsKeepValueNamesWithTrailingBlanks)
{
    Env env(KAVO_ProfileName());
    // The blanks belong to the value name: "Black" is filled up to eight characters before "_Tex".
    // Trimming them would make Color32 miss its texture.
    env.WriteString(L"Color", L"Black   _Tex", L"C:\\t\\black.png");
    env.WriteString(L"Color", L"Black", L"plain");
    EXPECT_EQ(CString(L"C:\\t\\black.png"), Color32(0).GetTextureName());
    // Color16 does not take its texture from the entry just written for Color32.
    EXPECT_EQ(CString(L""), Color16(0).GetTextureName());
    // The two names differ in the trailing blank alone and must stay two values; the colour below
    // has to read the one with the blank, 123.
    env.WriteInt(L"Color", L"Col_Sel ", 123);
    env.WriteInt(L"Color", L"Col_Sel", 456);
    EXPECT_EQ(123u, Color32(300).GetRGB());
    EXPECT_EQ(CString(L"plain"), env.GetString(L"Color", L"Black", L""));
    // Writing the padded name must neither replace nor hide "Black", so both are read back.
    env.WriteString(L"Color", L"Black   ", L"padded");
    EXPECT_EQ(CString(L"padded"), env.GetString(L"Color", L"Black   ", L""));
    EXPECT_EQ(CString(L"plain"), env.GetString(L"Color", L"Black", L""));
    EXPECT_EQ(6, Color32(-1).GetCadColor());
}
