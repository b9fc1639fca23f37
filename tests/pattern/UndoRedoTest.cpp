// The undo and redo history: scripted pushes, steps and clears checked
// against the states, counters and menu texts they must give; the byte
// budget; the editable pattern that drives the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/MaPatE.h"

namespace {

// The part name is the mark by which the tests tell one snapshot from another; the pattern gets no
// records here.
MaPat Named(const wchar_t* name)
{
    MaPat p;
    p.SetPartName(name);
    return p;
}

// The first pair is expected when that side of the history is simply empty: position 0 with
// nothing dropped, or a redo count of 0.
const wchar_t* const kNoUndo = L"元に戻す情報はありません";
const wchar_t* const kNoRedo = L"やり直しの情報はありません";
// The second pair marks an end that was reached. Undo gives it at position 0 once the budget has
// dropped older entries, redo when the current state is the stored newest one (redo count 1).
const wchar_t* const kNoMoreUndo = L"これ以上の元に戻す情報はありません";
const wchar_t* const kNoMoreRedo = L"これ以上のやり直しの情報はありません";

// One scripted operation and what must hold after it.
struct Op {
    char kind;            // 'p' push (name, text), 's' step (from name), 'c' clear (n)
    const wchar_t* name;  // pushed or current pattern
    const wchar_t* text;  // pushed text
    // The sign gives the direction: a positive step undoes and a negative one redoes. For a clear,
    // 1 drops the undo part, -1 the redo part and 0 nothing.
    int n;                // step or clear count
    const wchar_t* state; // pattern a step must reach (null: no check)
    // Position is the index of the current state among the entries, and redo is count minus
    // position. After two pushes that is 2, 0, 2; an undo then stores the current state as a third
    // entry and gives 1, 2, 3.
    int position;
    int redo;
    int count;
    // The text an undo by one would show, so the entry just below the position; redoText is that
    // of the entry at the position.
    const wchar_t* undoText;
    const wchar_t* redoText;
};

// Runs the operations in order on the caller's history, without resetting it, so a test can split
// its script over several calls and look at the history between them.
void RunScript(UndoRedo<MaPat>& h, const std::vector<Op>& script)
{
    int line = 0;
    for (const Op& op : script) {
        // The checks sit in a shared helper, so a failure would name the same line for each
        // script; the trace adds the operation's index, counted from 0 in each call.
        SCOPED_TRACE("operation " + std::to_string(line++));
        if (op.kind == 'p')
            h.Push(Named(op.name), op.text, L"", L"");
        else if (op.kind == 'c')
            h.Clear(Named(op.name), op.n);
        else {
            const MaPat reached = h.Step(Named(op.name), op.n, L"");
            // The step runs even when no state is given; a null only skips the name check.
            if (op.state) {
                EXPECT_EQ(CString(op.state), reached.GetPartName());
            }
        }
        EXPECT_EQ(op.position, h.GetPosition());
        EXPECT_EQ(op.redo, h.GetRedoCount());
        EXPECT_EQ(op.count, h.GetCount());
        EXPECT_EQ(CString(op.undoText), h.GetMenuText(1));
        EXPECT_EQ(CString(op.redoText), h.GetMenuText(-1));
    }
}

} // namespace

TEST(UndoRedo, PushUndoUndoRedoReachesBAB)
{
    UndoRedo<MaPat> h;
    RunScript(h, {
               {'p', L"A", L"edit 1", 0, nullptr, 1, 0, 1, L"edit 1", kNoRedo},
               {'p', L"B", L"edit 2", 0, nullptr, 2, 0, 2, L"edit 2", kNoRedo},
               {'s', L"C", nullptr, 1, L"B", 1, 2, 3, L"edit 1", L"edit 2"},
               {'s', L"B", nullptr, 1, L"A", 0, 3, 3, kNoUndo, L"edit 1"},
               {'s', L"A", nullptr, -1, L"B", 1, 2, 3, L"edit 1", L"edit 2"},
               {'s', L"B", nullptr, -1, L"C", 2, 1, 3, L"edit 2", kNoMoreRedo},
               // Redo past the newest state stays there.
               {'s', L"C", nullptr, -1, L"C", 2, 1, 3, L"edit 2", kNoMoreRedo},
               // Undo below the oldest stays there.
               {'s', L"C", nullptr, 3, L"A", 0, 3, 3, kNoUndo, L"edit 1"},
               {'s', L"A", nullptr, 0, L"A", 0, 3, 3, kNoUndo, L"edit 1"},
           });
    // GetText takes an index from the oldest entry. Entry 2 is C, which was never pushed but
    // stored by the first undo, under the fixed label for the newest state.
    EXPECT_EQ(CString(L"最新"), h.GetText(2));
    // GetMenuText takes a step count instead, and 0 names no step, so a placeholder comes back.
    EXPECT_EQ(CString(L"??? 0 ???"), h.GetMenuText(0));
}

