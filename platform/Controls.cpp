/*
 * Implements tree, combo box, list box, static text and report list controls on Qt widgets. Each
 * Create makes a widget under the parent's widget, places it and registers it for the control
 * object; later calls find it again from m_hWnd through a cast helper and return a failure or
 * empty value when there is none. The report list is a QTreeWidget too, with top-level items as
 * rows and the header item as its columns, so it shares the tree's lookup.
 */
#include "platform/Controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <cwchar>

#include "platform/QtWnd.h"

namespace {

// An item's handle is the widget item itself; a handle is used only after
// the control confirms it still holds that item.
HTREEITEM HandleOf(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

// These lookups give null when the widget is of another class, so callers test the result before
// using it.
QTreeWidget* TreeOf(const CWnd* wnd) { return qobject_cast<QTreeWidget*>(WidgetFromHandle(wnd->m_hWnd)); }
QComboBox* ComboOf(const CWnd* wnd) { return qobject_cast<QComboBox*>(WidgetFromHandle(wnd->m_hWnd)); }
QListWidget* ListOf(const CWnd* wnd) { return qobject_cast<QListWidget*>(WidgetFromHandle(wnd->m_hWnd)); }

// Compares addresses while walking the tree and never dereferences the handle, so a handle whose
// item was deleted can be passed in. The walk makes each handle lookup linear in the number of
// items.
bool Holds(QTreeWidget* tree, HTREEITEM handle)
{
    // The TVI_ constants are markers rather than item addresses, so they never count as held;
    // callers that give them a meaning must test for them before calling ItemOf.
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

// Role under which column 0 of a tree item keeps the caller's LPARAM, apart from the text roles.
constexpr int kDataRole = Qt::UserRole + 1;

// The parent's widget when a control can be made for self under it.
QWidget* ParentFor(const CWnd& self, CWnd* parent)
{
    // A null result makes Create fail: no GUI application, no parent widget, or a control that
    // already has a window. The last case keeps a second Create from replacing the first widget.
    QWidget* parentWidget = parent ? WidgetFromHandle(parent->GetSafeHwnd()) : nullptr;
    return HasGuiApp() && !self.GetSafeHwnd() ? parentWidget : nullptr;
}

// The rectangle's right and bottom edges are exclusive: left 10 and right 110 give a width of 100.
// The explicit show is needed because Qt leaves a child hidden when it is added to a parent that
// is already visible.
QWidget* Placed(QWidget* widget, const RECT& rect, UINT id)
{
    widget->setProperty(kCtrlIdProperty, static_cast<int>(id));
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->show();
    return widget;
}

// The view scrolls horizontally over extent pixels: its scroll range is
// what the extent exceeds the visible width by.
void SetScrollExtent(QAbstractItemView* view, UINT extent)
{
    view->setHorizontalScrollBarPolicy(extent ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // An extent of 300 over a viewport 200 wide gives the range 0 to 100; an extent that fits
    // gives 0 to 0. The width is the one at the time of the call.
    const int over = std::max(0, static_cast<int>(extent) - view->viewport()->width());
    view->horizontalScrollBar()->setRange(0, over);
}

} // namespace

BOOL CTreeCtrl::Create(DWORD, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    auto* tree = new QTreeWidget(parentWidget);
    Own(RegisterWidget(Placed(tree, rect, id), this));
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
    // An unknown parent handle is refused before the new item is allocated, so the failure path
    // has nothing to free.
    if (parent && parent != TVI_ROOT && !(parentItem = ItemOf(tree, parent)))
        return nullptr;
    auto* item = new QTreeWidgetItem;
    if (mask & TVIF_TEXT)
        item->setText(0, ToQ(text ? text : L""));
    // The data is stored even without TVIF_PARAM, as 0, so GetItemData has a defined value to
    // read.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(mask & TVIF_PARAM ? param : 0));
    const int count = parentItem ? parentItem->childCount() : tree->topLevelItemCount();
    // The end is the default position. It also applies when insertAfter is null, unknown or a
    // child of some other parent, since the index then stays -1. After the sibling at index 1 the
    // new item goes to 2.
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
    // Both the root marker and a null handle empty the whole tree, so a caller holding a handle
    // that may be null must check it first.
    if (item == TVI_ROOT || item == nullptr) {
        tree->clear();
        return TRUE;
    }
    QTreeWidgetItem* it = ItemOf(tree, item);
    // Deleting a QTreeWidgetItem takes it and its children out of the tree, and their handles stop
    // being valid. For an unknown handle the pointer is null and delete does nothing.
    delete it;
    return it != nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = TreeOf(this);
    if (!tree)
        return FALSE;
    // A null handle removes the selection. The current item and the selection are separate states
    // in Qt, so both are cleared.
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
    // The caret and root queries ignore the item argument, so they are answered before the handle
    // is checked. An empty tree gives null.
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
    // Top-level items have no parent item, so their siblings come from the tree itself. Qt returns
    // null for an index past the end, which is how TVGN_NEXT ends at the last sibling.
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
    // Only the low two bits choose the action; other flags in code are ignored. With neither bit
    // set nothing changes and the result is FALSE.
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
    // The size must be positive before 1 is subtracted, because 0 - 1 converted to size_t would be
    // a huge limit. A buffer of 4 receives "Hel" from "Hello" plus the terminator. Without a
    // usable buffer the text is skipped and the call still succeeds.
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
    // Zero is returned for an unknown item as well as for an item that stores 0, so the result
    // alone does not tell them apart.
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

BOOL CComboBox::Create(DWORD, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    Own(RegisterWidget(Placed(new QComboBox(parentWidget), rect, id), this));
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
    // New entries go to the end, so the last index is the one just added.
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
    // A bad index or a missing widget empties the caller's string, so no text from an earlier call
    // is left in it.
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
    // The list is taken to be at least as wide as the box: a box of 120 with a minimum of 80 gives
    // 120. SetDroppedWidth returns this figure, which can therefore exceed the width asked for.
    return c ? std::max(c->width(), c->view()->minimumWidth()) : CB_ERR;
}

void CComboBox::SetHorizontalExtent(UINT extent)
{
    // The value is kept even when no widget exists, and the getter reads this field rather than
    // the scroll bar.
    m_extent = extent;
    if (QComboBox* c = ComboOf(this))
        SetScrollExtent(c->view(), extent);
}

UINT CComboBox::GetHorizontalExtent() const
{
    return m_extent;
}

BOOL CListBox::Create(DWORD, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    Own(RegisterWidget(Placed(new QListWidget(parentWidget), rect, id), this));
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
    // The range check must come before item(index), which returns null outside the list and would
    // then be dereferenced.
    text = l && index >= 0 && index < l->count() ? CString(FromQ(l->item(index)->text())) : CString();
}

void CListBox::SetHorizontalExtent(UINT extent)
{
    m_extent = extent;
    // A QListWidget is itself the scrolling view, whereas the combo box has to pass its popup's
    // view.
    if (QListWidget* l = ListOf(this))
        SetScrollExtent(l, extent);
}

UINT CListBox::GetHorizontalExtent() const
{
    return m_extent;
}

BOOL CStatic::Create(const wchar_t* text, DWORD, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    Own(RegisterWidget(Placed(new QLabel(ToQ(text ? text : L""), parentWidget), rect, id), this));
    return TRUE;
}

void CStatic::SetWindowText(const wchar_t* text)
{
    if (auto* label = qobject_cast<QLabel*>(WidgetFromHandle(m_hWnd)))
        label->setText(ToQ(text ? text : L""));
}

CString CStatic::GetWindowText() const
{
    auto* label = qobject_cast<QLabel*>(WidgetFromHandle(m_hWnd));
    return label ? CString(FromQ(label->text())) : CString();
}

namespace {

QTreeWidget* ReportOf(const CListCtrl* wnd) { return TreeOf(wnd); }

// Tests the tree for null first, so callers that use this check need no null test of their own.
bool ColumnIn(QTreeWidget* tree, int col) { return tree && col >= 0 && col < tree->columnCount(); }

Qt::Alignment AlignmentOf(int format)
{
    // The low two bits hold the justification, and a value other than right or center falls back
    // to left. FormatOf reverses this for the header, dropping the vertical part.
    const int kind = format & 0x3;
    return (kind == LVCFMT_RIGHT ? Qt::AlignRight : kind == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

int FormatOf(Qt::Alignment alignment)
{
    return alignment & Qt::AlignRight ? LVCFMT_RIGHT : alignment & Qt::AlignHCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
}

// Columns of a tree widget are its header item's texts; inserting one in
// the middle moves every later column's texts, alignments and widths.
struct ColumnData {
    QString text;
    Qt::Alignment alignment;
    int width;
};

// Takes a snapshot by logical index, the order in which columns were inserted, not the order shown
// after sections were moved. Insertion and deletion edit this copy and write it back through
// SetColumns.
std::vector<ColumnData> ColumnsOf(QTreeWidget* tree)
{
    std::vector<ColumnData> cols;
    QTreeWidgetItem* head = tree->headerItem();
    for (int c = 0; c < tree->columnCount(); ++c)
        cols.push_back({head->text(c), Qt::Alignment(head->textAlignment(c)), tree->header()->sectionSize(c)});
    return cols;
}

void SetColumns(QTreeWidget* tree, const std::vector<ColumnData>& cols)
{
    // The count is set first so that the header has a section for each column before widths are
    // applied. Columns beyond the new count are dropped here.
    tree->setColumnCount(static_cast<int>(cols.size()));
    QTreeWidgetItem* head = tree->headerItem();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        head->setText(c, cols[c].text);
        head->setTextAlignment(c, cols[c].alignment);
        tree->header()->resizeSection(c, cols[c].width);
    }
}

} // namespace

int CHeaderCtrl::GetItemCount() const
{
    // The header keeps no count of its own and asks the list's widget on each call. m_list must
    // not be null, since the lookup reads its window handle.
    QTreeWidget* tree = ReportOf(m_list);
    return tree ? tree->columnCount() : 0;
}

BOOL CListCtrl::Create(DWORD, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* parentWidget = ParentFor(*this, parent);
    if (!parentWidget)
        return FALSE;
    auto* tree = new QTreeWidget(parentWidget);
    Own(RegisterWidget(Placed(tree, rect, id), this));
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    // A new QTreeWidget starts with one column; removing it makes the first InsertColumn create
    // column 0.
    tree->setColumnCount(0);
    tree->header()->setSectionsMovable(true);
    // With stretching on, the last column would fill the spare room instead of keeping its given
    // width.
    tree->header()->setStretchLastSection(false);
    // A column takes the width it is given, however narrow: the style's
    // minimum grows with the header font and would widen it.
    tree->header()->setMinimumSectionSize(0);
    return TRUE;
}

int CListCtrl::InsertColumn(int col, const wchar_t* heading, int format, int width, int)
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || col < 0)
        return -1;
    std::vector<ColumnData> cols = ColumnsOf(tree);
    // A position past the end appends: 9 with three columns becomes 3, and that real index is
    // returned.
    col = std::min<int>(col, static_cast<int>(cols.size()));
    const int cx = width >= 0 ? width : tree->header()->defaultSectionSize();
    cols.insert(cols.begin() + col, {ToQ(heading ? heading : L""), AlignmentOf(format), cx});
    SetColumns(tree, cols);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Cells move from right to left so that each text is read before it is overwritten.
        // Inserting at 1 into three columns copies 2 to 3, then 1 to 2, and column 1 is then
        // blanked.
        for (int c = static_cast<int>(cols.size()) - 1; c > col; --c) {
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, cols[c].alignment);
        }
        item->setText(col, QString());
        item->setTextAlignment(col, cols[col].alignment);
    }
    return col;
}

BOOL CListCtrl::DeleteColumn(int col)
{
    QTreeWidget* tree = ReportOf(this);
    if (!ColumnIn(tree, col))
        return FALSE;
    std::vector<ColumnData> cols = ColumnsOf(tree);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Deletion shifts the other way, from left to right. Removing column 1 of four copies 2 to
        // 1 and 3 to 2; the leftover last column goes when SetColumns lowers the count.
        for (int c = col; c + 1 < static_cast<int>(cols.size()); ++c)
            item->setText(c, item->text(c + 1));
    }
    cols.erase(cols.begin() + col);
    // The widths and headings were copied into cols before this reset, so SetColumns can put them
    // back whatever the reset does to the sections.
    tree->header()->reset();
    SetColumns(tree, cols);
    return TRUE;
}

