/*
 * Turns delimited text into rows and back, measures columns for an aligned form, and sorts and
 * searches rows by key. Load splits the file into records, puts them into m_lines and calls the
 * virtual ParseRows; there rows keep their raw fields, while ParseTypedRows maps the header's
 * titles to column codes and fills typed rows through SetField. SaveUTF16 goes the other way, from
 * rows to lines to bytes. The table owns its rows, the header lies in a list of its own, and a row
 * slot may be null, so a loop over rows has to test each pointer.
 */
#include "productdata/iDocCSV.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/UtfBytes.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/StrTools.h"

namespace {

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// A field as measured and aligned: without its quotes, each CR and LF a
// blank.
std::wstring CleanField(const std::wstring& field)
{
    std::wstring text = UnquoteW(field);
    std::replace(text.begin(), text.end(), L'\r', L' ');
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return text;
}

// The text fitted to width display columns (cut, or filled with blanks on
// the left or right) and one blank more.
std::wstring AlignField(const std::wstring& text, unsigned width, bool right)
{
    // With width 4, right-aligned "ab" gives two blanks, "ab" and the closing blank. max keeps a
    // negative difference from becoming a huge size_t count.
    std::wstring fitted = CutToDisplayWidth(text.c_str(), static_cast<int>(width));
    const int used = TextDisplayWidthSz(fitted.c_str());
    const std::wstring fill(static_cast<size_t>(std::max(0, static_cast<int>(width) - used)), L' ');
    return (right ? fill + fitted : fitted + fill) + L' ';
}

// Where wchar_t has 32 bits, U+1F600 becomes 0xD83D and 0xDE00: less 0x10000 it is 0xF600, whose
// upper bits are 0x3D and whose low ten bits are 0x200. A value above 0x10FFFF, or a negative one,
// becomes U+FFFD.
std::u16string Utf16Units(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x10000 || c > 0x10FFFF) {
            units.push_back(static_cast<char16_t>(c < 0x10000 ? c : 0xFFFD));
            continue;
        }
        units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    return units;
}

} // namespace

// ---- Splitting ----

std::vector<std::wstring> SplitCSVRecords(const std::wstring& text, const std::wstring& separators)
{
    std::vector<std::wstring> records;
    std::wstring record;
    wchar_t quote = 0;
    bool fieldStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (quote) {
            record += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == L'\r' || c == L'\n') {
            records.push_back(std::move(record));
            record.clear();
            // CR LF is one break; without the skip it would add an empty record after each such
            // line.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            fieldStart = true;
            continue;
        }
        if (fieldStart && IsQuote(c))
            quote = c;
        record += c;
        fieldStart = separators.find(c) != std::wstring::npos;
    }
    if (!record.empty())
        records.push_back(std::move(record));
    return records;
}

std::vector<std::wstring> SplitCSVFields(const std::wstring& record, const std::wstring& separators)
{
    return SplitAny(record, separators);
}

namespace {

// The UTF-16 units of a text one by one, as Utf16Units makes them.
class Utf16Reader {
public:
    explicit Utf16Reader(const std::wstring& text) : m_text(text) {}
    bool Next(char16_t& unit)
    {
        if (m_low) {
            unit = m_low;
            m_low = 0;
            return true;
        }
        if (m_at >= m_text.size())
            return false;
        const uint32_t c = static_cast<uint32_t>(m_text[m_at++]);
        if (c < 0x10000 || c > 0x10FFFF) {
            unit = static_cast<char16_t>(c < 0x10000 ? c : 0xFFFD);
            return true;
        }
        unit = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        m_low = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        return true;
    }

private:
    const std::wstring& m_text;
    size_t m_at = 0;
    // The low half still to be handed out; 0 can mean none because a low half is at least 0xDC00.
    char16_t m_low = 0;
};

} // namespace

