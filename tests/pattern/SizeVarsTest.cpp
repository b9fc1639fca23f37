// Size variables of a point group, coordinate variables, scaled copies,
// the variables vertices use and replacing names in formulas.
#include <gtest/gtest.h>

#include "system/NumberText.h"
#include "tests/pattern/EditPattern.h"

namespace {

// A part of A = 100, B = 50, H = 40 with vertices at the given X values
// (Y = Z = 0), each on an automatic X variable of that value and the
// formula given (empty: the value as text).
struct Group {
    MaPat p;
    P3A points;

    explicit Group(std::initializer_list<std::pair<double, const wchar_t*>> xs)
    {
        AddTestVar(p, L"A", 100, 1, L"100");
        AddTestVar(p, L"B", 50, 2, L"50");
        AddTestVar(p, L"H", 40, 3, L"40");
        for (const auto& [x, formula] : xs) {
            const CString text = *formula ? CString(formula) : DoubleToCStr(x, 15);
            const int v = AddTestVar(p, L"$", x, 1, text);
            AddTestVert(p, P3(x, 0, 0), v, -1, -1);
            points.Add(P3(x, 0, 0));
        }
    }
};

std::vector<int> Collect(const MaPat& p, const P3A& points, int axis)
{
    CArray<int, int> out;
    p.CollectVertexVars(points, &out, axis);
    return std::vector<int>(out.GetData(), out.GetData() + out.GetSize());
}

} // namespace

TEST(SizeVars, AxisCasesAnchorTheGroupToThePart)
{
    const struct {
        double lo, hi;
        const wchar_t* min;  // formula of @VMINX1, null when not added
        const wchar_t* max;  // formula of @VMAXX1, null when not added
    } cases[] = {
        {40, 60, L"A/2-(@VLENX1/2)", L"A/2+@VLENX1/2"},  // centred
        {70, 100, L"A-@VLENX1", nullptr},                 // full
        {10, 30, L"10", L"@VMINX1+@VLENX1"},              // low
        {60, 80, L"@VMAXX1-@VLENX1", L"80"},              // high
        {0, 30, nullptr, nullptr},                        // starts at 0
    };
    for (const auto& c : cases) {
        Group g({{c.lo, L""}, {c.hi, L""}});
        ASSERT_TRUE(g.p.AddExtentSizeVars(g.points, 1, 1, 1));
        SCOPED_TRACE(c.lo);
        EXPECT_EQ(DoubleToCStr(c.hi - c.lo, 15), FormulaOf(g.p, L"@VLENX1"));
        EXPECT_EQ(int('a'), g.p.GetVarS(FindTestVar(g.p, L"@VLENX1"))->GetDirection());
        EXPECT_EQ(c.min ? CString(c.min) : CString(L"<missing>"), FormulaOf(g.p, L"@VMINX1"));
        EXPECT_EQ(c.max ? CString(c.max) : CString(L"<missing>"), FormulaOf(g.p, L"@VMAXX1"));
        // No extent on Y and Z: nothing for them.
        EXPECT_EQ(-1, FindTestVar(g.p, L"@VLENY1"));
        // One size line for the length, from the first to the last X variable.
        ASSERT_EQ(1, g.p.GetSizPCount());
        const MaSizP* line = g.p.GetSizP(0);
        EXPECT_EQ(CString(L"@VLENX1"), line->GetName());
        EXPECT_EQ(int('X'), line->GetDirection());
        EXPECT_EQ(3, line->GetStartIndexes().x);
        EXPECT_EQ(4, line->GetEndIndexes().x);
    }
}

