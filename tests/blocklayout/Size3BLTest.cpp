/*
 * Tests the set of dimensions, its four groups and their two stored forms, text lines and archive
 * records. Add picks a group from kind and part index, and one running index counts through the
 * groups in order. Both forms write a set header, then for each group a header, a column title and
 * its rows. Reading goes by those headers, whose counts and versions decide how far it may go.
 * Rows made by MakeRow are the measure of equality in the round trips.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/blocklayout/StoredBytes.h"
#include "blocklayout/RecordSection.h"
#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "draw2d/Color16.h"
#include "platform/MemFile.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kNone = 0x7FFF;

std::unique_ptr<Size3D> Site(const wchar_t* text)
{
    auto d = std::make_unique<S3Site>(kNone, kNone);
    d->SetText(text);
    return d;
}

// Makes a dimension of the class for the kind. Any other number gives the base class, which the
// filing test uses as a kind that Add refuses.
std::unique_ptr<Size3D> OfKind(int kind, int partIndex, const wchar_t* text)
{
    std::unique_ptr<Size3D> d;
    switch (kind) {
    case 0: d = std::make_unique<S3Expr>(kNone, kNone, kNone); break;
    case 1: d = std::make_unique<S3Line>(kNone, kNone, kNone); break;
    case 2: d = std::make_unique<S3Para>(kNone, kNone, kNone); break;
    case 3: d = std::make_unique<S3Site>(kNone, kNone); break;
    case 4: d = std::make_unique<S3Mark>(kNone, kNone, kNone); break;
    default: d = std::make_unique<Size3D>(kNone, kNone, kNone); break;
    }
    d->SetPartIndex(partIndex);
    d->SetText(text);
    return d;
}

// Settings, log and messages in a scratch home (dimensions read settings
// when they are made).
class Size3BLTest : public SettingsFixture {};

} // namespace

TEST_F(Size3BLTest, AddFilesByKindAndPartIndex)
{
    struct Case {
        int kind;
        int partIndex;
        int result;
        int group;
    };
    // Kind 3 goes to the site group even with a part index. Kind 2 is the one that depends on the
    // index: 0 files it under one part, -1 under several. Kinds 0 and 4 stay under one part even
    // at -1, and the refused kind leaves all the groups empty.
    const Case cases[] = {
        {3, -1, 1, Size3BL::kSite},         {3, 4, 1, Size3BL::kSite},
        {2, 0, 1, Size3BL::kOnePart},       {2, -1, 1, Size3BL::kSeveralParts},
        {0, -1, 1, Size3BL::kOnePart},      {1, 2, 1, Size3BL::kOnePart},
        {4, -1, 1, Size3BL::kOnePart},      {-1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        Size3BL set;
        EXPECT_EQ(c.result, set.Add(OfKind(c.kind, c.partIndex, L"x"))) << c.kind;
        for (int g = 0; g < Size3BL::kGroupCount; ++g)
            EXPECT_EQ(g == c.group ? 1 : 0, set.GetGroup(g)->GetCount()) << "kind " << c.kind << " group " << g;
    }
    Size3BL set;
    EXPECT_EQ(1, set.AddToGroup(3, OfKind(3, -1, L"x")));
    EXPECT_EQ(0, set.AddToGroup(4, OfKind(3, -1, L"x")));
    EXPECT_EQ(0, set.AddToGroup(-1, OfKind(3, -1, L"x")));
    EXPECT_EQ(1, set.GetGroup(Size3BL::kUnrelated)->GetCount());
    // The dimension put in by hand is of kind 3 but sits in the unrelated group, so the answer
    // depends on the group and not on the kind.
    EXPECT_FALSE(set.HasSiteDimensions());
    EXPECT_EQ(nullptr, set.GetGroup(4));
}

TEST_F(Size3BLTest, IndexCountsThroughTheGroupsInOrder)
{
    Size3BL set;
    for (int i = 0; i < 8; ++i)
        set.Add(Site(std::to_wstring(i).c_str()));
    set.Add(OfKind(1, 0, L"one"));
    set.Add(OfKind(1, 0, L"two"));
    ASSERT_EQ(10, set.GetCount());
    EXPECT_TRUE(set.HasSiteDimensions());
    struct Case {
        int i;
        const wchar_t* text;
    };
    // Eight site dimensions take 0 to 7, so the next group starts at 8. With ten entries, 10 and
    // -1 lie just outside; GetAt then gives null and MarkDeleted 0.
    const Case cases[] = {{0, L"0"}, {7, L"7"}, {8, L"one"}, {9, L"two"}, {10, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        Size3D* d = set.GetAt(c.i);
        if (!c.text) {
            EXPECT_EQ(nullptr, d) << c.i;
            EXPECT_EQ(0, set.MarkDeleted(c.i)) << c.i;
            continue;
        }
        ASSERT_NE(nullptr, d) << c.i;
        EXPECT_EQ(CString(c.text), d->GetText()) << c.i;
    }
    // A deletion mark recolours and keeps the entry.
    set.GetAt(9)->GetDisplayGeometry();
    // As the entry stays in its place, the indexes of the other dimensions do not shift, and
    // marked entries can be counted by colour 255.
    EXPECT_EQ(1, set.MarkDeleted(9));
    EXPECT_EQ(10, set.GetCount());
    EXPECT_EQ(255, set.GetAt(9)->GetColour());
    EXPECT_EQ(1, set.CountOfColour(255));
    EXPECT_EQ(0, set.GetAt(9)->DisplayGeometry().GetVertexCount()) << "the mark empties the display cache";
}

TEST_F(Size3BLTest, CopiedSetsHaveUnnamedGroupsAssignedSetsKeepTheirNames)
{
    Size3BL source;
    source.Add(Site(L"s"));
    source.Add(OfKind(4, 1, L"m"));
    source.GetGroup(0)->SetName(L"renamed");
    const Size3BL copy(source);
    Size3BL assigned;
    // This entry must be gone after the assignment: two dimensions are expected, not three.
    assigned.Add(OfKind(0, 1, L"old"));
    assigned = source;
    const wchar_t* defaults[] = {L"\u3000\u3000敷地寸法", L"\u3000１部材寸法", L"複数部材寸法", L"関連なし寸法"};
    // Neither way takes over the name "renamed". The copy's group names are empty, while the
    // assigned set still has the default names it was made with.
    for (int g = 0; g < Size3BL::kGroupCount; ++g) {
        EXPECT_EQ(CString(), copy.GetGroup(g)->GetName()) << g;
        EXPECT_EQ(CString(defaults[g]), assigned.GetGroup(g)->GetName()) << g;
    }
    for (const Size3BL* set : {&copy, static_cast<const Size3BL*>(&assigned)}) {
        ASSERT_EQ(2, set->GetCount());
        EXPECT_NE(source.GetAt(0), set->GetAt(0)) << "deep copy";
        EXPECT_EQ(3, set->GetAt(0)->GetKind());
        EXPECT_EQ(4, set->GetAt(1)->GetKind());
        EXPECT_EQ(CString(L"m"), set->GetAt(1)->GetText());
    }
}

namespace {

// A dimension with every written field set, so its row is known whatever
// the settings.
std::unique_ptr<Size3D> Fixed(int kind, int colour, const wchar_t* text, const P3& p2)
{
    // Kind 3 gets part index -1 and the others 0, as the part cells of the expected rows show.
    auto d = OfKind(kind, kind == 3 ? -1 : 0, text);
    d->SetColour(colour);
    d->SetUnit(2);
    d->SetDecimals(1);
    d->SetViews(1, 1, 0, 0);
    d->SetTextPos({-100, -100, -100});
    // Point 1 and the references are left as the dimension is made; the exact rows count on 0,0,0
    // and six times -1 for them.
    d->SetPoint2(p2);
    return d;
}

// Gives the two colour cells of a row: the colour code with the name, then the palette number with
// the same name. The names come from the conversion functions, so the expected rows do not spell
// them out.
std::wstring ColourCells(int colour)
{
    const std::wstring name = Color32ToName(colour).Std();
    return std::to_wstring(Color32ToColorCode(colour)) + name + L"," + std::to_wstring(colour) + name + L",";
}

// Builds a header line independently of SectionHeaderLine, so the exact test does not compare that
// function with itself. The width is the number of blanks that brings the comment to 22
// characters: 7 and 15 for the set, 6 and 16 for a group.
std::wstring Header(const wchar_t* name, int count, const std::wstring& comment, int width)
{
    std::wstring line = L"CInf_U2 " + std::wstring(name);
    line.resize(16, L' ');
    line += L"1.0     0       " + std::to_wstring(count);
    line.resize(40, L' ');
    line += comment + std::wstring(width, L' ') + L"\r\n";
    return line;
}

// Takes the closing CR LF off the lines that have one and leaves other lines alone, which gives
// ImportCSV bare lines.
CStringArray Split(const CStringArray& written)
{
    CStringArray lines;
    for (INT_PTR i = 0; i < written.GetSize(); ++i) {
        CString line = written[i];
        if (line.Right(2) == L"\r\n")
            line = line.Left(line.GetLength() - 2);
        lines.Add(line);
    }
    return lines;
}

// Compares group by group through the written rows, so a dimension that came back in the wrong
// group fails even if the total is right. What a row does not contain is not compared. The count
// is asserted first, because the inner loop uses the indexes of one set on both.
void ExpectSameRows(const Size3BL& a, const Size3BL& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int g = 0; g < Size3BL::kGroupCount; ++g) {
        ASSERT_EQ(a.GetGroup(g)->GetCount(), b.GetGroup(g)->GetCount()) << g;
        for (int i = 0; i < a.GetGroup(g)->GetCount(); ++i)
            EXPECT_EQ(a.GetGroup(g)->GetAt(i)->MakeRow(), b.GetGroup(g)->GetAt(i)->MakeRow()) << g << " " << i;
    }
}

} // namespace

TEST_F(Size3BLTest, SectionIsByteExact)
{
    Size3BL set;
    set.Add(Fixed(3, 6, L"1.5", {1.5, 0, 0}));
    set.Add(Fixed(1, 12, L"0.25", {0, 0.25, 0}));
    CStringArray lines;
    set.ExportCSV(lines);
    const std::wstring columns = L"種類,色,寸法色,単位,小数部桁,外観,平面,正面,側面,部材,文字列,表示Ｘ,表示Ｙ,表示Ｚ,"
                                 L"計算式,配置１Ｘ,配置１Ｙ,配置１Ｚ,配置２Ｘ,配置２Ｙ,配置２Ｚ,配置１部材,配置２部材,"
                                 L"配置１頂点,配置２頂点,面番号,面形状,\u3000\r\n";
    // A count covers the lines after its header. The set has 10: four group headers, four title
    // rows and two dimensions. A group with one dimension has 2, and an empty group is still
    // written, with its title row alone and a count of 1.
    const std::vector<std::wstring> expected = {
        Header(L"Size3BL", 10, L"配置３次元寸法", 15),
        Header(L"Size3A", 2, L"\u3000\u3000敷地寸法", 16),
        columns,
        L"3," + ColourCells(6) + L"2,1,1,1,0,0,-1,1.5,-100,-100,-100,1.5,0,0,0,1.5,0,0,-1,-1,-1,-1,-1,-1, \r\n",
        Header(L"Size3A", 2, L"\u3000１部材寸法", 16),
        columns,
        L"1," + ColourCells(12) + L"2,1,1,1,0,0,0,0.25,-100,-100,-100,0.25,0,0,0,0,0.25,0,-1,-1,-1,-1,-1,-1, \r\n",
        Header(L"Size3A", 1, L"複数部材寸法", 16),
        columns,
        Header(L"Size3A", 1, L"関連なし寸法", 16),
        columns,
    };
    ASSERT_EQ(expected.size(), size_t(lines.GetSize()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], lines[INT_PTR(i)].Std()) << i;
}

TEST_F(Size3BLTest, LineCountsOfTheSetAndItsGroups)
{
    Size3BL set;
    for (int i = 0; i < 3; ++i)
        set.Add(OfKind(3, -1, L"s"));
    for (int i = 0; i < 2; ++i)
        set.Add(OfKind(1, 0, L"l"));
    CStringArray lines;
    set.ExportCSV(lines);
    ASSERT_EQ(14, lines.GetSize());
    std::vector<int> counts;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        ClassInf header;
        if (ReadSectionHeader(lines[i], header))
            counts.push_back(header.GetLineCount());
    }
    // Five dimensions make 14 lines. The set header counts the 13 after it, and the groups count a
    // title row plus 3, 2, 0 and 0 dimensions.
    EXPECT_EQ((std::vector<int>{13, 4, 3, 1, 1}), counts);

    // No dimension: no section in either form.
    Size3BL empty;
    CStringArray none;
    empty.ExportCSV(none);
    EXPECT_EQ(0, none.GetSize());
    EXPECT_TRUE(Stored(empty).empty());
}

TEST_F(Size3BLTest, TextSectionReadsBack)
{
    Size3BL written;
    written.Add(Fixed(3, 6, L"1.5", {1.5, 0, 0}));
    written.Add(Fixed(2, 6, L"ab", {0, 2, 0}));
    auto several = Fixed(2, 7, L"2", {0, 0, 2});
    // Part index -1 sends this one to the group for several parts, while the kind 2 dimension
    // before it goes under one part.
    several->SetPartIndex(-1);
    written.Add(std::move(several));
    // Add would file kinds 4 and 0 under one part. They must come back in the unrelated group, so
    // reading has to follow the group sections and not sort by kind again.
    written.AddToGroup(Size3BL::kUnrelated, Fixed(4, 9, L"▲", {1, 1, 1}));
    written.AddToGroup(Size3BL::kUnrelated, Fixed(0, 9, L"x", {}));
    CStringArray lines;
    lines.Add(L"before");
    written.ExportCSV(lines);
    lines = Split(lines);
    lines.Add(L"after");

    Size3BL read;
    // The result is the number of lines after the set header: all lines but "before", the header
    // itself and "after". Here that is 16 less 3, or 13.
    EXPECT_EQ(lines.GetSize() - 3, read.ImportCSV(lines, 1));
    ExpectSameRows(written, read);

    Size3BL none;
    EXPECT_EQ(0, none.ImportCSV(lines, 0));
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"クラス情報がないのに呼ばれた\tSize3BL::ImportCSV\tbefore")) << ReadLog();
}

TEST_F(Size3BLTest, GroupHeadersByVersion)
{
    const CString columns = Size3ColumnHeader();
    const CString row = OfKind(1, 0, L"r")->MakeRow();
    struct Case {
        const wchar_t* version;
        int stored;
        int returned;
        int rows;
    };
    // The returned number counts lines after the header, so a title row and two rows give 3 while
    // the group holds 2 dimensions.
    const Case cases[] = {
        {L"1.0", 3, 3, 2},
        {L"0.1", 2, 3, 2}, // the old form did not count the column header
        {L"2.0", 3, 0, 0}, // unknown: the group stays empty
        {L"1.0", 99, 3, 2}, // never past the lines there are
        {L"1.0", -5, 0, 0},
    };
    for (const Case& c : cases) {
        CStringArray lines;
        lines.Add(SectionHeaderLine(L"Size3A", c.version, c.stored, L"g"));
        lines.Add(columns);
        lines.Add(row);
        lines.Add(row);
        Size3A group;
        EXPECT_EQ(c.returned, group.ImportCSV(lines, 0)) << c.version << " " << c.stored;
        EXPECT_EQ(c.rows, group.GetCount()) << c.version << " " << c.stored;
    }
}

TEST_F(Size3BLTest, SetWalkSkipsStrayLinesAndStopsAtAnotherSection)
{
    const CString columns = Size3ColumnHeader();
    const CString row = OfKind(3, -1, L"s")->MakeRow();
    CStringArray lines;
    // The old version's 5 becomes 13 with 8 added, which equals a header and a title row for each
    // of four groups.
    lines.Add(SectionHeaderLine(L"Size3BL", L"0.1", 5, L"配置３次元寸法")); // 5 + 8 lines
    lines.Add(SectionHeaderLine(L"Size3A", L"1.0", 3, L"site"));
    lines.Add(columns);
    lines.Add(row);
    lines.Add(row);
    lines.Add(L"stray");
    lines.Add(L"stray");
    lines.Add(SectionHeaderLine(L"Size3A", L"1.0", 2, L"one"));
    lines.Add(columns);
    lines.Add(row);
    // A header of another class ends the walk, so the Size3A section after it stays unread
    // although it lies within the 13 counted lines. The return value is still 13, so a caller
    // steps over the whole section.
    lines.Add(SectionHeaderLine(L"ParamBL", L"1.0", 1, L"x"));
    lines.Add(SectionHeaderLine(L"Size3A", L"1.0", 2, L"never read"));
    lines.Add(columns);
    lines.Add(row);
    Size3BL read;
    EXPECT_EQ(13, read.ImportCSV(lines, 0));
    EXPECT_EQ(2, read.GetGroup(0)->GetCount());
    EXPECT_EQ(1, read.GetGroup(1)->GetCount());
    EXPECT_EQ(0, read.GetGroup(2)->GetCount());
}

TEST_F(Size3BLTest, MemberFormReadsBackAndLeavesOtherRecords)
{
    Size3BL written;
    written.Add(Fixed(3, 6, L"1.5", {1.5, 0, 0}));
    // The é cannot be written in code page 932, so this text takes the archive through its UTF-16
    // lines.
    written.Add(Fixed(1, 12, L"長さ\u00E9", {0, 0.25, 0}));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(1, written.Serialize(ar));
        // A group of an unknown version, then another record.
        SectionHeader(L"Size3A", L"2.0", 1, L"g").Serialize(ar);
        SectionHeader(L"BLInf__", L"1.1", 1, L"x").Serialize(ar);
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    Size3BL read;
    // Loading must stop exactly at the end of the set's own lines, or the records stored behind it
    // could not be read next.
    EXPECT_EQ(1, read.Serialize(ar));
    ExpectSameRows(written, read);
    Size3A group;
    // A refused record must leave the archive where it was. The same record is therefore read
    // again as a plain header, first for the unknown version and then for the other class.
    EXPECT_EQ(0, group.Serialize(ar)) << "unknown version";
    ClassInf next;
    ASSERT_EQ(1, next.Serialize(ar)) << "moved back to the group's record";
    EXPECT_EQ(CString(L"Size3A"), next.GetName());
    Size3BL other;
    EXPECT_EQ(0, other.Serialize(ar)) << "another class";
    ASSERT_EQ(1, next.Serialize(ar));
    EXPECT_EQ(CString(L"BLInf__"), next.GetName());
}

TEST_F(Size3BLTest, GroupArchiveFormsReadBack)
{
    Size3A written;
    written.SetName(L"g");
    written.Add(Fixed(1, 12, L"1", {1, 0, 0}));
    written.Add(Fixed(2, 12, L"2", {2, 0, 0}));
    for (bool old : {false, true}) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            EXPECT_EQ(1, old ? written.ExportArchive(ar) : written.Serialize(ar));
            ar.Close();
        }
        CMemFile in(file.Bytes());
        CArchive ar(&in, CArchive::load);
        Size3A read;
        // The old form uses ExportArchive in both directions, and it returns 0 on loading even
        // though the rows arrive. Callers cannot take that 0 as a sign that nothing was read.
        EXPECT_EQ(old ? 0 : 1, old ? read.ExportArchive(ar) : read.Serialize(ar));
        ASSERT_EQ(2, read.GetCount()) << old;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(written.GetAt(i)->MakeRow(), read.GetAt(i)->MakeRow()) << old << " " << i;
    }
}

TEST_F(Size3BLTest, SixtyFiveThousandFiveHundredThirtySixDimensionsSurvive)
{
    // One more than 16 bits can hold: a count cut to that width would turn 65536 into 0 and the
    // set's 65544 into 8.
    constexpr int kCount = 65536;
    const S3Line line(kNone, kNone, kNone);
    Size3BL written;
    for (int i = 0; i < kCount; ++i)
        written.Add(std::make_unique<S3Line>(line));
    CStringArray lines;
    written.ExportCSV(lines);
    // The nine other lines are the set header and a header with a title row for each of the four
    // groups.
    ASSERT_EQ(kCount + 9, lines.GetSize());
    ClassInf header;
    ASSERT_TRUE(ReadSectionHeader(lines[0], header));
    EXPECT_EQ(kCount + 8, header.GetLineCount()) << "the count is not cut to 16 bits";
    ASSERT_TRUE(ReadSectionHeader(lines[3], header)) << "after the empty site group";
    EXPECT_EQ(kCount + 1, header.GetLineCount());

    // The same section with rows of the kind column alone, read in both forms.
    CStringArray section;
    section.Add(lines[0]);
    for (int g = 0; g < 4; ++g) {
        // Only the second group gets rows; the others count just their title row. The total after
        // the set header stays at 65536 plus 8, so the header taken from the export still fits.
        section.Add(SectionHeaderLine(L"Size3A", L"1.0", g == 1 ? kCount + 1 : 1, L"g"));
        section.Add(L"種類,\u3000");
        for (int i = 0; g == 1 && i < kCount; ++i)
            section.Add(L"1, ");
    }
    Size3BL read;
    EXPECT_EQ(kCount + 8, read.ImportCSV(Split(section), 0));
    EXPECT_EQ(kCount, read.GetCount());

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CStringArray body;
        // The set header is passed to StoreMemberSection on its own, so the body starts at the
        // first group header and has exactly the number of lines that header states.
        for (INT_PTR i = 1; i < section.GetSize(); ++i)
            body.Add(section[i]);
        StoreMemberSection(ar, SectionHeader(L"Size3BL", L"1.0", kCount + 8, L"配置３次元寸法"), body);
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    Size3BL member;
    EXPECT_EQ(1, member.Serialize(ar));
    EXPECT_EQ(kCount, member.GetCount());
}
