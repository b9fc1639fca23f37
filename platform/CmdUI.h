// Window messages, menus and the command-update record. A CMenu keeps its
// items (id, flags, text) and, while an application object exists, a
// toolkit menu whose actions show them. CCmdUI is the one update record of
// the layer: it names one command of a menu (or of none) and applies what
// an update handler sets to that item's action.
#pragma once

#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class QMenu;
class QAction;

constexpr UINT WM_COMMAND = 0x0111;

// Command ids of the Edit menu's Undo and Redo items.
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_EDIT_REDO = 0xE12C;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    // The cursor in screen coordinates when the message was posted.
    POINT pt;
};
using LPMSG = MSG*;

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_SEPARATOR = 0x800;
// Internal to the layer: a radio mark (MFT_RADIOCHECK).
constexpr UINT MFT_RADIOCHECK = 0x200;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // An empty pop-up menu; FALSE when one exists already.
    BOOL CreatePopupMenu();
    // Appends an item; MF_OWNERDRAW items keep their text as data. FALSE
    // before CreatePopupMenu.
    BOOL AppendMenu(UINT flags, UINT_PTR id, const wchar_t* text = nullptr);
    // The flags of the item with the command id (MF_BYCOMMAND only):
    // MF_GRAYED, MF_CHECKED, MF_OWNERDRAW, MF_SEPARATOR; 0xFFFFFFFF when
    // no item has the id.
    UINT GetMenuState(UINT id, UINT flags) const;
    // The item's text, empty when missing.
    CString GetMenuString(UINT id) const;
    UINT GetMenuItemCount() const { return UINT(m_items.size()); }
    // Item changes by command id; FALSE when missing.
    BOOL EnableItem(UINT id, BOOL enable);
    BOOL CheckItem(UINT id, int check, bool radio);
    BOOL SetItemText(UINT id, const wchar_t* text);
    // The toolkit's menu, null without an application object.
    QMenu* GetQMenu() const { return m_menu.get(); }

private:
    struct Item {
        UINT id;
        UINT flags;
        CString text;
        QAction* action;
    };
    Item* Find(UINT id);
    const Item* Find(UINT id) const;

    bool m_created = false;
    std::vector<Item> m_items;
    std::unique_ptr<QMenu> m_menu;
};

// The update record of one command.
class CCmdUI {
public:
    CCmdUI() = default;
    CCmdUI(UINT id, CMenu* menu) : m_nID(id), m_pMenu(menu) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (shown checked).
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const wchar_t* text);

    // What the handler set (tests and callers without a menu read these).
    BOOL IsEnabled() const { return m_enabled; }
    int GetCheck() const { return m_check; }
    bool IsRadio() const { return m_radio; }
    const CString& GetText() const { return m_text; }

    UINT m_nID = 0;
    CMenu* m_pMenu = nullptr;

private:
    BOOL m_enabled = TRUE;
    int m_check = 0;
    bool m_radio = false;
    CString m_text;
};
