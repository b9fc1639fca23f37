// Lists: tables of strings laid out by a named list definition. Definitions
// come from definition files or are registered by code (DefineTableList);
// they live in one program-wide table (ListDefinitions). A definition
// measures a page in character cells: fixed titles, page fields and the
// cells of one record, which repeat for every row in a grid of records or
// as the lines of a ruled table. A list is shown in dialog controls, drawn
// on a device context page by page, or turned into text lines (ListText).
// User-interface thread only.
#pragma once

#include <map>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinGdiTypes.h"

class CDC;
class CWnd;
class CComboBox;
class CListBox;
class CListCtrl;

// A title: fixed text at a cell position. Colours are 16-colour palette
// indices; background 0 paints no background.
struct LFmt {
    int x = 0, y = 0, width = 0, height = 0, right = 0, bottom = 0;
    int back = 15, fore = 0;
    int extra = 0;
    int underline = 0;
    int hasText = 0;
    CString text;
};

// A page field or a record cell.
struct LDsp {
    int on = 0, x = 0, y = 0, width = 0, height = 0, right = 0, bottom = 0;
    int maxChars = 0;
    int back = 15, fore = 0;
    CString caption;
    int rightAligned = 0;
};

// One list definition.
class LInf {
public:
    virtual ~LInf() = default;
    virtual int IsTable() const { return table; }
    virtual int GetTitleCount() const { return static_cast<int>(titles.GetSize()); }
    virtual int GetFieldCount() const { return static_cast<int>(fields.GetSize()); }
    virtual int GetCellCount() const { return static_cast<int>(cells.GetSize()); }

    CString name;
    CString title;
    CArray<LFmt> titles;
    CArray<LDsp> fields;
    CArray<LDsp> cells;
    // The record grid: first record, distances, records per line and per
    // column, and the order code ('L' down first, 'S' across first).
    int x0 = 0, y0 = 0, dx = 0, dy = 0, across = 0, down = 0, order = 'L';
    int defWidth = 0, defHeight = 0;
    int pageWidth = 0, pageHeight = 0;
    int table = 0;
};

// One row: the cell strings in column order.
class LStrAry : public CArray<CString, const CString&> {};

// The program-wide definitions: the table (lookups take the first of a
// name), the definition files read so far and the count of missing ones.
struct ListDefinitions {
    CArray<LInf> table;
    CStringArray readFiles;
    int missingFiles = 0;
};
ListDefinitions& TheListDefinitions();

// Header counts above this (or negative) refuse a definition read from a file.
constexpr int kListMaxCount = 1000;

// Appends the definitions of the lines of a definition file to out, in file
// order; the number appended.
int ParseListDefinitions(const CStringArray& lines, CArray<LInf>& out);

class List {
public:
    List();
    virtual ~List() = default;

    // Reads a definition file once per run; 1 when read now or before, 0
    // when it does not exist.
    virtual int ParseDefinition(const wchar_t* fileName);
    // The first definition of the name becomes current (a table definition
    // switches table mode on); 0 when none has the name.
    virtual int Select(const wchar_t* name);
    // Empties fields and rows, rectangle (0, 0, 1024, 768), character size
    // 6 x 12, form mode; the definition stays. 1.
    virtual int Clear();
    virtual int AddField(const wchar_t* text);
    // One cell string: a row ends after as many strings as the definition
    // has cells (every string starts a row without a definition).
    virtual int AddItem(const wchar_t* text);
    virtual int SetTableMode(int mode);
    virtual int IsTableMode() const { return m_tableMode; }

    // Page metrics of the current definition (see the definition's page).
    virtual int GetRowCount() const;
    virtual int GetPageCount() const;
    virtual int GetRowsPerPage() const;
    virtual int GetDefWidth() const;
    virtual int GetDefHeight() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int SetWidth(int width);
    virtual int SetHeight(int height);
    virtual int SetRect(const RECT& rect);
    virtual int GetCharSize(int& width, int& height) const;
    virtual int SetCharHeight(int height);
    virtual int SetCharSize(int width, int height);
    virtual int SetCharPoints(CDC* dc, int points);
    virtual int GetTitleCount() const;
    virtual int GetFieldCount() const;
    virtual int GetCellCount() const;
    virtual int GetHeaderLines() const;
    virtual int GetPageWidth() const;
    virtual int GetPageHeight() const;

    // Output to controls (ListOutput.cpp): 1 when done, 0 without a
    // definition or control.
    virtual int FillCombo(CComboBox* combo);
    virtual int FillListBox(CListBox* list);
    virtual int FillListView(CListCtrl* view);
    virtual int ShowInDialog(CWnd* dialog);
    // One page on a device: form or ruled table, with the header or not.
    virtual int DrawPage(CDC* dc, int page, int withHeader);
    virtual int SaveColumnWidths(CListCtrl* view);
    virtual int SaveColumnWidthsOf(CWnd* dialog);
    virtual int SaveColumnOrder(CListCtrl* view);
    virtual int SaveColumnOrderOf(CWnd* dialog);

