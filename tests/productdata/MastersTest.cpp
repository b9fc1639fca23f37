// The master catalogues: byte-exact round trips of every table in both
// encodings, columns by header title, colours, order, lookups, backups and
// the set's list layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <regex>
#include <random>
#include <thread>

#include "draw2d/List.h"
#include "platform/SysPath.h"
#include "productdata/Master_S.h"
#include "productdata/Masters.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "tests/productdata/MastersFixture.h"

namespace {

// The straightforward insertion of the old sort, for comparison.
std::vector<Master*> InsertionOrder(const Masters& table)
{
    std::vector<Master*> sorted;
    // GetRowByNumber answers null for an emptied place as well as past the end, so a null alone
    // must not stop the walk; it stops when the number has also reached the row count.
    for (int n = 0;; ++n) {
        Master* row = table.GetRowByNumber(n);
        if (!row && n >= table.GetRowCount())
            break;
        if (!row)
            continue;
        // A negative position means no placed row has to follow this one, so the row goes to the
        // end; otherwise it goes in front of the row at that position.
        const int at = table.FindInsertPos(sorted, row);
        sorted.insert(at < 0 ? sorted.end() : sorted.begin() + at, row);
    }
    return sorted;
}

MasterU* Unit(const wchar_t* code, const wchar_t* name)
{
    // The row is handed out as a raw pointer; the tests pass it straight to AppendRow and do not
    // delete it themselves.
    auto* row = new MasterU;
    row->SetCode(code);
    row->SetName(name);
    return row;
}

} // namespace

class MastersTest : public MastersFixture {};

TEST_F(MastersTest, EveryMasterRoundTripsByteForByteInBothEncodings)
{
    // Save makes its backup once per run, so what earlier tests already backed up is forgotten
    // first.
    ResetMasterBackups();
    for (const char* kind : {"A", "C", "G", "M", "U"}) {
        for (const char* form : {"sjis", "utf16"}) {
            // For kind A and form sjis the fixture is AMast_sjis.tgw, but it is put in place as
            // AMast.tgw, the same name for both encodings. The table therefore has to tell the
            // encoding from the content.
            const std::string fixture = std::string(kind) + "Mast_" + form + ".tgw";
            const std::string file = std::string(kind) + "Mast.tgw";
            PutM(file, Fixture(fixture));
            std::unique_ptr<Masters> table;
            // The first letter picks the class; U has no case of its own and falls to the default.
            switch (kind[0]) {
            case 'A': table = std::make_unique<MastersA>(); break;
            case 'C': table = std::make_unique<MastersC>(); break;
            case 'G': table = std::make_unique<MastersG>(); break;
            case 'M': table = std::make_unique<MastersM>(); break;
            default: table = std::make_unique<MastersU>(); break;
            }
            ASSERT_EQ(1, table->ReadDefault()) << fixture;
            EXPECT_EQ(3, table->GetRowCount()) << fixture;
            // The save goes over the file just read, so the comparison below covers reading and
            // writing together, including the encoding.
            ASSERT_EQ(1, table->Save(table->GetFileName())) << fixture;
            EXPECT_EQ(Fixture(fixture), GetM(file)) << fixture;
        }
    }
}

TEST_F(MastersTest, UnknownColumnsAndQuotedNamesAreKept)
{
    PutM("UMast.tgw", Fixture("UMast_sjis.tgw"));
    MastersU units;
    ASSERT_EQ(1, units.ReadIfNeeded());
    // A title the table does not know is kept with its leading comma, ready to be put behind the
    // known titles. The matching cell of a row is kept the same way in GetExtra, here as ",x".
    EXPECT_EQ(CString(L",備考"), units.GetHeaderSuffix());
    Master* first = units.GetRowByNumber(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CString(L"01"), first->GetCode());
    EXPECT_EQ(CString(L",x"), first->GetExtra());
    EXPECT_EQ(CString(L"組 セット"), units.GetRowByNumber(1)->GetName());
    // The name is held without quotes, as the line above shows, and RowText puts them back because
    // of the blank inside it.
    EXPECT_EQ(CString(L"02,\"組 セット\",y"), units.GetRowByNumber(1)->RowText());
}

