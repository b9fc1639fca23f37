/*
 * Checks the record of ten eye positions in its different forms: as a text section with header,
 * title row and one row per eye, as bare lines, in binary archives and as list cells. Most tests
 * start from Sample(), whose eyes all differ, write it or feed hand-made lines to a new EyeBL, and
 * compare positions and kinds. A new EyeBL already holds presets, so a value that was not read
 * shows up as the preset. Texts and Lines convert between string vectors and the CStringArray that
 * the class works with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/EyeBL.h"
#include "blocklayout/RecordSection.h"
#include "platform/MemFile.h"
#include "system/TextArchive.h"
#include "tests/blocklayout/CellList.h"

namespace {

// The count 11 is the title row plus ten eyes; the header line itself is not counted.
const std::wstring kHeaderLine = L"CInf_U2 EyeBL   1.0     0       11      配置視点" + std::wstring(18, L' ') + L"\r\n";

// Eye i at (i, 2i, 0.25); eye 1 of kind '2', eye 2 of kind '3'.
EyeBL Sample()
{
    EyeBL eyes;
    // The coordinates differ from eye to eye, so swapped rows or columns show, and 0.25 is exact
    // in binary. The point (9, 9, 9) has no column in the section and is not compared.
    for (int i = 0; i < EyeBL::kEyeCount; ++i)
        eyes.SetEye(EyeV::EyeV_Pos(P3(i, 2 * i, 0.25), i == 1 ? '2' : i == 2 ? '3' : 'P', P3(9, 9, 9)), i);
    return eyes;
}

std::vector<std::wstring> Texts(const CStringArray& lines)
{
    std::vector<std::wstring> out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.push_back(lines[i].Std());
    return out;
}

CStringArray Lines(const std::vector<std::wstring>& texts)
{
    CStringArray lines;
    for (const std::wstring& t : texts)
        lines.Add(t.c_str());
    return lines;
}

// Compares what the section carries. The code and the centre have no column there, so they may
// differ after reading.
void ExpectSamePositionsAndKinds(const EyeBL& a, const EyeBL& b)
{
    for (int i = 0; i < EyeBL::kEyeCount; ++i) {
        EXPECT_EQ(a.GetEye(i).m_pos, b.GetEye(i).m_pos) << i;
        EXPECT_EQ(a.GetEye(i).m_kind, b.GetEye(i).m_kind) << i;
    }
}

TEST(EyeBL, NewRecordHoldsThePresets)
{
    const EyeBL eyes;
    const char codes[] = "RRLISRRRRR";
    for (int i = 0; i < EyeBL::kEyeCount; ++i) {
        EXPECT_EQ(codes[i], eyes.GetEye(i).m_code) << i;
        EXPECT_EQ('P', eyes.GetEye(i).m_kind) << i;
        EXPECT_EQ(P3(0, 0, 0), eyes.GetEye(i).m_center) << i;
    }
    EXPECT_EQ(EyeV::EyeV_Preset('L').m_pos, eyes.GetEye(2).m_pos);
}

TEST(EyeBL, SectionIsByteExact)
{
    CStringArray lines;
    // The kind is written as the number of its character: 'P' is 80, '2' is 50 and '3' is 51.
    EXPECT_EQ(1, Sample().ExportCSV(lines));
    EXPECT_EQ((std::vector<std::wstring>{kHeaderLine, L"種別,Ｘ,Ｙ,Ｚ,\u3000\r\n", L"80,0,0,0.25, \r\n",
                                         L"50,1,2,0.25, \r\n", L"51,2,4,0.25, \r\n", L"80,3,6,0.25, \r\n",
                                         L"80,4,8,0.25, \r\n", L"80,5,10,0.25, \r\n", L"80,6,12,0.25, \r\n",
                                         L"80,7,14,0.25, \r\n", L"80,8,16,0.25, \r\n", L"80,9,18,0.25, \r\n"}),
              Texts(lines));
}

TEST(EyeBL, SectionReadsBackEqual)
{
    CStringArray lines;
    // A foreign line in front puts the header at index 1, so the start index given to ImportCSV is
    // put to use.
    lines.Add(L"before");
    Sample().ExportCSV(lines);
    EyeBL read;
    // The result counts the lines after the header: one title row and ten eyes.
    EXPECT_EQ(11, read.ImportCSV(lines, 1));
    ExpectSamePositionsAndKinds(Sample(), read);
}

TEST(EyeBL, ReadsKindsColumnsAndRowCounts)
{
    // In version 0.1 the 2 stands for the data rows alone, so the expected result is 3 and the
    // third row below must stay unread.
    const std::wstring oldHeader = L"CInf_U2 EyeBL   0.1     0       2       配置視点";
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        int count;
        // Just the eyes named here are checked; where a column or row is missing, the expected
        // value is taken from a fresh record.
        std::vector<std::pair<int, EyeV>> eyes; // index, expected position and kind
    };
    const EyeBL fresh;
    auto eye = [](double x, double y, double z, int kind) { return EyeV::EyeV_Pos(P3(x, y, z), kind, P3()); };
    const Case cases[] = {
        {"kind 50 is '2', kind 0 is 'P'",
         {kHeaderLine, L"種別,Ｘ,Ｙ,Ｚ,\u3000", L"50,1,2,3, ", L"0,4,5,6, "},
         11,
         {{0, eye(1, 2, 3, '2')}, {1, eye(4, 5, 6, 'P')}, {2, fresh.GetEye(2)}}},
        {"a name column is skipped, columns in any order",
         {kHeaderLine, L"名称,Ｚ,種別,Ｘ,Ｙ,\u3000", L"前,3,51,1,2, "},
         11,
         {{0, eye(1, 2, 3, '3')}}},
        {"version 0.1 counts without its title row",
         {oldHeader, L"Ｘ,\u3000", L"7", L"8", L"not read"},
         3,
         {{0, eye(7, fresh.GetEye(0).m_pos.y, fresh.GetEye(0).m_pos.z, 'P')},
          {1, eye(8, fresh.GetEye(1).m_pos.y, fresh.GetEye(1).m_pos.z, 'P')},
          {2, fresh.GetEye(2)}}},
        {"a short row keeps the other values",
         {kHeaderLine, L"Ｘ,Ｙ,Ｚ,\u3000", L"5"},
         11,
         {{0, eye(5, fresh.GetEye(0).m_pos.y, fresh.GetEye(0).m_pos.z, 'P')}}},
    };
    for (const Case& c : cases) {
        EyeBL read;
        // The expected count comes from the header, not from the rows present: the first case has
        // two data rows and still gives 11.
        EXPECT_EQ(c.count, read.ImportCSV(Lines(c.lines), 0)) << c.what;
        for (const auto& [i, want] : c.eyes) {
            EXPECT_EQ(want.m_pos, read.GetEye(i).m_pos) << c.what << " eye " << i;
            EXPECT_EQ(want.m_kind, read.GetEye(i).m_kind) << c.what << " eye " << i;
        }
    }
}

TEST(EyeBL, RowsAfterTheTenthAreIgnored)
{
    std::vector<std::wstring> lines = {L"Ｘ,\u3000"};
    // Twelve rows, 100 to 111: the tenth, 109, goes to the last eye, and 110 and 111 have no
    // place.
    for (int i = 0; i < 12; ++i)
        lines.push_back(std::to_wstring(100 + i));
    EyeBL read;
    // ReadCSVLines starts at the title row and needs no section header.
    EXPECT_EQ(1, read.ReadCSVLines(Lines(lines)));
    EXPECT_EQ(109, read.GetEye(9).m_pos.x);
    EXPECT_EQ(0, read.ReadCSVLines(CStringArray()));
}

TEST(EyeBL, LineWithoutHeaderReadsNothing)
{
    EyeBL read;
    // The title and data row would be valid after a header. Without one, the result is 0 and eye 0
    // keeps its preset.
    EXPECT_EQ(0, read.ImportCSV(Lines({L"種別,Ｘ,Ｙ,Ｚ,\u3000", L"50,1,2,3, "}), 0));
    EXPECT_EQ(EyeBL().GetEye(0).m_pos, read.GetEye(0).m_pos);
    EXPECT_EQ(0, read.ImportCSV(Lines({}), 0));
}

TEST(EyeBL, IndexesOutsideTheTenAreRefused)
{
    EyeBL eyes = Sample();
    // 10 is the first index past the end. Reading falls back to eye 0, while both setters return 0
    // and leave the record as it was.
    for (int i : {-1, -100, 10, 12}) {
        EXPECT_EQ(eyes.GetEye(0).m_pos, eyes.GetEye(i).m_pos) << i;
        EXPECT_EQ(0, eyes.SetEye(EyeV(), i)) << i;
        EXPECT_EQ(0, eyes.SetValue(L"5", 2, i)) << i;
    }
    ExpectSamePositionsAndKinds(Sample(), eyes);
}

TEST(EyeBL, SetValueKeepsOrDerivesThePresetCode)
{
    EyeBL eyes;
    // The second argument chooses the value and the third the eye: 2 is a coordinate, 5 below is
    // the kind, given as a character number.
    eyes.SetValue(L"0.5", 2, 3);
    EXPECT_EQ('I', eyes.GetEye(3).m_code) << "a position keeps the preset code";
    eyes.SetValue(L"50", 5, 3);
    EXPECT_EQ('2', eyes.GetEye(3).m_kind);
    EXPECT_EQ('o', eyes.GetEye(3).m_code) << "a kind derives it again";
}

TEST(EyeBL, MemberFormReadsBackAndLeavesOtherVersionsAlone)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        Sample().Serialize(ar);
        // A header of another version follows the record, to be met by the second read below.
        SectionHeader(L"EyeBL", L"2.0", 1, L"").Serialize(ar);
        // Closing flushes the archive's buffer; the bytes are complete only after that.
        ar.Close();
    }
    const std::vector<BYTE>& bytes = file.Bytes();
    EXPECT_EQ(0x8E, bytes[128]) << "CP932 lines after the record (種 is 8E ED)";
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    EyeBL read;
    read.Serialize(ar);
    ExpectSamePositionsAndKinds(Sample(), read);

    EyeBL untouched;
    // On a version it does not know, Serialize must leave both the record and the archive position
    // alone, or the header could not be read again below.
    untouched.Serialize(ar);
    ExpectSamePositionsAndKinds(EyeBL(), untouched);
    ClassInf next;
    ASSERT_EQ(1, next.Serialize(ar)) << "the other version's header is still there";
    EXPECT_EQ(L"2.0", next.GetVersion().Std());
}

TEST(EyeBL, CountedFormReadsNarrowLines)
{
    // The title names the kind and Ｘ in CP932 bytes, with no section header in front, so the
    // number of rows has to come from the caller.
    const std::string text = "\x8E\xED\x95\xCA,\x82\x77,\r\n50,1,2,3,\r\n80,4,5,6,\r\n"; // 種別,Ｘ,
    std::vector<BYTE> bytes(text.begin(), text.end());
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    EyeBL read;
    // A count of 0 must not use up the title row, because the next call reads on from the same
    // archive.
    EXPECT_EQ(0, read.SerializeCounted(ar, 0));
    EXPECT_EQ(1, read.SerializeCounted(ar, 1));
    EXPECT_EQ('2', read.GetEye(0).m_kind);
    EXPECT_EQ(EyeBL().GetEye(1).m_pos, read.GetEye(1).m_pos) << "one row only";
}

TEST(EyeBL, ListCellsOfEyeZero)
{
    CellList list;
    EXPECT_EQ(1, Sample().AddListTexts(list));
    // Three cells for x, y and z of eye 0, each with two decimals and padded to eight characters.
    EXPECT_EQ((std::vector<std::wstring>{L"    0.00", L"    0.00", L"    0.25"}), list.cells);
}

} // namespace