TEST(SizeVars, ProportionalVertexFormulasMoveOntoTheLength)
{
    Group g({{0, L"0"}, {15, L"A*0.15"}, {30, L"30"}, {20, L"B+3"}});
    ASSERT_TRUE(g.p.AddAxisSizeVars(g.points, 0x11, L"@VMINX1", L"@VMAXX1", L"@VLENX1"));
    EXPECT_EQ(CString(L"@VLENX1*0.5"), g.p.GetVarS(4)->GetFormula());
    EXPECT_EQ(CString(L"@VLENX1"), g.p.GetVarS(5)->GetFormula());
    // Neither proportional nor its own number: kept.
    EXPECT_EQ(CString(L"B+3"), g.p.GetVarS(6)->GetFormula());
    // The line is rebuilt with the formula.
    EXPECT_NE(-1, g.p.GetVarText(4).Find(L"@VLENX1*0.5"));

    // Not starting at 0: the minimum is added in front.
    Group h({{10, L""}, {15, L"A*0.15"}, {30, L""}});
    h.p.AddAxisSizeVars(h.points, 0x11, L"@VMINX1", L"@VMAXX1", L"@VLENX1");
    EXPECT_EQ(CString(L"@VMINX1+@VLENX1*0.25"), h.p.GetVarS(4)->GetFormula());
    EXPECT_EQ(CString(L"@VMINX1"), h.p.GetVarS(3)->GetFormula());
}

TEST(SizeVars, NamesShareTheNextFreeNumber)
{
    Group g({{40, L""}, {60, L""}});
    AddTestVar(g.p, L"@VMINX1", 1, 'X', L"1");
    AddTestVar(g.p, L"@VLENZ3", 1, 'h', L"1");
    g.p.AddExtentSizeVars(g.points, 1, 0, 0);
    EXPECT_NE(-1, FindTestVar(g.p, L"@VLENX4"));
    EXPECT_NE(-1, FindTestVar(g.p, L"@VMINX4"));
}

TEST(SizeVars, CollectedVariablesByValueThenDirection)
{
    MaPat p;
    const int x30 = AddTestVar(p, L"$", 30, 1, L"30");
    const int x10 = AddTestVar(p, L"$", 10, 1, L"10");
    const int y5 = AddTestVar(p, L"$", 5, 2, L"5");
    const int odd = AddTestVar(p, L"$", 1, 7, L"1");
    const int x10b = AddTestVar(p, L"$", 10, 'X', L"10");
    AddTestVert(p, P3(30, 5, 0), x30, y5, -1);
    AddTestVert(p, P3(10, 5, 0), x10, y5, odd);
    AddTestVert(p, P3(10, 5, 1), x10b, -1, -1);
    AddTestVert(p, P3(30, 5, 0), x30, y5, -1);  // a repeat: counted once
    const P3A points = TestPoints({P3(30, 5, 0), P3(10, 5, 0), P3(10, 5, 1)});
    // One axis: equal values keep the order they were met in.
    EXPECT_EQ((std::vector<int>{x10, x10b, x30}), Collect(p, points, 0x11));
    // A pair: first-axis list, then second-axis list (a -1 has no variable).
    EXPECT_EQ((std::vector<int>{x10, x10b, x30, y5}), Collect(p, points, 0x81));
    // All three: the direction 7 variable is left out.
    EXPECT_EQ((std::vector<int>{x10, x10b, x30, y5}), Collect(p, points, 0));
    EXPECT_TRUE(Collect(p, points, 0x55).empty());
    const P3A nowhere = TestPoints({P3(99, 99, 99)});
    CArray<int, int> out;
    EXPECT_FALSE(p.CollectVertexVars(nowhere, &out, 0x11));
    EXPECT_FALSE(p.CollectVertexVars(points, nullptr, 0x11));
}

