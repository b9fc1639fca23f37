/*
 * Tests the building blocks that record sections share: the header line, line counts by version,
 * title rows matched by column name, row cells, and the member form in an archive. The text tests
 * go from written strings to parsed values and back. The archive tests store a section to memory,
 * then read the header record first and the lines after it, since LoadMemberLines starts where the
 * header ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/RecordSection.h"
#include "platform/MemFile.h"

namespace {

std::vector<std::wstring> Texts(const CStringArray& lines)
{
    std::vector<std::wstring> out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.push_back(lines[i].Std());
    return out;
}

TEST(RecordSection, HeaderLineIsSixtyFourCharactersAndReadsBackCutOrWhole)
{
    const CString line = SectionHeaderLine(L"FenceBL", L"1.1", 2, L"管理情報");
    ASSERT_EQ(64, line.GetLength());
    // Name, version, 0 and count start at columns 8, 16, 24 and 32, and the comment at 40. With
    // the comment padded to 22 characters and CR LF after it, the line comes to 64.
    EXPECT_EQ(L"CInf_U2 FenceBL 1.1     0       2       管理情報", line.Left(44).Std());
    EXPECT_EQ(L"\r\n", line.Right(2).Std());
    CString cut = line.Left(62);
    cut.TrimRight();
    // The header is read from the whole line, from the line without CR LF, and from one that has
    // also lost its padding. GetText must give the full 64 characters back for all three.
    for (const CString& given : {line, line.Left(62), cut}) {
        ClassInf header;
        ASSERT_TRUE(ReadSectionHeader(given, header)) << given.Std();
        EXPECT_EQ(L"FenceBL", header.GetName().Std());
        EXPECT_EQ(L"1.1", header.GetVersion().Std());
        EXPECT_EQ(2, header.GetLineCount());
        EXPECT_EQ(L"管理情報", header.GetComment().Std());
        EXPECT_EQ(line, header.GetText()) << "padded again";
    }
    ClassInf header;
    // An empty line, a title row and a header with another leading mark must be refused, since
    // walks over lines use this answer to tell headers from data.
    for (const wchar_t* none : {L"", L"名称,間口,\u3000", L"CInf_U3 FenceBL 1.1"})
        EXPECT_FALSE(ReadSectionHeader(none, header)) << none;
}

TEST(RecordSection, OldVersionCountsWithoutItsTitleRow)
{
    struct Case {
        const wchar_t* version;
        int written;
        int extra;
        int counted;
    };
    // Only version 0.1 adds the extra lines to the written count: 3 with 8 extra gives 11, while
    // 1.0 keeps its 11. A negative count becomes 0.
    const Case cases[] = {
        {L"0.1", 1, 1, 2}, {L"1.0", 11, 1, 11}, {L"1.1", 2, 1, 2}, {L"0.1", 3, 8, 11}, {L"1.0", -5, 1, 0},
    };
    for (const Case& c : cases) {
        ClassInf header;
        ASSERT_TRUE(ReadSectionHeader(SectionHeaderLine(L"X", c.version, c.written, L""), header));
        EXPECT_EQ(c.counted, SectionLineCount(header, c.extra)) << c.version << " " << c.written;
    }
}

TEST(RecordSection, SectionRowsStopWhereTheLinesEnd)
{
    CStringArray lines;
    for (const wchar_t* l : {L"h", L"t", L"r1", L"r2"})
        lines.Add(l);
    // The range is a start index and a wished count, cut to the lines there are. From index 1, 99
    // lines become three, and a start past the end gives an empty result.
    EXPECT_EQ((std::vector<std::wstring>{L"t", L"r1", L"r2"}), Texts(SectionRows(lines, 1, 99)));
    EXPECT_EQ((std::vector<std::wstring>{L"t"}), Texts(SectionRows(lines, 1, 1)));
    EXPECT_TRUE(Texts(SectionRows(lines, 7, 2)).empty());
}

TEST(RecordSection, ColumnsByNameInAnyOrderAndShortRowsKeepTheRest)
{
    const SectionColumn table[] = {{L"名称", 1}, {L"Ｘ", 2}, {L"Ｙ", 3}};
    const wchar_t* names[] = {L"Ｙ", L"他", L"名称", L"Ｘ"};
    const CString title = TitleRow(names, 4);
    EXPECT_EQ(L"Ｙ,他,名称,Ｘ,\u3000", title.Std());
    const CWordArray codes = ColumnCodes(title, table, 3);
    // The title decides the order: each cell gets the code of its name in the table. The unknown 他
    // and the closing wide blank get 0, which marks a cell no field takes.
    EXPECT_EQ((std::vector<WORD>{3, 0, 1, 2, 0}), std::vector<WORD>(codes.begin(), codes.end()));

    struct Case {
        const wchar_t* row;
        std::vector<std::pair<WORD, std::wstring>> set;
    };
    // Empty cells are not reported at all, so the field keeps its earlier value: in 5,,n only
    // codes 3 and 1 arrive. A short row simply ends early, and cells beyond the five title columns
    // are dropped.
    const Case cases[] = {
        {L"5,junk,\"A,B\",7, ", {{3, L"5"}, {0, L"junk"}, {1, L"A,B"}, {2, L"7"}, {0, L" "}}},
        {L"5,,n", {{3, L"5"}, {1, L"n"}}},
        {L"5", {{3, L"5"}}},
        {L"1,2,3,4,5,6,7", {{3, L"1"}, {0, L"2"}, {1, L"3"}, {2, L"4"}, {0, L"5"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<WORD, std::wstring>> got;
        ReadRowCells(c.row, codes, [&](const CString& cell, WORD code) { got.emplace_back(code, cell.Std()); });
        EXPECT_EQ(c.set, got) << c.row;
    }
}

TEST(RecordSection, RowCellsEndWithCommaAndTheRowWithABlank)
{
    CString row;
    PutTextCell(row, L"A,B");
    PutRealCell(row, 1.5);
    // The product is 6311347200, more than 32 bits hold, so the cell must be written from a wider
    // integer.
    PutIntCell(row, 1577836800LL * 4);
    PutCell(row, L"");
    EXPECT_EQ(L"\"A,B\",1.5,6311347200,, ", EndRow(row).Std());
}

struct MemberCase {
    const wchar_t* text;
    // The bytes expected after the header record, line end included.
    std::vector<uint8_t> lineBytes;
};

TEST(RecordSection, MemberFormLinesInCodePage932OrUtf16)
{
    const MemberCase cases[] = {
        {L"名称,", {0x96, 0xBC, 0x8F, 0xCC, ',', '\r', '\n'}},
        {L"\u00E9,", {0xFF, 0xFE, 0xE9, 0x00, ',', 0x00, '\r', 0x00, '\n', 0x00}},
    };
    for (const MemberCase& c : cases) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            CStringArray lines;
            lines.Add(c.text);
            ASSERT_EQ(1, StoreMemberSection(ar, SectionHeader(L"FenceBL", L"1.1", 1, L"管理情報"), lines));
            ar.Close();
        }
        const std::vector<BYTE>& bytes = file.Bytes();
        // The header takes 128 bytes: 64 characters of two bytes each, whichever encoding the line
        // after it uses.
        ASSERT_EQ(128 + c.lineBytes.size(), bytes.size()) << c.text;
        EXPECT_EQ(c.lineBytes, std::vector<uint8_t>(bytes.begin() + 128, bytes.end())) << c.text;
        EXPECT_EQ('C', bytes[0]);
        EXPECT_EQ(0, bytes[1]) << "the record is UTF-16";

        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        ClassInf header;
        ASSERT_EQ(1, header.Serialize(ar));
        const CStringArray lines = LoadMemberLines(ar, 1);
        ASSERT_EQ(1, lines.GetSize());
        // Loaded lines keep their CR LF, although the line was handed over without it.
        EXPECT_EQ(std::wstring(c.text) + L"\r\n", lines[0].Std());
    }
}

TEST(RecordSection, MemberLineCountPastTheDataIsCut)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CStringArray lines;
        lines.Add(L"a");
        StoreMemberSection(ar, SectionHeader(L"X", L"1.0", 1, L""), lines);
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    ClassInf header;
    ASSERT_EQ(1, header.Serialize(ar));
    // Only three bytes follow the header, a and CR LF, so the data can hold no more than three
    // lines whatever count is asked for.
    EXPECT_LE(LoadMemberLines(ar, 2000000000).GetSize(), 3) << "no array of two billion lines";
}

} // namespace
