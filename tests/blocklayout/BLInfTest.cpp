// The placed-part list: ownership of its records (replaced records are
// deleted, copies are deep), lookups that skip null entries and indices out
// of range, and the title row and part rows read back.
#include <gtest/gtest.h>

#include "tests/blocklayout/StoredBytes.h"
#include "blocklayout/BLInf.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "draw2d/FileInf.h"
#include "draw2d/Layer.h"
#include "tests/common/AppSetting.h"
#include "tests/common/MemoryPicture.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "system/TextArchive.h"
#include "platform/Exceptions.h"

namespace {

// A record that counts its own destructions.
struct CountedPart : DaverErf {
    // The counter lives in the test, not in the record, and has to outlive it, since the
    // destructor writes through this pointer.
    explicit CountedPart(int* deaths) : m_deaths(deaths) {}
    ~CountedPart() override { ++*m_deaths; }
    int* m_deaths;
};

using layouttest::ColouredPart;

} // namespace

// Four counted records pass through the list. Replacing entry 0 gives 1, cutting off entry 4 gives
// 2, and the end of the inner scope deletes the last two for 4. A record leaked or deleted twice
// would shift one of these numbers.
TEST(BLInf, ReplacedRecordsAreDeletedAndOwnedByTheList)
{
    int deaths = 0;
    {
        BLInf list;
        list.AddPart(std::make_unique<CountedPart>(&deaths));
        list.AddPart(nullptr);
        list.SetPartAt(0, std::make_unique<CountedPart>(&deaths));
        EXPECT_EQ(1, deaths) << "the replaced record is deleted";
        list.SetPartAt(1, std::make_unique<CountedPart>(&deaths));
        EXPECT_EQ(1, deaths) << "a null entry replaced deletes nothing";
        // Index 2 equals the count and so is already out of range: SetPartAt replaces existing
        // entries and does not append. The count is read afterwards to show that the refused call
        // did not grow the list.
        EXPECT_THROW(list.SetPartAt(2, ColouredPart(3)), CInvalidArgException);
        EXPECT_EQ(2, list.GetPartCount());
        list.SetPartAtGrow(4, std::make_unique<CountedPart>(&deaths));
        EXPECT_EQ(5, list.GetPartCount());
        EXPECT_EQ(nullptr, list.GetPart(3)) << "the entries grown over are null";
        list.SetSize(2);
        EXPECT_EQ(2, deaths) << "entries cut off are deleted";
    }
    EXPECT_EQ(4, deaths) << "the list deletes what it holds";
}

// The pointers must differ while the values agree. Changing the copy to colour 9 has to leave the
// source at 3, which a shared record would not do.
TEST(BLInf, CopiesAreDeep)
{
    BLInf list;
    list.AddPart(ColouredPart(3));
    list.AddPart(nullptr);
    BLInf copy(list);
    ASSERT_EQ(2, copy.GetPartCount());
    EXPECT_EQ(nullptr, copy.GetPart(1));
    ASSERT_NE(list.GetPart(0), copy.GetPart(0));
    copy.GetPart(0)->SetColor(9);
    EXPECT_EQ(3, list.GetPart(0)->GetColor());

    // The target already holds a record of colour 5, so the assignment has to replace content and
    // not just fill an empty list.
    BLInf assigned;
    assigned.AddPart(ColouredPart(5));
    assigned = copy;
    EXPECT_EQ(9, assigned.GetPart(0)->GetColor());
    EXPECT_NE(copy.GetPart(0), assigned.GetPart(0));
}

// The list ends up with six entries: colour 3, null, colour 3, colour 240, then the head of
// composite 4 and one of its members, both of colour 7. Index 6 is therefore the first one past
// the end.
TEST(BLInf, LookupsSkipNullEntriesAndIndicesOutOfRange)
{
    BLInf list;
    EXPECT_EQ(0, list.CountPartsOfColour(3));
    list.AddPart(ColouredPart(3));
    list.AddPart(nullptr);
    list.AddPart(ColouredPart(3));
    list.AddPart(ColouredPart(240));
    auto head = ColouredPart(7);
    head->SetCompoundId(4);
    list.AddPart(std::move(head));
    auto member = ColouredPart(7);
    member->SetCompoundNo(4);
    list.AddPart(std::move(member));

    // Colour 3 is counted on both sides of the null entry, and colour 7 counts head and member
    // alike. No record has colour 0, so a null entry must not be counted as one.
    const struct {
        int colour;
        int count;
    } colours[] = {{3, 2}, {240, 1}, {7, 2}, {0, 0}};
    for (const auto& c : colours)
        EXPECT_EQ(c.count, list.CountPartsOfColour(c.colour)) << c.colour;

    for (int i : {-1, 6, 1 << 30})
        EXPECT_EQ(nullptr, list.GetPart(i)) << i;
    EXPECT_EQ(list.GetPart(4), list.FindCompositeHead(4)) << "the head, not its member";
    EXPECT_EQ(nullptr, list.FindCompositeHead(5));
    EXPECT_EQ(0, list.SetPartParts(9, Parts()));
    EXPECT_EQ(0, list.GetPartParts(-1).GetVertexCount());

    for (int i : {1, 3, 6}) {
        const Box3 box = list.GetPartExtent(i);
        EXPECT_EQ(0.0, box.max.x) << i << ": a zero box for a null, invalid or missing part";
        EXPECT_EQ(0.0, box.min.z) << i;
    }
}

