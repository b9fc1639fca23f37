#include "platform/CmdUI.h"

#include <QAction>
#include <QMenu>

#include "platform/QtWnd.h"

CMenu::CMenu() = default;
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
        action = flags & MF_SEPARATOR ? m_menu->addSeparator() : m_menu->addAction(ToQ(text ? text : L""));
        action->setData(QVariant::fromValue<qulonglong>(id));
        action->setCheckable(true);
        action->setChecked(flags & MF_CHECKED);
        action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    }
    m_items.push_back({UINT(id), flags, CString(text ? text : L""), action});
    return TRUE;
}

CMenu::Item* CMenu::Find(UINT id)
{
    for (Item& item : m_items)
        if (item.id == id && !(item.flags & MF_SEPARATOR))
            return &item;
    return nullptr;
}

const CMenu::Item* CMenu::Find(UINT id) const
{
    return const_cast<CMenu*>(this)->Find(id);
}

UINT CMenu::GetMenuState(UINT id, UINT) const
{
    const Item* item = Find(id);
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
    if (item->action)
        item->action->setText(ToQ(item->text.GetString()));
    return TRUE;
}

void CCmdUI::Enable(BOOL on)
{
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