BOOL CListCtrl::GetColumn(int col, LVCOLUMNW* column) const
{
    QTreeWidget* tree = ReportOf(this);
    if (!column || !ColumnIn(tree, col))
        return FALSE;
    QTreeWidgetItem* head = tree->headerItem();
    if (column->mask & LVCF_FMT)
        column->fmt = FormatOf(Qt::Alignment(head->textAlignment(col)));
    if (column->mask & LVCF_WIDTH)
        column->cx = tree->header()->sectionSize(col);
    // Same truncation rule as CTreeCtrl::GetItem: at most cchTextMax - 1 characters and a
    // terminator, with the positive size tested before the subtraction.
    if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0) {
        const std::wstring text = FromQ(head->text(col));
        const size_t n = std::min(text.size(), size_t(column->cchTextMax - 1));
        std::wmemcpy(column->pszText, text.data(), n);
        column->pszText[n] = L'\0';
    }
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int col, int cx)
{
    QTreeWidget* tree = ReportOf(this);
    if (!ColumnIn(tree, col) || cx < 0)
        return FALSE;
    tree->header()->resizeSection(col, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const
{
    QTreeWidget* tree = ReportOf(this);
    return ColumnIn(tree, col) ? tree->header()->sectionSize(col) : 0;
}

BOOL CListCtrl::SetColumnOrderArray(int count, const int* order)
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || !order || count != tree->columnCount())
        return FALSE;
    // The array must be a permutation of the column indexes: {0, 2, 2} fails at its third entry.
    // Checking it fully before the first move leaves the header untouched when the call is
    // refused.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] >= count || seen[size_t(order[i])])
            return FALSE;
        seen[size_t(order[i])] = true;
    }
    QHeaderView* header = tree->header();
    // Positions are filled from the left, and a section still to be placed lies at or right of the
    // current position, so finished ones stay put. For {2, 0, 1} the first move takes section 2 to
    // the front and the others already fit.
    for (int visual = 0; visual < count; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    return TRUE;
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || !order)
        return FALSE;
    const int n = tree->columnCount();
    // A negative count skips this check, and the caller's array must then have room for the full
    // number of columns.
    if (count >= 0 && count < n)
        return FALSE;
    for (int visual = 0; visual < n; ++visual)
        order[visual] = tree->header()->logicalIndex(visual);
    return TRUE;
}

