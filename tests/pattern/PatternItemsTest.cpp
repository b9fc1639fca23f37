// Item captions, values and prompts; size-line edits and renaming.
#include <gtest/gtest.h>

#include "pattern/MaPatE.h"
#include "tests/pattern/EditPattern.h"

namespace {

// Fills a small pattern with variables, vertices and size lines, runs one item or size-line
// operation on it and reads names, formulas and texts back. Variables go in first, because a
// vertex holds the index of the variable that drives each of its axes, or -1. Size lines are
// parsed from text, given their start and end references, and then handed over to the pattern,
// which owns them from there on. Since later checks address lines and variables by index, the
// order of the add calls is part of each test.
void AddTestSizP(MaPat& p, const wchar_t* line, const Vector3<int>& start, const Vector3<int>& end)
{
    auto s = std::make_unique<MaSizP>(line);
    s->SetStartRef(start);
    s->SetEndRef(end);
    p.AppendSizP(std::move(s));
}

} // namespace

TEST(PatternItems, CaptionsValuesAndPrompts)
{
    MaPatE p;
    AddTestVar(p, L"D", 30, 1, L"30");
    AddTestVar(p, L"W", 100, 1, L"A*0.5");
    AddTestSizP(p, L"1 $D 30 1 1 1 1 1 1 1", {0, 0, 0}, {0, 0, 0});
    AddTestSizP(p, L"2 $W 100 1 1 1 1 1 1 1", {0, 0, 0}, {0, 0, 0});
    // A size line named with trailing blanks finds its variable W.
    p.GetSizP(1)->SetName(L"W  ");

    // Item kind 1 joins a fixed word with the size line's name, and the blanks set on W are gone
    // from the caption. Kind 2 has no joint to name, so the bare word stays; the unknown kind 9
    // gives question marks.
    EXPECT_EQ(CString(L"寸法 W"), p.GetItemCaption(1, 1));
    EXPECT_EQ(CString(L"寸法 D"), p.GetItemCaption(1, 0));
    EXPECT_EQ(CString(L"項目名"), p.GetItemCaption(0, 0));
    EXPECT_EQ(CString(L"目地 "), p.GetItemCaption(2, 0));
    EXPECT_EQ(CString(L"？？ "), p.GetItemCaption(9, 0));
    EXPECT_EQ(CString(L"左の設定値を入力します"), p.GetItemValueText(0, 0));
    // The value text of a size line is the formula of the variable with its name, A*0.5, and not
    // the number 100.
    EXPECT_EQ(CString(L"A*0.5"), p.GetItemValueText(1, 1));
    EXPECT_EQ(CString(L"？？"), p.GetItemValueText(5, 0));

    // For size lines the number is the index plus one; kinds 0 and 7 have none and give -1. Index
    // 2 lies past the two size lines, so the prompt is built around an empty name.
    const struct {
        int kind, index, number;
        const wchar_t* prompt;
    } cursors[] = {
        {0, 0, -1, L"リストから選択してください"},
        {1, 1, 2, L"寸法 W を入力してください"},
        {1, 2, 3, L"寸法  を入力してください"},
        {2, 1, 12, L"目地  を入力してください"},
        {7, 0, -1, L"項目が選択されていない"},
    };
    for (const auto& c : cursors) {
        p.SetCursor(c.kind, c.index);
        EXPECT_EQ(c.number, p.GetCurrentItemNumber()) << c.kind;
        EXPECT_EQ(CString(c.prompt), p.GetCurrentPrompt()) << c.kind;
        EXPECT_EQ(p.GetItemCaption(c.kind, c.index), p.GetCurrentCaption());
    }
    // Without any SetCursor call the current caption equals that of kind 0.
    MaPatE fresh;
    EXPECT_EQ(CString(L"項目名"), fresh.GetCurrentCaption());
}

TEST(PatternItems, SizeLineAlongXTakesAFormulaOfTheMainSize)
{
    MaPat p;
    AddTestVar(p, L"A", 600, 1, L"600");
    AddTestVert(p, P3(0, 0, 0), -1, -1, -1);
    AddTestVert(p, P3(300, 0, 7), -1, -1, -1);
    const P3A points = TestPoints({P3(0, 0, 0), P3(300, 0, 7)});
    // The three flags stand for X, Y and Z, so the Z difference of 7 adds no line of its own.
    ASSERT_TRUE(p.AddSizeLines(points, 1, 0, 0));
    ASSERT_EQ(1, p.GetSizPCount());
    EXPECT_EQ(CString(L"A1"), p.GetSizP(0)->GetName());
    EXPECT_EQ(300, p.GetSizP(0)->GetValue());
    // Along X the line keeps the start's Y and Z.
    EXPECT_EQ(P3(300, 0, 0), p.GetSizP(0)->GetEndPoint());
    // The new length 300 is half of A = 600, hence A*0.5 instead of a plain 300.
    EXPECT_EQ(CString(L"A*0.5"), FormulaOf(p, L"A1"));

    // Without flags a difference along one axis only is no diagonal.
    MaPat q;
    AddTestVert(q, P3(0, 0, 0), -1, -1, -1);
    AddTestVert(q, P3(300, 0, 0), -1, -1, -1);
    const P3A two = TestPoints({P3(0, 0, 0), P3(300, 0, 0)});
    // Success does not mean that a line was added: the call returns true and the count stays 0.
    EXPECT_TRUE(q.AddSizeLines(two, 0, 0, 0));
    EXPECT_EQ(0, q.GetSizPCount());
    const P3A nowhere = TestPoints({P3(1, 2, 3)});
    EXPECT_FALSE(q.AddSizeLines(nowhere, 1, 1, 1));
}

