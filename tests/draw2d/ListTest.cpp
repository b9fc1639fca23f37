// List definitions from hand-written files (Shift-JIS and UTF-16LE), rows
// and page metrics, column settings and the text output.
#include <gtest/gtest.h>

#include <string>

#include "draw2d/List.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "tests/common/Scratch.h"

namespace {

// The folder is joined in the system's path form and then converted to the wide form that the list
// functions take.
std::wstring DataPath(const std::string& name)
{
    return FromSysPath(std::string(QUELT_TEST_DATA) + "/list/" + name);
}

// Both fixture files read once for the whole program.
void ReadFixtures()
{
    // Tests that need the files call this themselves, so they can run alone or in another order.
    // Parsing a file that was already read still returns 1 and adds nothing.
    List list;
    ASSERT_EQ(1, list.ParseDefinition(DataPath("Parts_sjis.def").c_str()));
    ASSERT_EQ(1, list.ParseDefinition(DataPath("Sizes_utf16.def").c_str()));
}

// The counter goes down only on a matching name, because && stops before it otherwise; which = 1
// thus gives the second definition of that name. The pointer leads into the shared table, so use
// it before definitions are added, which can move the entries.
const LInf* Definition(const wchar_t* name, int which = 0)
{
    for (const LInf& def : TheListDefinitions().table)
        if (def.name == name && which-- == 0)
            return &def;
    return nullptr;
}

CStringArray Lines(std::initializer_list<const wchar_t*> lines)
{
    CStringArray out;
    for (const wchar_t* line : lines)
        out.Add(line);
    return out;
}

// Standard strings in a vector can be compared in one step, and a failed test prints both sides.
std::vector<std::wstring> Std(const CStringArray& lines)
{
    std::vector<std::wstring> out;
    for (const CString& line : lines)
        out.push_back(line.GetString());
    return out;
}

// A table definition of three cells: "Key" (4), "Name" (6), "Qty" (5, right).
void DefineSample(const wchar_t* name)
{
    CStringArray captions = Lines({L"Key", L"Name", L"Qty"});
    CArray<int> widths;
    widths.Add(4);
    widths.Add(6);
    widths.Add(5);
    CArray<int> right;
    right.Add(0);
    right.Add(0);
    right.Add(1);
    // The definition goes by its name for the rest of the program, and Select takes the first one
    // with that name. Tests therefore use names of their own.
    DefineTableList(name, captions, widths, right);
}

} // namespace

TEST(ListDefinition, ShiftJisFileGivesThePartsExample)
{
    ReadFixtures();
    const LInf* parts = Definition(L"Parts");
    ASSERT_NE(nullptr, parts);
    EXPECT_EQ(CString(L"Part list"), parts->title);
    EXPECT_EQ(1, parts->GetTitleCount());
    EXPECT_EQ(0, parts->GetFieldCount());
    EXPECT_EQ(3, parts->GetCellCount());
    EXPECT_EQ(2, parts->y0);
    EXPECT_EQ(40, parts->dx);
    EXPECT_EQ(1, parts->across);
    EXPECT_EQ(20, parts->down);
    // The order is kept as a letter: 'L' fills a page down first, 'S' across first.
    EXPECT_EQ('L', parts->order);
    EXPECT_EQ(40, parts->defWidth);
    EXPECT_EQ(22, parts->defHeight);
    // Definitions read from a file are not tables; those made by DefineTableList are.
    EXPECT_EQ(0, parts->IsTable());
    EXPECT_EQ(CString(L"部材一覧"), parts->titles[0].text);
    EXPECT_EQ(1, parts->titles[0].underline);
    EXPECT_EQ(20, parts->titles[0].right);

    // The right-aligned cell, and the comment between cells that does not count.
    EXPECT_EQ(CString(L"Count"), parts->cells[1].caption);
    EXPECT_EQ(8, parts->cells[1].width);
    EXPECT_EQ(1, parts->cells[1].rightAligned);
    EXPECT_EQ(0, parts->cells[0].rightAligned);
    EXPECT_EQ(CString(L"Note"), parts->cells[2].caption);
    EXPECT_EQ(20, parts->cells[2].x);

    List list;
    ASSERT_EQ(1, list.Select(L"Parts"));
    EXPECT_EQ(20, list.GetRowsPerPage());
    EXPECT_EQ(2, list.GetHeaderLines());
    // The list reports 20 where the definition's own defHeight is 22, a difference equal to the
    // two header lines.
    EXPECT_EQ(20, list.GetDefHeight());
}

