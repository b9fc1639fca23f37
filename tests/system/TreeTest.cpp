/*
 * Checks a tree of named nodes: building it by child or by path, numbering its nodes in preorder,
 * copying it and dumping it as text. Small fixed trees pin down exact results, and a random test
 * compares the tree's own counts and lookups with slow functions that recount everything. The dump
 * is checked both as lines and as file bytes. For the second code page the test program starts
 * itself again with other environment values and then reads the file the child wrote.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "system/Tree.h"
#include "tests/common/Scratch.h"

namespace {

// Gives the dump a class name to print, which it can do only for data set through SetObject.
class TestObject : public CObject {
public:
    const char* GetClassName() const override { return "CTestObj"; }
};

// root -> A (-> A1), B
struct SmallTree {
    // The root is a plain member while the other nodes come from new and are handed over by
    // AddChild; no test deletes them itself.
    Tree root{L"root"};
    Tree* a = new Tree(L"A");
    Tree* a1 = new Tree(L"A1");
    Tree* b = new Tree(L"B");
    SmallTree()
    {
        root.AddChild(a);
        // A already hangs below the root when A1 is added, so the sizes kept for the root must
        // grow as well, not only those of A.
        a->AddChild(a1);
        root.AddChild(b);
    }
};

// The walk as the tree was first laid out: recount at every step.
int NaiveCount(Tree* node)
{
    int n = 1;
    for (int i = 0; i < node->GetChildCount(); ++i)
        n += NaiveCount(node->GetChild(i));
    return n;
}

// Finds node n in preorder, where 0 is the node itself, by skipping whole subtrees. It gives null
// for a negative number or one past the end.
Tree* NaiveNodeAt(Tree* node, int n)
{
    if (n < 0)
        return nullptr;
    if (n == 0)
        return node;
    // Steps over the node itself. In the small tree, n = 3 becomes 2 here, A with its two nodes is
    // skipped and leaves 0, and 0 falls inside B.
    --n;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        Tree* child = node->GetChild(i);
        const int size = NaiveCount(child);
        if (n < size)
            return NaiveNodeAt(child, n);
        n -= size;
    }
    return nullptr;
}

} // namespace

TEST(TreeTest, PathsCreateThenReuseNodes)
{
    Tree root;
    Tree* n1 = new Tree(L"n1");
    Tree* n2 = new Tree(L"n2");
    root.AddPath(n1, L"a", L"b");
    root.AddPath(n2, L"a", L"b");
    ASSERT_EQ(1, root.GetChildCount());
    Tree* b = root.FindChild(L"a")->FindChild(L"b");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(2, b->GetChildCount());
    EXPECT_EQ(n1, b->GetChild(0));
    EXPECT_EQ(n2, b->GetChild(1));
    EXPECT_EQ(b, n2->GetParent());

    CStringArray names;
    names.Add(L"a");
    names.Add(L"c");
    names.Add(L"d");
    Tree* n3 = new Tree(L"n3");
    // Node a exists already, so only c and d are created on the way.
    root.AddAtPath(n3, names);
    EXPECT_EQ(L"d", n3->GetParent()->GetName().Std());
    EXPECT_EQ(n3->GetParent(), root.FindPath(names));
    names[0] = L"missing";
    // When the first name is not found the result is the node asked, not null, so a caller cannot
    // tell a miss by testing for null.
    EXPECT_EQ(&root, root.FindPath(names));
    // The root, a, b, n1, n2, c, d and n3: a second a or b would raise the count.
    EXPECT_EQ(8, root.CountAll(1));
}

TEST(TreeTest, NumberingCountsLevelsAndLookups)
{
    SmallTree t;
    const Tree* expected[] = {&t.root, t.a, t.a1, t.b};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], t.root.NodeAt(i)) << i;
    EXPECT_EQ(nullptr, t.root.NodeAt(4));
    EXPECT_EQ(nullptr, t.root.NodeAt(-1));
    // Numbers are relative to the node asked: A1 is 2 from the root but 1 from A.
    EXPECT_EQ(t.a1, t.a->NodeAt(1));
    // The argument says whether the node itself is counted, 1 for yes and 0 for no.
    EXPECT_EQ(4, t.root.CountAll(1));
    EXPECT_EQ(3, t.root.CountAll(0));
    EXPECT_EQ(1, t.root.GetLevel());
    EXPECT_EQ(2, t.a->GetLevel());
    EXPECT_EQ(3, t.a1->GetLevel());
    EXPECT_EQ(&t.root, t.a1->GetRoot());
    // Names are compared with their case, so the existing A does not match.
    EXPECT_EQ(nullptr, t.root.FindChild(L"a"));
    EXPECT_EQ(nullptr, t.root.GetChild(2));
    EXPECT_EQ(0, t.root.RemoveChild(5));
    EXPECT_EQ(0, t.root.RemoveChild(-1));
    EXPECT_EQ(4, t.root.CountAll(1));
    // Removing A takes A1 with it, so the count drops from 4 to 2 and B moves up to number 1. The
    // pointers to A and A1 are not used after this.
    EXPECT_EQ(1, t.root.RemoveChild(0));
    EXPECT_EQ(2, t.root.CountAll(1));
    EXPECT_EQ(t.b, t.root.NodeAt(1));
}

TEST(TreeTest, DumpShowsLevelsAndDataKinds)
{
    SmallTree t;
    TestObject object;
    int plain = 0;
    // SetObject and SetData both store a pointer, but only the first marks it as an object whose
    // class name can be printed. The other shows as Unknown, and a node without data as NULL.
    t.a->SetObject(&object);
    t.a1->SetData(&plain);
    CStringArray lines;
    t.root.Dump(lines);
    ASSERT_EQ(4, lines.GetSize());
    EXPECT_EQ(L"root ChildCount=2          DataType=NULL\r\n", lines[0].Std());
    EXPECT_EQ(L"  A ChildCount=1          DataType=CTestObj\r\n", lines[1].Std());
    EXPECT_EQ(L"    A1 ChildCount=0          DataType=Unknown \r\n", lines[2].Std());
    EXPECT_EQ(L"  B ChildCount=0          DataType=NULL\r\n", lines[3].Std());
    // A subtree dumps from its own level 0.
    CStringArray sub;
    t.a->Dump(sub);
    EXPECT_EQ(L"A ChildCount=1          DataType=CTestObj\r\n", sub[0].Std());
    t.a1->ClearData();
    EXPECT_EQ(nullptr, t.a1->GetData());
}

// Copies get their new parent, so roots and levels are right on them; the
// object flag is not copied and deleting children forgets data and item.
TEST(TreeTest, CopiesAreReparented)
{
    SmallTree t;
    TestObject object;
    t.a1->SetObject(&object);
    Tree copy(t.root);
    Tree* a1 = copy.NodeAt(2);
    ASSERT_NE(nullptr, a1);
    EXPECT_NE(t.a1, a1);
    EXPECT_EQ(L"A1", a1->GetName().Std());
    EXPECT_EQ(&copy, a1->GetRoot());
    EXPECT_EQ(3, a1->GetLevel());
    EXPECT_EQ(copy.GetChild(0), a1->GetParent());
    // The copy points to the same object; the data itself is not duplicated.
    EXPECT_EQ(&object, a1->GetData());
    CStringArray lines;
    a1->Dump(lines);
    EXPECT_NE(std::wstring::npos, lines[0].Std().find(L"DataType=Unknown "));

    Tree other(L"x");
    other.AddChild(new Tree(L"old"));
    other = t.root;
    EXPECT_EQ(L"root", other.GetName().Std());
    EXPECT_EQ(4, other.CountAll(1));
    // Assignment replaces the children, so assigning a tree to itself must not drop them before
    // they are copied.
    other = other;
    EXPECT_EQ(4, other.CountAll(1));

    other.SetData(&object);
    other.DeleteChildren();
    EXPECT_EQ(1, other.CountAll(1));
    EXPECT_EQ(nullptr, other.GetData());
}

// Kept subtree sizes answer as a recount would after any run of changes.
TEST(TreeTest, KeptSizesMatchRecountOnRandomTrees)
{
    // A fixed seed gives the same changes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Tree root(L"r");
        for (int op = 0; op < 150; ++op) {
            const int count = root.CountAll(1);
            Tree* at = root.NodeAt(int(rng() % count));
            if (rng() % 5 == 0 && at->GetChildCount() > 0)
                at->RemoveChild(int(rng() % at->GetChildCount()));
            else if (rng() % 9 == 0)
                at->Assign(*root.NodeAt(int(rng() % count)));
            else
                at->AddChild(new Tree(L"n"));
        }
        const int count = root.CountAll(1);
        ASSERT_EQ(NaiveCount(&root), count);
        // Runs from -1 to count, both included, to cover the two numbers just outside the range.
        for (int i = -1; i <= count; ++i)
            ASSERT_EQ(NaiveNodeAt(&root, i), root.NodeAt(i)) << i;
        // Jumps, repeats and walks from inner nodes too.
        for (int k = 0; k < 50; ++k) {
            const int i = int(rng() % count);
            Tree* inner = root.NodeAt(int(rng() % count));
            ASSERT_EQ(NaiveNodeAt(&root, i), root.NodeAt(i));
            ASSERT_EQ(NaiveNodeAt(&root, i), root.NodeAt(i));
            // The number may lie past the end of a small inner subtree; both sides must then give
            // null.
            ASSERT_EQ(NaiveNodeAt(inner, k % 3), inner->NodeAt(k % 3));
        }
    }
}

// The dump file: every dump line followed by an empty line, Shift-JIS under
// code page 932, FF FE and UTF-16LE under 65001.
namespace {

// The tree stores only pointers to object and plain, so the caller must keep both alive until the
// dump is written. The two Japanese names make the code page visible in the bytes.
void BuildDumpTree(Tree& root, TestObject& object, int& plain)
{
    root.SetName(L"木");
    root.SetObject(&object);
    Tree* a = new Tree(L"A");
    Tree* leaf = new Tree(L"葉");
    leaf->SetData(&plain);
    root.AddChild(a);
    a->AddChild(leaf);
}

// The bytes 96 D8 and 97 74 are the two Japanese names in Shift-JIS. The space after each pair
// also ends the hex escape, which would otherwise take in a following hex digit.
const char kDump932[] = "\x96\xD8 ChildCount=1          DataType=CTestObj\r\n\r\n"
                        "  A ChildCount=1          DataType=NULL\r\n\r\n"
                        "    \x97\x74 ChildCount=0          DataType=Unknown \r\n\r\n";

std::string Utf16Le(const std::u16string& text)
{
    std::string bytes("\xFF\xFE");
    for (char16_t c : text) {
        // Low byte first: U+6728 becomes 28 67.
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

} // namespace

TEST(TreeTest, SaveDumpCodePage932)
{
    ScratchFolder dir;
    TestObject object;
    int plain = 0;
    Tree root;
    BuildDumpTree(root, object, plain);
    const std::wstring path = dir.WidePath("/dump.txt");
    ASSERT_TRUE(root.SaveDump(path.c_str()));
    EXPECT_EQ(std::string(kDump932), ReadSysFile(dir.Path() + "/dump.txt"));
    EXPECT_FALSE(root.SaveDump(dir.WidePath("/missing/dump.txt").c_str()));
}

TEST(TreeTest, SaveDumpCodePage65001)
{
    ScratchFolder dir;
    ChildProcess child;
    int code = -1;
    // The code page is handed over in the environment of a new process running only SaveDumpChild,
    // so this process keeps its own.
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=TreeTest.SaveDumpChild"},
                            {L"QUELT_ACP=65001", L"QUELT_TREE_DUMP=" + std::wstring(dir.Path().begin(), dir.Path().end()) + L"/dump.txt"}));
    ASSERT_TRUE(child.Wait(60000, &code));
    // A failed assertion in the child gives a nonzero exit code, so the file is compared only
    // after a successful save.
    ASSERT_EQ(0, code);
    const std::string expected = Utf16Le(u"木 ChildCount=1          DataType=CTestObj\r\n\r\n"
                                         u"  A ChildCount=1          DataType=NULL\r\n\r\n"
                                         u"    葉 ChildCount=0          DataType=Unknown \r\n\r\n");
    EXPECT_EQ(expected, ReadSysFile(dir.Path() + "/dump.txt"));
}

TEST(TreeTest, SaveDumpChild)
{
    // The variable is set only by the test above. In an ordinary run the test returns here and
    // passes without writing anything.
    const char* target = std::getenv("QUELT_TREE_DUMP");
    if (!target)
        return;
    TestObject object;
    int plain = 0;
    Tree root;
    BuildDumpTree(root, object, plain);
    ASSERT_TRUE(root.SaveDump(FromSysPath(target).c_str()));
}
