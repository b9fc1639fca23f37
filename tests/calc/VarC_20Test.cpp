/*
 * Checks the calculator VarC_20 and two functions usable without it, Exp_EvalPostfix and
 * Exp_ExpandValues. Exp turns a text into postfix tokens, or splits it if it is postfix already,
 * and Calc evaluates them with the registered values. A failure gives 0 and a message, both in the
 * buffer passed to Calc and through ErrorText, until a later evaluation succeeds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calc/Exp20Eval.h"
#include "calc/VarC_20.h"

namespace {

double Eval(VarC_20& calc, const wchar_t* text, std::wstring* error = nullptr)
{
    calc.Exp(text, 0, 1);
    // Starting empty, the buffer reads as "no error" unless Calc writes a message into it.
    wchar_t buffer[256] = L"";
    const double value = calc.Calc(buffer, 256);
    if (error)
        *error = buffer;
    return value;
}

} // namespace

TEST(VarC_20, ValueTable)
{
    VarC_20 calc;
    // Blanks around a name are dropped, so this and the next call set the same entry. One Remove
    // then takes A away completely, leaving B and C.
    calc.Reg(L" A ", 1.0);
    calc.Reg(L"A", 2.0);
    calc.Reg(L"B", 3.0);
    calc.Reg(L"C", 4.0);
    calc.Remove(L"A");
    calc.Remove(L"Missing");
    ValueTable table;
    calc.GetValueTable(table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, L"B");
    EXPECT_EQ(table[1].name, L"C");
    // A name registered again after removal goes to the end; the table keeps the order of
    // registration.
    calc.Reg(L"A", 5.0);
    // The table is filled afresh, not added to: it has 3 rows, not 5.
    calc.GetValueTable(table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2].name, L"A");
    EXPECT_EQ(table[2].value, 5.0);
    EXPECT_EQ(Eval(calc, L"A+B"), 8.0);
}

TEST(VarC_20, PostfixFlagSplitsAtBlanks)
{
    VarC_20 calc;
    calc.Reg(L"A", 2);
    calc.Exp(L"A 3 *", 1, 1);
    EXPECT_EQ(calc.Tokens(), (WStrVec{L"A", L"3", L"*"}));
    wchar_t buffer[32];
    EXPECT_EQ(calc.PostfixText(buffer, 32), 1);
    EXPECT_STREQ(buffer, L"A 3 *");
    EXPECT_EQ(calc.Calc(), 6.0);
}

TEST(VarC_20, ValuesByOperation)
{
    VarC_20 calc;
    calc.Reg(L"A", 2);
    calc.Reg(L"B", 0);
    // Some results depend on binding: a comparison binds tighter than a plus, so A+1>B is
    // 2+(1>0)=3, and * and ^ go left to right, so A*3^2 is (2*3)^2=36. Division by zero gives 1e13
    // with the dividend's sign, and 0/0 gives 0, without an error. round matches adding 0.5 and
    // dropping the fraction: -2.7 becomes -2.2, then -2. Angles are in degrees.
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"A+1>B", 3},          {L"A*3^2", 36},       {L"7/0", 1e13},        {L"-7/0", -1e13},
        {L"0/0", 0},            {L"round(2.5)", 3},   {L"round(-2.5)", -2},  {L"round(-2.7)", -2},
        {L"if(0,5,6)", 6},      {L"max(3,3)", 3},     {L"min(A,B)", 0},      {L"sqrt(0)", 0},
        {L"int(-2.7)", -2},     {L"int(1e12)", -2147483648.0}, {L"atan2(1,1)", 45}, {L"atanxy(0,1)", 90},
        {L"asin(2)", 90},       {L"(A<=2)&&(B!=0)", 0}, {L"(A<>2)||(B==0)", 1}, {L"get_c_pythg(3,4)", 5},
        {L"2*sin(30)", 1},      {L"", 0},             {L"120+5-3", 122},     {L"-5+3", -2},
        {L"2.5e1", 25},
    };
    for (const auto& c : cases) {
        std::wstring error;
        EXPECT_NEAR(Eval(calc, c.text, &error), c.value, 1e-9) << c.text;
        EXPECT_EQ(error, L"") << c.text;
        EXPECT_EQ(calc.HasError(), 0) << c.text;
    }
}

// Every failure is reported, never passed off as a success.
TEST(VarC_20, FailuresAreReported)
{
    VarC_20 calc;
    calc.Reg(L"A", 2);
    const struct {
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {L"X+1", L"Undefined X"},
        {L"sqrt(-4)", L"SQR -4.000000"},
        {L"foo(2)+1", L"Unknown command foo"},
        {L"stom(2)", L"Unknown command stom"},
        {L"A!2", L"Unknown command !"},
        {L"()", L"Stack empty"},
        {L"A+", L"Stack empty"},
    };
    for (const auto& c : cases) {
        std::wstring error;
        EXPECT_EQ(Eval(calc, c.text, &error), 0.0) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(calc.HasError(), 1) << c.text;
        wchar_t buffer[64] = L"";
        EXPECT_EQ(calc.ErrorText(buffer, 64), 1);
        EXPECT_STREQ(buffer, c.message);
    }
    // The same calculator has just failed; a good formula must clear the error as well as give its
    // value.
    EXPECT_EQ(Eval(calc, L"A+1"), 3.0);
    EXPECT_EQ(calc.HasError(), 0);
    // Calc is not called here: the unknown function alone makes PostfixText answer 0.
    calc.Exp(L"foo(2)", 0, 1);
    wchar_t text[32];
    EXPECT_EQ(calc.PostfixText(text, 32), 0);
}

TEST(VarC_20, EvalPostfixOnBadLists)
{
    std::wstring error;
    EXPECT_EQ(Exp_EvalPostfix({}, {L"+"}, &error), 0.0);
    EXPECT_EQ(error, L"Stack empty");
    error.clear();
    // No tokens at all is a failure too, since no value is left to return.
    EXPECT_EQ(Exp_EvalPostfix({}, {}, &error), 0.0);
    EXPECT_EQ(error, L"Stack empty");
    error.clear();
    EXPECT_EQ(Exp_EvalPostfix({}, {L"1", L"("}, &error), 0.0);
    EXPECT_EQ(error, L"Incomplete formula (");
    // A message already in the string stops the evaluation: the lone 1 gives 0. Hence the clear()
    // before each of the calls above.
    error = L"earlier";
    EXPECT_EQ(Exp_EvalPostfix({}, {L"1"}, &error), 0.0);
}

TEST(VarC_20, FormatExpandsRegisteredValues)
{
    EXPECT_EQ(Exp_ExpandValues(L"A + 1", {{L"A", 1.25}}, 2, 0, 0), L"1.25+1");
    EXPECT_EQ(Exp_ExpandValues(L"A+1", {}, 2, 0, 0), L"A+1");
    // With a blank as fill, numbers are padded on the right to the length they have with two
    // decimals: 2.5 and 1 both take four characters, as 2.50 and 1.00 would. The operator is not
    // padded.
    EXPECT_EQ(Exp_ExpandValues(L"2.5*1", {}, 2, 0, L' '), L"2.5 *1   ");
    VarC_20 calc;
    calc.Reg(L"W", 3);
    calc.Exp(L"W*2", 0, 1);
    wchar_t buffer[4];
    calc.Format(buffer, 4, 2, 0, 0);
    EXPECT_STREQ(buffer, L"3*2");
    // A result too long for the buffer is cut and still terminated: size 2 leaves room for "3".
    calc.Format(buffer, 2, 2, 0, 0);
    EXPECT_STREQ(buffer, L"3");
}

TEST(VarC_20, UnboundedStackOnDeepNesting)
{
    // Each pass wraps the text once more, so 200 calls are open before the first one closes, twice
    // the 100 operators CalStack can hold. As 7 is greater than 1, the value passes through each
    // max unchanged.
    std::wstring text = L"A";
    for (int i = 0; i < 200; ++i)
        text = L"max(" + text + L",1)";
    VarC_20 calc;
    calc.Reg(L"A", 7);
    EXPECT_EQ(Eval(calc, text.c_str()), 7.0);
    EXPECT_EQ(calc.HasError(), 0);
    std::wstring sum = L"1";
    for (int i = 0; i < 300; ++i)
        sum = L"(" + sum + L"+1)";
    EXPECT_EQ(Eval(calc, sum.c_str()), 301.0);
}
