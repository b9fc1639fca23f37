/*
 * Turns record sections into text lines and back, and moves the same lines through an archive.
 * Reading parses the class-information line, takes the line count from it and cuts out that many
 * rows; the title row then becomes a list of codes, and the cells of each data row are matched to
 * it by position. Writing appends cells to a growing row and closes it with a blank. In an archive
 * the header comes first and the lines follow, so a loader reads the header before it asks for
 * lines. Nothing is kept between calls.
 */
#include "blocklayout/RecordSection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "platform/UtfBytes.h"
#include "system/NumberText.h"
#include "system/ShellExec.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

ClassInf SectionHeader(const wchar_t* name, const wchar_t* version, int lineCount, const wchar_t* comment)
{
    ClassInf header = ClassInf::ClassInfWithCounts(name, version, 0, lineCount, comment);
    header.SetPadded(1);
    return header;
}

CString SectionHeaderLine(const wchar_t* name, const wchar_t* version, int lineCount, const wchar_t* comment)
{
    return SectionHeader(name, version, lineCount, comment).GetText();
}

bool ReadSectionHeader(const CString& line, ClassInf& header)
{
    std::string bytes = WideToUtf16(line.Std(), ByteOrder::LittleEndian);
    const size_t given = bytes.size();
    // ParseRecord gets a fixed-size buffer, so a longer line is cut here and a shorter one grows.
    // A 60-character line gives 120 bytes; the loop then sets bytes 120, 122, 124 and 126 to a
    // blank, and the zeros from resize serve as their high halves.
    bytes.resize(ClassInf::kWideBytes, '\0');
    // Blank-fill what line splitting cut off, as UTF-16LE blanks.
    for (size_t i = given; i + 1 < bytes.size(); i += 2)
        bytes[i] = ' ';
    // Parsed into a local, so the caller's header stays as it was when the line is no record.
    ClassInf read;
    if (!read.ParseRecord(reinterpret_cast<const uint8_t*>(bytes.data())))
        return false;
    read.SetPadded(1);
    header = read;
    return true;
}

int SectionLineCount(const ClassInf& header, int oldExtra)
{
    // Summed in 64 bits, so a count near the int limit cannot overflow before it is clamped. A
    // stored 5 with oldExtra 1 gives 6 for version "0.1" and 5 for any other.
    int64_t count = header.GetLineCount();
    if (header.GetVersion() == L"0.1")
        count += oldExtra;
    return count < 0 ? 0 : int(std::min<int64_t>(count, INT32_MAX));
}

CStringArray SectionRows(const CStringArray& lines, INT_PTR first, int count)
{
    CStringArray rows;
    // Comparing i - first with count avoids the sum first + count, which could overflow. A
    // negative first or a count below 1 gives no rows.
    for (INT_PTR i = first; i >= 0 && i < lines.GetSize() && i - first < count; ++i)
        rows.Add(lines[i]);
    return rows;
}

CString MissingHeaderText(const wchar_t* who, const CString& line)
{
    return CString(L"クラス情報がないのに呼ばれた\n") + who + L"\n" + line;
}

bool ReadTextSection(const CStringArray& lines, INT_PTR index, const wchar_t* who, TextSection& section,
                     int oldExtra)
{
    const CString line = index >= 0 && index < lines.GetSize() ? lines[index] : CString();
    if (!ReadSectionHeader(line, section.header)) {
        ShowLessMsgBox(MissingHeaderText(who, line));
        return false;
    }
    section.lineCount = SectionLineCount(section.header, oldExtra);
    // The title row is rows[0]. When the lines end early, rows is shorter than lineCount.
    section.rows = SectionRows(lines, index + 1, section.lineCount);
    return true;
}

CString TitleRow(const wchar_t* const* names, size_t count)
{
    CString row;
    for (size_t i = 0; i < count; ++i)
        PutCell(row, names[i]);
    return row + L"\u3000";
}

CWordArray ColumnCodes(const CString& title, const SectionColumn* table, size_t count)
{
    CStringArray cells;
    SplitCsvCellsCS(title, cells);
    CWordArray codes;
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        // An unknown name still adds its 0, which keeps the codes in step with the cells. With A =
        // 1 and B = 2 in the table, the title "B,X,A" gives 2, 0, 1.
        WORD code = 0;
        for (size_t k = 0; k < count && code == 0; ++k)
            if (cells[i] == table[k].name)
                code = table[k].code;
        codes.Add(code);
    }
    return codes;
}

// Adds the cell as it stands; text that may hold a comma goes through PutTextCell.
void PutCell(CString& row, const CString& cell)
{
    row += cell;
    row += L",";
}

void PutTextCell(CString& row, const CString& text)
{
    PutCell(row, CsvCellCS(text));
}

void PutRealCell(CString& row, double value)
{
    PutCell(row, DoubleToCStr(value, 15));
}

void PutIntCell(CString& row, int64_t value)
{
    PutCell(row, CString(std::to_wstring(value)));
}

CString EndRow(CString row)
{
    return row + L" ";
}

void ReadRowCells(const CString& row, const CWordArray& codes, const std::function<void(const CString&, WORD)>& set)
{
    CStringArray cells;
    SplitCsvCellsCS(row, cells);
    // Cells of unknown columns reach set with code 0, so the callback has to ignore that code. The
    // row "5,,7" with codes 1, 2, 3 calls set for "5" with 1 and for "7" with 3.
    for (INT_PTR i = 0; i < codes.GetSize() && i < cells.GetSize(); ++i)
        if (!cells[i].IsEmpty())
            set(cells[i], codes[i]);
}

int StoreMemberSection(CArchive& ar, ClassInf header, CStringArray lines)
{
    if (!header.Serialize(ar))
        return 0;
    SerializeLinesCS(ar, lines, false);
    return 1;
}

namespace {

// Whether the lines start with the UTF-16LE mark; the mark is then skipped.
// The header was just read on the archive's file, so nothing is buffered.
bool SkipUtf16Mark(CArchive& ar)
{
    ar.Flush();
    CFile* file = ar.GetFile();
    if (!file || ar.BytesLeft() < 2)
        return false;
    BYTE mark[2] = {0, 0};
    // The mark is only peeked at: the file goes back to where it stood, so without a mark the
    // archive still delivers these two bytes as text. A mark that is found is then consumed
    // through the archive itself.
    const ULONGLONG at = file->GetPosition();
    const UINT got = file->Read(mark, 2);
    file->Seek(LONGLONG(at), CFile::begin);
    if (got < 2 || mark[0] != 0xFF || mark[1] != 0xFE)
        return false;
    ar.Read(mark, 2);
    return true;
}

} // namespace

CStringArray LoadMemberLines(CArchive& ar, int count)
{
    // The writer puts UTF-16LE after its mark and code page 932 without one,
    // whatever width the header itself has.
    const bool wide = SkipUtf16Mark(ar);
    // Each line takes a character at least: a count past the data would
    // only size the array, so it is cut to what the data can hold.
    const ULONGLONG room = ar.BytesLeft() / (wide ? 2 : 1);
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. With 10 bytes left in wide text, room is 5 and a count of 1000 becomes 5.
    const int lineCount = count < 0 ? 0 : int(std::min<ULONGLONG>(ULONGLONG(count), room));
    CStringArray lines;
    SerializeLineCharsCS(ar, lines, lineCount, wide);
    return lines;
}