// Gives the order of the u16string keys in SortRows without building them, and TextureToPath's
// binary search relies on the two agreeing. U+1F600 comes before U+FF21, since 0xD83D is below
// 0xFF21. A text that is the start of a longer one comes first.
int CompareUTF16(const std::wstring& a, const std::wstring& b)
{
    Utf16Reader left(a), right(b);
    for (;;) {
        char16_t x = 0, y = 0;
        const bool hasX = left.Next(x), hasY = right.Next(y);
        if (!hasX || !hasY)
            return hasX == hasY ? 0 : hasX ? 1 : -1;
        if (x != y)
            return x < y ? -1 : 1;
    }
}

// ---- iDocCSV1 ----

const std::vector<std::wstring>& iDocCSV1::Fields()
{
    SplitTextIntoLines();
    return m_lines;
}

unsigned iDocCSV1::GetFieldCount() { return static_cast<unsigned>(Fields().size()); }

std::wstring iDocCSV1::GetField(unsigned index)
{
    const auto& fields = Fields();
    return index < fields.size() ? fields[index] : std::wstring();
}

bool iDocCSV1::SetExtra(const std::wstring& text)
{
    m_extra = text;
    return true;
}

bool iDocCSV1::AppendExtraValue(const std::wstring& value)
{
    // The leading comma lets BuildLinesFromRows join the extra text straight to DataLine: "a,b"
    // and ",x" give "a,b,x".
    m_extra += L"," + QuoteIfSpacedW(value);
    return true;
}

std::vector<int> iDocCSV1::MapColumns(const std::vector<std::wstring>& titles)
{
    std::vector<int> codes;
    codes.reserve(titles.size());
    for (const auto& title : titles)
        codes.push_back(ColumnOf(UnquoteW(title)));
    return codes;
}

bool iDocCSV1::SetFieldsByColumns(const std::vector<std::wstring>& values, const std::vector<int>& codes)
{
    // Stops at the shorter list: values past the header's columns have no code and are left out,
    // and columns without a value keep what the row had.
    for (size_t i = 0; i < values.size() && i < codes.size(); ++i)
        SetField(UnquoteW(values[i]), codes[i]);
    return true;
}

// ---- iDocCSV: rows ----

bool iDocCSV::Clear()
{
    ClearText();
    return ClearRows();
}

bool iDocCSV::ClearRows()
{
    m_header.clear();
    m_rows.clear();
    m_widths.clear();
    m_numeric.clear();
    return true;
}

iDocCSV1* iDocCSV::GetHeaderRow() const { return m_header.empty() ? nullptr : m_header.front().get(); }

bool iDocCSV::SetHeaderRow(iDocCSV1* row)
{
    // Clearing would delete this very row, and its dead pointer would then be stored again.
    if (row && row == GetHeaderRow())
        return true;
    m_header.clear();
    m_header.emplace_back(row);
    return true;
}

bool iDocCSV::DeleteHeaderRow()
{
    if (!m_header.empty())
        m_header.front().reset();
    return true;
}

iDocCSV1* iDocCSV::GetRow(unsigned index) const { return index < m_rows.size() ? m_rows[index].get() : nullptr; }

bool iDocCSV::SetRow(unsigned index, iDocCSV1* row)
{
    // Setting index 4 in a table of two rows makes five slots, with 2 and 3 left null. The table
    // takes ownership and deletes the row it replaces.
    if (index >= m_rows.size())
        m_rows.resize(static_cast<size_t>(index) + 1);
    // The row it already holds stays.
    if (m_rows[index].get() != row)
        m_rows[index].reset(row);
    return true;
}

bool iDocCSV::AddRow(iDocCSV1* row)
{
    m_rows.emplace_back(row);
    return true;
}

bool iDocCSV::RemoveRow(unsigned index)
{
    if (index >= m_rows.size())
        return false;
    m_rows.erase(m_rows.begin() + index);
    return true;
}

bool iDocCSV::DeleteRow(unsigned index)
{
    if (index >= m_rows.size())
        return false;
    // Only the slot is emptied, so later indices stay; RemoveRow closes the gap instead.
    m_rows[index].reset();
    return true;
}

bool iDocCSV::SetSeparator(const std::wstring& separators)
{
    m_separator = separators;
    return true;
}

