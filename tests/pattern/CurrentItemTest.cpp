// Undo snapshots as the editor pushes them, the Edit menu state, and the
// editor's current item.
#include <gtest/gtest.h>

#include "pattern/MaPatE.h"
#include "tests/pattern/EditPattern.h"

namespace {

// A snapshot type that counts its copies.
struct Counted {
    static inline int copies = 0;
    // Needed because declaring the copy constructor removes the implicit default one.
    Counted() = default;
    // The declared copy constructor also suppresses the implicit move, so a moved Counted runs
    // this and is counted as well.
    Counted(const Counted&) { ++copies; }
};

size_t UndoBytes(const Counted&)
{
    return 100;
}

// Adds the variables S0, S1 and so on with the values 10, 11 and so on, all with the formula "10",
// and one size line for each that names its variable after the dollar sign.
void AddInputSizes(MaPatE& p, int n)
{
    for (int i = 0; i < n; ++i) {
        const CString name = CString(L"S") + CString(std::to_wstring(i).c_str());
        AddTestVar(p, name, 10 + i, 1, L"10");
        CString line;
        line.Format(L"%d $%s 10 1 1 1 1 1 1 1", i + 1, name.GetString());
        p.AppendSizP(std::make_unique<MaSizP>(line));
    }
    // A hidden size line after them is not an input size.
    p.AppendSizP(std::make_unique<MaSizP>(L"9 $@H 1 1 1 1 1 1 1 1"));
}

} // namespace

TEST(UndoSnapshots, APushStoresOneCopyAndCutsTheRedoPart)
{
    UndoRedo<Counted> h;
    const Counted c;
    Counted::copies = 0;
    for (int i = 0; i < 3; ++i)
        h.Push(c, L"Move", L"", L"");
    EXPECT_EQ(3, Counted::copies);
    // One of the three entries is undone, and the next push replaces it: the count stays at 3
    // instead of growing to 4, and index 2 holds the new text.
    h.Step(c, 1, L"");
    h.Push(c, L"Move", L"A", L"");
    EXPECT_EQ(3, h.GetCount());
    EXPECT_EQ(3, h.GetPosition());
    CCmdUI undo(ID_EDIT_UNDO, nullptr), redo(ID_EDIT_REDO, nullptr), other(0x8001, nullptr);
    EXPECT_TRUE(h.UpdateCmdUI(&undo));
    // The result says whether the command belongs to the history, not whether it is enabled: redo
    // is answered with TRUE and yet disabled.
    EXPECT_TRUE(h.UpdateCmdUI(&redo));
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_FALSE(redo.IsEnabled());
    EXPECT_FALSE(h.UpdateCmdUI(&other));
    EXPECT_FALSE(other.IsEnabled());
    EXPECT_EQ(CString(L"??? 0 ???"), other.GetText());
    EXPECT_EQ(CString(L"Move\tA"), h.GetText(2));
}

// 200 pushes of a pattern stay within the history's byte budget.
TEST(UndoSnapshots, PushesStayWithinTheBudget)
{
    MaPatE p;
    for (int i = 0; i < 50; ++i)
        AddTestVert(p, P3(i, 0, 0), -1, -1, -1);
    const size_t one = UndoBytes(p);
    p.GetUndoHistory().SetBudget(one * 10);
    for (int i = 0; i < 200; ++i)
        p.PushUndo(L"Move", L"");
    EXPECT_LE(p.GetUndoHistory().GetBytes(), one * 10);
    // The lower bound rules out a history that keeps within its budget by dropping nearly
    // everything.
    EXPECT_GE(p.GetUndoHistory().GetCount(), 5);
}

TEST(CurrentItem, SetSelectAndNext)
{
    MaPatE p;
    AddInputSizes(p, 3);
    EXPECT_FALSE(p.SetCurrentItem(1, 3));
    EXPECT_TRUE(p.SetCurrentItem(1, 2));
    // The index limit of the input sizes does not apply to kind 2: 40 is accepted with only three
    // sizes present.
    EXPECT_TRUE(p.SetCurrentItem(2, 40));
    EXPECT_EQ(2, p.GetCursorKind());

    // Numbers count from 1 and go to index number - 1, held at the last size: 7 and 10 both give
    // index 2 of three sizes. 0 and 11 lead to kind 0 instead.
    const struct {
        WORD number;
        bool result;
        int kind, index;
    } select[] = {{2, true, 1, 1}, {7, true, 1, 2}, {11, true, 0, 0}, {0, true, 0, 0}, {3, true, 1, 2}, {10, true, 1, 2}};
    for (const auto& c : select) {
        // A position that no case expects, so a call that leaves the cursor alone cannot pass.
        p.SetCursor(2, 5);
        EXPECT_EQ(c.result, p.SelectItemNo(c.number)) << c.number;
        EXPECT_EQ(c.kind, p.GetCursorKind()) << c.number;
        EXPECT_EQ(c.index, p.GetCursorIndex()) << c.number;
    }

    MaPatE two;
    AddInputSizes(two, 2);
    two.SetCursor(0, 0);
    // From kind 0 the first step lands on size 0, and after the last input size it wraps round.
    // The hidden line is skipped, or the third step would give 2.
    const int expected[] = {0, 1, 0};
    for (int index : expected) {
        EXPECT_TRUE(two.NextSizeItem());
        EXPECT_EQ(1, two.GetCursorKind());
        EXPECT_EQ(index, two.GetCursorIndex());
    }

    MaPatE none;
    EXPECT_FALSE(none.SelectItemNo(5));
    EXPECT_FALSE(none.NextSizeItem());
    EXPECT_EQ(0, none.GetCursorKind());
    EXPECT_EQ(-1, none.GetCursorIndex());
}

TEST(CurrentItem, ValueTextSetsTheFormulaOfAnInputSizeOnly)
{
    MaPatE p;
    AddInputSizes(p, 2);
    // Kinds 0 and 2 are refused although index 1 would be a valid input size, and the formula must
    // still be the "10" it was added with.
    for (int kind : {0, 2}) {
        p.SetCursor(kind, 1);
        EXPECT_FALSE(p.SetCurrentValueText(L"25"));
    }
    EXPECT_EQ(CString(L"10"), p.GetVarS(1)->GetFormula());
    p.SetCursor(1, 1);
    EXPECT_TRUE(p.SetCurrentValueText(L"25"));
    EXPECT_EQ(CString(L"25"), p.GetVarS(1)->GetFormula());
}
