/*
 * Keeps a tree of named nodes with up-to-date subtree sizes, and shows it in controls or writes it
 * as text. AddChild, RemoveChild and DeleteChildren pass the change in size to Grow, which walks
 * up to the root and drops the cached running sizes and cursors on the way. NodeAt uses those
 * sizes to go down to an index, and the box filling builds on it, while the tree view and the dump
 * recurse over the children. Code that changes m_children must call Grow as well, or counts and
 * cached nodes go stale.
 */
#include "system/Tree.h"

#include <algorithm>

#include "platform/Archive.h"
#include "platform/CDC.h"
#include "platform/File.h"
#include "system/NumberText.h"
#include "system/TextArchive.h"

Tree::Tree(const wchar_t* name) : m_name(name ? name : L"") {}

Tree::Tree(const Tree& source) : Tree(nullptr)
{
    Assign(source);
}

Tree::~Tree()
{
    // Frees the subtree but leaves the parent's list and sizes alone; RemoveChild and
    // DeleteChildren update those around the delete.
    for (Tree* child : m_children)
        delete child;
}

Tree& Tree::Assign(const Tree& source)
{
    if (&source == this)
        return *this;
    // Copied before anything is deleted: the source may lie below this node.
    std::vector<Tree*> copies;
    for (const Tree* child : source.m_children)
        copies.push_back(new Tree(*child));
    const CString name = source.m_name;
    void* const data = source.m_data;
    const HTREEITEM item = source.m_item;
    DeleteChildren();
    m_name = name;
    for (Tree* copy : copies)
        AddChild(copy);
    // Set after DeleteChildren, which clears both the data and the item.
    m_data = data;
    m_item = item;
    return *this;
}

void Tree::Grow(int delta)
{
    // A change below a node shifts the preorder of its ancestors too, so each of them loses its
    // caches. Siblings keep theirs, since the indices inside their own subtrees stay the same.
    for (Tree* node = this; node; node = node->m_parent) {
        node->m_size += delta;
        node->m_runningValid = false;
        node->m_cursor.index = -1;
    }
}

const std::vector<int>& Tree::RunningSizes()
{
    if (!m_runningValid || m_running.size() != m_children.size()) {
        m_running.resize(m_children.size());
        int sum = 0;
        // Child sizes 3, 1 and 2 give 3, 4 and 6: entry i counts the nodes in children 0 to i.
        for (size_t i = 0; i < m_children.size(); ++i)
            m_running[i] = sum += m_children[i]->m_size;
        m_runningValid = true;
    }
    return m_running;
}

int Tree::DeleteChildren()
{
    // The number of nodes below this one; Grow then brings m_size back to 1 and lowers the
    // ancestors by the same amount.
    const int removed = m_size - 1;
    for (Tree* child : m_children)
        delete child;
    m_children.clear();
    Grow(-removed);
    m_data = nullptr;
    m_item = nullptr;
    return 1;
}

int Tree::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return 1;
}

Tree* Tree::NodeAt(int n)
{
    if (n < 0 || n >= m_size)
        return nullptr;
    // The same index or the next one is answered from the cursor, so a loop from 0 upwards does
    // not search from the top each time. The range test above has to come first, as AdvanceCursor
    // relies on a next node.
    if (m_cursor.index >= 0 && n == m_cursor.index)
        return m_cursor.node;
    if (m_cursor.index >= 0 && n == m_cursor.index + 1) {
        AdvanceCursor();
        return m_cursor.node;
    }
    Tree* node = this;
    m_cursor.path.clear();
    m_cursor.index = n;
    // Preorder: index 0 is the node, then each child's subtree in turn.
    while (n > 0) {
        const std::vector<int>& running = node->RunningSizes();
        const int rest = n - 1;
        // Finds the first child whose running size exceeds rest. With running sizes 3, 4 and 6,
        // index 4 leaves rest 3 and gives child 1 with n 0; lower_bound would pick child 0, whose
        // subtree has just 3 nodes.
        const size_t i = std::upper_bound(running.begin(), running.end(), rest) - running.begin();
        n = rest - (i > 0 ? running[i - 1] : 0);
        node = node->m_children[i];
        m_cursor.path.push_back(static_cast<int>(i));
    }
    m_cursor.node = node;
    return node;
}

void Tree::AdvanceCursor()
{
    Tree* node = m_cursor.node;
    ++m_cursor.index;
    if (!node->m_children.empty()) {
        m_cursor.path.push_back(0);
        m_cursor.node = node->m_children.front();
        return;
    }
    while (!m_cursor.path.empty()) {
        // The last path entry is the node's position among its siblings, which saves a search in
        // the parent. After the last sibling the walk climbs one generation and tries again: path
        // 0, 2 in a family of three shrinks to path 0, and child 1 is tried next.
        const size_t next = static_cast<size_t>(m_cursor.path.back()) + 1;
        m_cursor.path.pop_back();
        Tree* parent = node->m_parent;
        if (next < parent->m_children.size()) {
            m_cursor.path.push_back(static_cast<int>(next));
            m_cursor.node = parent->m_children[next];
            return;
        }
        node = parent;
    }
}

// Missing nodes are made on the way, so a null node still leaves the path behind, although
// AddChild then adds nothing. An empty array puts node straight below this one.
int Tree::AddAtPath(Tree* node, const CStringArray& names)
{
    Tree* at = this;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        Tree* next = at->FindChild(names[i]);
        if (!next) {
            next = new Tree(names[i]);
            at->AddChild(next);
        }
        at = next;
    }
    return at->AddChild(node);
}

