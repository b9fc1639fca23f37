#include "platform/Controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cwchar>

#include "platform/QtWnd.h"

namespace {

// An item's handle is the widget item itself; a handle is used only after
// the control confirms it still holds that item.
HTREEITEM HandleOf(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

QTreeWidget* TreeOf(const CWnd* wnd) { return qobject_cast<QTreeWidget*>(WidgetFromHandle(wnd->m_hWnd)); }
QComboBox* ComboOf(const CWnd* wnd) { return qobject_cast<QComboBox*>(WidgetFromHandle(wnd->m_hWnd)); }
QListWidget* ListOf(const CWnd* wnd) { return qobject_cast<QListWidget*>(WidgetFromHandle(wnd->m_hWnd)); }

bool Holds(QTreeWidget* tree, HTREEITEM handle)
{
    if (!tree || !handle || handle == TVI_ROOT || handle == TVI_FIRST || handle == TVI_LAST)
        return false;
    auto* wanted = reinterpret_cast<QTreeWidgetItem*>(handle);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (*it == wanted)
            return true;
    return false;
}

QTreeWidgetItem* ItemOf(QTreeWidget* tree, HTREEITEM handle)
{
    return Holds(tree, handle) ? reinterpret_cast<QTreeWidgetItem*>(handle) : nullptr;
}

constexpr int kDataRole = Qt::UserRole + 1;

// The parent's widget when a control can be made for self under it.
QWidget* ParentFor(const CWnd& self, CWnd* parent)
{
    QWidget* parentWidget = parent ? WidgetFromHandle(parent->GetSafeHwnd()) : nullptr;
    return HasGuiApp() && !self.GetSafeHwnd() ? parentWidget : nullptr;
}

QWidget* Placed(QWidget* widget, const RECT& rect)
{
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->show();
    return widget;
}

} // namespace

BOOL CTreeCtrl::Create(DWORD, const RECT& rect, CWnd* parent, UINT)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    auto* tree = new QTreeWidget(parentWidget);
    Own(RegisterWidget(Placed(tree, rect), this));
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const wchar_t* text, int, int, UINT, UINT, LPARAM param, HTREEITEM parent,
                                HTREEITEM insertAfter)
{
    QTreeWidget* tree = TreeOf(this);
    if (!tree)
        return nullptr;
    QTreeWidgetItem* parentItem = nullptr;
    if (parent && parent != TVI_ROOT && !(parentItem = ItemOf(tree, parent)))
        return nullptr;
    auto* item = new QTreeWidgetItem;
    if (mask & TVIF_TEXT)
        item->setText(0, ToQ(text ? text : L""));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(mask & TVIF_PARAM ? param : 0));
    const int count = parentItem ? parentItem->childCount() : tree->topLevelItemCount();
    int at = count;
    if (insertAfter == TVI_FIRST) {
        at = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != TVI_ROOT) {
        QTreeWidgetItem* after = ItemOf(tree, insertAfter);
        const int index = !after ? -1 : parentItem ? parentItem->indexOfChild(after) : tree->indexOfTopLevelItem(after);
        if (index >= 0)
            at = index + 1;
    }
    if (parentItem)
        parentItem->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
    return HandleOf(item);
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM insertAfter)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    QTreeWidget* tree = TreeOf(this);
    if (!tree)
        return FALSE;
    if (item == TVI_ROOT || item == nullptr) {
        tree->clear();
        return TRUE;
    }
    QTreeWidgetItem* it = ItemOf(tree, item);
    delete it;
    return it != nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = TreeOf(this);
    if (!tree)
        return FALSE;
    if (!item) {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        return TRUE;
    }
    QTreeWidgetItem* it = ItemOf(tree, item);
    if (!it)
        return FALSE;
    tree->setCurrentItem(it);
    it->setSelected(true);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    QTreeWidget* tree = TreeOf(this);
    if (!tree)
        return nullptr;
    if (code == TVGN_CARET)
        return HandleOf(tree->currentItem());
    if (code == TVGN_ROOT)
        return HandleOf(tree->topLevelItem(0));
    if (code == TVGN_CHILD && (!item || item == TVI_ROOT))
        return HandleOf(tree->topLevelItem(0));
    QTreeWidgetItem* it = ItemOf(tree, item);
    if (!it)
        return nullptr;
    QTreeWidgetItem* parent = it->parent();
    const int index = parent ? parent->indexOfChild(it) : tree->indexOfTopLevelItem(it);
    auto sibling = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    switch (code) {
    case TVGN_CHILD: return HandleOf(it->child(0));
    case TVGN_PARENT: return HandleOf(parent);
    case TVGN_NEXT: return HandleOf(sibling(index + 1));
    case TVGN_PREVIOUS: return index > 0 ? HandleOf(sibling(index - 1)) : nullptr;
    default: return nullptr;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    QTreeWidgetItem* it = ItemOf(TreeOf(this), item);
    if (!it)
        return FALSE;
    const UINT action = code & 0x3;
    if (action == TVE_EXPAND)
        it->setExpanded(true);
    else if (action == TVE_COLLAPSE)
        it->setExpanded(false);
    else if (action == TVE_TOGGLE)
        it->setExpanded(!it->isExpanded());
    return action != 0;
}