TEST(ListDefinition, MissingSeparatorReadsTheLastNumberAsText)
{
    ReadFixtures();
    const LInf* quirk = Definition(L"Quirk");
    ASSERT_NE(nullptr, quirk);
    EXPECT_EQ('L', quirk->order);
    // The number before the missing separator becomes the title "1", and the order is 'L'.
    EXPECT_EQ(CString(L"1"), quirk->title);
    EXPECT_EQ(1, quirk->GetCellCount());
    // The first empty line ends the file.
    EXPECT_EQ(nullptr, Definition(L"Unread"));
}

TEST(ListDefinition, Utf16FileAndARedefinedName)
{
    ReadFixtures();
    const LInf* sizes = Definition(L"寸法");
    ASSERT_NE(nullptr, sizes);
    EXPECT_EQ(CString(L"寸法表"), sizes->title);
    EXPECT_EQ('S', sizes->order);
    EXPECT_EQ(40, sizes->defWidth);
    EXPECT_EQ(13, sizes->defHeight);
    EXPECT_EQ(CString(L"寸法一覧"), sizes->titles[0].text);
    EXPECT_EQ(12, sizes->fields[0].width);
    EXPECT_EQ(1, sizes->cells[1].rightAligned);
    EXPECT_EQ(6, sizes->cells[1].width);

    // The second "Parts" is kept but never selected.
    const LInf* second = Definition(L"Parts", 1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(CString(L"Second parts"), second->title);
    List list;
    list.Select(L"Parts");
    // Three cells belong to the first "Parts", the one Select finds.
    EXPECT_EQ(3, list.GetCellCount());

    // A file already read is not read again.
    const INT_PTR before = TheListDefinitions().table.GetSize();
    // A repeated file counts as success although nothing is added; a file that cannot be read
    // gives 0, as the last line of the test shows.
    EXPECT_EQ(1, list.ParseDefinition(DataPath("Parts_sjis.def").c_str()));
    EXPECT_EQ(before, TheListDefinitions().table.GetSize());
    EXPECT_EQ(0, list.ParseDefinition(L"\\no\\such\\list.def"));
}

TEST(ListDefinition, UntrustedCountsRefuseTheDefinition)
{
    // Parsing into a local array keeps these definitions out of the shared table.
    CArray<LInf> defs;
    // A count above 1,000 or negative refuses; its detail lines are passed over.
    const CStringArray lines = Lines({
        L"Negative:0:-1:1:0:1:1:1:1:1:0:t:",
        L"1:0:0:4:1:4:15:0:Cell",
        L"Fine:0:0:2:0:1:5:1:1:3:0:Fine:",
        L"1:0:0:4:1:4:15:0:One",
    });
    // The result counts the accepted definitions. The refused one still announces one cell, so one
    // line is passed over and the next head line is "Fine"; its count of -1 must not shift that.
    EXPECT_EQ(1, ParseListDefinitions(lines, defs));
    ASSERT_EQ(1, defs.GetSize());
    EXPECT_EQ(CString(L"Fine"), defs[0].name);
    // A count within the cap still gives default entries for missing lines.
    ASSERT_EQ(2, defs[0].GetCellCount());
    EXPECT_EQ(CString(L"One"), defs[0].cells[0].caption);
    // "Fine" announces two cells but has one line. The second cell gets the defaults: background
    // 15 and switched off.
    EXPECT_EQ(15, defs[0].cells[1].back);
    EXPECT_EQ(0, defs[0].cells[1].on);

    // The detail lines of a refused count are its own: nothing after it is read.
    CArray<LInf> huge;
    // "Next" falls among the 1,001 lines that "Huge" claims, so it is not taken as a definition
    // either.
    EXPECT_EQ(0, ParseListDefinitions(Lines({L"Huge:1001:0:0:0:1:1:1:1:1:0:t:", L"Next:0:0:0:0:1:1:1:1:1:0:n:"}), huge));

    CArray<LInf> empty;
    // An empty name, a line without separators and a line starting with a semicolon give no
    // definition.
    EXPECT_EQ(0, ParseListDefinitions(Lines({L":1:0:0:0", L"no separators here", L";Comment:1:1"}), empty));
}

TEST(List, RowsSplitByTheCellCount)
{
    DefineSample(L"RowsSample");
    List list;
    ASSERT_EQ(1, list.Select(L"RowsSample"));
    EXPECT_EQ(1, list.IsTableMode());
    // Three cells make a row, so "d" begins the second one.
    for (const wchar_t* s : {L"a", L"b", L"c", L"d"})
        list.AddItem(s);
    ASSERT_EQ(2, list.GetRowCount());
    EXPECT_EQ(3, list.Rows()[0].GetSize());
    EXPECT_EQ(CString(L"d"), list.Rows()[1][0]);
    // The current row is counted from 0.
    EXPECT_EQ(1, list.GetRow());

    // Without a definition every string after the first starts a row.
    List bare;
    bare.AddItem(L"x");
    bare.AddItem(L"y");
    // The strings are stored even without a definition, but GetRowCount reports 0 as long as none
    // is selected.
    EXPECT_EQ(2, bare.Rows().GetSize());
    EXPECT_EQ(0, bare.GetRowCount());
    EXPECT_EQ(0, bare.Select(L"NoSuchList"));
}

// The receiver of a report's block: a row of one appended cell, then rows
// begun by NewRow that the cell count still splits.
TEST(List, ReportBlockRowsAndAppendedCell)
{
    DefineSample(L"BlockSample");
    List list;
    // This row shows the difference: a block that is not found leaves it, a block that opens
    // clears it.
    list.AddItem(L"stale");
    EXPECT_EQ(0, list.OpenBlock(L"NoSuchBlock"));
    EXPECT_EQ(1, list.Rows().GetSize()) << "a declined block changes nothing";

    ASSERT_EQ(1, list.OpenBlock(L"BlockSample"));
    EXPECT_EQ(0, list.Rows().GetSize());
    list.NewRow(); // nothing to end yet: the block starts in row 0
    // The four pieces join into the single cell "1 2 "; the cell count plays no part here.
    for (const wchar_t* s : {L"1", L" ", L"2", L" "})
        list.AppendToCell(s);
    list.NewRow();
    for (const wchar_t* s : {L"a", L"b"})
        list.AddItem(s);
    list.NewRow();
    list.NewRow(); // an empty row is not left behind
    // The fourth string exceeds the three cells and starts a row without a call to NewRow.
    for (const wchar_t* s : {L"c", L"d", L"e", L"f"})
        list.AddItem(s);
    // Appending goes to the last cell of the last row, so "f" becomes "f+".
    list.AppendToCell(L"+");

    const std::vector<std::vector<std::wstring>> want = {{L"1 2 "}, {L"a", L"b"}, {L"c", L"d", L"e"}, {L"f+"}};
    ASSERT_EQ(int(want.size()), list.Rows().GetSize());
    for (size_t r = 0; r < want.size(); ++r) {
        std::vector<std::wstring> got;
        for (const CString& cell : list.Rows()[int(r)])
            got.push_back(cell.GetString());
        EXPECT_EQ(want[r], got) << "row " << r;
    }
}

TEST(List, PageMetricsAndCharacterCells)
{
    DefineSample(L"MetricsSample");
    List list;
    list.Select(L"MetricsSample");
    EXPECT_EQ(130, list.GetPageWidth());
    EXPECT_EQ(10, list.GetPageHeight());
    // One of the 10 lines of the page is the header, which leaves 9 for rows.
    EXPECT_EQ(9, list.GetRowsPerPage());
    EXPECT_EQ(0, list.GetPageCount());
    for (int i = 0; i < 30; ++i)
        list.AddItem(L"v");
    // 30 strings in three cells are 10 rows. At 9 rows a page the tenth needs a second page.
    EXPECT_EQ(2, list.GetPageCount());
    EXPECT_EQ(1, list.SetHeight(59));
    // SetHeight takes the height without the header line, and the page height adds it: 59 + 1 =
    // 60.
    EXPECT_EQ(60, list.GetPageHeight());
    // A negative width is refused, so the width of 130 still holds for the character size below.
    EXPECT_EQ(0, list.SetWidth(-1));
    list.SetRect(CRect(0, 0, 1300, 600));
    int cw = 0, ch = 0;
    list.GetCharSize(cw, ch);
    // 1300 pixels over 130 columns and 600 pixels over 60 lines give cells of 10 x 10.
    EXPECT_EQ(10, cw);
    EXPECT_EQ(10, ch);
    list.SetCharHeight(30000);
    list.GetCharSize(cw, ch);
    // The height is capped at 16384, and the width follows as half of it.
    EXPECT_EQ(16384, ch);
    EXPECT_EQ(8192, cw);
    list.Clear();
    list.GetCharSize(cw, ch);
    // Clear sets the character size to 6 x 12 and ends table mode, but the selected definition
    // stays: its three cells are still counted.
    EXPECT_EQ(6, cw);
    EXPECT_EQ(12, ch);
    EXPECT_EQ(0, list.IsTableMode());
    EXPECT_EQ(3, list.GetCellCount());
}

TEST(List, ColumnOrderWithTheWrongCountIsReset)
{
    DefineSample(L"OrderSample");
    List list;
    list.Select(L"OrderSample");
    Profile app(L"");
    app.WriteString(L"List\\OrderSample", L"Order", L"2 0 1 ");
    CDWordArray order;
    list.GetColumnOrder(order);
    // Three indexes for three columns match, so the saved order is used.
    EXPECT_EQ((std::vector<DWORD>{2, 0, 1}), std::vector<DWORD>(order.begin(), order.end()));

    app.WriteString(L"List\\OrderSample", L"Order", L"1 0 ");
    list.GetColumnOrder(order);
    // Two indexes cannot order three columns, so the natural order is returned.
    EXPECT_EQ((std::vector<DWORD>{0, 1, 2}), std::vector<DWORD>(order.begin(), order.end()));
    // The default "x" does not come back, so the entry exists and is empty: the unusable order was
    // overwritten, not just ignored.
    EXPECT_EQ(CString(L""), app.GetString(L"List\\OrderSample", L"Order", L"x"));

    list.ResetColumnWidths();
    // Resetting writes the defined width into the settings. A missing entry would give -1.
    EXPECT_EQ(6, app.GetInt(L"List\\OrderSample", L"Name", -1));
}

TEST(ListText, HeaderRowsAndAlignment)
{
    LInf def;
    def.name = L"TextSample";
    def.y0 = 3;
    def.pageWidth = 20;
    def.across = def.down = 1;
    LFmt fits;
    fits.x = 2;
    fits.text = L"Head";
    LFmt tooLong;
    // Five characters from column 28 would end at 33, past the 30 columns of the line. Such a
    // title comes out after the line break, followed by the marker text in the expected lines.
    tooLong.x = 28;
    tooLong.text = L"ABCDE";
    LFmt negative;
    // A title on a negative line is left out of the text.
    negative.y = -1;
    negative.text = L"Never";
    def.titles.Add(fits);
    def.titles.Add(tooLong);
    def.titles.Add(negative);
    LDsp field;
    field.on = 1;
    field.y = 1;
    field.x = 1;
    field.width = 6;
    // Three characters of the field are kept and padded to its width of 6; with one column before
    // it that makes " abc   ".
    field.maxChars = 3;
    def.fields.Add(field);
    LDsp left;
    left.on = 1;
    left.width = 4;
    left.maxChars = 10;
    left.caption = L"Name";
    LDsp right = left;
    right.width = 5;
    right.caption = L"Qty";
    right.rightAligned = 1;
    // A cell that is off still takes its string from each row: "x" and "y" are used up without
    // being shown.
    LDsp hidden = left;
    hidden.on = 0;
    hidden.caption = L"Hidden";
    def.cells.Add(left);
    def.cells.Add(right);
    def.cells.Add(hidden);

    ListText list;
    list.AddDefinition(def);
    ASSERT_EQ(1, list.Select(L"TextSample"));
    list.AddField(L"abcdef");
    // "Long name" is within the 10 characters allowed but is cut to the column width of 4.
    for (const wchar_t* s : {L"Bolt", L"12", L"x", L"Long name", L"3", L"y"})
        list.AddItem(s);
    CStringArray lines;
    ASSERT_EQ(1, list.GetText(lines));
    const std::wstring blank(30, L' ');
    const std::vector<std::wstring> golden = {
        L"  Head" + blank.substr(6) + L"\r\nABCDE__NoSupport____",
        L" abc   " + blank.substr(7) + L"\r\n",
        L"Name   Qty \r\n",
        L"Bolt    12 \r\n",
        L"Long     3 \r\n",
    };
    EXPECT_EQ(golden, Std(lines));

    // With no rows only the column-title line, CR LF alone.
    ListText empty;
    // A second list finds the definition by name, so AddDefinition did not keep it in the first
    // list alone.
    empty.Select(L"TextSample");
    CStringArray rows;
    empty.RowLines(rows);
    EXPECT_EQ((std::vector<std::wstring>{L"\r\n"}), Std(rows));
}

TEST(ListText, ColumnWidthSettingsHideOrWidenColumns)
{
    DefineSample(L"TextWidths");
    Profile app(L"");
    // Width 0 hides a column; width 2 cuts the title "Key" to "Ke".
    app.WriteInt(L"List\\TextWidths", L"Name", 0);
    app.WriteInt(L"List\\TextWidths", L"Key", 2);
    ListText list;
    list.Select(L"TextWidths");
    for (const wchar_t* s : {L"k1", L"nm", L"7"})
        list.AddItem(s);
    CStringArray rows;
    list.RowLines(rows);
    // "nm" still counts as the hidden column's value, so "7" stays under "Qty".
    EXPECT_EQ((std::vector<std::wstring>{L"Ke   Qty \r\n", L"k1     7 \r\n"}), Std(rows));
}

TEST(ListDefinition, CurrentFolderComesFirst)
{
    ScratchFolder scratch;
    // Two files of the same name: one in the scratch folder, whose path is asked for, and one in
    // "work", which becomes the current folder.
    RunSh("mkdir -p \"$0/work\" && printf 'x' > \"$0/work/Order.def\" && printf 'y' > \"$0/Order.def\"",
          {scratch.Path()});
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the scratch folder object ends.
    const std::wstring before = GetCurrentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.WidePath("/work")));
    List list;
    const CString found = list.DefinitionFile(scratch.WidePath("/Order.def").c_str());
    SetCurrentDirectoryW(before);
    // Although a full path was passed, its file name is looked for in the current folder first,
    // and the result is relative to that folder.
    EXPECT_EQ(CString(L".\\Order.def"), found);
}
