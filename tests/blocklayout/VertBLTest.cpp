/*
 * Checks join points, their list, and the two stored forms of that list. VertS1 takes its fields
 * through setters or through text columns picked by code, and derives from them the points and
 * lines it displays. VertBL holds the points, with null entries allowed, and moves them through
 * ExportCSV and ImportCSV as text lines or through Serialize as a record on an archive. Both forms
 * begin with a header that carries a line count, and the tests cover counts that do not match the
 * lines present. Whole points are compared by their MakeCsvRow text, which covers the stored
 * fields in one go.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/blocklayout/StoredBytes.h"
#include "blocklayout/VertBL.h"
#include "blocklayout/RecordSection.h"
#include "draw2d/List.h"
#include "platform/MemFile.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Records the cells a list receiver is given.
class CellRecorder : public List {
public:
    // Answers what the test put in known, so 0 plays a list that does not exist.
    int Select(const wchar_t* name) override
    {
        selected = name;
        return known;
    }
    int Clear() override
    {
        cells.clear();
        return 1;
    }
    int AddItem(const wchar_t* text) override
    {
        cells.emplace_back(text);
        return 1;
    }
    int known = 1;
    CString selected;
    std::vector<CString> cells;
};

// Takes the ends in the order 11, 12, 21, 22; kind, moves and rotations keep their defaults.
VertS1 PointWith(const P3& p11, const P3& p12, const P3& p21, const P3& p22)
{
    VertS1 v;
    v.SetPosition11(p11);
    v.SetPosition12(p12);
    v.SetPosition21(p21);
    v.SetPosition22(p22);
    return v;
}

} // namespace

TEST(VertS1Test, NumbersAreReadFromTheLeadingTextOfTaggedCells)
{
    struct Case {
        const wchar_t* text;
        int code;
        int kind, part11, part12, vertex22;
        double move1x, move2x, position12x;
    };
    // The number at the start of the cell counts and the tag behind it is ignored: "-7lv22" gives
    // -7, and "tag", with no number in front, gives 0. The codes of older files fill both ends or
    // both sides from one cell, so "2" at code 65 sets part 11 and part 12.
    const Case cases[] = {
        {L"3TypeSrc_1_1", 1, 3, -1, -1, -1, 0, 0, 0},
        {L"5lb11", 39, 0, 5, -1, -1, 0, 0, 0},
        {L"-7lv22", 46, 0, -1, -1, -7, 0, 0, 0},
        {L"12.5mx", 4, 0, -1, -1, -1, 12.5, 0, 0},
        {L"4.25p12", 30, 0, -1, -1, -1, 0, 0, 4.25},
        {L"tag", 1, 0, -1, -1, -1, 0, 0, 0},
        // Older files: one column for both sides.
        {L"10", 48, 0, -1, -1, -1, 10, 10, 0},
        {L"2", 65, 0, 2, 2, -1, 0, 0, 0},
        {L"6.5", 59, 0, -1, -1, -1, 0, 0, 6.5},
    };
    for (const Case& c : cases) {
        // A fresh point for each case shows that the other fields keep their defaults, 0 for the
        // kind and -1 for parts and vertices.
        VertS1 v;
        v.SetColumn(c.text, c.code);
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_EQ(c.kind, v.GetKind());
        EXPECT_EQ(c.part11, v.GetPart11());
        EXPECT_EQ(c.part12, v.GetPart12());
        EXPECT_EQ(c.vertex22, v.GetVertex22());
        EXPECT_DOUBLE_EQ(c.move1x, v.GetMove1().x);
        EXPECT_DOUBLE_EQ(c.move2x, v.GetMove2().x);
        EXPECT_DOUBLE_EQ(c.position12x, v.GetPosition12X());
    }
}

TEST(VertS1Test, ColumnCodesFollowTheTitleNamesAndIgnoreOthers)
{
    struct Case {
        const wchar_t* name;
        int code;
    };
    // Names have to match exactly: a trailing blank gives 0, as do the empty name and the
    // ideographic space that closes the title row. Codes from 47 belong to the older single
    // columns.
    const Case cases[] = {{L"頂点種別", 1},    {L"頂点名称", 2},    {L"移動１Ｘ式", 3},  {L"回転２Ｚ値", 26},
                          {L"配置１１Ｘ", 27}, {L"配置２２Ｚ", 38}, {L"部材１１", 39},   {L"頂点２２", 46},
                          {L"移動Ｘ式", 47},   {L"回転Ｚ値", 58},   {L"配置２Ｚ", 64},   {L"配置２頂点", 68},
                          {L"\u3000", 0},      {L"頂点種別 ", 0},   {L"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, VertColumnCode(c.name)) << CStringA(c.name).GetString();
}

TEST(VertS1Test, DisplayGeometryMarksCoincidentEndsAndRotations)
{
    struct Case {
        const char* what;
        VertS1 point;
        int points, lines;
    };
    // Side 1 has its centre at (1, 0, 0). Both ends of side 2 lie on (0, 1, 0), which makes the
    // one coincidence counted below.
    VertS1 rotated = PointWith({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 1, 0});
    rotated.SetRotate1X(L"90", 90);
    VertS1 bothRotations = PointWith({0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {7, 0, 0});
    bothRotations.SetRotate1Y(L"", 30);
    bothRotations.SetRotate1Z(L"", 45);
    bothRotations.SetRotate2Z(L"", 1e-9);
    // Points are 6 plus one for each coincidence. Lines are 8, four for each side, plus one for
    // each rotation angle that is not zero; a rotation adds no point to the count.
    const Case cases[] = {
        // Both sides collapse and S = D: three extra points.
        {"new point", VertS1(), 3 + 2 + 4, 8},
        {"side 2 coincides, one rotation", rotated, 1 + 2 + 4, 8 + 1},
        // Rotation 2 within 1e-7 of zero adds nothing.
        {"two angles on side 1", bothRotations, 2 + 4, 8 + 2},
    };
    for (const Case& c : cases) {
        // MakeDisplayParts builds geometry inside the point, and the table is const, so it works
        // on a copy.
        VertS1 point = c.point;
        const Parts parts = point.MakeDisplayParts();
        EXPECT_EQ(c.points, parts.GetPointCount()) << c.what;
        EXPECT_EQ(c.lines, parts.GetLineCount()) << c.what;
    }
    // The X angle turns in the YZ plane: 90 degrees points along +Z.
    const Parts parts = rotated.MakeDisplayParts();
    EXPECT_EQ(P3(1, 0, 0), parts.GetLineStart(0));
    EXPECT_EQ(P3(1, 0, 1), parts.GetLineEnd(0));
}

TEST(VertS1Test, SidePathMovesAlongXThenYThenToThePoint)
{
    VertS1 v = PointWith({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 4, 0});
    v.SetMove1X(L"", 3);
    v.SetMove1Y(L"", 5);
    v.SetMove1Z(L"", 7);
    // The centre of side 1, (1, 0, 0), plus the move (3, 5, 7) gives (4, 5, 7). Side 2 has no move
    // and stays at its centre (0, 4, 0), so the join point halfway between is (2, 4.5, 3.5).
    EXPECT_EQ(P3(4, 5, 7), v.GetSourcePoint());
    EXPECT_EQ(P3(2, 4.5, 3.5), v.GetJoinPoint());
    const Parts parts = v.MakeDisplayParts();
    // Lines: P11-P12, C1-(C1+x), -(C1+xy), -S; side 2 follows.
    const std::vector<std::pair<P3, P3>> side1 = {
        {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, 5, 0}}, {{4, 5, 0}, {4, 5, 7}}};
    for (size_t i = 0; i < side1.size(); ++i) {
        EXPECT_EQ(side1[i].first, parts.GetLineStart(static_cast<int>(i))) << i;
        EXPECT_EQ(side1[i].second, parts.GetLineEnd(static_cast<int>(i))) << i;
    }
}

TEST(VertS1Test, CopiesTakeFieldsButNotTheDisplayGeometry)
{
    VertS1 v = PointWith({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {1, 4, 0});
    v.SetKind(2);
    v.SetName(L"a");
    v.SetEnd21(3, 9);
    v.SetRotate2Y(L"W/2", 15);
    v.MakeDisplayParts();
    VertS1 copy(v);
    VertS1 assigned;
    // Gives the target geometry of its own first, so the assignment is tried on a point already
    // built and not just on a fresh one.
    assigned.MakeDisplayParts();
    assigned = v;
    for (const VertS1* c : {&copy, &assigned}) {
        EXPECT_EQ(2, c->GetKind());
        EXPECT_EQ(CString(L"a"), c->GetName());
        EXPECT_EQ(3, c->GetPart21());
        EXPECT_EQ(9, c->GetVertex21());
        EXPECT_EQ(CString(L"W/2"), c->GetRotateFormula2Y());
        EXPECT_EQ(P3(0, 15, 0), c->GetRotate2());
    }
    // The first GetDisplayParts builds what the copy left empty.
    VertS1 rebuilt(v);
    EXPECT_EQ(v.MakeDisplayParts().GetVertexCount(), rebuilt.GetDisplayParts().GetVertexCount());
}

TEST(VertS1Test, ListCellsOfAPoint)
{
    // The values differ from one another so that a cell in the wrong place shows up.
    VertS1 v = PointWith({1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    v.SetKind(1);
    v.SetEnds1(4, 7);
    v.SetMove2Z(L"H", 2.5);
    CellRecorder list;
    EXPECT_EQ(1, v.AddListTexts(list));
    ASSERT_EQ(33u, list.cells.size());
    EXPECT_EQ(CString(L"1"), list.cells[0]);
    EXPECT_EQ(CString(L"結合基準点"), list.cells[2]);
    EXPECT_EQ(CString(L"4"), list.cells[3]);
    EXPECT_EQ(CString(L"7"), list.cells[6]);
    EXPECT_EQ(CString(L"-1"), list.cells[7]);
    EXPECT_EQ(CString(L"(     1,     2,     3)"), list.cells[11]);
    EXPECT_EQ(CString(L"H"), list.cells[21]);
    // Numbers are padded to six characters: 2.5 stands behind three blanks. The cell before holds
    // the formula H of the same move.
    EXPECT_EQ(CString(L"(     0,     0,   2.5)"), list.cells[22]);
    // The centre of side 1, halfway between (1, 2, 3) and the origin.
    EXPECT_EQ(CString(L"(   0.5,     1,   1.5)"), list.cells[31]);
}

TEST(VertBLTest, ListBlockOfTheLayout)
{
    CellRecorder list;
    VertBL empty;
    EXPECT_TRUE(empty.AddListTexts(list));
    EXPECT_EQ(CString(L"VTL_LST"), list.selected);
    // An empty list still fills one row of four cells, with the notice in the second.
    EXPECT_EQ((std::vector<CString>{L"---", L"登録されていません", L"---", L"---"}), list.cells);

    VertBL points;
    points.Add(std::make_unique<VertS1>());
    points.Add(nullptr);
    EXPECT_TRUE(points.AddListTexts(list));
    // The recorder still held the four cells of the empty list; 33 and not 37 shows that the block
    // clears the list before it adds.
    EXPECT_EQ(33u, list.cells.size()) << "the null entry adds nothing";

    // Emptied by hand, so that cells found afterwards could come just from the call that fails to
    // select its list.
    list.known = 0;
    list.cells.clear();
    EXPECT_FALSE(points.AddListTexts(list));
    EXPECT_TRUE(list.cells.empty());
}

TEST(VertBLTest, LookupsSkipNullEntries)
{
    VertBL list;
    auto point = [](int kind, const wchar_t* name) {
        auto v = std::make_unique<VertS1>();
        v->SetKind(kind);
        v->SetName(name);
        return v;
    };
    // The entries are null, a of kind 1, b of kind 2, null, b of kind 1. Nulls keep their index,
    // so lookups answer positions that count them.
    list.Add(nullptr);
    list.Add(point(1, L"a"));
    list.Add(point(2, L"b"));
    list.Add(nullptr);
    list.Add(point(1, L"b"));
    EXPECT_EQ(2, list.CountReferencePoints());
    EXPECT_EQ(1, list.CountDestinationVertices());
    // A new point has kind 0, but a null entry is not taken for one.
    EXPECT_EQ(0, list.CountKind(0));
    EXPECT_EQ(2, list.CountName(L"b"));
    // Two entries are named b, at 2 and 4; the first one is answered.
    EXPECT_EQ(2, list.FindName(L"b"));
    EXPECT_EQ(-1, list.FindName(L"c"));
    EXPECT_EQ(nullptr, list.GetAt(5));
    EXPECT_EQ(nullptr, list.GetAt(-1));

    VertBL copy(list);
    // The null slots are copied too, so indexes mean the same in both lists.
    ASSERT_EQ(5, copy.GetCount());
    EXPECT_EQ(nullptr, copy.GetAt(0));
    EXPECT_NE(list.GetAt(1), copy.GetAt(1)) << "deep copy";
    EXPECT_EQ(CString(L"a"), copy.GetAt(1)->GetName());

    EXPECT_TRUE(list.RemoveAt(0));
    // The removal before this left entries 0 to 3, so index 4 is now out of range.
    EXPECT_FALSE(list.RemoveAt(4));
    EXPECT_EQ(CString(L"a"), list.GetAt(0)->GetName());
    list.InsertAt(0, point(2, L"c"));
    EXPECT_EQ(0, list.FindName(L"c"));
}

namespace {

CStringArray LinesOf(std::initializer_list<const wchar_t*> texts)
{
    CStringArray lines;
    for (const wchar_t* t : texts)
        lines.Add(t);
    return lines;
}

// The lines of a text section as a reader sees them: split at CR LF.
CStringArray ReadBack(const CStringArray& written)
{
    CStringArray lines;
    for (INT_PTR i = 0; i < written.GetSize(); ++i) {
        CString line = written[i];
        // A line without CR LF passes unchanged, as "stray" does in the read-back test.
        if (line.Right(2) == L"\r\n")
            line = line.Left(line.GetLength() - 2);
        lines.Add(line);
    }
    return lines;
}

// Parts and vertices get different numbers, and part 21 stays unset at -1, so a swapped column
// changes the row. One move has a formula with its value, one rotation has a value alone.
VertS1 SamplePoint()
{
    VertS1 v;
    v.SetKind(1);
    v.SetName(L"a");
    v.SetEnd11(0, 3);
    v.SetEnd12(1, 4);
    v.SetEnd21(-1, 5);
    v.SetEnd22(2, 6);
    v.SetPosition11({1, 2, 3});
    v.SetMove1X(L"W", 1.5);
    v.SetRotate2Z(L"", 90);
    return v;
}

// Settings, log and messages in a scratch home.
class VertBLSectionTest : public SettingsFixture {};

} // namespace

TEST_F(VertBLSectionTest, SectionIsByteExact)
{
    VertBL list;
    list.Add(std::make_unique<VertS1>(SamplePoint()));
    CStringArray lines;
    EXPECT_TRUE(list.ExportCSV(lines));
    ASSERT_EQ(3, lines.GetSize());
    // The count 2 covers the title row and one point, not the header line itself. The remark of 5
    // characters is filled with 17 blanks to a width of 22.
    EXPECT_EQ(L"CInf_U2 VertBL  1.0     0       2       結合基準点" + std::wstring(17, L' ') + L"\r\n",
              lines[0].Std());
    EXPECT_EQ(VertTitleRow() + L"\r\n", lines[1]);
    // Only the last cell of a group carries a tag where numbers are written singly, while a
    // position is tagged on its X cell: "1p11,2,3". The blank before the line end is the cell
    // under the title's closing ideographic space.
    EXPECT_EQ(std::wstring(L"1TypeSrc____,a,0lb11,1lb12,-1lb21,2lb22,3lv11,4lv12,5lv21,6lv22,"
                           L"1p11,2,3,0p12,0,0,0p21,0,0,0p22,0,0,"
                           L"W,1.5mx,,0my,,0mz,,0mx,,0my,,0mz,"
                           L",0rx,,0ry,,0rz,,0rx,,0ry,,90rz, \r\n"),
              lines[2].Std());
    // Spelled out in full, since the comparison above takes the title from VertTitleRow itself and
    // would pass with a wrong column name.
    EXPECT_EQ(std::wstring(L"頂点種別,頂点名称,部材１１,部材１２,部材２１,部材２２,頂点１１,頂点１２,頂点２１,頂点２２,"
                           L"配置１１Ｘ,配置１１Ｙ,配置１１Ｚ,配置１２Ｘ,配置１２Ｙ,配置１２Ｚ,"
                           L"配置２１Ｘ,配置２１Ｙ,配置２１Ｚ,配置２２Ｘ,配置２２Ｙ,配置２２Ｚ,"
                           L"移動１Ｘ式,移動１Ｘ値,移動１Ｙ式,移動１Ｙ値,移動１Ｚ式,移動１Ｚ値,"
                           L"移動２Ｘ式,移動２Ｘ値,移動２Ｙ式,移動２Ｙ値,移動２Ｚ式,移動２Ｚ値,"
                           L"回転１Ｘ式,回転１Ｘ値,回転１Ｙ式,回転１Ｙ値,回転１Ｚ式,回転１Ｚ値,"
                           L"回転２Ｘ式,回転２Ｘ値,回転２Ｙ式,回転２Ｙ値,回転２Ｚ式,回転２Ｚ値,\u3000"),
              VertTitleRow().Std());
}

TEST_F(VertBLSectionTest, RowsReadByColumnNameWhateverTheOrder)
{
    struct Case {
        const char* what;
        const wchar_t* title;
        const wchar_t* row;
        int kind, part11, part12;
        double move1x, move2x;
    };
    // The title row alone decides where a cell goes. In the third case 7 and x stand under names
    // without a code and are dropped, while 2 and 4 still reach the kind and part 12.
    const Case cases[] = {
        {"tagged numbers", L"部材１１,頂点種別,移動１Ｘ値,\u3000", L"5lb11,3TypeSrc_1_1,12.5mx, ", 3, 5, -1, 12.5, 0},
        {"older single columns", L"移動Ｘ値,配置１部材,\u3000", L"10,2, ", 0, 2, 2, 10, 10},
        {"unknown columns skipped", L"色,頂点種別,謎,部材１２,\u3000", L"7,2,x,4, ", 2, -1, 4, 0, 0},
        {"short row keeps defaults", L"頂点種別,部材１１,部材１２,\u3000", L"2", 2, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        VertBL list;
        // Called without an index, ImportCSV expects the title row first and no header line.
        EXPECT_TRUE(list.ImportCSV(LinesOf({c.title, c.row})));
        ASSERT_EQ(1, list.GetCount()) << c.what;
        const VertS1* v = list.GetAt(0);
        EXPECT_EQ(c.kind, v->GetKind()) << c.what;
        EXPECT_EQ(c.part11, v->GetPart11()) << c.what;
        EXPECT_EQ(c.part12, v->GetPart12()) << c.what;
        EXPECT_DOUBLE_EQ(c.move1x, v->GetMove1().x) << c.what;
        EXPECT_DOUBLE_EQ(c.move2x, v->GetMove2().x) << c.what;
    }
    VertBL list;
    EXPECT_FALSE(list.ImportCSV(CStringArray()));
}

TEST_F(VertBLSectionTest, TextSectionReadsBackAndAppends)
{
    VertBL written;
    VertS1 odd = SamplePoint();
    // A comma, a tab and quotes in the name, and a comma inside the formula, would shift the
    // columns if the row did not protect them.
    odd.SetName(L"A,B\t\"c\"");
    odd.SetMove2Y(L"max(W,S)", -0.25);
    written.Add(std::make_unique<VertS1>(SamplePoint()));
    written.Add(std::make_unique<VertS1>(odd));
    CStringArray lines;
    lines.Add(L"stray");
    written.ExportCSV(lines);
    lines = ReadBack(lines);
    // Lies behind the three lines the header counts, so it must not turn into a point.
    lines.Add(L"next section");

    VertBL read;
    read.Add(std::make_unique<VertS1>());
    // The header is at index 1, behind the stray line. The answer counts lines after the header,
    // so a caller can step over the section.
    EXPECT_EQ(3, read.ImportCSV(lines, 1)) << "title row and two rows";
    ASSERT_EQ(3, read.GetCount()) << "existing entries stay";
    // The point that was there before holds index 0, so the rows read start at 1.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(written.GetAt(i)->MakeCsvRow(), read.GetAt(i + 1)->MakeCsvRow()) << i;
    EXPECT_EQ(CString(L"max(W,S)"), read.GetAt(2)->GetMoveFormula2Y());

    // Index 0 is the stray line: nothing is read, and the log names the caller and the line.
    VertBL none;
    EXPECT_EQ(0, none.ImportCSV(lines, 0)) << "no class line";
    EXPECT_EQ(0, none.GetCount());
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"クラス情報がないのに呼ばれた\tVertBL::ImportCSV\tstray")) << ReadLog();
}

TEST_F(VertBLSectionTest, CountsNeverRunPastTheLines)
{
    struct Case {
        int stored;
        int expected;
    };
    // Two lines follow the header. A count of 5 is cut to 2 and -3 becomes 0; 0x7FFFFFFF would
    // overflow an int as soon as the header's own line were added.
    for (const Case& c : {Case{5, 2}, Case{-3, 0}, Case{0x7FFFFFFF, 2}}) {
        CStringArray lines;
        lines.Add(SectionHeaderLine(L"VertBL", L"1.0", c.stored, L"結合基準点"));
        lines.Add(VertTitleRow());
        lines.Add(L"1, ");
        VertBL read;
        EXPECT_EQ(c.expected, read.ImportCSV(lines, 0)) << c.stored;
    }
}

TEST_F(VertBLSectionTest, EmptyListWritesNoMemberRecordButATitleOnlySection)
{
    VertBL empty;
    EXPECT_TRUE(Stored(empty).empty());
    CStringArray lines;
    empty.ExportCSV(lines);
    ASSERT_EQ(2, lines.GetSize());
    ClassInf header;
    ASSERT_TRUE(ReadSectionHeader(lines[0], header));
    // The title row is the one line counted.
    EXPECT_EQ(1, header.GetLineCount());
}

TEST_F(VertBLSectionTest, MemberFormReadsBackAndLeavesOtherRecords)
{
    VertBL written;
    VertS1 wide = SamplePoint();
    wide.SetName(L"点\u00E9");
    written.Add(std::make_unique<VertS1>(SamplePoint()));
    written.Add(std::make_unique<VertS1>(wide));
    std::vector<BYTE> bytes = Stored(written);
    // Comes first so that bytes 128 and 129 exist when they are read; FF FE is the byte order mark
    // of little-endian UTF-16.
    ASSERT_GT(bytes.size(), 130u);
    EXPECT_EQ(0xFF, bytes[128]) << "a character outside code page 932: UTF-16";
    EXPECT_EQ(0xFE, bytes[129]);

    // The next record follows on the same archive.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        written.Serialize(ar);
        SectionHeader(L"Size3BL", L"1.0", 8, L"配置３次元寸法").Serialize(ar);
        // Closing passes on what the archive still buffers before the file's bytes are taken.
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    VertBL read;
    // Loading replaces this entry, where ImportCSV would have kept it: the count below is 2 and
    // not 3.
    read.Add(std::make_unique<VertS1>());
    EXPECT_EQ(1, read.Serialize(ar));
    ASSERT_EQ(2, read.GetCount()) << "loading starts empty";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(written.GetAt(i)->MakeCsvRow(), read.GetAt(i)->MakeCsvRow()) << i;

    VertBL other;
    // A foreign header makes Serialize answer 0 without using it up, so records of different
    // classes can be tried in turn on one archive.
    EXPECT_EQ(0, other.Serialize(ar)) << "a record of another class";
    ClassInf next;
    ASSERT_EQ(1, next.Serialize(ar)) << "left for the next reader";
    EXPECT_EQ(CString(L"Size3BL"), next.GetName());
}

TEST_F(VertBLSectionTest, MemberCountPastTheDataAddsNoBlankPoints)
{
    VertBL one;
    one.Add(std::make_unique<VertS1>(SamplePoint()));
    CStringArray lines;
    one.MakeCSVLines(lines);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The header claims 50 lines, while the data holds those of a single point; the missing
        // ones must not become default points.
        StoreMemberSection(ar, SectionHeader(L"VertBL", L"1.0", 50, L"結合基準点"), lines);
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    VertBL read;
    EXPECT_EQ(1, read.Serialize(ar));
    ASSERT_EQ(1, read.GetCount());
    EXPECT_EQ(one.GetAt(0)->MakeCsvRow(), read.GetAt(0)->MakeCsvRow());
}
