// The CSV table document: a text file of records, each a list of fields
// between separator characters, the first record the header. Rows are
// objects (iDocCSV1, whose fields are its lines); derived tables give their
// own row class with typed columns named by the header's titles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "productdata/iDocText.h"

class iDocCSV1 : public iDocText {
public:
    virtual unsigned GetFieldCount();
    // A copy; empty out of range.
    virtual std::wstring GetField(unsigned index);
    // The row class's code of a header title; 0 for one it does not know.
    virtual int ColumnOf(const std::wstring&) { return 0; }
    // Stores a value into the field of the column code; derived classes
    // append a value of an unknown column (code 0) to the extra. The base
    // stores nothing: false.
    virtual bool SetField(const std::wstring&, int) { return false; }
    virtual std::wstring HeaderLine() { return L"Base,Class"; }
    virtual std::wstring DataLine() { return L"Data,Item"; }
    // The key of SortRows and FindRow.
    virtual std::wstring GetKey() { return L"SortKey"; }
    virtual std::wstring GetExtra() const { return m_extra; }
    virtual bool SetExtra(const std::wstring& text);
    virtual bool AppendExtraValueString(const std::wstring& value) { return AppendExtraValue(value); }
    // "," and the value, in double quotes when it holds a comma, tab,
    // blank, CR or LF and is not quoted already.
    virtual bool AppendExtraValue(const std::wstring& value);
    // ColumnOf each title without its quotes.
    virtual std::vector<int> MapColumns(const std::vector<std::wstring>& titles);
    // SetField of each value without its quotes, for the indexes both have.
    virtual bool SetFieldsByColumns(const std::vector<std::wstring>& values, const std::vector<int>& codes);

    // The fields themselves (split from a text when one was set).
    const std::vector<std::wstring>& Fields();

protected:
    std::wstring m_extra;
};

class iDocCSV : public iDocText {
public:
    iDocCSV() = default;
    iDocCSV(const iDocCSV&) = delete;
    iDocCSV& operator=(const iDocCSV&) = delete;

    // Path, text, lines and rows.
    bool Clear() override;
    // ClearRows, the file's text cut into records, then ParseRows; its
    // result (true also for a missing or empty file). A file above 256 MiB
    // is refused: false, no rows.
    bool Load(const std::wstring& path) override;
    // The records (BuildCSVLines), or the aligned table (BuildAlignedLines)
    // when the extension is "txt" in any case, written as UTF-8 with a
    // byte-order mark only when a character outside ASCII occurs.
    bool SaveUTF16(const std::wstring& path) override;

    virtual bool ClearRows();
    virtual unsigned GetHeaderRowCount() const { return static_cast<unsigned>(m_header.size()); }
    virtual iDocCSV1* GetHeaderRow() const;
    // Takes ownership; the previous header row is deleted.
    virtual bool SetHeaderRow(iDocCSV1* row);
    virtual bool DeleteHeaderRow();
    virtual unsigned GetRowCount() const { return static_cast<unsigned>(m_rows.size()); }
    // Null out of range or for an empty entry.
    virtual iDocCSV1* GetRow(unsigned index) const;
    // Takes ownership; grows with empty entries; deletes the row it replaces.
    virtual bool SetRow(unsigned index, iDocCSV1* row);
    virtual bool AddRow(iDocCSV1* row);
    // Deletes the row and its entry; false out of range.
    virtual bool RemoveRow(unsigned index);
    // Deletes the row, leaving its entry empty; false out of range.
    virtual bool DeleteRow(unsigned index);
    virtual bool SetSeparator(const std::wstring& separators);
    virtual std::wstring GetSeparator() const { return m_separator; }
    virtual unsigned GetColumnWidth(unsigned column) const;
    virtual bool IsNumericColumn(unsigned column) const;
    // Base rows from the lines: the first the header. Measures the columns.
    virtual bool ParseRows();
    // The lines become the records of the header and rows, fields quoted
    // when they hold a comma, tab, blank, CR or LF.
    virtual bool BuildCSVLines();
    // Rows of NewRow's class, columns mapped by the header's titles.
    virtual bool ParseTypedRows();
    // The lines become HeaderLine with the extra header, then every row's
    // DataLine with its extra.
    virtual bool BuildLinesFromRows();
    virtual iDocCSV1* NewRow() { return new iDocCSV1; }
    // Stable, by GetKey in UTF-16 code units (a prefix first); empty
    // entries are dropped.
    virtual bool SortRows();
    // The first row whose key equals key; all bits set when none.
    virtual unsigned FindRow(const std::wstring& key);
    // Display width and numeric flag of every column.
    virtual bool MeasureColumns();
    // The table aligned in columns of width + 1, numeric ones right-aligned.
    virtual std::vector<std::wstring> BuildAlignedLines();
    // HeaderLine and every DataLine split, unquoted, filled up to the
    // column count.
    virtual std::vector<std::vector<std::wstring>> BuildGrid();
    virtual int GetColumnCount();
    virtual std::wstring GetExtraHeader() const { return m_extraHeader; }
    virtual bool SetExtraHeader(const std::wstring& text);
    virtual iDocCSV1* GetRowAt(unsigned index) const { return GetRow(index); }

protected:
    // The separator, "," when none was set.
    const std::wstring& Separators();

    std::wstring m_separator;
    std::vector<std::unique_ptr<iDocCSV1>> m_header;
    std::vector<std::unique_ptr<iDocCSV1>> m_rows;
    std::vector<unsigned> m_widths;
    std::vector<bool> m_numeric;
    std::wstring m_extraHeader;
};

// Records of a table's text: a break (CR LF, CR or LF) ends a record
// except inside a quoted run, which a double or single quote opens only as
// a field's first character (at a record's start or after a separator
// character) and the same quote closes; an open run ends with the text.
// Records ending at a break count even when empty; the rest only when not.
std::vector<std::wstring> SplitCSVRecords(const std::wstring& text, const std::wstring& separators);
// The fields of a record: any separator character ends a field, except
// inside the quoted run a field begins with; quotes stay; the rest after
// the last separator counts only when not empty.
std::vector<std::wstring> SplitCSVFields(const std::wstring& record, const std::wstring& separators);
// The UTF-16 code-unit order of SortRows: negative, 0 or positive.
int CompareUTF16(const std::wstring& a, const std::wstring& b);

// The largest table file Load reads.
constexpr unsigned long long kMaxCSVFileBytes = 256ull << 20;
