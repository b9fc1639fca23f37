// The CSV document on the document chain: a header row and data rows of
// text fields, split with the quote rule of the CSV table documents, joined
// with quotes where a field needs them, and written either as separated
// lines or (".txt") as an aligned text table. BDModCSV adds the modified
// flag and the ask-before-discarding step of BDH_Modify.
#pragma once

#include <memory>
#include <vector>

#include "productdata/BaseDoc.h"

// One row: its lines are its fields; the extra text keeps the fields of
// columns a row class does not know, each preceded by ",".
class BDocCSV1 : public BDocText {
public:
    virtual CString HeaderText() { return L"Base,Class"; }
    virtual CString RowText() { return L"Data,Item"; }
    virtual CString GetExtra() const { return m_extra; }
    virtual int SetExtra(const CString& text);

protected:
    CString m_extra;
};

class BDocCSV : public BDocText {
public:
    BDocCSV() = default;
    BDocCSV(const BDocCSV&) = delete;
    BDocCSV& operator=(const BDocCSV&) = delete;

    // ClearLines, then ClearRows.
    int Clear() override;
    // ReadText, then ParseLines.
    int SerializeLoad(CArchive& ar) override;
    // FormatLines (or ToTextTable for a ".txt" file in any case), written as
    // the document chain stores lines.
    int SerializeStore(CArchive& ar) override;
    // The number of data rows.
    int GetLineCount() const override { return GetRowCount(); }

    // Deletes every row; empties widths and flags. 1.
    virtual int ClearRows();
    virtual int GetHeaderCount() const { return static_cast<int>(m_header.size()); }
    virtual BDocCSV1* GetHeaderRow() const;
    // Takes ownership, in front of the header rows. 1.
    virtual int InsertHeaderRow(BDocCSV1* row);
    virtual int DeleteHeaderRow();
    virtual int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Null out of range.
    virtual BDocCSV1* GetRow(int index) const;
    // Takes ownership; an index past the end grows with null rows. 1.
    virtual int InsertRow(int index, BDocCSV1* row);
    // Deletes the row and removes its element; 0 out of range.
    virtual int DeleteRow(int index);
    virtual int SetSeparator(const CString& text);
    virtual CString GetSeparator() const { return m_separator; }
    // One aligned line per row (header first), appended. 1.
    virtual int ToTextTable(CStringArray& lines);
    virtual std::vector<uint32_t>& GetColumnWidths() { return m_widths; }
    virtual std::vector<uint8_t>& GetNumericFlags() { return m_numeric; }
    // The lines split into fields; line 0 the header row. 1.
    virtual int ParseLines();
    // The lines from the rows' fields, quoted where needed. 1.
    virtual int FormatLines();
    // The archive's whole text cut into records (breaks inside a quoted
    // field stay) replaces the lines. 1.
    virtual int ReadText(CArchive& ar);
    virtual int MeasureColumns();
    virtual int GetColumnWidth(int column) const;
    virtual int IsColumnNumeric(int column) const;
    // HeaderText of a new row and the header suffix, then every row's
    // RowText. 1.
    virtual int LinesFromRowTexts();
    virtual BDocCSV1* NewRow() { return new BDocCSV1; }
    virtual CString GetHeaderSuffix() const { return m_headerSuffix; }
    virtual int SetHeaderSuffix(const CString& text);
    virtual BDocCSV1* GetRowAt(int index) const { return GetRow(index); }

protected:
    // The separator, "," once set when it was empty.
    const CString& Separator();
    // The rows in order, header first, nulls skipped.
    std::vector<BDocCSV1*> AllRows() const;

    CString m_separator;
    std::vector<std::unique_ptr<BDocCSV1>> m_header;
    std::vector<std::unique_ptr<BDocCSV1>> m_rows;
    std::vector<uint32_t> m_widths;
    std::vector<uint8_t> m_numeric;
    CString m_headerSuffix;
};

// The modified flag and the prompt before the changes are dropped.
class BDH_Modify {
public:
    virtual ~BDH_Modify() = default;
    virtual int IsModified() const { return m_modified; }
    virtual int SetModified(int flag);
    virtual bool SaveIfModified() { return SaveModified(); }
    virtual CString GetDocName() { return L"ファイル"; }
    virtual bool DoSave() { return false; }
    // True without a change; otherwise the question whether to save the
    // document (named by its file name): Yes saves (DoSave), No drops the
    // changes (true), Cancel answers false.
    virtual bool SaveModified();

protected:
    int32_t m_modified = 0;
};

// The text of the save prompt for the document name.
CString SaveChangesPrompt(const CString& name);

class BDModCSV : public BDocCSV, public BDH_Modify {
public:
    int Clear() override;
    int Serialize(CArchive& ar) override;
};

// The field splitting of the CSV documents (see SplitCSVFields) into a
// string array.
int SplitFieldsCS(const CString& line, const CString& separators, CStringArray& fields);
