// Window messages, menus and the command-update record. A CMenu keeps its
// items (id, flags, text, submenu) and, while an application object exists,
// a toolkit menu whose actions show them. Menu resources are tables the
// program registers by id; a tracked popup asks the owner window's update
// handler for each item's state first and sends the chosen command to it. CCmdUI is the one update record of
// the layer: it names one command of a menu (or of none) and applies what
// an update handler sets to that item's action.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class QMenu;
class QAction;

constexpr UINT WM_COMMAND = 0x0111;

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
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
// Internal to the layer: a radio mark (MFT_RADIOCHECK).
constexpr UINT MFT_RADIOCHECK = 0x200;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CCmdUI;
class CWnd;

// One item of a menu resource: a command (id and text), a separator (id 0,
// no text, no items) or a submenu (text and items).
struct MenuTemplateItem {
    UINT id = 0;
    std::wstring text;
    std::vector<MenuTemplateItem> items;
};
// Enters (replaces) the menu resource of the id; its top items are the
// submenus of the menu bar.
void RegisterMenuResource(UINT id, std::vector<MenuTemplateItem> bar);
bool HasMenuResource(UINT id);

class CMenu;
// Tests: chooses in each tracked popup instead of the user (empty: none).
// Gets the menu with its item states set and the screen point; returns the
// command chosen, 0 for none.
void SetPopupMenuResponder(std::function<UINT(const CMenu& menu, POINT at)> responder);
// The window's menu-state handler (empty: none): called with each item's
// update record before a popup it owns opens; true when it knew the id.
BOOL SetCommandUIHandler(HWND hwnd, std::function<BOOL(CCmdUI& ui)> handler);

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
    // The menu bar of the resource (FALSE when unknown or when this menu
    // exists already).
    BOOL LoadMenu(UINT id);
    // Appends a submenu, which this menu owns from now on.
    BOOL AppendPopup(std::unique_ptr<CMenu> sub, const wchar_t* text);
    // The submenu at the position, null when the item there has none.
    CMenu* GetSubMenu(int pos) const;
    // The item shown as default (bold); FALSE when missing.
    BOOL SetDefaultItem(UINT id, BOOL byPos = FALSE);
    // The default item's id, 0xFFFFFFFF when none.
    UINT GetDefaultItem() const { return m_default; }
    // The item at the position: its id (0 for separators and submenus),
    // flags and text.
    UINT GetMenuItemID(int pos) const;
    CString GetItemText(int pos) const;
    // Shows the menu at the screen point for the owner: each item's state
    // from the owner's update handler first; the chosen command is posted to
    // the owner as WM_COMMAND, or returned with TPM_RETURNCMD. Nonzero when
    // the menu was shown (TPM_RETURNCMD: the command, 0 for none).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    // Item changes by command id (submenus searched); FALSE when missing.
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
        std::unique_ptr<CMenu> sub;
    };
    void Build(const std::vector<MenuTemplateItem>& items);
    void UpdateItems(const std::function<BOOL(CCmdUI&)>& handler);
    Item* Find(UINT id);
    const Item* Find(UINT id) const;

    bool m_created = false;
    UINT m_default = 0xFFFFFFFF;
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
