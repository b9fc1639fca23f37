// The process's one set of the five master tables: lazy reading on file
// change, name lookups by code, and the list output of a table for a
// list-view control with the rows the user selected there.
#pragma once

#include <vector>

#include "draw2d/List.h"
#include "productdata/Masters.h"

class CListCtrl;

class Master_S {
public:
    Master_S() = default;
    virtual ~Master_S() = default;
    Master_S(const Master_S&) = delete;
    Master_S& operator=(const Master_S&) = delete;

    // The table of the letter ('A', 'C', 'G', 'M', 'U'; null for others)
    // becomes current; the selected numbers are emptied.
    virtual Masters* SelectKind(wchar_t kind);
    virtual Masters* GetCurrent() const { return m_current; }
    virtual wchar_t GetCurrentKind() const { return m_kind; }
    // The table (read when changed) laid out in the list; 0 for an unknown
    // letter.
    virtual int FillListForKind(wchar_t kind);
    virtual int ShowInListControl(wchar_t kind, CListCtrl* view);
    // The control's column widths, then its order, into the layout's
    // settings; the second result.
    virtual int SaveColumnLayout(CListCtrl* view);
    // The numbers of the selected items; the first, or -1.
    virtual int GetSelection(CListCtrl* view);
    // Removes the selected rows of the current table, last first. 0 without
    // a selection or a table.
    virtual int RemoveSelected();
    // The row of the number assigned to the target; 0 without it.
    virtual int CopyRow(int number, Master& target);
    virtual MastersU& GetMastersU();
    virtual MastersA& GetMastersA();
    virtual MastersC& GetMastersC();
    virtual MastersM& GetMastersM();
    virtual MastersG& GetMastersG();
    // Lookups in the tables as they are (nothing read first).
    virtual CString LookupUnitName(const CString& code) const { return m_units.Lookup(code); }
    virtual CString LookupClassName(const CString& code) const { return m_classes.Lookup(code); }
    virtual CString LookupTypeName(const CString& code) const { return m_types.Lookup(code); }
    virtual CString LookupMaterialName(const CString& code) const { return m_materials.Lookup(code); }

    List& GetList() { return m_list; }
    const std::vector<int32_t>& GetSelectedNumbers() const { return m_selected; }
    // Tests: sets the selected numbers.
    void SetSelectedNumbers(const std::vector<int32_t>& numbers) { m_selected = numbers; }

private:
    void LayOut(const std::vector<std::vector<CString>>& table);

    List m_list;
    MastersU m_units;
    MastersA m_classes;
    MastersC m_types;
    MastersM m_materials;
    MastersG m_goods;
    Masters* m_current = nullptr;
    wchar_t m_kind = 0;
    std::vector<int32_t> m_selected;
};

Master_S& GetMaster_S();

// The list layout name of header fields: "SA_Ary", the first five fields
// after "\", later ones after "_" but those at multiples of 5 after "\";
// stops before a field that would pass 300 characters.
CString MasterLayoutName(const std::vector<CString>& header);
