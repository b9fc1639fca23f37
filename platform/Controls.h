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