TEST(SizeVars, CoordinateVariablesAndScaledCopies)
{
    MaPat p;
    AddTestVert(p, P3(10, 20, 0), -1, -1, -1);
    AddTestVert(p, P3(30, 20, 0), -1, -1, -1);
    const P3A points = TestPoints({P3(10, 20, 0), P3(30, 20, 0)});
    ASSERT_TRUE(p.AddCoordinateVars(points, 1, 1, 0));
    // X 10 and 30, then Y 20: three automatic variables.
    ASSERT_EQ(3, p.GetVarCount());
    EXPECT_EQ(CString(L"10"), p.GetVarS(0)->GetFormula());
    EXPECT_EQ(CString(L"30"), p.GetVarS(1)->GetFormula());
    EXPECT_EQ(2, p.GetVarS(2)->GetDirection());
    EXPECT_EQ(1, p.GetVert(1)->GetIndices().x);
    EXPECT_EQ(2, p.GetVert(1)->GetIndices().y);
    EXPECT_EQ(-1, p.GetVert(1)->GetIndices().z);
    EXPECT_EQ(CString(L"2"), p.GetVert(1)->GetRefX());

    // Values are set by the owner's recalculation; give them here.
    p.GetVarS(0)->SetValue(10);
    p.GetVarS(1)->SetValue(30);
    p.GetVarS(2)->SetValue(20);
    const P3A one = TestPoints({P3(10, 20, 0)});
    ASSERT_TRUE(p.CopyVerticesScaled(one, P3(3, 1, 1), P3(0, 0, 5)));
    ASSERT_EQ(3, p.GetVertCount());
    const MaVert* copy = p.GetVert(2);
    EXPECT_EQ(P3(30, 20, 5), copy->GetPosition());
    // X 30 and Y 20 exist; Z 5 is new; a zero coordinate would use 0.
    EXPECT_EQ(1, copy->GetIndices().x);
    EXPECT_EQ(2, copy->GetIndices().y);
    EXPECT_EQ(3, copy->GetIndices().z);
    EXPECT_EQ(3, p.GetVarS(3)->GetDirection());
    const P3A none = TestPoints({P3(-5, -5, -5)});
    EXPECT_FALSE(p.CopyVerticesScaled(none, P3(1, 1, 1), P3()));
}

TEST(SizeVars, ReplacingNamesKeepsTheRestOfTheFormula)
{
    const struct {
        const wchar_t* formula;
        const wchar_t* oldText;
        const wchar_t* newText;
        const wchar_t* expected;
    } cases[] = {
        {L"W*2+W1", L"W", L"B", L"B*2+W1"},
        {L"W * 2 + W1", L"W", L"B", L"B * 2 + W1"},
        // Expressions: every whole occurrence, also after one followed by "*".
        {L"A/2+A/2*3-A/2", L"A/2", L"M", L"M+A/2*3-M"},
        {L"XA/2+1", L"A/2", L"M", L"XA/2+1"},
        {L"(A/2)", L"A/2", L"M", L"(M)"},
    };
    for (const auto& c : cases) {
        MaPat p;
        AddTestVar(p, L"$", 1, 1, c.formula);
        EXPECT_TRUE(p.ReplaceNameInFormulas(c.oldText, c.newText));
        EXPECT_EQ(CString(c.expected), p.GetVarS(0)->GetFormula()) << CStringA(c.formula);
    }
    MaPat p;
    EXPECT_FALSE(p.ReplaceNameInFormulas(L"  ", L"B"));
    EXPECT_TRUE(p.ReplaceNameInFormulas(L"W", L" W "));
}

TEST(SizeVars, VariablesNamedByPartTexts)
{
    MaPat p;
    AddTestVar(p, L"A", 100, 1, L"100");
    AddTestVar(p, L"W2", 5, 1, L"5");
    PartsA parts;
    Parts1 part;
    part.AddText(P3(), L"  W2 width");
    part.AddText(P3(), L"nothing");
    part.AddText(P3(), L"A");
    parts.Add(part);
    CArray<int, int> out;
    EXPECT_TRUE(p.FindVarsByTexts(&parts, &out));
    ASSERT_EQ(2, out.GetSize());
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_FALSE(p.FindVarsByTexts(&parts, nullptr));
    PartsA empty;
    EXPECT_FALSE(p.FindVarsByTexts(&empty, &out));
}
