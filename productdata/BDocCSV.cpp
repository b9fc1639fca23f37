/*
 * Turns CSV text into a header row and data rows, and turns the rows back into CSV lines or an
 * aligned table. Loading goes from ReadText, which fills the inherited lines, to ParseLines, which
 * builds the rows and ends in MeasureColumns; storing goes from the rows through FormatLines or
 * ToTextTable. Lines and rows are separate copies, so a change to one reaches the other only
 * through these calls. Column widths and numeric flags are also a snapshot: after editing rows,
 * call MeasureColumns before ToTextTable. The modified flag is kept apart in BDH_Modify, which
 * BDModCSV joins to the document.
 */
#include "productdata/BDocCSV.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "productdata/iDocCSV.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TextArchive.h"

namespace {

// A field that FormatLines puts in double quotes.
bool NeedsQuotes(const std::wstring& field, const std::wstring& separators)
{
    // A field that already carries its quotes is written as it is, so it does not get a second
    // pair.
    if (IsQuotedW(field))
        return false;
    // Each character of the separator counts, and the fixed set applies too: a comma or a blank
    // asks for quotes even when the separator is a tab.
    return field.find_first_of(separators) != std::wstring::npos ||
           field.find_first_of(L"\" '\t\\,\r\n") != std::wstring::npos;
}

// A field of the text table: its matching quotes gone, CR and LF blanks.
std::wstring TableText(const std::wstring& field)
{
    std::wstring text = UnquoteOnceW(field);
    // A break inside a field would split the table row, which has to stay on one line.
    std::replace(text.begin(), text.end(), L'\r', L' ');
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return text;
}

int DoubleWidthCount(const std::wstring& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](wchar_t c) { return CharDisplayWidth(c) == 2; }));
}

// Right-aligned in width characters and a blank, then as many leading
// characters dropped as the text has double-width ones.
std::wstring NumericCell(const std::wstring& text, int width)
{
    std::wstring cell = text;
    if (static_cast<int>(cell.size()) < width)
        cell.insert(0, static_cast<size_t>(width) - cell.size(), L' ');
    cell += L' ';
    // The padding counts characters, but a double-width one fills two columns, so one leading
    // blank goes for each. With width 4 and a single double-width digit, 3 blanks, digit and blank
    // lose 1 blank and fill 5 columns, as other cells do. The minimum keeps substr within the
    // cell.
    const size_t drop = std::min(cell.size(), static_cast<size_t>(DoubleWidthCount(text)));
    return cell.substr(drop);
}

// Cut to width display columns, filled with blanks, and a blank.
std::wstring TextCell(const std::wstring& text, int width)
{
    std::wstring cell = CutToDisplayWidth(text.c_str(), width);
    // Measured again after the cut, so the padding fits what is left: ab in width 6 gets 4 blanks,
    // then the closing one. The lower limit of 0 keeps a negative difference from becoming a huge
    // size_t.
    cell.append(static_cast<size_t>(std::max(0, width - TextDisplayWidthSz(cell.c_str()))), L' ');
    return cell + L' ';
}

std::vector<std::wstring> FieldsOf(BDocCSV1& row)
{
    std::vector<std::wstring> fields;
    for (int i = 0; i < row.GetLines().GetSize(); ++i)
        fields.push_back(row.GetLines()[i].Std());
    return fields;
}

void SetFields(BDocCSV1& row, const std::vector<std::wstring>& fields)
{
    CStringArray lines;
    for (const auto& f : fields)
        lines.Add(CString(f));
    row.SetLines(lines);
}

} // namespace

int SplitFieldsCS(const CString& line, const CString& separators, CStringArray& fields)
{
    fields.RemoveAll();
    for (const auto& f : SplitCSVFields(line.Std(), separators.Std()))
        fields.Add(CString(f));
    return static_cast<int>(fields.GetSize());
}

// ---- BDocCSV1 ----

int BDocCSV1::SetExtra(const CString& text)
{
    m_extra = text;
    return 1;
}

// ---- BDocCSV: rows ----

int BDocCSV::Clear()
{
    // The separator and the header suffix are settings and survive, so the next load splits with
    // the same separator.
    ClearLines();
    return ClearRows();
}

int BDocCSV::ClearRows()
{
    m_header.clear();
    m_rows.clear();
    m_widths.clear();
    m_numeric.clear();
    return 1;
}

BDocCSV1* BDocCSV::GetHeaderRow() const { return m_header.empty() ? nullptr : m_header.front().get(); }