BOOL CListCtrl::SetItemCount(int)
{
    // Accepted without effect: no rows are created or reserved, and GetItemCount does not change.
    return TRUE;
}

int CListCtrl::InsertItem(int index, const wchar_t* text)
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || index < 0)
        return -1;
    index = std::min(index, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    QTreeWidgetItem* head = tree->headerItem();
    // A tree widget keeps alignment per cell, not per column, so a new row has to copy it from the
    // header.
    for (int c = 0; c < tree->columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(head->textAlignment(c)));
    item->setText(0, ToQ(text ? text : L""));
    tree->insertTopLevelItem(index, item);
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const wchar_t* text)
{
    QTreeWidget* tree = ReportOf(this);
    // The row must already exist; setting text never adds a row or a column.
    if (!tree || item < 0 || item >= tree->topLevelItemCount() || !ColumnIn(tree, subItem))
        return FALSE;
    tree->topLevelItem(item)->setText(subItem, ToQ(text ? text : L""));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || item < 0 || item >= tree->topLevelItemCount() || !ColumnIn(tree, subItem))
        return CString();
    return CString(FromQ(tree->topLevelItem(item)->text(subItem)));
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* tree = ReportOf(this);
    return tree ? tree->topLevelItemCount() : 0;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree)
        return FALSE;
    // Clearing removes the rows and leaves the header, so the columns stay in place for refilling.
    tree->clear();
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return 0;
    // Selection is the only state reported; other bits in the mask come back as 0.
    return tree->topLevelItem(item)->isSelected() ? (mask & LVIS_SELECTED) : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTreeWidget* tree = ReportOf(this);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    if (mask & LVIS_SELECTED) {
        // Extended selection lets several rows be selected at once. The mode stays in force after
        // this call, also when the row is being deselected.
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->topLevelItem(item)->setSelected((state & LVIS_SELECTED) != 0);
    }
    return TRUE;
}