// The null entry between the two records is lost on the way, so the record at index 2 comes back
// at index 1. Positions are kept only for a list without nulls.
TEST(BLInf, RowsReadBackUnderTheirTitleRow)
{
    BLInf list;
    auto first = ColouredPart(3, L"0034BASE");
    first->SetPartNo(1);
    first->SetPlace1(0, 2);
    list.AddPart(std::move(first));
    list.AddPart(nullptr);
    auto second = ColouredPart(12, L"A05");
    second->SetName(L"台石");
    list.AddPart(std::move(second));

    CStringArray lines;
    ASSERT_EQ(1, list.MakeCSVLines(lines));
    ASSERT_EQ(3, lines.GetSize()) << "the title row and a row per record; a null entry writes none";

    BLInf back;
    ASSERT_EQ(1, back.ReadCSVLines(lines));
    ASSERT_EQ(2, back.GetPartCount());
    EXPECT_EQ(CString(L"0034BASE"), back.GetPart(0)->GetShape());
    EXPECT_EQ(0, back.GetPart(0)->GetPlace1Part());
    EXPECT_EQ(2, back.GetPart(0)->GetPlace1Vertex());
    EXPECT_EQ(CString(L"台石"), back.GetPart(1)->GetName());
    EXPECT_EQ(12, back.GetPart(1)->GetColor());

    CString text;
    ASSERT_EQ(1, list.GetCSVText(text));
    BLInf fromText;
    ASSERT_EQ(1, fromText.SetCSVText(text));
    EXPECT_EQ(2, fromText.GetPartCount()) << "the joined text reads as the lines do";

    BLInf none;
    EXPECT_EQ(0, none.ReadCSVLines(CStringArray()));
}

namespace {

// The class-information line of a section as the text form writes it.
CString HeaderLine(const wchar_t* version, int lineCount)
{
    ClassInf info = ClassInf::ClassInfWithCounts(L"BLInf__", version, 0, lineCount, L"配置部材");
    info.SetPadded(1);
    return info.GetText();
}

// The null in the middle makes the two counts differ: three entries, but two rows when written.
BLInf ThreeEntries()
{
    BLInf list;
    list.AddPart(ColouredPart(3, L"0101"));
    list.AddPart(nullptr);
    list.AddPart(ColouredPart(5, L"0202"));
    return list;
}

} // namespace

TEST(BLInfSection, WrittenSectionReadsBackWithoutTakingTheNextLine)
{
    CStringArray lines;
    ASSERT_EQ(1, ThreeEntries().ExportCSV(lines));
    ASSERT_EQ(4, lines.GetSize()) << "header, title row, a row per record";
    // A second header follows directly, and the import has to stop in front of it. The result of 3
    // is the title row and two rows; the header at index 0 is not included.
    lines.Add(HeaderLine(L"1.1", 1));

    BLInf back;
    EXPECT_EQ(3, back.ImportCSV(lines, 0)) << "the count covers the rows written, not the null entry";
    ASSERT_EQ(2, back.GetPartCount());
    EXPECT_EQ(CString(L"0202"), back.GetPart(1)->GetShape());

    CStringArray empty;
    BLInf().ExportCSV(empty);
    ASSERT_EQ(2, empty.GetSize()) << "an empty list writes its title row";
    BLInf none;
    EXPECT_EQ(1, none.ImportCSV(empty, 0));
    EXPECT_EQ(0, none.GetPartCount());
}

// What the stored count means depends on the version: 1.1 and 1.0 include the title row, 0.1 does
// not, so a stored 3 gives two parts in the one case and three in the other. The returned count
// includes the title row either way, and a negative count takes no lines.
TEST(BLInfSection, HeaderRules)
{
    CStringArray body;
    ThreeEntries().MakeCSVLines(body);
    body.Add(body[1]);  // a third row
    const struct {
        const wchar_t* version;
        int stored;
        int count;
        int parts;
    } cases[] = {
        {L"1.1", 4, 4, 3},          // title row and three rows
        {L"1.0", 3, 3, 2},
        {L"0.1", 3, 4, 3},          // stored without the title row
        {L"1.1", 1000000, 4, 3},    // clamped to the lines that remain
        {L"1.1", -5, 0, 0},
        {L"0.1", -1, 0, 0},
    };
    for (const auto& c : cases) {
        CStringArray lines;
        lines.Add(L"before");
        lines.Add(HeaderLine(c.version, c.stored));
        lines.Append(body);
        BLInf list;
        EXPECT_EQ(c.count, list.ImportCSV(lines, 1)) << c.version << " " << c.stored;
        EXPECT_EQ(c.parts, list.GetPartCount()) << c.version << " " << c.stored;
    }
}

