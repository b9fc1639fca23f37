/*
 * Exercises the element tree in memory: children, attributes, texts, searches and comments, with
 * no parsing or writing involved. Each test builds its own elements, so the tests share no state
 * and can run in any order. Trees are put together with AddChild, which takes either a copy or a
 * moved element, and are then read back by index, by name or by node address. The address checks
 * tell a real hand-over from a copy that merely looks equal.
 */
#include <gtest/gtest.h>

#include "system/Xml_E.h"

namespace {

// Three elements share the name x at different depths, so the id alone tells which one a search
// reached. Subtrees are filled before they are added, from the inside out, so each parent receives
// a finished child.
Xml_E Tree()
{
    // r( a( x(id=1) ), b( c( x(id=2) ) ), x(id=3) )
    Xml_E x1(L"x"), x2(L"x"), x3(L"x");
    x1.AddAttribute(L"id", L"1");
    x2.AddAttribute(L"id", L"2");
    x3.AddAttribute(L"id", L"3");
    Xml_E a(L"a"), b(L"b"), c(L"c"), r(L"r");
    a.AddChild(x1);
    c.AddChild(x2);
    b.AddChild(c);
    r.AddChild(a);
    r.AddChild(b);
    r.AddChild(x3);
    return r;
}

TEST(XmlTree, OutOfRangeAnswersEmpty)
{
    Xml_E e(L"e");
    e.AddAttribute(L"a", L"1");
    e.AddChild(Xml_E(L"c"));
    EXPECT_TRUE(e.GetChild(-1).IsEmpty());
    EXPECT_TRUE(e.GetChild(1).IsEmpty());
    EXPECT_EQ(e.GetChild(0).GetName(), L"c");
    EXPECT_EQ(e.GetAttribute(-1).GetName(), L"");
    EXPECT_EQ(e.GetAttribute(1).GetValue(), L"");
    EXPECT_EQ(e.GetAttribute(0).GetValue(), L"1");
    EXPECT_TRUE(e.TakeChild(5).IsEmpty());
}

TEST(XmlTree, NamelessChildDissolves)
{
    Xml_E parent(L"p");
    parent.AddChild(Xml_E(L"", L"only text"));
    // With no name and no children, nothing is left to add: the text goes too, and is not passed
    // to the parent.
    EXPECT_EQ(parent.GetChildCount(), 0);

    Xml_E inner(L"");
    inner.AddChild(Xml_E(L"c"));
    Xml_E outer(L"", L"dropped");
    outer.AddAttribute(L"dropped", L"1");
    outer.AddChild(Xml_E(L"a"));
    outer.AddChild(inner); // nested nameless level vanishes too
    outer.AddChild(Xml_E(L"b"));
    parent.AddChild(outer);
    // The wrappers' children move up in document order: a, then c out of inner, then b. The
    // wrapper's own text and attribute are lost.
    ASSERT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetChild(0).GetName(), L"a");
    EXPECT_EQ(parent.GetChild(1).GetName(), L"c");
    EXPECT_EQ(parent.GetChild(2).GetName(), L"b");
    EXPECT_EQ(parent.GetText(), L"");

    Xml_E moved(L"");
    moved.AddChild(Xml_E(L"m"));
    parent.AddChild(std::move(moved));
    EXPECT_EQ(parent.GetChild(3).GetName(), L"m");
}

TEST(XmlTree, MovedChildrenKeepTheirStorage)
{
    // A moved subtree is handed over, not copied: its nodes stay where they were.
    Xml_E child(L"c");
    for (int i = 0; i < 100; ++i)
        child.AddChild(Xml_E(L"g"));
    // The address is taken one level below the moved element: child itself gets a new place inside
    // parent, but the storage of its children must be handed over. A deep copy would give equal
    // content at another address.
    const Xml_E* grandchild = &child.Children()[0];
    Xml_E parent(L"p");
    parent.AddChild(std::move(child));
    EXPECT_EQ(&parent.Children()[0].Children()[0], grandchild);

    Xml_E nameless(L"");
    Xml_E inner(L"i");
    inner.AddChild(Xml_E(L"g"));
    nameless.AddChild(std::move(inner));
    const Xml_E* kept = &nameless.Children()[0].Children()[0];
    parent.AddChild(std::move(nameless));
    EXPECT_EQ(&parent.Children()[1].Children()[0], kept);
}

TEST(XmlTree, SearchIsDepthFirstInDocumentOrder)
{
    const Xml_E r = Tree();
    // The x inside a comes before the x directly below r, so depth-first order answers 1; a
    // level-by-level search would answer 3.
    EXPECT_EQ(r.GetElement(L"x").GetAttributeValue(L"id"), L"1");
    EXPECT_EQ(r.GetChild(1).GetElement(L"x").GetAttributeValue(L"id"), L"2");
    EXPECT_EQ(r.GetElement(L"c").GetChildCount(), 1);
    EXPECT_TRUE(r.GetElement(L"nothing").IsEmpty());
    // GetElement never answers the element itself; FindElement does.
    EXPECT_TRUE(r.GetElement(L"r").IsEmpty());
    EXPECT_EQ(r.FindElement(L"r").GetChildCount(), 3);
    EXPECT_EQ(r.FindElement(std::wstring(L"b")).GetName(), L"b");
}

