/*
 * Keeps the rows and field texts of a list, finds the definition that lays them out and derives
 * the page metrics from it. Definitions live in one table shared by all lists; a list holds just
 * an index into it, so a page size set through one list shows in others using that definition.
 * Normally ParseDefinition loads a file, Select picks a definition, and then AddItem fills the
 * rows, since the number of cells decides where a row ends. Column widths and order come from the
 * application's profile, with the definition supplying defaults.
 */
#include "draw2d/List.h"

#include <algorithm>
#include <cstdint>

#include "platform/CDC.h"
#include "platform/CrtNumbers.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/Monitors.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"
#include "system/TextArchive.h"

// Built on the first call and kept until the program ends.
ListDefinitions& TheListDefinitions()
{
    static ListDefinitions definitions;
    return definitions;
}

List::List()
{
    Clear();
}

// The pointer leads into the shared table, so don't keep it across anything that adds definitions:
// growth may move the elements.
const LInf* List::Def() const
{
    const CArray<LInf>& table = TheListDefinitions().table;
    return m_def >= 0 && m_def < table.GetSize() ? &table[m_def] : nullptr;
}

CString List::SettingsSection() const
{
    const LInf* def = Def();
    return CString(L"List\\") + (def ? def->name : CString());
}

// Needs a current definition and a valid i; CellWidthSettings meets both because GetCellCount is 0
// without a definition. The caption is the profile key, so cells with equal captions share one
// setting.
int List::CellWidthSetting(int i, int extra) const
{
    const LDsp& cell = Def()->cells[i];
    const int def = cell.on ? cell.width + extra : 0;
    return Profile(L"").GetInt(SettingsSection(), cell.caption, def);
}

std::vector<int> List::CellWidthSettings(int extra) const
{
    std::vector<int> widths;
    for (int i = 0; i < GetCellCount(); ++i)
        widths.push_back(CellWidthSetting(i, extra));
    return widths;
}

// ---- contents --------------------------------------------------------------------

int List::Clear()
{
    m_fields.RemoveAll();
    m_rows.RemoveAll();
    m_row = 0;
    m_column = 0;
    m_rect = CRect(0, 0, 1024, 768);
    // Width 0 means half the height, giving 6 here.
    SetCharSize(0, 12);
    m_tableMode = 0;
    return 1;
}

int List::AddField(const wchar_t* text)
{
    m_fields.Add(text ? text : L"");
    return 1;
}

// With two cells per row, "a", "b", "c" go like this: "a" becomes row 0, "b" joins it, and "c"
// finds the row full, so NewRow moves to row 1 and "c" starts it. The column counts strings placed
// and is advanced at the end in every case.
int List::AddItem(const wchar_t* text)
{
    LStrAry fresh;
    fresh.Add(text ? text : L"");
    if (m_row == 0 && m_column == 0) {
        if (m_rows.GetSize() > 0)
            m_rows[0] = fresh;
        else
            m_rows.Add(fresh);
    } else if (m_row >= m_rows.GetSize()) {
        // The row a caller's NewRow began.
        m_rows.SetAtGrow(m_row, fresh);
    } else if (m_rows[m_row].GetSize() < GetCellCount()) {
        m_rows[m_row].Add(text ? text : L"");
    } else {
        NewRow();
        m_rows.SetAtGrow(m_row, fresh);
    }
    return NextColumn();
}

int List::NewRow()
{
    // The guard makes repeated calls harmless: without it each would skip a row index and leave an
    // empty row behind.
    if (m_column > 0) {
        ++m_row;
        m_column = 0;
    }
    return 1;
}

int List::OpenBlock(const wchar_t* name)
{
    // Selecting comes first so that an unknown name leaves the rows untouched. Field texts and
    // character size survive a successful call too.
    if (!Select(name))
        return 0;
    m_rows.RemoveAll();
    m_row = 0;
    m_column = 0;
    return 1;
}

int List::AppendToCell(const wchar_t* text)
{
    // After NewRow the column is 0, so the text opens the new row instead of growing the last cell
    // of the previous one.
    if (m_column == 0 || m_row >= m_rows.GetSize() || m_rows[m_row].GetSize() == 0)
        return AddItem(text);
    LStrAry& row = m_rows[m_row];
    row[row.GetSize() - 1] += (text ? text : L"");
    return 1;
}

int List::NextColumn()
{
    ++m_column;
    return 1;
}

int List::SetTableMode(int mode)
{
    m_tableMode = mode;
    return 1;
}

// ---- definitions -----------------------------------------------------------------

int List::Select(const wchar_t* name)
{
    const CString wanted(name ? name : L"");
    const CArray<LInf>& table = TheListDefinitions().table;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (table[i].name != wanted)
            continue;
        m_def = i;
        // Table mode is only switched on here; a form definition selected later keeps it until
        // Clear or SetTableMode.
        if (table[i].IsTable())
            SetTableMode(1);
        return 1;
    }
    return 0;
}