int BDocCSV::InsertHeaderRow(BDocCSV1* row)
{
    // The new row becomes the one GetHeaderRow returns; earlier header rows stay behind it, are
    // not written, and come back into use through DeleteHeaderRow.
    m_header.insert(m_header.begin(), std::unique_ptr<BDocCSV1>(row));
    return 1;
}

int BDocCSV::DeleteHeaderRow()
{
    if (!m_header.empty())
        m_header.erase(m_header.begin());
    return 1;
}

BDocCSV1* BDocCSV::GetRow(int index) const
{
    // Null is possible inside the range too, for the gaps InsertRow leaves, so callers must check
    // the result even for an index below GetRowCount.
    return index >= 0 && index < GetRowCount() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

int BDocCSV::InsertRow(int index, BDocCSV1* row)
{
    // Owned from the first step, so the row is freed if growing the vector throws.
    std::unique_ptr<BDocCSV1> owned(row);
    if (index < 0)
        index = 0;
    // With 2 rows and index 4, the vector grows to 4, slots 2 and 3 are null, and the row lands at
    // 4, making the count 5. An index equal to the count simply appends.
    if (static_cast<size_t>(index) > m_rows.size())
        m_rows.resize(static_cast<size_t>(index));
    m_rows.insert(m_rows.begin() + index, std::move(owned));
    return 1;
}

int BDocCSV::DeleteRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return 0;
    // Destroys the row, so pointers to it from GetRow become invalid, and later rows move down by
    // one.
    m_rows.erase(m_rows.begin() + index);
    return 1;
}

int BDocCSV::SetSeparator(const CString& text)
{
    m_separator = text;
    return 1;
}

const CString& BDocCSV::Separator()
{
    // The default is stored, so GetSeparator returns a comma after the first load or save.
    // FormatLines relies on the result not being empty.
    if (m_separator.IsEmpty())
        m_separator = L",";
    return m_separator;
}

std::vector<BDocCSV1*> BDocCSV::AllRows() const
{
    std::vector<BDocCSV1*> rows;
    if (GetHeaderRow())
        rows.push_back(GetHeaderRow());
    for (const auto& row : m_rows)
        if (row)
            rows.push_back(row.get());
    return rows;
}

int BDocCSV::SetHeaderSuffix(const CString& text)
{
    m_headerSuffix = text;
    return 1;
}

// ---- BDocCSV: reading ----

int BDocCSV::SerializeLoad(CArchive& ar)
{
    ReadText(ar);
    return ParseLines();
}

int BDocCSV::ReadText(CArchive& ar)
{
    CString text;
    ReadTextCS(ar, text, false);
    ClearLines();
    // Cut into records with the quote rule instead of at each line break, so one element of the
    // lines may itself contain breaks.
    for (auto& record : SplitCSVRecords(text.Std(), Separator().Std()))
        m_lines.Add(CString(std::move(record)));
    return 1;
}

int BDocCSV::ParseLines()
{
    const std::wstring separators = Separator().Std();
    ClearRows();
    for (int i = 0; i < m_lines.GetSize(); ++i) {
        // Rows are plain BDocCSV1 objects here; overriding NewRow does not change what parsing
        // creates.
        BDocCSV1* row = new BDocCSV1;
        SetFields(*row, SplitCSVFields(m_lines[i].Std(), separators));
        if (i == 0)
            InsertHeaderRow(row);
        else
            InsertRow(i - 1, row);
    }
    return MeasureColumns();
}

// ---- BDocCSV: measuring ----

int BDocCSV::MeasureColumns()
{
    const std::vector<BDocCSV1*> rows = AllRows();
    size_t count = 0;
    for (BDocCSV1* row : rows)
        count = std::max(count, static_cast<size_t>(row->GetLines().GetSize()));
    m_widths.assign(count, 0);
    // Columns start as numeric and lose the flag at the first data field that is not a number. A
    // header Qty over 5 and 12 gives width 3 and numeric; a further n/a clears the flag. Without
    // data rows the flag stays 1, and rows too short for a column do not affect it.
    m_numeric.assign(count, 1);
    for (BDocCSV1* row : rows) {
        const bool header = row == GetHeaderRow();
        const CStringArray& fields = row->GetLines();
        for (int i = 0; i < fields.GetSize(); ++i) {
            // Measured on the field as held, including quotes that the table leaves out, so a
            // quoted ab counts as 4 columns.
            const uint32_t width = static_cast<uint32_t>(TextDisplayWidthSz(fields[i]));
            m_widths[i] = std::max(m_widths[i], width);
            if (!header && m_numeric[i])
                m_numeric[i] = IsNumeric(fields[i].Std()) ? 1 : 0;
        }
    }
    return 1;
}