const std::wstring& iDocCSV::Separators()
{
    if (m_separator.empty())
        m_separator = L",";
    return m_separator;
}

unsigned iDocCSV::GetColumnWidth(unsigned column) const { return column < m_widths.size() ? m_widths[column] : 0; }

bool iDocCSV::IsNumericColumn(unsigned column) const { return column < m_numeric.size() && m_numeric[column]; }

bool iDocCSV::SetExtraHeader(const std::wstring& text)
{
    m_extraHeader = text;
    return true;
}

// ---- iDocCSV: reading ----

bool iDocCSV::Load(const std::wstring& path)
{
    // Rows go before the size check, so a refused file leaves an empty table and not the old one.
    ClearRows();
    const F_Stat status(path);
    if (!status.IsError() && status.GetSize() > kMaxCSVFileBytes) {
        ClearText();
        LogMessage((L"iDocCSV::Load  too large  " + path).c_str());
        return false;
    }
    iDocText::Load(path);
    // The whole text is moved out and freed before parsing, so it does not take memory beside the
    // records and rows.
    std::wstring text = std::move(m_text);
    m_text.clear();
    m_lines = SplitCSVRecords(text, Separators());
    text.clear();
    text.shrink_to_fit();
    return ParseRows();
}

bool iDocCSV::ParseRows()
{
    const std::wstring separators = Separators();
    ClearRows();
    SplitTextIntoLines();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        auto* row = new iDocCSV1;
        row->SetLines(SplitCSVFields(m_lines[i], separators));
        if (i == 0)
            SetHeaderRow(row);
        else
            SetRow(static_cast<unsigned>(i - 1), row);
    }
    return MeasureColumns();
}

bool iDocCSV::ParseTypedRows()
{
    const std::wstring separators = Separators();
    ClearRows();
    SplitTextIntoLines();
    std::vector<int> codes;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::vector<std::wstring> fields = SplitCSVFields(m_lines[i], separators);
        iDocCSV1* row = NewRow();
        if (i == 0) {
            // Codes follow the file's column order: for TextureTo_1 a header Path,Name gives 2 and
            // 1, and a record p,n then sets path p and name n.
            codes = row->MapColumns(fields);
            row->SetFieldsByColumns(fields, codes);
            SetHeaderRow(row);
            // Titles a row class put into its extra text are kept for BuildLinesFromRows, which
            // writes them after the known ones.
            m_extraHeader = row->GetExtra();
            continue;
        }
        row->SetFieldsByColumns(fields, codes);
        SetRow(static_cast<unsigned>(i - 1), row);
    }
    return true;
}

// ---- iDocCSV: measuring ----

int iDocCSV::GetColumnCount()
{
    if (!m_numeric.empty())
        return static_cast<int>(m_numeric.size());
    size_t count = 0;
    for (const auto* list : {&m_header, &m_rows})
        for (const auto& row : *list)
            if (row)
                count = std::max<size_t>(count, row->GetFieldCount());
    if (count > 0)
        return static_cast<int>(count);
    // Typed rows hold members, not raw fields, so their lines are built and split to count them.
    const std::wstring separators = Separators();
    for (const auto* list : {&m_header, &m_rows})
        for (const auto& row : *list)
            if (row)
                count = std::max(count, SplitCSVFields(list == &m_header ? row->HeaderLine() : row->DataLine(),
                                                       separators).size());
    return static_cast<int>(count);
}

bool iDocCSV::MeasureColumns()
{
    const size_t n = static_cast<size_t>(GetColumnCount());
    // A column starts as numeric and one data cell that is not a number ends that; the header is
    // left out, as titles are text. Header No with cells 7 and 120 gives width 3 and numeric.
    m_widths.resize(n, 0);
    m_numeric.resize(n, true);
    for (const auto* list : {&m_header, &m_rows}) {
        for (const auto& row : *list) {
            if (!row)
                continue;
            const auto& fields = row->Fields();
            for (size_t i = 0; i < fields.size() && i < n; ++i) {
                const unsigned width = static_cast<unsigned>(TextDisplayWidthSz(CleanField(fields[i]).c_str()));
                m_widths[i] = std::max(m_widths[i], width);
                if (list == &m_rows && m_numeric[i])
                    m_numeric[i] = IsNumeric(fields[i]);
            }
        }
    }
    return true;
}