// The step has nowhere to go, yet it still stores X as the newest entry. That leaves count 1 at
// position 0, from which neither direction can move.
TEST(UndoRedo, UndoOnEmptyHistoryKeepsTheCurrentState)
{
    UndoRedo<MaPat> h;
    RunScript(h, {{'s', L"X", nullptr, 1, L"X", 0, 1, 1, kNoUndo, kNoMoreRedo}});
    EXPECT_FALSE(h.CanStep(1));
    EXPECT_FALSE(h.CanStep(-1));
    EXPECT_EQ(CString(L"最新"), h.GetText(0));
}

// After the undo the entries are A, B and the stored C, at position 1. The push cuts off B and C
// before adding B2 at index 1, so the count falls from 3 to 2 and the next undo reaches B2.
TEST(UndoRedo, PushAfterUndoDropsTheRedoPartWithTheNewest)
{
    UndoRedo<MaPat> h;
    RunScript(h, {
               {'p', L"A", L"a", 0, nullptr, 1, 0, 1, L"a", kNoRedo},
               {'p', L"B", L"b", 0, nullptr, 2, 0, 2, L"b", kNoRedo},
               {'s', L"C", nullptr, 1, L"B", 1, 2, 3, L"a", L"b"},
               {'p', L"B2", L"d", 0, nullptr, 2, 0, 2, L"d", kNoRedo},
               {'s', L"E", nullptr, 1, L"B2", 1, 2, 3, L"a", L"d"},
           });
}

TEST(UndoRedo, ClearKeepsExactlyOnePart)
{
    // Leaves the entries A, B, C and the stored D at position 2: A and B are the undo part, C and
    // D the redo part.
    const std::vector<Op> setUp = {
        {'p', L"A", L"a", 0, nullptr, 1, 0, 1, L"a", kNoRedo},
        {'p', L"B", L"b", 0, nullptr, 2, 0, 2, L"b", kNoRedo},
        {'p', L"C", L"c", 0, nullptr, 3, 0, 3, L"c", kNoRedo},
        {'s', L"D", nullptr, 1, L"C", 2, 2, 4, L"b", L"c"},
    };
    UndoRedo<MaPat> undoDropped;
    RunScript(undoDropped, setUp);
    // The redo part (C and the newest D) moves to the front.
    RunScript(undoDropped, {{'c', L"C", nullptr, 1, nullptr, 0, 2, 2, kNoUndo, L"c"}});
    EXPECT_EQ(CString(L"c"), undoDropped.GetText(0));
    RunScript(undoDropped, {{'s', L"C", nullptr, -1, L"D", 1, 1, 2, L"c", kNoMoreRedo}});

    UndoRedo<MaPat> redoDropped;
    RunScript(redoDropped, setUp);
    // Dropping the redo part removes C and D. Position 2 now equals the count, as right after a
    // push, so the redo text is the one for an empty side.
    RunScript(redoDropped, {{'c', L"C", nullptr, -1, nullptr, 2, 0, 2, L"b", kNoRedo}});
    RunScript(redoDropped, {{'c', L"C", nullptr, 0, nullptr, 2, 0, 2, L"b", kNoRedo}});
}

TEST(UndoRedo, PushJoinsTextDetailAndNote)
{
    UndoRedo<MaPat> h;
    h.Push(Named(L"A"), L"Move", L"12", L"");
    h.Push(Named(L"B"), L"Move", L"12", L"n");
    h.Push(Named(L"C"), L"", L"12", L"");
    // Without a note, text and detail are joined by a tab; the push with a note has its detail in
    // quotes. An empty text stays empty, even with a detail.
    EXPECT_EQ(CString(L"Move\t12"), h.GetText(0));
    EXPECT_EQ(CString(L"Move \"12\""), h.GetText(1));
    EXPECT_EQ(CString(L""), h.GetText(2));
    // Notes are looked up by step count from position 3, unlike GetText's index: 1 is C's empty
    // note and 2 is B's. Index 3 is past the last entry, so GetText throws.
    EXPECT_EQ(CString(L""), h.GetNoteText(1));
    EXPECT_EQ(CString(L"n"), h.GetNoteText(2));
    EXPECT_EQ(CString(L"??? 0 ???"), h.GetNoteText(0));
    EXPECT_THROW(h.GetText(3), CInvalidArgException);
}