// Files are remembered by the name as given, not by the path found. A missing file is not
// remembered, so a later call searches, and logs, again.
int List::ParseDefinition(const wchar_t* fileName)
{
    const CString name(fileName ? fileName : L"");
    ListDefinitions& defs = TheListDefinitions();
    for (const CString& read : defs.readFiles)
        if (read == name)
            return 1;
    const CString path = DefinitionFile(name);
    CFileStatus status;
    // DefinitionFile returns the given name even when nothing was found, hence this second test.
    if (!CFile::GetStatus(path, status))
        return 0;
    CStringArray lines;
    LoadLinesFileCS(path, lines);
    ParseListDefinitions(lines, defs.table);
    defs.readFiles.Add(name);
    return 1;
}

namespace {

bool Exists(const CString& path)
{
    // Network paths (\\server\share) are tested for mere existence, mode 0, without asking for a
    // file status.
    if (path.Left(2) == L"\\\\")
        return _waccess(path, 0) == 0;
    CFileStatus status;
    return CFile::GetStatus(path, status) != FALSE;
}

// The program's "List" folder, the one beside its folder, else the
// product's list folder.
CString ListFolder()
{
    const std::wstring program = GetFolder(GetModulePathW());
    const std::wstring above = GetFolder(program);
    if (IsFolderW(program + L"\\List"))
        return CString(program + L"\\List\\");
    if (IsFolderW(above + L"\\List"))
        return CString(above + L"\\List\\");
    return GetKAVO_List();
}

// The two general messages are written once per run, before the first missing name. Each failed
// search counts, even for a repeated name; the first gets the key "List_No.0001_10".
void LogMissingDefinition(const CString& name)
{
    ListDefinitions& defs = TheListDefinitions();
    if (defs.missingFiles == 0) {
        Log_WriteString(L"List__1", L"システムファイルの設定が異常です");
        Log_WriteString(L"List__2", L"再インストールが必要かもしれません");
    }
    ++defs.missingFiles;
    CString key;
    key.Format(L"List_No.%04d_%02d", defs.missingFiles, 10);
    Log_WriteString(key, name);
    Log_WriteInt(L"List__Last", defs.missingFiles);
}

} // namespace

CString List::DefinitionFile(const wchar_t* name)
{
    const CString given(name ? name : L"");
    const CString base = given.Left(1) == L"\\" ? given.Mid(1) : L".\\" + given;
    CString file = L"????????.???";
    if (base.FindOneOf(L"\\/") >= 0)
        file = GetFileNameCS(base);
    // The first hit wins. For "Sub\A.lst" the first three places are tried with "A.lst" alone, so
    // a copy in the current folder hides the one in Sub.
    const CString candidates[] = {L".\\" + file, L"..\\" + file, ListFolder() + file, base, file, given};
    for (const CString& candidate : candidates)
        if (Exists(candidate))
            return candidate;
    LogMissingDefinition(given);
    return given;
}

// ---- counts and page metrics -----------------------------------------------------

int List::GetTitleCount() const { return Def() ? Def()->GetTitleCount() : 0; }
int List::GetFieldCount() const { return Def() ? Def()->GetFieldCount() : 0; }
int List::GetCellCount() const { return Def() ? Def()->GetCellCount() : 0; }

// Without cells the stored rows count as none, which also makes the page count 0.
int List::GetRowCount() const
{
    return GetCellCount() > 0 ? static_cast<int>(m_rows.GetSize()) : 0;
}

int List::GetHeaderLines() const
{
    const LInf* def = Def();
    if (!def)
        return 0;
    return def->y0 < 0 ? 3 : def->y0;
}

// A table page of 60 lines with 3 header lines holds 57 rows; a form page with 2 records across
// and 5 down holds 10. The result can be 0 or negative, which GetPageCount turns into no pages.
int List::GetRowsPerPage() const
{
    const LInf* def = Def();
    if (!def)
        return 0;
    if (m_tableMode)
        return static_cast<int>(int64_t(GetPageHeight()) - GetHeaderLines());
    return static_cast<int>(int64_t(def->across) * def->down);
}

int List::GetPageCount() const
{
    const int perPage = GetRowsPerPage();
    if (perPage < 1)
        return 0;
    // Rounds up: 21 rows at 10 per page give (21 + 9) / 10 = 3 pages. The 64-bit sum cannot
    // overflow.
    return static_cast<int>((int64_t(GetRowCount()) + perPage - 1) / perPage);
}

namespace {

// The size when above 0, else the other when above 0, else the fallback.
int SizeOr(int size, int other, int fallback)
{
    return size > 0 ? size : other > 0 ? other : fallback;
}

// A page height without the header lines; the fallback below 1.
int BodyLines(int height, int headerLines)
{
    const int64_t h = int64_t(height) - headerLines;
    return h < 1 ? 60 : static_cast<int>(h);
}

} // namespace