TEST(PatternItems, SizeLineTiesTheEndVariables)
{
    const struct {
        const wchar_t* farName;
        const wchar_t* farFormula;
        const wchar_t* nearExpected;
        const wchar_t* farExpected;
    } cases[] = {
        // A proportional near end hangs on a far end of its own.
        {L"W", L"450", L"W-A1", L"450"},
        // Both proportional and symmetric in A.
        {L"$", L"A*0.75", L"(A-A1)*0.5", L"(A+A1)*0.5"},
    };
    // The ends lie at 150 and 450, so A1 is 300. In the first case W-A1 gives 450-300 = 150 and W
    // keeps its own formula. In the second, (600-300)*0.5 = 150 and (600+300)*0.5 = 450, so both
    // ends move when A1 changes.
    for (const auto& c : cases) {
        MaPat p;
        AddTestVar(p, L"A", 600, 1, L"600");
        const int nearVar = AddTestVar(p, L"$", 150, 1, L"A*0.25");
        const int farVar = AddTestVar(p, c.farName, 450, 1, c.farFormula);
        AddTestVert(p, P3(150, 0, 0), nearVar, -1, -1);
        AddTestVert(p, P3(450, 0, 0), farVar, -1, -1);
        // The far point comes first, yet the near variable still gets the smaller expression.
        const P3A points = TestPoints({P3(450, 0, 0), P3(150, 0, 0)});
        ASSERT_TRUE(p.AddSizeLines(points, 1, 0, 0));
        // Both variables are called $ in the second case, so the formulas are looked up by index.
        EXPECT_EQ(CString(c.nearExpected), p.GetVarS(nearVar)->GetFormula()) << CStringA(c.farName);
        EXPECT_EQ(CString(c.farExpected), p.GetVarS(farVar)->GetFormula()) << CStringA(c.farName);
    }
}

TEST(PatternItems, MovingRemovingAndCheckingSizeLines)
{
    MaPatE p;
    AddTestSizP(p, L"1 $D 30 1 1 1 1 2 1 1", {0, 0, 0}, {1, 0, 0});
    AddTestSizP(p, L"2 $N 0 1 1 1 1 1 1 1", {0, 0, 0}, {0, 0, 0});
    AddTestSizP(p, L"3 $D 40 2 1 1 1 1 3 1", {0, 0, 0}, {0, 2, 0});
    // The first line cannot go up, the last cannot go down, and a negative index is refused.
    EXPECT_FALSE(p.MoveSizeLineUp(0));
    EXPECT_FALSE(p.MoveSizeLineDown(2));
    EXPECT_FALSE(p.MoveSizeLineDown(-1));
    EXPECT_TRUE(p.MoveSizeLineDown(0));
    EXPECT_EQ(CString(L"N"), p.GetSizP(0)->GetName());
    EXPECT_TRUE(p.MoveSizeLineUp(1));
    EXPECT_EQ(CString(L"D"), p.GetSizP(0)->GetName());

    CArray<int, int> list;
    // The stale 7 shows that the check empties the caller's list even when it returns false for
    // the two lines named D.
    list.Add(7);
    EXPECT_FALSE(p.CheckSameSizeNames(&list));
    EXPECT_EQ(0, list.GetSize());
    ASSERT_EQ(1, p.GetLayer3()->GetSize());
    // No list: the report goes to the long-text box, which only logs here.
    EXPECT_FALSE(p.CheckSameSizeNames(nullptr));

    // N has the value 0 and the same start and end references, so it goes; the second D moves from
    // index 2 to 1.
    EXPECT_TRUE(p.RemoveNullSizeLines());
    ASSERT_EQ(2, p.GetSizPCount());
    EXPECT_EQ(CString(L"D"), p.GetSizP(1)->GetName());
    EXPECT_EQ(1, p.GetSizP(1)->GetNumber());
    p.GetSizP(1)->SetName(L"E");
    EXPECT_TRUE(p.CheckSameSizeNames(&list));
}

TEST(PatternItems, RenamingKeepsOtherTokensAndBlanks)
{
    MaPatE p;
    AddTestVar(p, L"W", 10, 1, L"10");
    AddTestVar(p, L"WW", 5, 1, L"5");
    AddTestVar(p, L"$", 25, 1, L"W*2+WW");
    AddTestVar(p, L"$", 25, 1, L"W * 2 + WW");
    p.SetCutFormula(L"W+1");
    p.SetVolumeFormula(L"WW");
    EXPECT_FALSE(p.RenameVar(L"Q", L"R"));
    // The blanks around the old name are ignored. Replacement works on whole tokens: a plain text
    // replace would turn WW into W2W2. The cut and volume formulas are covered as well as the
    // variables.
    ASSERT_TRUE(p.RenameVar(L" W ", L"W2"));
    EXPECT_EQ(CString(L"W2"), p.GetVarS(0)->GetName());
    EXPECT_EQ(CString(L"W2*2+WW"), p.GetVarS(2)->GetFormula());
    EXPECT_EQ(CString(L"W2 * 2 + WW"), p.GetVarS(3)->GetFormula());
    EXPECT_EQ(CString(L"W2+1"), p.GetCutFormula());
    EXPECT_EQ(CString(L"WW"), p.GetVolumeFormula());
    // The variable's text line must carry the new name too, not just its name field.
    EXPECT_NE(-1, p.GetVarText(0).Find(L"W2"));

    EXPECT_FALSE(p.ParseVarSLine(L""));
    // The parsed line adds Q, which the failed rename above could not find.
    EXPECT_TRUE(p.ParseVarSLine(L"1 Q 5 1 '5' \"\""));
    EXPECT_EQ(CString(L"5"), FormulaOf(p, L"Q"));
}