TEST(XmlTree, AttributesKeepOrderAndCase)
{
    Xml_E e(L"e");
    e.AddAttribute(L"k", L"first");
    e.AddAttribute(std::wstring(L"k"), std::wstring(L"second"));
    e.AddAttribute(L"Name", L"N");
    EXPECT_EQ(e.GetAttributeCount(), 3);
    // A repeated name does not overwrite: both entries stay, lookup by name gives the first, and
    // the second is reachable by index.
    EXPECT_EQ(e.GetAttributeValue(L"k"), L"first");
    EXPECT_EQ(e.GetAttribute(1).GetValue(), L"second");
    EXPECT_EQ(e.GetAttributeValue(L"name"), L"");
    EXPECT_EQ(e.GetAttributeValue(std::wstring(L"Name")), L"N");
}

TEST(XmlTree, TextsOfEveryRangeSurviveCopiesAndMoves)
{
    // Short Latin-1 texts stay in place, longer or wider ones in a block:
    // each kind must come back as set, after copies, moves and reassignment.
    const std::wstring texts[] = {L"", L"x", std::wstring(15, L'a'), std::wstring(16, L'b'), L"\x00E9t\x00E9\x00FF",
                                  L"\x3042\x3044", L"long \U0001F600 wide text beyond fifteen", std::wstring(1, L'\0')};
    for (const std::wstring& t : texts) {
        Xml_E e(L"e", t);
        e.AddAttribute(L"v", t);
        Xml_E copy(e);
        Xml_E moved(std::move(e));
        // Starts with a long text, so the assignment has to replace storage already in use, even
        // by a short or empty text.
        Xml_E assigned(L"other", L"something longer than fifteen");
        assigned = copy;
        for (const Xml_E* x : {&copy, &moved, &assigned}) {
            EXPECT_EQ(x->GetText(), t);
            EXPECT_EQ(x->GetAttributeValue(L"v"), t);
        }
        EXPECT_EQ(copy.IsEmpty(), false);
    }
    Xml_E empty(L"", L"");
    EXPECT_TRUE(empty.IsEmpty());
    Xml_Attribute a(L"n", L"\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9\x00E9");
    a.Set(std::wstring(L"m"), std::wstring(L"\x3042"));
    EXPECT_EQ(a.GetName(), L"m");
    EXPECT_EQ(a.GetValue(), L"\x3042");
}

TEST(XmlTree, SetCommentSplitsDoubleHyphens)
{
    // From left to right, the second hyphen of each pair becomes a tab, and a tab is put at both
    // ends. In "a---b" the first two hyphens give "-" and a tab, and the third stays, as it no
    // longer has a partner.
    const struct {
        const wchar_t* in;
        const wchar_t* text;
    } rows[] = {
        {L"a--b", L"\ta-\tb\t"},
        {L"----", L"\t-\t-\t\t"},
        {L"", L"\t\t"},
        {L"-x-", L"\t-x-\t"},
        {L"a---b", L"\ta-\t-b\t"},
    };
    for (const auto& r : rows) {
        Xml_E e(L"old", L"text");
        e.SetComment(r.in);
        EXPECT_EQ(e.GetText(), r.text) << r.in;
        EXPECT_TRUE(e.IsComment());
        EXPECT_FALSE(e.IsEmpty());
    }
    // The name must be exactly three hyphens to mark a comment; two or four make an ordinary
    // element.
    EXPECT_FALSE(Xml_E(L"--").IsComment());
    EXPECT_FALSE(Xml_E(L"----").IsComment());
}

TEST(XmlTree, CommentHelpersAndClear)
{
    Xml_E e(L"e", L"t");
    e.AddAttribute(L"a", L"1");
    e.AddChild(Xml_E(L"c"));
    Xml_MakeComment(e, L"note");
    EXPECT_EQ(e.GetName(), L"---");
    EXPECT_EQ(e.GetText(), L"\tnote\t");
    EXPECT_EQ(e.GetAttributeCount(), 0);
    EXPECT_EQ(e.GetChildCount(), 0);

    Xml_E doc(L"doc");
    Xml_AddCommentText(doc, L"one\r\ntwo\nstill two\r\n");
    // Only CR LF separates comments: the lone LF stays inside the second one, and the CR LF at the
    // end adds no empty third.
    ASSERT_EQ(doc.GetChildCount(), 2);
    EXPECT_EQ(doc.GetChild(0).GetText(), L"\tone\t");
    EXPECT_EQ(doc.GetChild(1).GetText(), L"\ttwo\nstill two\t");

    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
}

} // namespace