int Tree::AddPath(Tree* node, const wchar_t* name1, const wchar_t* name2, const wchar_t* name3, const wchar_t* name4)
{
    if (!name1)
        return AddChild(node);
    Tree* next = FindChild(name1);
    if (!next) {
        next = new Tree(name1);
        AddChild(next);
    }
    // The names move one place to the left and null fills the end, so the recursion stops after
    // four names at the latest.
    return next->AddPath(node, name2, name3, name4, nullptr);
}

int Tree::AddChild(Tree* node)
{
    if (!node)
        return 1;
    node->m_parent = this;
    m_children.push_back(node);
    // node may bring a subtree of its own; its size already counts that, so the ancestors grow by
    // the full number.
    Grow(node->m_size);
    return 1;
}

int Tree::RemoveChild(int index)
{
    if (index < 0 || index >= GetChildCount() || !m_children[index])
        return 0;
    Tree* child = m_children[index];
    m_children.erase(m_children.begin() + index);
    // Must come before the delete, as the child's size is read here.
    Grow(-child->m_size);
    delete child;
    return 1;
}

Tree* Tree::FindPath(const CStringArray& names)
{
    Tree* at = this;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        Tree* next = at->FindChild(names[i]);
        // A path found in part gives a node just as a complete one does: for "A", "B", "C" with no
        // "B" below "A", the answer is "A".
        if (!next)
            break;
        at = next;
    }
    return at;
}

Tree* Tree::FindChild(const wchar_t* name) const
{
    const std::wstring_view wanted = name ? name : L"";
    for (Tree* child : m_children)
        if (child && child->m_name.Std() == wanted)
            return child;
    return nullptr;
}

Tree* Tree::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[index] : nullptr;
}

Tree* Tree::GetRoot()
{
    Tree* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

int Tree::GetLevel() const
{
    const Tree* root = this;
    int level = 1;
    while (root->m_parent) {
        root = root->m_parent;
        ++level;
    }
    return std::min(level, root->CountAll(1));
}

int Tree::SetData(void* data)
{
    m_data = data;
    m_isObject = 0;
    return 1;
}

int Tree::SetObject(CObject* object)
{
    // Stored from a CObject pointer, which is what makes the cast back from void in DumpAt valid;
    // the flag tells DumpAt when to make that cast.
    m_data = object;
    m_isObject = 1;
    return 1;
}

int Tree::InsertIntoTreeCtrl(CTreeCtrl& control, HTREEITEM parentItem, int clear)
{
    if (clear)
        control.DeleteItem(TVI_ROOT);
    const CString text = m_name.Left(100);
    // The control keeps this node's address, so the node must live as long as that item data is
    // used. m_item holds the latest insertion, so filling a second control from the same tree
    // replaces the items remembered for the first.
    m_item = control.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, reinterpret_cast<LPARAM>(this), parentItem,
                                TVI_LAST);
    // Passes 0 for clear, because a nonzero value would delete the items just inserted.
    for (Tree* child : m_children)
        child->InsertIntoTreeCtrl(control, m_item, 0);
    return 1;
}

int Tree::InsertChildrenOfRoot(CTreeCtrl& control, HTREEITEM parentItem, int clear)
{
    if (clear)
        control.DeleteItem(TVI_ROOT);
    for (Tree* child : GetRoot()->m_children)
        child->InsertIntoTreeCtrl(control, parentItem, 0);
    return 1;
}

BOOL Tree::SelectInTreeCtrl(CTreeCtrl& control)
{
    return control.SelectItem(m_item);
}

template <typename Box> int Tree::FillBox(Box& box, int indent)
{
    box.ResetContent();
    int longest = 0;
    const int count = CountAll(1);
    for (int i = 0; i < count; ++i) {
        const Tree* node = NodeAt(i);
        CString line;
        // The level counts from the root of the whole tree, so a box filled from a lower node
        // starts indented: with indent 2, a node of level 3 gets 4 blanks.
        line.Format(L"%*s%s", indent * (node->GetLevel() - 1), L"", node->m_name.GetString());
        box.AddString(line);
        longest = std::max(longest, line.GetLength());
    }
    // The control's DC measures with the control's own font.
    CDC* dc = box.GetDC();
    TEXTMETRICW tm{};
    if (!dc || !dc->GetTextMetrics(&tm))
        tm.tmAveCharWidth = 0;
    box.ReleaseDC(dc);
    // An estimate from the average character width: 40 characters of width 8 give 40 * 8 * 0.75 =
    // 240 pixels. Without text metrics the extent is 0.
    box.SetHorizontalExtent(static_cast<UINT>(tm.tmAveCharWidth * longest * 0.75));
    return 1;
}

int Tree::FillComboBox(CComboBox& combo, int indent)
{
    return FillBox(combo, indent);
}

int Tree::FillListBox(CListBox& list, int indent)
{
    return FillBox(list, indent);
}

int Tree::Dump(CStringArray& lines) const
{
    DumpAt(lines, 0);
    return 1;
}

void Tree::DumpAt(CStringArray& lines, int level) const
{
    CString line(L' ', 2 * level);
    line += m_name;
    line += L" ChildCount=";
    line += Int64ToDecString(GetChildCount());
    line += L"     ";
    line += L"     DataType=";
    if (!m_data) {
        line += L"NULL";
    } else if (m_isObject) {
        line += CString(static_cast<const CObject*>(m_data)->GetClassName());
    } else {
        line += L"Unknown ";
    }
    line += L"\r\n";
    lines.Add(line);
    for (const Tree* child : m_children)
        child->DumpAt(lines, level + 1);
}

bool Tree::SaveDump(const wchar_t* path) const
{
    CStringArray lines;
    Dump(lines);
    // Every dump line already ends with CR LF and still gets one more, so an
    // empty line follows each; the shared line join would add none.
    CString text;
    for (const CString& line : lines)
        text += line + L"\r\n";
    return path && SaveTextFileCS(path, text, false);
}