TEST(UndoRedo, CommandIdsStepAndUpdateTheMenuItems)
{
    UndoRedo<MaPat> h;
    h.Push(Named(L"A"), L"a", L"", L"");
    CCmdUI undo(ID_EDIT_UNDO, nullptr), redo(ID_EDIT_REDO, nullptr), other(0x8000, nullptr);
    EXPECT_TRUE(h.UpdateCmdUI(&undo));
    EXPECT_TRUE(h.UpdateCmdUI(&redo));
    EXPECT_FALSE(h.UpdateCmdUI(&other));
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_FALSE(redo.IsEnabled());
    EXPECT_FALSE(other.IsEnabled());

    // Another id steps by 0: the current state, kept as the newest.
    EXPECT_EQ(CString(L"B"), h.StepById(Named(L"B"), 0x8000, L"").GetPartName());
    MSG message;
    // The high word is filled to show that the command id is taken from the low word alone.
    message.wParam = 0x7777'0000u | ID_EDIT_UNDO;
    EXPECT_EQ(CString(L"A"), h.StepByMessage(Named(L"B"), message, L"").GetPartName());
    // The step by 0 stored B as entry 1 and the undo went to position 0, so this redo ends on the
    // newest entry: undo is enabled again and redo is not.
    EXPECT_EQ(CString(L"B"), h.StepByCommand(Named(L"A"), WORD(ID_EDIT_REDO), L"").GetPartName());
    h.UpdateCmdUI(&undo);
    h.UpdateCmdUI(&redo);
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_FALSE(redo.IsEnabled());
}

TEST(UndoRedo, BudgetDropsTheOldestEntriesAndUndoStopsAtTheOldestKept)
{
    UndoRedo<MaPat> h;
    EXPECT_EQ(size_t(512) << 20, h.GetBudget());
    // One entry costs its snapshot plus its text, here two characters. All names have one letter,
    // so the entries weigh the same.
    const size_t entry = UndoBytes(Named(L"A")) + 2 * sizeof(wchar_t);
    // Two and a half entries: two pushes fit, and the third drops the oldest.
    h.SetBudget(entry * 5 / 2);
    RunScript(h, {
               {'p', L"A", L"t1", 0, nullptr, 1, 0, 1, L"t1", kNoRedo},
               {'p', L"B", L"t2", 0, nullptr, 2, 0, 2, L"t2", kNoRedo},
               // A is dropped.
               {'p', L"C", L"t3", 0, nullptr, 2, 0, 2, L"t3", kNoRedo},
               {'s', L"D", nullptr, 1, L"C", 1, 2, 3, L"t2", L"t3"},
               {'s', L"C", nullptr, 1, L"B", 0, 3, 3, kNoMoreUndo, L"t2"},
               {'s', L"B", nullptr, 1, L"B", 0, 3, 3, kNoMoreUndo, L"t2"},
               {'s', L"B", nullptr, -1, L"C", 1, 2, 3, L"t2", L"t3"},
           });
    // The undo's stored newest state brings the count to 3, above the budget of 2.5 entries, and
    // no entry is dropped for it; trimming shows up at the pushes.
    EXPECT_LE(h.GetBytes(), entry * 3 + 2 * sizeof(wchar_t));
    // A single entry over the budget is kept.
    h.SetBudget(1);
    // The push first cuts the redo part from position 1, then the budget drops B, leaving E alone.
    h.Push(Named(L"E"), L"t4", L"", L"");
    EXPECT_EQ(1, h.GetCount());
    EXPECT_EQ(1, h.GetPosition());
    EXPECT_EQ(CString(L"E"), h.Step(Named(L"F"), 1, L"").GetPartName());
    // A reset also forgets that entries were dropped: the undo text is the plain one again.
    h.Reset();
    EXPECT_EQ(0u, h.GetBytes());
    EXPECT_EQ(CString(kNoUndo), h.GetMenuText(1));
}

TEST(UndoRedo, UndoBytesGrowWithTheRecords)
{
    MaPat small, large;
    for (int i = 0; i < 100; ++i)
        large.AppendFace(std::make_unique<MaFace>(L"1 0 0 \"5 6 7 8\",1"));
    // A lower bound: each of the 100 faces must count for its own size and its four vertex
    // numbers.
    EXPECT_GE(UndoBytes(large), UndoBytes(small) + 100 * (sizeof(MaFace) + 4 * sizeof(DWORD)));
}

// The target's two entries are replaced, not added to. Resetting the source before stepping shows
// that the copy does not lean on the source's snapshots.
TEST(UndoRedo, AssignCopiesTheSnapshotsDeeply)
{
    UndoRedo<MaPat> a;
    a.Push(Named(L"A"), L"a", L"", L"");
    UndoRedo<MaPat> b;
    b.Push(Named(L"X"), L"x", L"", L"");
    b.Push(Named(L"Y"), L"y", L"", L"");
    b.Assign(a);
    a.Reset();
    EXPECT_EQ(1, b.GetCount());
    EXPECT_EQ(CString(L"A"), b.Step(Named(L"B"), 1, L"").GetPartName());
}

