/*
 * Keeps each menu as a list of items and, when there is a GUI application, also as a QMenu whose
 * actions mirror that list. LoadMenu copies a registered template and builds the menu tree from
 * it. TrackPopupMenu first lets the owner's handler set the state of each command through a
 * CCmdUI, then obtains the choice. The CCmdUI setters come back to the menu by command id,
 * changing the stored item first and its action second.
 */
#include "platform/CmdUI.h"

#include <QAction>
#include <QMenu>

#include <map>
#include <mutex>

#include "platform/Messages.h"
#include "platform/QtWnd.h"

namespace {

// Guards the MenuResources table only.
std::mutex g_menuMutex;

std::map<UINT, std::vector<MenuTemplateItem>>& MenuResources()
{
    // Allocated once and not deleted, so the table stays usable while static objects are destroyed
    // at exit.
    static auto* table = new std::map<UINT, std::vector<MenuTemplateItem>>;
    return *table;
}

std::function<UINT(const CMenu&, POINT)>& PopupResponder()
{
    static auto* responder = new std::function<UINT(const CMenu&, POINT)>;
    return *responder;
}

std::map<HWND, std::function<BOOL(CCmdUI&)>>& CommandUIHandlers()
{
    static auto* handlers = new std::map<HWND, std::function<BOOL(CCmdUI&)>>;
    return *handlers;
}

// The text an action shows: the record separators around an accelerator
// letter are kept in the item's text but not shown.
QString ShownText(const wchar_t* text)
{
    std::wstring shown = text ? text : L"";
    // "File(\x1EF\x1F)" is shown as "File(F)".
    std::erase_if(shown, [](wchar_t c) { return c == L'\x1E' || c == L'\x1F'; });
    return ToQ(shown);
}

} // namespace

void RegisterMenuResource(UINT id, std::vector<MenuTemplateItem> bar)
{
    std::lock_guard lock(g_menuMutex);
    MenuResources()[id] = std::move(bar);
}

bool HasMenuResource(UINT id)
{
    std::lock_guard lock(g_menuMutex);
    return MenuResources().count(id) != 0;
}

void SetPopupMenuResponder(std::function<UINT(const CMenu& menu, POINT at)> responder)
{
    PopupResponder() = std::move(responder);
}

BOOL SetCommandUIHandler(HWND hwnd, std::function<BOOL(CCmdUI& ui)> handler)
{
    // A handle without a widget is refused, even when an empty handler asks for removal.
    if (!WidgetFromHandle(hwnd))
        return FALSE;
    if (handler)
        CommandUIHandlers()[hwnd] = std::move(handler);
    else
        CommandUIHandlers().erase(hwnd);
    return TRUE;
}

CMenu::CMenu() = default;
// Defined here because unique_ptr needs the complete QMenu to delete it. Members are destroyed in
// reverse order, so this menu's QMenu goes before the submenus held in m_items.
CMenu::~CMenu() = default;

BOOL CMenu::CreatePopupMenu()
{
    if (m_created)
        return FALSE;
    m_created = true;
    if (HasGuiApp())
        m_menu = std::make_unique<QMenu>();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const wchar_t* text)
{
    if (!m_created)
        return FALSE;
    QAction* action = nullptr;
    if (m_menu) {
        action = flags & MF_SEPARATOR ? m_menu->addSeparator() : m_menu->addAction(ShownText(text));
        // TrackPopupMenu reads the command back from this data.
        action->setData(QVariant::fromValue<qulonglong>(id));
        // The action must be checkable before a check mark can be set on it.
        action->setCheckable(true);
        action->setChecked(flags & MF_CHECKED);
        action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    }
    m_items.push_back({UINT(id), flags, CString(text ? text : L""), action, nullptr});
    return TRUE;
}

BOOL CMenu::AppendPopup(std::unique_ptr<CMenu> sub, const wchar_t* text)
{
    if (!m_created || !sub)
        return FALSE;
    QAction* action = nullptr;
    if (m_menu && sub->m_menu) {
        sub->m_menu->setTitle(ShownText(text));
        // addMenu takes no ownership: the QMenu still belongs to sub, which the new item keeps
        // alive.
        action = m_menu->addMenu(sub->m_menu.get());
    }
    m_items.push_back({0, MF_POPUP, CString(text ? text : L""), action, std::move(sub)});
    return TRUE;
}

void CMenu::Build(const std::vector<MenuTemplateItem>& items)
{
    for (const MenuTemplateItem& item : items) {
        // Child items decide first: an entry that has them becomes a submenu and its own id is
        // dropped.
        if (!item.items.empty()) {
            auto sub = std::make_unique<CMenu>();
            sub->CreatePopupMenu();
            sub->Build(item.items);
            AppendPopup(std::move(sub), item.text.c_str());
        } else if (item.id == 0 && item.text.empty()) {
            AppendMenu(MF_SEPARATOR, 0);
        } else {
            AppendMenu(MF_STRING, item.id, item.text.c_str());
        }
    }
}

BOOL CMenu::LoadMenu(UINT id)
{
    std::vector<MenuTemplateItem> bar;
    {
        // The lock covers only the lookup and the copy, so building works on a private table that
        // a new registration cannot change.
        std::lock_guard lock(g_menuMutex);
        const auto it = MenuResources().find(id);
        if (it == MenuResources().end())
            return FALSE;
        bar = it->second;
    }
    if (!CreatePopupMenu())
        return FALSE;
    Build(bar);
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    return pos >= 0 && pos < int(m_items.size()) ? m_items[size_t(pos)].sub.get() : nullptr;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    if (pos < 0 || pos >= int(m_items.size()))
        return 0xFFFFFFFF;
    const Item& item = m_items[size_t(pos)];
    // Submenus give the same value as a position out of range; a separator gives the id it was
    // appended with, 0 when it came from a template.
    return item.sub ? 0xFFFFFFFF : item.id;
}

