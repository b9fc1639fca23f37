// Controls over the toolkit's widgets: the tree view (CTreeCtrl), the combo
// box (CComboBox) and the list box (CListBox). Each is made with Create as a
// child of a window; without a window every member answers as on a failed
// message (0, FALSE, nullptr, empty).
#pragma once

#include "platform/Wnd.h"

using HTREEITEM = struct _TREEITEM*;

// Pseudo items of the tree view.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));

constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_EXPANDED = 0x20;
constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_CARET = 0x9;
constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;

struct TVITEMW {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    LPARAM lParam = 0;
};

class CTreeCtrl : public CWnd {
public:
    const char* GetClassName() const override { return "CTreeCtrl"; }
    // A tree view at rect in the parent's client coordinates.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Inserts below parent (TVI_ROOT: top level) after insertAfter (TVI_LAST,
    // TVI_FIRST or a sibling); the text when mask has TVIF_TEXT, the data
    // when it has TVIF_PARAM. The new item, nullptr on failure.
    HTREEITEM InsertItem(UINT mask, const wchar_t* text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM param, HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    // The item and its subtree; TVI_ROOT deletes every item.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    // Makes the item the caret (current and selected) item; nullptr clears.
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    BOOL Expand(HTREEITEM item, UINT code);
    // The fields of item->hItem that item->mask asks for (TVIF_TEXT into
    // pszText, cut to cchTextMax - 1; TVIF_PARAM; TVIF_STATE).
    BOOL GetItem(TVITEMW* item) const;
    DWORD_PTR GetItemData(HTREEITEM item) const;
    CString GetItemText(HTREEITEM item) const;
    UINT GetItemState(HTREEITEM item, UINT stateMask) const;
    UINT GetCount() const;
};

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CComboBox : public CWnd {
public:
    const char* GetClassName() const override { return "CComboBox"; }
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void ResetContent();
    // The new item's index, CB_ERR without a window.
    int AddString(const wchar_t* text);
    int GetCount() const;
    void GetLBText(int index, CString& text) const;
    // The width of the drop-down list (at least the control's width).
    int SetDroppedWidth(UINT width);
    int GetDroppedWidth() const;
    void SetHorizontalExtent(UINT extent);
    UINT GetHorizontalExtent() const;

private:
    UINT m_extent = 0;
};

class CListBox : public CWnd {
public:
    const char* GetClassName() const override { return "CListBox"; }
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void ResetContent();
    int AddString(const wchar_t* text);
    int GetCount() const;
    void GetText(int index, CString& text) const;
    // The scrollable width of the list.
    void SetHorizontalExtent(UINT extent);
    UINT GetHorizontalExtent() const;

private:
    UINT m_extent = 0;
};

// A static text (QLabel): its window text is the label's text.
class CStatic : public CWnd {
public:
    const char* GetClassName() const override { return "CStatic"; }
    virtual BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetWindowText(const wchar_t* text) override;
    CString GetWindowText() const override;
};

constexpr int LVCFMT_LEFT = 0x0;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;

struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
};

class CListCtrl;

// The column header of a report-view list.
class CHeaderCtrl {
public:
    explicit CHeaderCtrl(const CListCtrl* list) : m_list(list) {}
    // The number of columns, 0 without a window.
    int GetItemCount() const;

private:
    const CListCtrl* m_list;
};

// A report-view list control (QTreeWidget with movable header sections):
// columns with their alignment and widths, items with subitems. The column
// order is the header's visual order, a column's width its section size.
class CListCtrl : public CWnd {
public:
    CListCtrl() : m_header(this) {}
    const char* GetClassName() const override { return "CListCtrl"; }
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Inserts before column col (appended past the end); width -1 leaves
    // the default. The new column's index, -1 without a window.
    int InsertColumn(int col, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col);
    // LVCF_FMT, LVCF_WIDTH, LVCF_TEXT (cut to cchTextMax - 1).
    BOOL GetColumn(int col, LVCOLUMNW* column) const;
    BOOL SetColumnWidth(int col, int cx);
    int GetColumnWidth(int col) const;
    CHeaderCtrl* GetHeaderCtrl() { return &m_header; }
    // order[i] is the column shown at position i; FALSE unless count is the
    // number of columns and order a permutation of them.
    BOOL SetColumnOrderArray(int count, const int* order);
    BOOL GetColumnOrderArray(int* order, int count = -1) const;

    // A hint of the coming number of items; TRUE.
    BOOL SetItemCount(int count);
    // Inserts an item with the text in column 0 before index (appended past
    // the end); its index, -1 without a window.
    int InsertItem(int index, const wchar_t* text);
    BOOL SetItemText(int item, int subItem, const wchar_t* text);
    CString GetItemText(int item, int subItem) const;
    int GetItemCount() const;
    BOOL DeleteAllItems();
    // LVIS_SELECTED of the item within the mask; 0 out of range.
    UINT GetItemState(int item, UINT mask) const;
    // Selects or deselects the item by LVIS_SELECTED of state within mask.
    BOOL SetItemState(int item, UINT state, UINT mask);

private:
    CHeaderCtrl m_header;
};