TEST(MaPatE, PushUndoAndTheUndoRedoCommands)
{
    MaPatE p;
    p.SetPartName(L"A");
    // PushUndo stores the pattern as it stands, so it has to come before the change it describes.
    p.PushUndo(L"rename", L"B");
    p.SetPartName(L"B");
    EXPECT_EQ(CString(L"rename\tB"), p.GetUndoHistory().GetMenuText(1));
    CCmdUI undo(ID_EDIT_UNDO, nullptr), redo(ID_EDIT_REDO, nullptr);
    p.UpdateCmdUI(&undo);
    EXPECT_TRUE(undo.IsEnabled());

    EXPECT_EQ(1, p.UndoRedoCommand(ID_EDIT_UNDO));
    EXPECT_EQ(CString(L"A"), p.GetPartName());
    p.UpdateCmdUI(&redo);
    EXPECT_TRUE(redo.IsEnabled());
    p.UndoRedoCommand(ID_EDIT_REDO);
    EXPECT_EQ(CString(L"B"), p.GetPartName());
    // An unknown id steps by 0 and leaves the pattern as it is.
    p.UndoRedoCommand(0x1234);
    EXPECT_EQ(CString(L"B"), p.GetPartName());
}

TEST(MaPatE, CopiesTakeTheHistoryButNotTheDisplayLists)
{
    MaPatE p;
    p.SetPartName(L"A");
    p.SetCursor(2, 7);
    p.PushUndo(L"edit", L"");
    p.GetLayer1()->Add(Parts1());

    MaPatE copy(p);
    EXPECT_EQ(CString(L"A"), copy.GetPartName());
    EXPECT_EQ(1, copy.GetUndoHistory().GetCount());
    EXPECT_EQ(2, copy.GetCursorKind());
    EXPECT_EQ(7, copy.GetCursorIndex());
    EXPECT_EQ(0, copy.GetLayer1()->GetCount());

    MaPatE assigned;
    assigned.SetCursor(1, 3);
    assigned.GetLayer2()->Add(Parts1());
    assigned = p;
    EXPECT_EQ(CString(L"A"), assigned.GetPartName());
    // Assignment sets the cursor to 0, 0, taking neither the source's 2, 7 nor keeping the
    // target's 1, 3. The target's own display list entry stays.
    EXPECT_EQ(0, assigned.GetCursorKind());
    EXPECT_EQ(0, assigned.GetCursorIndex());
    EXPECT_EQ(1, assigned.GetUndoHistory().GetCount());
    EXPECT_EQ(1, assigned.GetLayer2()->GetCount());
}

// Moves take what the copies take (the history as it stands, the cursor
// only by construction, the target's display lists stay) and leave the
// source without records and history.
TEST(MaPatE, MovesTakeWhatCopiesTake)
{
    MaPatE p;
    p.SetPartName(L"A");
    p.SetCursor(2, 7);
    p.PushUndo(L"edit", L"");
    p.SetPartName(L"B");
    p.GetLayer1()->Add(Parts1());

    MaPatE moved(std::move(p));
    EXPECT_EQ(CString(L"B"), moved.GetPartName());
    EXPECT_EQ(1, moved.GetUndoHistory().GetCount());
    EXPECT_EQ(2, moved.GetCursorKind());
    EXPECT_EQ(7, moved.GetCursorIndex());
    EXPECT_EQ(0, moved.GetLayer1()->GetCount());
    EXPECT_EQ(CString(L""), p.GetPartName());
    EXPECT_EQ(0, p.GetUndoHistory().GetCount());
    moved.UndoRedoCommand(ID_EDIT_UNDO);
    EXPECT_EQ(CString(L"A"), moved.GetPartName());

    MaPatE assigned;
    assigned.SetCursor(1, 3);
    assigned.GetLayer2()->Add(Parts1());
    assigned.PushUndo(L"other", L"");
    assigned.PushUndo(L"other", L"");
    // Read before the move, which empties the source. It is 2: the pushed entry and the newest
    // state stored by the undo.
    const int steps = moved.GetUndoHistory().GetCount();
    assigned = std::move(moved);
    EXPECT_EQ(CString(L"A"), assigned.GetPartName());
    EXPECT_EQ(0, assigned.GetCursorKind());
    EXPECT_EQ(0, assigned.GetCursorIndex());
    EXPECT_EQ(0, moved.GetUndoHistory().GetCount());
    EXPECT_EQ(steps, assigned.GetUndoHistory().GetCount());
    EXPECT_EQ(1, assigned.GetLayer2()->GetCount());
    EXPECT_EQ(CString(L""), moved.GetPartName());
    // The history moved with it still steps.
    assigned.UndoRedoCommand(ID_EDIT_REDO);
    // B can come only from the moved history, since the target's own entries were pushed with no
    // part name set.
    EXPECT_EQ(CString(L"B"), assigned.GetPartName());
}