CString CMenu::GetItemText(int pos) const
{
    return pos >= 0 && pos < int(m_items.size()) ? m_items[size_t(pos)].text : CString();
}

BOOL CMenu::SetDefaultItem(UINT id, BOOL byPos)
{
    // By position, id is an index into this menu alone; by command, submenus are searched too.
    Item* item = byPos ? (id < m_items.size() ? &m_items[id] : nullptr) : Find(id);
    if (!item)
        return FALSE;
    m_default = item->id;
    if (m_menu && item->action)
        m_menu->setDefaultAction(item->action);
    return TRUE;
}

void CMenu::UpdateItems(const std::function<BOOL(CCmdUI&)>& handler)
{
    for (Item& item : m_items) {
        if (item.sub) {
            item.sub->UpdateItems(handler);
        } else if (!(item.flags & MF_SEPARATOR)) {
            // The record names the menu that directly holds the item, so the handler's changes
            // start their search there. If an id occurs twice in that menu, both records change
            // the first match.
            CCmdUI ui(item.id, this);
            handler(ui);
        }
    }
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    if (!m_created)
        return FALSE;
    const HWND hwnd = owner ? owner->m_hWnd : nullptr;
    if (const auto it = CommandUIHandlers().find(hwnd); hwnd && it != CommandUIHandlers().end()) {
        // A copy, so the handler may replace or remove its own registration while it runs.
        const auto handler = it->second;
        UpdateItems(handler);
    }
    UINT chosen = 0;
    if (const auto& responder = PopupResponder()) {
        chosen = responder(*this, POINT{x, y});
    } else if (m_menu) {
        // exec blocks until the menu closes and gives null when it is dismissed, which leaves
        // chosen at 0.
        if (const QAction* action = m_menu->exec(QPoint(x, y)))
            chosen = UINT(action->data().toULongLong());
    } else {
        return FALSE;
    }
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    // A dismissed menu posts nothing but still counts as shown.
    if (chosen && hwnd)
        PostMessage(hwnd, WM_COMMAND, chosen, 0);
    return TRUE;
}

// Searches depth first in item order and returns the first match; submenu entries themselves never
// match. The pointer is good only until items are appended to the menu that holds it.
CMenu::Item* CMenu::Find(UINT id)
{
    for (Item& item : m_items) {
        if (item.sub) {
            if (Item* found = item.sub->Find(id))
                return found;
        } else if (item.id == id && !(item.flags & MF_SEPARATOR)) {
            return &item;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::Find(UINT id) const
{
    return const_cast<CMenu*>(this)->Find(id);
}

UINT CMenu::GetMenuState(UINT id, UINT) const
{
    const Item* item = Find(id);
    // The value for a missing item has every bit set, so compare with 0xFFFFFFFF before testing
    // single flags.
    return item ? item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_OWNERDRAW | MFT_RADIOCHECK) : 0xFFFFFFFF;
}

CString CMenu::GetMenuString(UINT id) const
{
    const Item* item = Find(id);
    return item ? item->text : CString();
}

BOOL CMenu::EnableItem(UINT id, BOOL enable)
{
    Item* item = Find(id);
    if (!item)
        return FALSE;
    // Enabling clears both flags, so 0xB (checked, disabled, grayed) becomes 0x8; disabling sets
    // MF_GRAYED alone.
    item->flags = enable ? item->flags & ~(MF_GRAYED | MF_DISABLED) : item->flags | MF_GRAYED;
    if (item->action)
        item->action->setEnabled(enable);
    return TRUE;
}

BOOL CMenu::CheckItem(UINT id, int check, bool radio)
{
    Item* item = Find(id);
    if (!item)
        return FALSE;
    // Any nonzero check is stored as MF_CHECKED, so the indeterminate value 2 survives only in
    // CCmdUI.
    item->flags = check ? item->flags | MF_CHECKED : item->flags & ~MF_CHECKED;
    item->flags = radio ? item->flags | MFT_RADIOCHECK : item->flags & ~MFT_RADIOCHECK;
    if (item->action)
        item->action->setChecked(check != 0);
    return TRUE;
}

BOOL CMenu::SetItemText(UINT id, const wchar_t* text)
{
    Item* item = Find(id);
    if (!item)
        return FALSE;
    item->text = text ? text : L"";
    // The item keeps the separators; only the action gets the stripped text.
    if (item->action)
        item->action->setText(ShownText(item->text.GetString()));
    return TRUE;
}

void CCmdUI::Enable(BOOL on)
{
    // The record keeps the state even without a menu, or when the menu lacks the id.
    m_enabled = on ? TRUE : FALSE;
    if (m_pMenu)
        m_pMenu->EnableItem(m_nID, m_enabled);
}

void CCmdUI::SetCheck(int check)
{
    m_check = check;
    m_radio = false;
    if (m_pMenu)
        m_pMenu->CheckItem(m_nID, check, false);
}

void CCmdUI::SetRadio(BOOL on)
{
    m_check = on ? 1 : 0;
    // The last call decides the kind of mark: SetCheck turns it back to a plain check.
    m_radio = true;
    if (m_pMenu)
        m_pMenu->CheckItem(m_nID, m_check, true);
}

void CCmdUI::SetText(const wchar_t* text)
{
    m_text = text ? text : L"";
    if (m_pMenu)
        m_pMenu->SetItemText(m_nID, m_text);
}