TEST_F(MastersTest, MaterialColoursAndNoColourRoundTrip)
{
    PutM("MMast.tgw", Fixture("MMast_sjis.tgw"));
    MastersM materials;
    ASSERT_EQ(1, materials.ReadIfNeeded());
    // GetRowByNumber returns the base type, so the cast also proves that the table made rows of
    // its own class.
    auto* black = dynamic_cast<MasterM*>(materials.GetRowByNumber(0));
    auto* white = dynamic_cast<MasterM*>(materials.GetRowByNumber(1));
    ASSERT_TRUE(black && white);
    // 色 = 255 sets all four, then 色１..色４ each their own.
    EXPECT_EQ(255, black->GetColor(0));
    EXPECT_EQ(0, black->GetColor(1));
    EXPECT_EQ(255, black->GetColor(3));
    // -1 stands for no colour, in all four places.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(-1, white->GetColor(i));
    // The same -1 is written as its unsigned 32-bit value, 4294967295. CString's Find returns -1
    // when the text is absent, hence the comparison with -1.
    EXPECT_NE(-1, white->RowText().Find(L",4294967295,4294967295,"));
    EXPECT_EQ(CString(L"tex\\white.png"), white->GetTextureName());
}

TEST(MasterColumns, NumbersParseAsThe64BitValueCutTo32Bits)
{
    // 4294967295 is 2^32 - 1, whose low 32 bits read as -1, and 4294967296 is 2^32, whose low 32
    // bits are 0. Reading stops at the first character that is no digit, so "12abc" gives 12 and a
    // text without leading digits gives 0.
    struct Case {
        const wchar_t* text;
        int32_t value;
    } cases[] = {{L"4294967295", -1}, {L"255", 255}, {L"-1", -1}, {L" 7", 7}, {L"12abc", 12},
                 {L"abc", 0},         {L"", 0},      {L"+3", 3},  {L"4294967296", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ParseMasterColor(c.text)) << c.text;
}

TEST(MasterColumns, AQuotedHeaderTitleWithACommaDoesNotShiftTheColumns)
{
    // The quoted title counts as one column although it holds a comma. It is unknown and gets 0;
    // the two known titles get their codes 9 and 10.
    const std::vector<int> columns = MasterColumnsOf(L"\"メモ,備考\",単位コード,単位名");
    EXPECT_EQ((std::vector<int>{0, 9, 10}), columns);
    // Empty titles after trailing commas still take a place in the list, as 0, so that cells and
    // columns stay aligned.
    EXPECT_EQ((std::vector<int>{9, 10, 0, 0}), MasterColumnsOf(L"単位コード,単位名,,"));
    MasterU row;
    // Cells are matched to codes by position: "a,b" has code 0 and goes to the extra text, 01 has
    // code 9 and becomes the code, and the third cell has code 10 and becomes the name.
    row.ParseLine(L"\"a,b\",01,本", columns);
    EXPECT_EQ(CString(L"01"), row.GetCode());
    EXPECT_EQ(CString(L"本"), row.GetName());
    EXPECT_EQ(CString(L",\"a,b\""), row.GetExtra());
}

TEST_F(MastersTest, RowsFromPositionOneUntilSortedAndShortOrLongRows)
{
    // Two titles are followed by one row with a cell too many, one with a cell too few and one
    // that fits.
    PutM("UMast.tgw", "\x92\x50\x88\xca\x83\x52\x81\x5b\x83\x68,\x92\x50\x88\xca\x96\xbc\r\n3,c,extra\r\n1\r\n2,b\r\n");
    MastersU units;
    ASSERT_EQ(1, units.ReadIfNeeded());
    // Three rows count as four until the sort: numbers 0 to 2 give rows and number 3 gives null.
    // Loops over an unsorted table must therefore expect a null.
    EXPECT_EQ(4, units.GetRowCount());
    EXPECT_EQ(CString(L"3"), units.GetRowByNumber(0)->GetCode());
    // The third cell of this row has no title above it and is dropped, not kept as extra text.
    EXPECT_EQ(CString(L""), units.GetRowByNumber(0)->GetExtra());
    EXPECT_EQ(CString(L""), units.GetRowByNumber(1)->GetName());
    EXPECT_EQ(nullptr, units.GetRowByNumber(3));
    units.Sort();
    // Sorting closes the spare place, so from here the count equals the number of rows.
    EXPECT_EQ(3, units.GetRowCount());
    EXPECT_EQ(CString(L"1"), units.GetRowByNumber(0)->GetCode());
    // Number 3 is now past the end: the call answers 0 and leaves the table as it was. Number 2 is
    // the last row and can be removed.
    EXPECT_EQ(0, units.RemoveRow(3));
    EXPECT_EQ(1, units.RemoveRow(2));
    EXPECT_EQ(2, units.GetRowCount());
    EXPECT_EQ(1, units.IsModified());
}

TEST(MastersSort, StableSortMatchesTheInsertionSort)
{
    // The fixed seed gives the same 300 rows at every run, so a failure can be repeated.
    std::mt19937 random(7);
    MastersG goods;
    for (int i = 0; i < 300; ++i) {
        auto* row = new MasterG;
        // Five types, four materials and three goods codes make at most 60 different keys for 300
        // rows. Many rows are thus equal in their codes, and a sort that is not stable would show.
        row->SetTypeCode(std::to_wstring(random() % 5).c_str());
        row->SetMaterialCode(std::to_wstring(random() % 4).c_str());
        row->SetGoodsCode(std::to_wstring(random() % 3).c_str());
        row->SetGoodsName(std::to_wstring(i).c_str());
        goods.AppendRow(row);
    }
    // An empty place at the front checks that the sort copes with null rows and drops them;
    // InsertionOrder skips them too.
    goods.InsertRow(0, nullptr);
    // The expected order must be taken before Sort, which rearranges the table it is read from.
    // The pointers stay comparable because sorting moves rows without making new ones.
    const std::vector<Master*> expected = InsertionOrder(goods);
    goods.Sort();
    ASSERT_EQ(static_cast<int>(expected.size()), goods.GetRowCount());
    for (int i = 0; i < goods.GetRowCount(); ++i)
        ASSERT_EQ(expected[static_cast<size_t>(i)], goods.GetRowByNumber(i)) << i;
}

TEST(MastersLookup, FixedTextsAndFirstRowOfACode)
{
    MastersU units;
    // A table without rows answers that the master does not exist; once it has rows, an unknown
    // code gets the text for "not registered" instead.
    EXPECT_EQ(CString(L"マスタが存在しない"), units.Lookup(L"1"));
    units.AppendRow(Unit(L"1", L"one"));
    units.AppendRow(Unit(L"10", L"ten"));
    units.AppendRow(Unit(L"2", L"two"));
    units.AppendRow(Unit(L"1", L"again"));
    // An empty code is answered with an empty text, not with the one for an unknown code.
    EXPECT_EQ(CString(L""), units.Lookup(L""));
    EXPECT_EQ(CString(L"未登録"), units.Lookup(L"3"));
    EXPECT_EQ(CString(L"one"), units.Lookup(L"1"));
    EXPECT_EQ(nullptr, units.FindByCode(L""));
    // Select takes codes by their beginning: "1" picks "1", "10" and the second "1" in table order
    // and passes over "2", so there are three selected rows and number 3 is null.
    units.Select(L"1");
    ASSERT_NE(nullptr, units.GetSelected(2));
    EXPECT_EQ(CString(L"10"), units.GetSelected(1)->GetCode());
    EXPECT_EQ(CString(L"again"), units.GetSelected(2)->GetName());
    EXPECT_EQ(nullptr, units.GetSelected(3));
    // With the first "1" gone, the lookup must move on to the next row of that code; an answer
    // remembered from before the removal would be wrong here.
    units.RemoveRow(0);
    EXPECT_EQ(CString(L"again"), units.Lookup(L"1"));
}

TEST(MastersLookup, GoodsByCodePrefixes)
{
    MastersG goods;
    EXPECT_EQ(CString(L"マスタが存在しない"), goods.LookupGoodsName(L"0", L"1", L"2"));
    for (auto codes : {std::vector<const wchar_t*>{L"1001", L"001", L"5", L"a"},
                       std::vector<const wchar_t*>{L"0001", L"001", L"5", L"b"},
                       std::vector<const wchar_t*>{L"0002", L"001", L"5", L"c"}}) {
        auto* row = new MasterG;
        row->SetTypeCode(codes[0]);
        row->SetMaterialCode(codes[1]);
        row->SetGoodsCode(codes[2]);
        row->SetGoodsName(codes[3]);
        goods.AppendRow(row);
    }
    // The type "0" fits 0001 and 0002 by their beginning but not 1001, and the first fitting row
    // wins, so the answer is "b".
    EXPECT_EQ(CString(L"b"), goods.LookupGoodsName(L"0", L"001", L"5"));
    EXPECT_EQ(CString(L""), goods.LookupGoodsName(L"", L"001", L"5"));
    EXPECT_EQ(CString(L"未登録"), goods.LookupGoodsName(L"3", L"001", L"5"));
    // Unlike in the lookup above, empty codes do not restrict the selection. "000" fits the rows b
    // and c, so the selected row 1 is c.
    goods.SelectByCodes(L"000", L"", L"");
    EXPECT_EQ(CString(L"c"), dynamic_cast<MasterG*>(goods.GetSelected(1))->GetGoodsName());
}

TEST_F(MastersTest, GoodsNamesComeFromTheOtherTablesAndTheSetReadsOnChange)
{
    Master_S set;
    PutM("CMast.tgw", Fixture("CMast_sjis.tgw"));
    // The file is already in place, yet the lookup does not read it; GetMastersC below does, and
    // then the same lookup finds the name.
    EXPECT_EQ(CString(L"マスタが存在しない"), set.LookupTypeName(L"0001"));
    set.GetMastersC();
    EXPECT_EQ(CString(L"和型"), set.LookupTypeName(L"0001"));

    // The goods table asks the process's set for its names.
    PutM("CMast.tgw", Fixture("CMast_sjis.tgw"));
    PutM("UMast.tgw", Fixture("UMast_sjis.tgw"));
    PutM("GMast.tgw", Fixture("GMast_sjis.tgw"));
    MastersG goods;
    ASSERT_EQ(1, goods.ReadIfNeeded());
    auto* row = dynamic_cast<MasterG*>(goods.GetRowByNumber(0));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(CString(L"和型"), row->GetTypeName());
    EXPECT_EQ(CString(L"本"), row->GetUnitName());
    EXPECT_EQ(CString(L"洋 型"), dynamic_cast<MasterG*>(goods.GetRowByNumber(1))->GetTypeName());
    // No material master was put in place, so the name is the fixed text for a missing master
    // while type and unit are found.
    EXPECT_EQ(CString(L"マスタが存在しない"), row->GetMaterialName());
    EXPECT_TRUE(goods.IsUpToDate());
}

TEST(Master_S, LayoutNameAndListOfAKind)
{
    // Twelve titles of one letter show which separator stands where: a backslash up to F,
    // underscores from F to J, a backslash before K and an underscore before L.
    std::vector<CString> header;
    for (wchar_t c = L'A'; c <= L'L'; ++c)
        header.push_back(CString(c));
    EXPECT_EQ(CString(L"SA_Ary\\A\\B\\C\\D\\E\\F_G_H_I_J\\K_L"), MasterLayoutName(header));
    // Forty titles of 20 characters make 800 characters before any separator, well over the limit
    // of 300.
    std::vector<CString> longer(40, CString(std::wstring(20, L'x')));
    EXPECT_LE(MasterLayoutName(longer).GetLength(), 300);

    Master_S set;
    // An unknown kind selects nothing, so the two calls that follow have nothing to list or remove
    // and answer 0.
    EXPECT_EQ(nullptr, set.SelectKind(L'X'));
    EXPECT_EQ(0, set.FillListForKind(L'X'));
    EXPECT_EQ(0, set.RemoveSelected());
    // Without a file the getter reads at every call: rows are added once.
    MastersU& units = set.GetMastersU();
    EXPECT_EQ(&units, set.SelectKind(L'U'));
    units.AppendRow(Unit(L"1", L"a"));
    units.AppendRow(Unit(L"2", L"b"));
    units.AppendRow(Unit(L"3", L"c"));
    MasterU copy;
    EXPECT_EQ(1, set.CopyRow(1, copy));
    EXPECT_EQ(CString(L"b"), copy.GetName());
    // Both numbers refer to the list as it was before the removal. If row 0 went first and the
    // rest moved up, 2 would point past the end; the row left over must be "2".
    set.SetSelectedNumbers({0, 2});
    EXPECT_EQ(1, set.RemoveSelected());
    ASSERT_EQ(1, units.GetRowCount());
    EXPECT_EQ(CString(L"2"), units.GetRowByNumber(0)->GetCode());
}

TEST_F(MastersTest, OneBackupPerRunInADatedRescueFolder)
{
    ResetMasterBackups();
    PutM("UMast.tgw", Fixture("UMast_sjis.tgw"));
    PutM("AMast.tgw", Fixture("AMast_sjis.tgw"));
    MastersU units;
    ASSERT_EQ(1, units.ReadIfNeeded());
    ASSERT_EQ(1, units.Save(units.GetFileName()));
    // The second save belongs to the same run and must not add a backup.
    ASSERT_EQ(1, units.Save(units.GetFileName()));
    const std::string rescue = ToSysPath(RescuePathCS(M("UMast.tgw").c_str(), 0).Std());
    // The folder is passed as an argument, so its characters are not read as shell code. The sort
    // puts AMast first, which the pattern below relies on.
    const std::string found = RunShOutput("cd \"$0\" && find . -name '*.tgw' | sort", {rescue});
    // One dated folder of eight digits with one time folder of six.
    EXPECT_EQ(2, std::count(found.begin(), found.end(), '\n')) << found;
    // Units alone was saved, yet AMast is found as well: a save backs up the other master lying in
    // the folder too.
    EXPECT_TRUE(std::regex_search(found, std::regex(R"(^\./\d{8}/\d{6}/AMast\.tgw\n)"))) << found;
}

TEST_F(MastersTest, AMasterWhoseBackupFailsIsNotOverwritten)
{
    ResetMasterBackups();
    PutM("UMast.tgw", Fixture("UMast_sjis.tgw"));
    // A file where the rescue folder belongs: no dated folder can be made.
    const std::string rescue = ToSysPath(DelLastSep(RescuePathCS(M("UMast.tgw").c_str(), 0).Std()));
    // The parent folder is made first, then a plain file takes the name of the rescue folder.
    RunSh("rm -rf \"$0\" && mkdir -p \"$(dirname \"$0\")\" && echo x > \"$0\"", {rescue});
    MastersU units;
    ASSERT_EQ(1, units.ReadIfNeeded());
    // The new row makes the table differ from its file, so an overwrite in spite of the failed
    // backup would show in the bytes.
    units.AppendRow(Unit(L"9", L"new"));
    EXPECT_EQ(0, units.Save(units.GetFileName()));
    EXPECT_EQ(Fixture("UMast_sjis.tgw"), GetM("UMast.tgw"));
    // Once the obstacle is gone the same save succeeds: a failed backup is not remembered as done
    // and is tried again.
    RunSh("rm -f \"$0\"", {rescue});
    EXPECT_EQ(1, units.Save(units.GetFileName()));
    EXPECT_NE(Fixture("UMast_sjis.tgw"), GetM("UMast.tgw"));
}

TEST_F(MastersTest, LookupsFromWorkersWhileTheTableIsReadAgain)
{
    PutM("CMast.tgw", Fixture("CMast_sjis.tgw"));
    MastersC types;
    ASSERT_EQ(1, types.ReadIfNeeded());
    // The workers count wrong answers in an atomic instead of asserting, and the main thread
    // checks the sum after they have ended.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                const CString name = types.Lookup(L"0001");
                // While the table is being read again, a lookup may find it filled or still empty,
                // so both texts are right; anything else would be a half-read state.
                if (name != L"和型" && name != L"マスタが存在しない")
                    ++wrong;
                // The row is looked up but not followed, since the main thread may be replacing
                // the rows at this moment.
                if (Master* row = types.FindByCode(L"0002"))
                    (void)row;
            }
        });
    for (int i = 0; i < 50; ++i)
        types.Read(M("CMast.tgw").c_str());
    // The flag is set after the last read, and the joins come before the table, the flag and the
    // counter go out of scope, because the workers hold them by reference.
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, wrong.load());
}