// Always above 0 while a definition is current, as is GetPageHeight; SetRect divides by both.
int List::GetPageWidth() const
{
    const LInf* def = Def();
    return def ? SizeOr(def->pageWidth, def->defWidth, 130) : 0;
}

int List::GetPageHeight() const
{
    const LInf* def = Def();
    return def ? SizeOr(def->pageHeight, def->defHeight, 60) : 0;
}

int List::GetDefWidth() const
{
    const LInf* def = Def();
    return def ? SizeOr(def->defWidth, 0, 130) : 0;
}

int List::GetWidth() const
{
    const LInf* def = Def();
    return def ? SizeOr(def->pageWidth, 0, 130) : 0;
}

int List::GetDefHeight() const
{
    const LInf* def = Def();
    return def ? BodyLines(def->defHeight, GetHeaderLines()) : 0;
}

int List::GetHeight() const
{
    const LInf* def = Def();
    return def ? BodyLines(def->pageHeight, GetHeaderLines()) : 0;
}

int List::SetWidth(int width)
{
    if (!Def() || width < 0)
        return 0;
    TheListDefinitions().table[m_def].pageWidth = width;
    return 1;
}

int List::SetHeight(int height)
{
    if (!Def() || height < 0)
        return 0;
    // Header lines are added because GetHeight takes them off again: with 3 of them, 57 is stored
    // as 60 and read back as 57.
    TheListDefinitions().table[m_def].pageHeight = static_cast<int>(int64_t(height) + GetHeaderLines());
    return 1;
}

// ---- character cells -------------------------------------------------------------

int List::GetCharSize(int& width, int& height) const
{
    // SetCharHeight stores its value uncapped, so the limit is applied on reading.
    height = std::min(m_charHeight, 16384);
    width = m_charWidth == 0 ? height / 2 : m_charWidth;
    return 1;
}

int List::SetCharHeight(int height)
{
    m_charHeight = height;
    m_charWidth = 0;
    return 1;
}

int List::SetCharSize(int width, int height)
{
    m_charHeight = std::min(height, 16384);
    m_charWidth = width == 0 ? m_charHeight / 2 : width;
    return 1;
}

int List::SetCharPoints(CDC* dc, int points)
{
    if (!dc)
        return 0;
    int dpi = 0;
    if (dc->m_hAttribDC)
        dpi = CDC::FromHandle(dc->m_hAttribDC)->GetDeviceCaps(LOGPIXELSY);
    else
        dpi = static_cast<int>(GetDpiForWindow(nullptr));
    // A point is 1/72 inch: 12 points at 96 dpi give 16 pixels, 10 points give 13 after
    // truncation.
    return SetCharHeight(static_cast<int>(double(dpi) * points / 72));
}

// Without a current definition the first in the table is taken, leaving table mode as it was. A
// 1024 x 768 rectangle on a 130 x 60 page gives cells of 7 x 12. The rectangle is stored even when
// the result is 0.
int List::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (!Def()) {
        if (TheListDefinitions().table.GetSize() == 0)
            return 0;
        m_def = 0;
    }
    return SetCharSize((rect.right - rect.left) / GetPageWidth(), (rect.bottom - rect.top) / GetPageHeight());
}

// ---- column settings -------------------------------------------------------------

int List::ResetColumnWidths()
{
    const LInf* def = Def();
    if (!def)
        return 0;
    Profile app(L"");
    for (const LDsp& cell : def->cells)
        app.WriteInt(SettingsSection(), cell.caption, cell.on ? cell.width : 0);
    return 1;
}

int List::ResetColumnOrder(const wchar_t* name)
{
    return Profile(L"").WriteString(CString(L"List\\") + (name ? name : L""), L"Order", L"");
}

int List::ResetCurrentColumnOrder()
{
    const LInf* def = Def();
    return def ? ResetColumnOrder(def->name) : 0;
}

// The identity is filled in first, so it stands whenever no usable order is stored. With three
// cells, a stored 2 0 1 replaces it, while an order of two numbers no longer fits the definition
// and is reset.
int List::GetColumnOrder(CDWordArray& order)
{
    const int cells = GetCellCount();
    order.RemoveAll();
    for (int i = 0; i < cells; ++i)
        order.Add(DWORD(i));
    const CString stored = Profile(L"").GetString(SettingsSection(), L"Order", L"");
    if (stored.IsEmpty())
        return 1;
    CStringArray pieces;
    SplitCS(stored, pieces, L" \r\n");
    if (pieces.GetSize() == cells) {
        for (int i = 0; i < cells; ++i)
            order[i] = DWORD(WinWtoi(pieces[i]));
    } else {
        ResetCurrentColumnOrder();
    }
    return 1;
}