int BDocCSV::GetColumnWidth(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_widths.size() ? static_cast<int>(m_widths[column]) : 0;
}

int BDocCSV::IsColumnNumeric(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_numeric.size() ? m_numeric[column] : 0;
}

// ---- BDocCSV: writing ----

int BDocCSV::FormatLines()
{
    const std::wstring separators = Separator().Std();
    ClearLines();
    auto format = [&](BDocCSV1* row) {
        if (!row)
            return CString();
        // The fields a, then b,c and an empty one build a,"b,c",, and the last separator is
        // dropped, leaving a,"b,c", before the CR LF.
        std::wstring line;
        for (auto& field : FieldsOf(*row)) {
            line += NeedsQuotes(field, separators) ? L"\"" + field + L"\"" : field;
            line += separators;
        }
        // One separator after each field, the last one dropped: an empty
        // last field leaves the line ending in a separator.
        if (!line.empty())
            line.erase(line.size() - separators.size());
        return CString(line + L"\r\n");
    };
    m_lines.Add(format(GetHeaderRow()));
    for (const auto& row : m_rows)
        m_lines.Add(format(row.get()));
    return 1;
}

int BDocCSV::ToTextTable(CStringArray& lines)
{
    // Null rows are left out here, unlike in FormatLines, so table lines need not match row
    // indexes.
    for (BDocCSV1* row : AllRows()) {
        std::wstring line;
        const CStringArray& fields = row->GetLines();
        for (int i = 0; i < fields.GetSize(); ++i) {
            const std::wstring text = TableText(fields[i].Std());
            line += IsColumnNumeric(i) ? NumericCell(text, GetColumnWidth(i)) : TextCell(text, GetColumnWidth(i));
        }
        lines.Add(CString(line));
    }
    return 1;
}

int BDocCSV::LinesFromRowTexts()
{
    ClearLines();
    {
        // A temporary row made only to ask its class for the column titles; the stored header row
        // is not used.
        const std::unique_ptr<BDocCSV1> sample(NewRow());
        m_lines.Add(sample->HeaderText() + m_headerSuffix);
    }
    for (const auto& row : m_rows)
        if (row)
            m_lines.Add(row->RowText());
    return 1;
}

int BDocCSV::SerializeStore(CArchive& ar)
{
    const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    // The file extension chooses the format, and an archive without a file gets CSV. The table
    // branch leaves the document's lines as they were, while FormatLines replaces them.
    if (GetExtCS(path).CompareNoCase(L"txt") != 0) {
        FormatLines();
        return BDocText::SerializeStore(ar);
    }
    CStringArray table;
    ToTextTable(table);
    return WriteTextCS(ar, JoinLinesEndedCrLf(table), false);
}

// ---- BDH_Modify ----

int BDH_Modify::SetModified(int flag)
{
    m_modified = flag;
    return 1;
}

// Asks whether to save the changes to the named document.
CString SaveChangesPrompt(const CString& name) { return L"'" + name + L"' への変更を保存しますか?"; }

bool BDH_Modify::SaveModified()
{
    if (!IsModified())
        return true;
    CString name = GetDocName();
    const int slash = name.ReverseFind(L'\\');
    // Only the file name is shown: C:\a\b.csv becomes b.csv, and a name without a backslash stays
    // whole.
    if (slash >= 0)
        name = name.Mid(slash + 1);
    constexpr UINT kSavePromptHelp = 61699;
    switch (AfxMessageBox(SaveChangesPrompt(name), MB_YESNOCANCEL, kSavePromptHelp)) {
    case IDCANCEL:
        return false;
    case IDYES:
        // A failed save answers false, like Cancel, so the caller keeps the document. The flag is
        // not touched here for any answer; clearing it is up to DoSave or the caller.
        return DoSave();
    default:
        return true;
    }
}

// ---- BDModCSV ----

int BDModCSV::Clear()
{
    SetModified(0);
    return BDocCSV::Clear();
}

int BDModCSV::Serialize(CArchive& ar)
{
    // Reset for loading and storing alike, and before the base call, so the flag is 0 even when
    // that call fails.
    SetModified(0);
    return BDocCSV::Serialize(ar);
}