    // Column settings in the application's profile, section "List\" + name.
    virtual int ResetColumnWidths();
    virtual int ResetColumnOrder(const wchar_t* name);
    virtual int ResetCurrentColumnOrder();
    // The stored "Order" when it has one index per cell, else the identity
    // (and the stored order is reset).
    virtual int GetColumnOrder(CDWordArray& order);
    // The path of a definition file: the current folder, its parent, the
    // program's "List" folder, the product's list folder, then the name.
    virtual CString DefinitionFile(const wchar_t* name);

    virtual int ShowTitles(CWnd* dialog);
    virtual int DrawTitles(CDC* dc);
    virtual int ShowFields(CWnd* dialog);
    virtual int DrawFields(CDC* dc, int page);
    virtual int FillComboItems(CComboBox* combo);
    virtual int FillListBoxItems(CListBox* list);
    virtual int FillListViewItems(CListCtrl* view);
    virtual int FillDialogLists(CWnd* dialog);
    virtual int DrawRows(CDC* dc, int page);
    virtual int DrawTitlesTop(CDC* dc);
    virtual int DrawFieldsTop(CDC* dc, int page);
    virtual int DrawTable(CDC* dc, int page);

    virtual int GetRow() const { return m_row; }
    virtual int GetColumn() const { return m_column; }
    // Ends the current row: the next cell starts a new one. A row without a
    // cell yet stays current. 1.
    virtual int NewRow();
    virtual int NextColumn();

    // A report's named block: the definition of the name becomes current
    // (as Select) and the rows start empty. 0, with nothing changed, when no
    // definition has the name (the block is not wanted).
    virtual int OpenBlock(const wchar_t* name);
    // Appends the text to the current cell, the last one of the current
    // row; a row without a cell gets one as AddItem makes it. 1.
    virtual int AppendToCell(const wchar_t* text);

    // The rows and field values (read access for the outputs and tests).
    const CArray<LStrAry>& Rows() const { return m_rows; }
    const CStringArray& Fields() const { return m_fields; }

protected:
    // The current definition, null when none.
    const LInf* Def() const;
    CString SettingsSection() const;
    // The width setting of cell i, by default its width when on, else 0;
    // extra is added to the default of a cell that is on.
    int CellWidthSetting(int i, int extra) const;
    // The width settings of every cell, read once for an output.
    std::vector<int> CellWidthSettings(int extra) const;
    // Character cell in device units for the drawings.
    void CharCell(int& cw, int& ch) const;
    // Palette colours read once for a drawing.
    struct PaletteCache {
        std::map<int16_t, COLORREF> colors;
        COLORREF Get(int index);
    };
    void SetItemColors(CDC* dc, int back, int fore, PaletteCache& palette) const;
    // Titles and fields; top: only those above the last header line.
    void DrawTitleItems(CDC* dc, bool top);
    void DrawFieldItems(CDC* dc, int page, bool top);
    // Row texts of the controls.
    CString ItemText(int row, bool listBox) const;

    CStringArray m_fields;
    int m_row = 0;
    int m_column = 0;
    CArray<LStrAry> m_rows;
    CRect m_rect;
    int m_charWidth = 0;
    int m_charHeight = 12;
    int m_tableMode = 0;
    int m_def = -1;
};

// Text output: the page layout and rows as lines ending in CR LF.
class ListText : public List {
public:
    // Appends a copy to the definition table; 1.
    virtual int AddDefinition(const LInf& def);
    // Header lines, the column-title line and one line per row; 0 without
    // a definition.
    virtual int GetText(CStringArray& lines);
    virtual int TitleLines(CStringArray& lines);
    virtual int FieldLines(CStringArray& lines);
    virtual int RowLines(CStringArray& lines);
};

// Registers a table definition of the name (one cell per caption, widths
// defaulting to the caption's length, flags to left-aligned) unless one of
// that name exists; 1.
int DefineTableList(const wchar_t* name, const CStringArray& captions, const CArray<int>& widths,
                    const CArray<int>& rightAligned);

// The rectangle as a closed polygon (left top, left bottom, right bottom,
// right top) with the current pen and brush; 1.
int DrawRectPolygon(CDC* dc, const RECT& rect);

// Cell text forms of the outputs (t already cut to the cell's maximum).
// Combo box and table: right-aligned "%*s" kept to width display columns.
CString ListComboText(const CString& t, int width, bool rightAligned);
