// Formula text operations, free numbered names and formula suggestions.
#include <gtest/gtest.h>

#include "pattern/FormulaText.h"
#include "tests/pattern/EditPattern.h"

namespace {

// Compares whole entries, so "A*0.5" is not found inside a longer formula such as "B+A*0.5"; an
// empty list gives false.
bool Contains(const CStringArray& list, const wchar_t* text)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == text)
            return true;
    return false;
}

} // namespace

TEST(FormulaText, SumsDifferencesAndBrackets)
{
    // The operand order differs between rows: "sub" is a minus b, while "diff" is b minus a. Rows
    // of "bracket" use only a.
    const struct {
        const wchar_t* op;
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* expected;
    } cases[] = {
        {L"add", L"0", L"A", L"A"},
        {L"add", L"A", L"", L"A"},
        {L"add", L"", L"", L""},
        {L"add", L"A", L"0", L"A"},
        {L"add", L"A", L"B", L"A+B"},
        {L"sub", L"A", L"B*0.5", L"A-B*0.5"},
        {L"sub", L"A", L"B+C", L"A-(B+C)"},
        {L"sub", L"A", L"B / 2", L"A-(B/2)"},
        {L"sub", L"A+B", L"C", L"A+B-C"},
        {L"bracket", L" W ", L"", L"W"},
        {L"bracket", L"A + B", L"", L"(A+B)"},
        // b minus a.
        {L"diff", L"A-B", L"A", L"B"},
        {L"diff", L"A-B-C", L"A", L"B+C"},
        {L"diff", L"0", L"H", L"H"},
        {L"diff", L"", L"H", L"H"},
        {L"diff", L"A", L"A+C", L"C"},
        {L"diff", L"X", L"Y", L"Y-X"},
        {L"diff", L"A+B", L"A+B", L"0"},
        {L"diff", L"P-h*0.5", L"P+h*0.5", L"h"},
        {L"diff", L"P-h/2", L"P+h/2", L"h"},
        {L"diff", L"P-h*0.3", L"P+h*0.3", L"P+h*0.3-(P-h*0.3)"},
        {L"diff", L"A-B*C", L"A", L"0-(0-B*C)"},
    };
    for (const auto& c : cases) {
        CString got;
        // Held as a CString so that == compares the text and not two pointers. Any op without a
        // branch of its own below runs as "diff", so a new kind of row needs a new branch.
        const CString op = c.op;
        if (op == L"add")
            got = AddExp(c.a, c.b);
        else if (op == L"sub")
            got = SubtractExp(c.a, c.b);
        else if (op == L"bracket")
            got = BracketExp(c.a);
        else
            got = SubtractFormula(c.a, c.b);
        EXPECT_EQ(CString(c.expected), got) << c.op << " " << CStringA(c.a) << " , " << CStringA(c.b);
    }
}

TEST(FormulaText, NextFreeNamesCountNamedVariablesOnly)
{
    MaPat p;
    // With no variables the numbering starts at 1, and an empty prefix is replaced by "EMPTY".
    EXPECT_EQ(CString(L"E1"), p.NextVarName(L"E"));
    EXPECT_EQ(CString(L"EMPTY1"), p.NextVarName(L""));
    AddTestVar(p, L"E1", 1, 1, L"1");
    AddTestVar(p, L"E3", 1, 1, L"1");
    AddTestVar(p, L"Ex", 1, 1, L"1");
    AddTestVar(p, L"$9", 1, 1, L"1");
    // The result is one above the highest number in use: E1 and E3 give E4, and the gap at 2 is
    // not filled. "Ex" has no number after the prefix and does not count.
    EXPECT_EQ(CString(L"E4"), p.NextVarName(L"E"));
    // An automatic "$9" is not a named variable.
    EXPECT_EQ(CString(L"$1"), p.NextVarName(L"$"));
    // A run of digits too long for any integer does not overflow.
    AddTestVar(p, L"Q99999999999999999999999", 1, 1, L"1");
    // Only some name is required here; which number follows such a long run is left open.
    EXPECT_FALSE(p.NextVarName(L"Q").IsEmpty());

    // One number free after all nine names.
    MaPat q;
    AddTestVar(q, L"@VMINX1", 1, 'X', L"1");
    AddTestVar(q, L"@VLENZ3", 1, 'h', L"1");
    CStringArray nine;
    for (const wchar_t* n : {L"@VMINX", L"@VLENX", L"@VMAXX", L"@VMINY", L"@VLENY", L"@VMAXY", L"@VMINZ",
                             L"@VLENZ", L"@VMAXZ"})
        nine.Add(n);
    // The number must be free for the nine names together: @VMINX has 1 and @VLENZ has 3, so 4 is
    // the first above both.
    EXPECT_EQ(4, q.FreeVarNumber(nine));
    // Only @VMINX counts here, so its 1 gives 2; the 3 of @VLENZ is not looked at and the empty
    // names add nothing.
    EXPECT_EQ(2, q.FreeVarNumber5(L"@VMINX", L"", L"", L"", L""));
    EXPECT_EQ(0, q.FreeVarNumber(CStringArray()));
}

TEST(FormulaText, SuggestionsForAValue)
{
    MaPat p;
    AddTestVar(p, L"A", 100, 1, L"100");
    AddTestVar(p, L"W", 20, 1, L"20");
    AddTestVar(p, L"$0", 40, 1, L"A*0.4");
    AddTestVar(p, L"B", 50, 2, L"50");
    CStringArray list;
    // A is 100 in direction 1, so 50 is its half.
    EXPECT_TRUE(p.SuggestFormulas(list, 50, 1));
    EXPECT_TRUE(Contains(list, L"A*0.5"));
    // Other direction with the same value: its name.
    EXPECT_TRUE(Contains(list, L"B"));
    // The size variable less a named one: 100 - 20.
    list.RemoveAll();
    // The list was emptied first, so both texts must come from this call. $0 is worth 40 and
    // doubles to 80, written as its bracketed formula.
    p.SuggestFormulas(list, 80, 1);
    EXPECT_TRUE(Contains(list, L"A-W"));
    EXPECT_TRUE(Contains(list, L"(A*0.4)*2")) << "automatic variables suggest by their formula";
    // The value 0 gives an empty text first.
    p.SuggestFormulas(list, 0, 1);
    // Stops the test before list[0] would be read from an empty list.
    ASSERT_GT(list.GetSize(), 0);
    EXPECT_EQ(CString(), list[0]);
    // Repeats go; the extra text is appended once.
    CStringArray unique;
    // 20 is the value of W itself, so "W" can come both as a suggestion and as the extra text; one
    // entry must remain.
    p.SuggestFormulasUnique(20, 1, unique, L"W");
    int w = 0;
    for (INT_PTR i = 0; i < unique.GetSize(); ++i)
        w += unique[i] == L"W";
    EXPECT_EQ(1, w);
    CStringArray untouched;
    untouched.Add(L"keep");
    // A null argument gives false and leaves the caller's entries alone.
    EXPECT_FALSE(p.SuggestVarFormulas(nullptr, untouched));
    EXPECT_EQ(1, untouched.GetSize());
}