TEST(BLInfSection, LinesWithoutAHeaderAreASectionOfTheirOwn)
{
    CStringArray lines;
    lines.Add(L"before");
    ThreeEntries().MakeCSVLines(lines);
    BLInf list;
    EXPECT_EQ(3, list.ImportCSV(lines, 1)) << "the title row and the rows from the index on";
    ASSERT_EQ(2, list.GetPartCount());
    EXPECT_EQ(CString(L"0101"), list.GetPart(0)->GetShape());
}

namespace {

BLInf Loaded(std::vector<BYTE> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    BLInf list;
    list.Serialize(ar);
    return list;
}

// A member form by hand: the record with its line count, then the lines.
std::vector<BYTE> MemberForm(const wchar_t* version, int lineCount, const CStringArray& lines)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ClassInf info = ClassInf::ClassInfWithCounts(L"BLInf__", version, 0, lineCount, L"配置部材");
    info.SetPadded(1);
    info.Serialize(ar);
    CStringArray copy;
    copy.Append(lines);
    SerializeLinesCS(ar, copy, false);
    // The archive buffers what it writes, so it is closed before the bytes are taken from the
    // file.
    ar.Close();
    return file.Bytes();
}

} // namespace

TEST(BLInfSection, MemberFormRoundTrip)
{
    BLInf list = ThreeEntries();
    list.GetPart(2)->SetName(L"名前");
    const BLInf back = Loaded(Stored(list));
    ASSERT_EQ(2, back.GetPartCount());
    EXPECT_EQ(CString(L"0101"), back.GetPart(0)->GetShape());
    EXPECT_EQ(CString(L"名前"), back.GetPart(1)->GetName());
}

// Three lines are stored, the title row and two rows, so a count of 2 gives one part under version
// 1.1 and two under 0.1. With 0x7FFFFFFF under 0.1, adding one for the title row would exceed an
// int, yet both rows must load. Unlike in ImportCSV, a negative count still reads the rows.
TEST(BLInfSection, MemberFormCountsAreBoundedByTheData)
{
    CStringArray lines;
    ThreeEntries().MakeCSVLines(lines);
    const struct {
        const wchar_t* version;
        int stored;
        int parts;
    } cases[] = {
        {L"1.1", 3, 2}, {L"0.1", 2, 2}, {L"1.1", 2, 1}, {L"1.1", 0, 2},  // 0: the rest as one text
        {L"1.1", 0x7FFFFFFF, 2}, {L"0.1", 0x7FFFFFFF, 2}, {L"1.1", -7, 2},
    };
    for (const auto& c : cases) {
        const BLInf back = Loaded(MemberForm(c.version, c.stored, lines));
        EXPECT_EQ(c.parts, back.GetPartCount()) << c.version << " " << c.stored;
    }
}

// Colour 5 is hidden. The first record is shown, the second is hidden with its joins complete, and
// the third is hidden with its first place vertex unset (-1). With Link at 0 only the first is
// drawn; with Link at 1 the third is drawn as well.
TEST(BLInf, DisplayDataOfShownPartsAndWithLinksOfIncompleteOnes)
{
    // Members of a composite build a box of their sizes whatever their
    // pattern, so whether a part was drawn shows in its first drawn layer.
    const struct {
        SHORT colour;
        int place1Vertex;
    } records[] = {{3, 0}, {5, 0}, {5, -1}};
    const struct {
        int link;
        bool drawn[3];
    } cases[] = {{0, {true, false, false}}, {1, {true, false, true}}};
    for (const auto& c : cases) {
        AppSetting link(L"BlockLay\\2006_08_16", L"Link", c.link);
        BLInf list;
        for (const auto& r : records) {
            auto part = ColouredPart(r.colour);
            part->SetCompoundNo(0);
            part->SetPlace1(-1, r.place1Vertex);
            part->SetPlace2(-1, 0);
            // Both own vertices and the second place vertex are set in each record, so the first
            // place vertex alone decides whether its joins are complete.
            part->SetPartVertices(0, 0);
            part->DimValues = {100, 50, 20};
            list.AddPart(std::move(part));
        }
        list.AddPart(nullptr);
        LayerCol layers;
        layers.HideColor(5);
        MemoryPicture picture(64, 64);
        EXPECT_EQ(1, list.MakeDisplayData(&picture.dc, EyeM(), Map2D(), layers));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.drawn[i], list.GetPart(i)->HasFirstDrawnParts()) << "link " << c.link << " part " << i;
    }
}
