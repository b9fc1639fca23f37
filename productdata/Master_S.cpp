/*
 * Makes one of five tables current and carries it to a list control: the letter picks the table,
 * its rows become text cells, and the cells define the list's columns and then fill it. The
 * selected numbers are shared state. GetSelection stores them, RemoveSelected uses them up and a
 * change of kind empties them, so the selection has to be taken after the table is shown and
 * before rows are removed.
 */
#include "productdata/Master_S.h"

#include <algorithm>

#include "platform/Controls.h"
#include "system/StrTools.h"

Master_S& GetMaster_S()
{
    static Master_S set;
    return set;
}

CString MasterLayoutName(const std::vector<CString>& header)
{
    CString name = L"SA_Ary";
    for (size_t i = 0; i < header.size(); ++i) {
        // Headers a to g give SA_Ary\a\b\c\d\e\f_g, as index 5 is a multiple of 5 and index 6 is
        // not.
        const CString piece = (i < 5 || i % 5 == 0 ? L"\\" : L"_") + header[i];
        if (name.GetLength() + piece.GetLength() > 300)
            break;
        name += piece;
    }
    return name;
}

Masters* Master_S::SelectKind(wchar_t kind)
{
    switch (kind) {
    case L'A': m_current = &m_classes; break;
    case L'C': m_current = &m_types; break;
    case L'G': m_current = &m_goods; break;
    case L'M': m_current = &m_materials; break;
    case L'U': m_current = &m_units; break;
    default: m_current = nullptr; break;
    }
    m_kind = kind;
    m_selected.clear();
    return m_current;
}

int Master_S::FillListForKind(wchar_t kind)
{
    m_list.Clear();
    Masters* table = SelectKind(kind);
    if (!table)
        return 0;
    m_selected.clear();
    table->ReadIfNeeded();
    std::vector<std::vector<CString>> cells;
    table->ToTable(cells);
    LayOut(cells);
    return 1;
}

void Master_S::LayOut(const std::vector<std::vector<CString>>& table)
{
    m_list.Clear();
    const std::vector<CString> header = table.empty() ? std::vector<CString>() : table[0];
    const CString name = MasterLayoutName(header);
    if (!table.empty()) {
        size_t columns = 0;
        for (const auto& entry : table)
            columns = std::max(columns, entry.size());
        CArray<int> widths, numeric;
        CStringArray captions;
        for (size_t c = 0; c < columns; ++c) {
            // A column stays numeric until one of its cells fails the test, so a table with a
            // header alone gives numeric columns of width 0.
            int width = 0, isNumeric = 1;
            for (size_t r = 1; r < table.size(); ++r) {
                if (c >= table[r].size())
                    continue;
                width = std::max(width, TextDisplayWidthSz(table[r][c]));
                isNumeric = isNumeric && IsNumeric(table[r][c].Std());
            }
            widths.Add(width);
            numeric.Add(isNumeric);
            captions.Add(c < header.size() ? header[c] : CString());
        }
        DefineTableList(name, captions, widths, numeric);
    }
    m_list.Select(name);
    // The cells go in as one run with no mark between rows, which is why ToTable pads short rows
    // to the header's length.
    for (size_t r = 1; r < table.size(); ++r)
        for (const CString& cell : table[r])
            m_list.AddItem(cell);
}

int Master_S::ShowInListControl(wchar_t kind, CListCtrl* view)
{
    FillListForKind(kind);
    return m_list.FillListView(view);
}

int Master_S::SaveColumnLayout(CListCtrl* view)
{
    m_list.SaveColumnWidths(view);
    return m_list.SaveColumnOrder(view);
}

int Master_S::GetSelection(CListCtrl* view)
{
    m_selected.clear();
    const int count = view ? view->GetItemCount() : 0;
    for (int i = 0; i < count; ++i)
        if (view->GetItemState(i, LVIS_SELECTED) == LVIS_SELECTED)
            m_selected.push_back(i);
    return m_selected.empty() ? -1 : m_selected.front();
}

int Master_S::RemoveSelected()
{
    if (m_selected.empty() || !m_current)
        return 0;
    // Removing a row shifts the numbers after it. With 2 and 5 selected, 5 goes first and 2 still
    // names the same row; this relies on the ascending order in which GetSelection stores them.
    for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it)
        m_current->RemoveRow(*it);
    m_selected.clear();
    return 1;
}

int Master_S::CopyRow(int number, Master& target)
{
    Master* row = m_current ? m_current->GetRowByNumber(number) : nullptr;
    if (!row)
        return 0;
    target.AssignFrom(*row);
    return 1;
}

// These getters reread a changed file; the Lookup methods do not, so call the getter first when
// current names matter.
MastersU& Master_S::GetMastersU() { m_units.ReadIfNeeded(); return m_units; }
MastersA& Master_S::GetMastersA() { m_classes.ReadIfNeeded(); return m_classes; }
MastersC& Master_S::GetMastersC() { m_types.ReadIfNeeded(); return m_types; }
MastersM& Master_S::GetMastersM() { m_materials.ReadIfNeeded(); return m_materials; }
MastersG& Master_S::GetMastersG() { m_goods.ReadIfNeeded(); return m_goods; }