// ---- iDocCSV: writing ----

bool iDocCSV::BuildCSVLines()
{
    const std::wstring separators = Separators();
    std::vector<std::wstring> records;
    for (const auto* list : {&m_header, &m_rows}) {
        for (const auto& row : *list) {
            if (!row)
                continue;
            std::vector<std::wstring> fields;
            for (const auto& field : row->Fields())
                fields.push_back(QuoteIfSpacedW(field));
            records.push_back(JoinText(fields, separators));
        }
    }
    return SetLines(records);
}

bool iDocCSV::BuildLinesFromRows()
{
    std::vector<std::wstring> records;
    {
        // A fresh row is asked for the titles, so even a table without any row is written with its
        // header.
        const std::unique_ptr<iDocCSV1> sample(NewRow());
        records.push_back(sample->HeaderLine() + m_extraHeader);
    }
    records.reserve(m_rows.size() + 1);
    for (const auto& row : m_rows)
        if (row)
            records.push_back(row->DataLine() + row->GetExtra());
    return SetLines(std::move(records));
}

// Needs MeasureColumns first, because an unmeasured column counts as width 0.
std::vector<std::wstring> iDocCSV::BuildAlignedLines()
{
    std::vector<std::wstring> lines;
    for (const auto* list : {&m_header, &m_rows}) {
        for (const auto& row : *list) {
            if (!row)
                continue;
            std::wstring line;
            const auto& fields = row->Fields();
            for (unsigned i = 0; i < fields.size(); ++i)
                line += AlignField(CleanField(fields[i]), GetColumnWidth(i), IsNumericColumn(i));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::vector<std::wstring>> iDocCSV::BuildGrid()
{
    const size_t n = static_cast<size_t>(GetColumnCount());
    const std::wstring separators = Separators();
    std::vector<std::vector<std::wstring>> grid;
    for (const auto* list : {&m_header, &m_rows}) {
        for (const auto& row : *list) {
            if (!row)
                continue;
            std::vector<std::wstring> cells =
                SplitCSVFields(list == &m_header ? row->HeaderLine() : row->DataLine(), separators);
            for (auto& cell : cells)
                cell = UnquoteW(cell);
            if (cells.size() < n)
                cells.resize(n);
            grid.push_back(std::move(cells));
        }
    }
    return grid;
}

bool iDocCSV::SaveUTF16(const std::wstring& path)
{
    // The extension txt, in any case, gives padded columns for reading, other ones CSV. The bytes
    // come from TextBytesUTF8 in spite of the method's name.
    if (GetExtCS(path.c_str()).CompareNoCase(L"txt") == 0)
        SetLines(BuildAlignedLines());
    else
        BuildCSVLines();
    PrepareSave(path);
    return ReplaceFileWaiting(path, TextBytesUTF8(m_text, !IsAscii(m_text)));
}

// ---- iDocCSV: order and search ----

bool iDocCSV::SortRows()
{
    std::vector<std::unique_ptr<iDocCSV1>> rows;
    std::vector<std::u16string> keys;
    for (auto& row : m_rows) {
        if (!row)
            continue;
        // Each key is built once and the positions are sorted, not the rows: keys C, A, B give the
        // order 1, 2, 0, and the rows are then moved in that order. Emptied slots are dropped, and
        // equal keys keep their order.
        keys.push_back(Utf16Units(row->GetKey()));
        rows.push_back(std::move(row));
    }
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const size_t i : order)
        m_rows.push_back(std::move(rows[i]));
    return true;
}

// A linear search for the first exact match. The value for none is the largest unsigned, for which
// GetRow gives null.
unsigned iDocCSV::FindRow(const std::wstring& key)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] && m_rows[i]->GetKey() == key)
            return static_cast<unsigned>(i);
    return static_cast<unsigned>(-1);
}