BOOL CTreeCtrl::GetItem(TVITEMW* item) const
{
    if (!item)
        return FALSE;
    QTreeWidgetItem* it = ItemOf(TreeOf(this), item->hItem);
    if (!it)
        return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring text = FromQ(it->text(0));
        const size_t n = std::min(text.size(), size_t(item->cchTextMax - 1));
        std::wmemcpy(item->pszText, text.data(), n);
        item->pszText[n] = L'\0';
    }
    if (item->mask & TVIF_PARAM)
        item->lParam = static_cast<LPARAM>(it->data(0, kDataRole).toLongLong());
    if (item->mask & TVIF_STATE)
        item->state = GetItemState(item->hItem, item->stateMask);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    QTreeWidgetItem* it = ItemOf(TreeOf(this), item);
    return it ? static_cast<DWORD_PTR>(it->data(0, kDataRole).toLongLong()) : 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    QTreeWidgetItem* it = ItemOf(TreeOf(this), item);
    return it ? CString(FromQ(it->text(0))) : CString();
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const
{
    QTreeWidgetItem* it = ItemOf(TreeOf(this), item);
    if (!it)
        return 0;
    const UINT state = (it->isExpanded() ? TVIS_EXPANDED : 0) | (it->isSelected() ? TVIS_SELECTED : 0);
    return state & stateMask;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = TreeOf(this);
    UINT count = 0;
    if (tree)
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++count;
    return count;
}

BOOL CComboBox::Create(DWORD, const RECT& rect, CWnd* parent, UINT)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    Own(RegisterWidget(Placed(new QComboBox(parentWidget), rect), this));
    return TRUE;
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = ComboOf(this))
        c->clear();
}

int CComboBox::AddString(const wchar_t* text)
{
    QComboBox* c = ComboOf(this);
    if (!c)
        return CB_ERR;
    c->addItem(ToQ(text ? text : L""));
    return c->count() - 1;
}

int CComboBox::GetCount() const
{
    QComboBox* c = ComboOf(this);
    return c ? c->count() : CB_ERR;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    QComboBox* c = ComboOf(this);
    text = c && index >= 0 && index < c->count() ? CString(FromQ(c->itemText(index))) : CString();
}

int CComboBox::SetDroppedWidth(UINT width)
{
    QComboBox* c = ComboOf(this);
    if (!c)
        return CB_ERR;
    c->view()->setMinimumWidth(static_cast<int>(width));
    return GetDroppedWidth();
}

int CComboBox::GetDroppedWidth() const
{
    QComboBox* c = ComboOf(this);
    return c ? std::max(c->width(), c->view()->minimumWidth()) : CB_ERR;
}

void CComboBox::SetHorizontalExtent(UINT extent)
{
    m_extent = extent;
}

UINT CComboBox::GetHorizontalExtent() const
{
    return m_extent;
}

BOOL CListBox::Create(DWORD, const RECT& rect, CWnd* parent, UINT)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    Own(RegisterWidget(Placed(new QListWidget(parentWidget), rect), this));
    return TRUE;
}

void CListBox::ResetContent()
{
    if (QListWidget* l = ListOf(this))
        l->clear();
}

int CListBox::AddString(const wchar_t* text)
{
    QListWidget* l = ListOf(this);
    if (!l)
        return LB_ERR;
    l->addItem(ToQ(text ? text : L""));
    return l->count() - 1;
}

int CListBox::GetCount() const
{
    QListWidget* l = ListOf(this);
    return l ? l->count() : LB_ERR;
}

void CListBox::GetText(int index, CString& text) const
{
    QListWidget* l = ListOf(this);
    text = l && index >= 0 && index < l->count() ? CString(FromQ(l->item(index)->text())) : CString();
}

void CListBox::SetHorizontalExtent(UINT extent)
{
    m_extent = extent;
}

UINT CListBox::GetHorizontalExtent() const
{
    return m_extent;
}
