// A general tree of named nodes: found and created by paths of names, walked
// in depth-first order by one index, shown in a tree view, a combo box or a
// list box with indentation, and dumped as text. A node owns its children;
// its data pointer is never freed by the tree. Every node keeps the size of
// its subtree, kept up to date along the parent chain by every change, so
// CountAll takes constant time and NodeAt follows one path; NodeAt of the
// index after the last one asked steps to the next node directly.
#pragma once

#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Controls.h"

class Tree {
public:
    // A root named name (null: empty) without children or data.
    explicit Tree(const wchar_t* name = nullptr);
    // The same copy as Assign makes.
    Tree(const Tree& source);
    Tree& operator=(const Tree& source) { return Assign(source); }
    virtual ~Tree();

    // Replaces this node's children by copies of the source's (each copy's
    // parent is its new parent), takes the source's name, data pointer and
    // tree-view item; the object flag stays. Self-assignment changes nothing.
    virtual Tree& Assign(const Tree& source);
    // Destroys every child, clears the data and the item (not the object
    // flag); 1.
    virtual int DeleteChildren();
    virtual int SetName(const wchar_t* name);
    virtual CString GetName() const { return m_name; }
    // The number of nodes below this one, plus one for this node with the flag.
    virtual int CountAll(int includeSelf) const { return m_size - 1 + (includeSelf ? 1 : 0); }
    // The node of depth-first preorder index n (this node is 0); null for a
    // negative n or one past the subtree.
    virtual Tree* NodeAt(int n);
    virtual int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Puts node below the path of names from this node, making missing
    // nodes; 1.
    virtual int AddAtPath(Tree* node, const CStringArray& names);
    // The same for up to four names (a null name ends the path); 1.
    virtual int AddPath(Tree* node, const wchar_t* name1 = nullptr, const wchar_t* name2 = nullptr,
                        const wchar_t* name3 = nullptr, const wchar_t* name4 = nullptr);
    // Appends node (owned from now on) as the last child; 1.
    virtual int AddChild(Tree* node);
    // Destroys child i; 0 for an index outside the children, else 1.
    virtual int RemoveChild(int index);
    // The deepest node reached through the names (this node when the first
    // is missing).
    virtual Tree* FindPath(const CStringArray& names);
    // The first child of that exact (case-sensitive) name, or null.
    virtual Tree* FindChild(const wchar_t* name) const;
    virtual Tree* GetChild(int index) const;
    virtual Tree* GetParent() const { return m_parent; }
    virtual Tree* GetRoot();
    // 1 for a root, one more per generation below it.
    virtual int GetLevel() const;
    // Data the tree does not own: a plain pointer (shown as "Unknown ") or an
    // object (shown by its class name).
    virtual int SetData(void* data);
    virtual int SetObject(CObject* object);
    virtual int ClearData() { return SetData(nullptr); }
    virtual void* GetData() const { return m_data; }

    // Inserts this node (text cut to 100 characters, its address as item
    // data) last below parentItem, then its children below it; with clear
    // the control is emptied first. Remembers each node's item; 1.
    virtual int InsertIntoTreeCtrl(CTreeCtrl& control, HTREEITEM parentItem, int clear);
    // One line per node of this subtree in NodeAt order: indent blanks per
    // level below the first, then the name; the horizontal extent from the
    // longest line; 1.
    virtual int FillComboBox(CComboBox& combo, int indent);
    virtual int FillListBox(CListBox& list, int indent);
    // InsertIntoTreeCtrl (no clear) of each child of the root, the root
    // itself getting no item; with clear the control is emptied first; 1.
    virtual int InsertChildrenOfRoot(CTreeCtrl& control, HTREEITEM parentItem, int clear);
    // Selects the remembered item as the caret; the control's answer.
    virtual BOOL SelectInTreeCtrl(CTreeCtrl& control);
    // Appends one line for this node and each below it: two blanks per level,
    // the name, " ChildCount=" n, blanks, "     DataType=" and NULL, the
    // object's class name or "Unknown ", CR LF; 1.
    virtual int Dump(CStringArray& lines) const;
    // The dump lines, each followed by one more CR LF (an empty line after
    // every line), written by WriteTextCS: code page 932 when lossless, else
    // FF FE and UTF-16LE, replacing the file whole (SaveTextFileCS); false,
    // the old file kept, when it cannot be written.
    virtual bool SaveDump(const wchar_t* path) const;

    HTREEITEM GetTreeItem() const { return m_item; }

private:
    void DumpAt(CStringArray& lines, int level) const;
    // Adds delta to the subtree size of this node and every ancestor.
    void Grow(int delta);
    // The running subtree sizes of the children, rebuilt after a change.
    const std::vector<int>& RunningSizes();
    template <typename Box> int FillBox(Box& box, int indent);
    // Moves the cursor to the next node in preorder (one exists).
    void AdvanceCursor();

    // The last node NodeAt gave: its index, the node and the child indices
    // leading to it; index -1 after any change below this node.
    struct Cursor {
        int index = -1;
        Tree* node = nullptr;
        std::vector<int> path;
    };

    CString m_name;
    Tree* m_parent = nullptr;
    std::vector<Tree*> m_children;
    void* m_data = nullptr;
    int m_isObject = 0;
    HTREEITEM m_item = nullptr;
    int m_size = 1;
    std::vector<int> m_running;
    bool m_runningValid = true;
    Cursor m_cursor;
};
