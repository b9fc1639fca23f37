/*
 * Keeps ten saved eyes and moves them between memory, CSV text and the archive. Both text and
 * member forms meet in MakeCSVLines for writing and ReadCSVLines for reading, which go down
 * through rows to single cells. On reading, the title row decides which column each cell belongs
 * to, so column order is free. Anything the input lacks keeps the value the eye already had.
 */
#include "blocklayout/EyeBL.h"

#include <algorithm>
#include <iterator>

#include "blocklayout/RecordSection.h"
#include "draw2d/List.h"
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/TextArchive.h"

namespace {

const wchar_t* const kClass = L"EyeBL";
const wchar_t* const kVersion = L"1.0";
const wchar_t* const kComment = L"配置視点";
// The title row plus ten eyes, so the section header announces 11 lines.
constexpr int kLines = EyeBL::kEyeCount + 1;

// This order must match the cells RowText writes: kind first, then x, y and z.
const wchar_t* const kTitles[] = {L"種別", L"Ｘ", L"Ｙ", L"Ｚ"};
const SectionColumn kColumns[] = {{L"名称", 1}, {L"Ｘ", 2}, {L"Ｙ", 3}, {L"Ｚ", 4}, {L"種別", 5}};

} // namespace

EyeBL::EyeBL()
{
    const int presets[kEyeCount] = {'R', 'R', 'L', 'I', 'S', 'R', 'R', 'R', 'R', 'R'};
    for (int i = 0; i < kEyeCount; ++i)
        m_eyes[size_t(i)] = EyeV::EyeV_Preset(presets[i]);
}

int EyeBL::SetEye(const EyeV& eye, int i)
{
    if (!IsIndex(i))
        return 0;
    m_eyes[size_t(i)] = eye;
    return 1;
}

EyeV EyeBL::GetEye(int i) const
{
    return m_eyes[IsIndex(i) ? size_t(i) : 0];
}

int EyeBL::SetValue(const CString& text, WORD code, int i)
{
    if (!IsIndex(i))
        return 0;
    EyeV& eye = m_eyes[size_t(i)];
    // Only codes 2 to 4 may enter, because the chain of choices treats everything that is not 2 or
    // 3 as z.
    if (code >= 2 && code <= 4)
        (code == 2 ? eye.m_pos.x : code == 3 ? eye.m_pos.y : eye.m_pos.z) = WinWcstod(text);
    if (code == 5) {
        eye.m_kind = EyeKindOf(WinWtoi(text));
        // The code depends on the kind just set, so it is derived again after the assignment.
        eye.DeriveCode();
    }
    return 1;
}

int EyeBL::ReadRow(const CString& text, const CWordArray& codes, int i)
{
    ReadRowCells(text, codes, [this, i](const CString& cell, WORD code) { SetValue(cell, code, i); });
    return 1;
}

CString EyeBL::RowText(int i) const
{
    const EyeV eye = GetEye(i);
    CString row;
    PutIntCell(row, eye.m_kind);
    for (double v : {eye.m_pos.x, eye.m_pos.y, eye.m_pos.z})
        PutRealCell(row, v);
    return EndRow(row);
}

int EyeBL::MakeCSVLines(CStringArray& lines) const
{
    lines.Add(TitleRow(kTitles, std::size(kTitles)) + L"\r\n");
    for (int i = 0; i < kEyeCount; ++i)
        lines.Add(RowText(i) + L"\r\n");
    return 1;
}

int EyeBL::ReadCSVLines(const CStringArray& lines)
{
    if (lines.IsEmpty())
        return 0;
    const CWordArray codes = ColumnCodes(lines[0], kColumns, std::size(kColumns));
    // Eleven lines give ten rows; six lines fill eyes 0 to 4 and leave 5 to 9 as they were.
    const INT_PTR rows = std::min<INT_PTR>(lines.GetSize() - 1, kEyeCount);
    for (INT_PTR k = 1; k <= rows; ++k)
        ReadRow(lines[k], codes, int(k - 1));
    return 1;
}

int EyeBL::ExportCSV(CStringArray& lines) const
{
    lines.Add(SectionHeaderLine(kClass, kVersion, kLines, kComment));
    return MakeCSVLines(lines);
}

int EyeBL::ImportCSV(const CStringArray& lines, INT_PTR index)
{
    TextSection section;
    if (!ReadTextSection(lines, index, L"EyeBL::ImportCSV", section))
        return 0;
    ReadCSVLines(section.rows);
    // The result is the section's line count, not the number of eyes read.
    return section.lineCount;
}

void EyeBL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CStringArray lines;
        MakeCSVLines(lines);
        StoreMemberSection(ar, SectionHeader(kClass, kVersion, kLines, kComment), lines);
        return;
    }
    ClassInf header;
    if (!header.Serialize(ar))
        return;
    const CString version = header.GetVersion();
    if (version != L"1.0" && version != L"0.1") {
        // Not ours: the next record reads it.
        header.SeekBack(ar);
        return;
    }
    // The count comes from the record rather than from kLines; ReadCSVLines ignores rows beyond
    // the tenth.
    ReadCSVLines(LoadMemberLines(ar, SectionLineCount(header)));
}

int EyeBL::SerializeCounted(CArchive& ar, int n)
{
    if (n < 1)
        return 0;
    if (ar.IsStoring()) {
        Serialize(ar);
        return 1;
    }
    // Lines take a byte at least: a count past the data is cut to it.
    const int count = int(std::min<ULONGLONG>(ULONGLONG(n) + 1, ar.BytesLeft()));
    CStringArray lines;
    SerializeLineCharsCS(ar, lines, count, false);
    ReadCSVLines(lines);
    return 1;
}

int EyeBL::AddListTexts(List& list) const
{
    // The cells must be added in x, y, z order, since the list receives them one after another.
    for (double v : {m_eyes[0].m_pos.x, m_eyes[0].m_pos.y, m_eyes[0].m_pos.z})
        list.AddItem(CString(FormatText(L"%8.2f", v)));
    return 1;
}
