/*
 * Checks the calculator VarC_16 and the stack CalStack under it by their answers alone. Values go
 * in with Reg, a formula is set with Exp and evaluated by Calc, and a failure shows up as 0 plus
 * an error state that ErrorText and HasError read back. That state and the last expression live in
 * the calculator between calls, so the order of calls within a test matters. The last test
 * compares a long random run with a std::map.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "calc/VarC_16.h"
#include "platform/MsvcFormat.h"

namespace {

// The buffer takes the longest message, 1023 characters and the terminator. Without an error the
// result is a single blank, not an empty string.
std::wstring Error(const VarC_16& c)
{
    wchar_t buf[1024];
    c.ErrorText(buf, 1024);
    return buf;
}

// The expression stays set in c, so a later Calc evaluates it again with the values of that
// moment.
double Eval(VarC_16& c, const wchar_t* exp)
{
    c.Exp(exp, 0, 1);
    return c.Calc();
}

} // namespace

TEST(VarC_16, BlocksAreAllocatedWhenFirstUsed)
{
    VarC_16 c(20000);
    EXPECT_EQ(0, c.AllocatedBlocks());
    EXPECT_FALSE(c.HasError());
    // A block holds 2000 entries: V0 to V1999 fill the first, and V2000, the 2001st name, opens
    // the second.
    for (int i = 0; i < 2001; ++i)
        ASSERT_EQ(1, c.Reg(FormatText(L"V%d", i).c_str(), i, 0));
    EXPECT_EQ(2, c.AllocatedBlocks());
    EXPECT_EQ(2000.0, c.GetValue(L"V2000"));

    // A size above the limit is lowered to 20000 rather than refused, and the constructor leaves a
    // message giving both numbers.
    VarC_16 big(25000);
    EXPECT_EQ(20000u, big.Capacity());
    EXPECT_EQ(L"VarC_16(25000) max=25000,VAR_MAX=20000", Error(big));
}

TEST(VarC_16, RegCleansNamesAndLookupsOnlyCut)
{
    VarC_16 c(100);
    // Reg keeps the leading part of a name that is valid, at most 16 characters. "_A" is cut to
    // nothing because an underscore cannot come first, yet it still takes an entry, which is why
    // the count below is 7. "@_x" stays whole, as its underscore follows another character.
    const struct {
        const wchar_t* reg;
        const wchar_t* stored;
    } cases[] = {
        {L"ABC+1", L"ABC"},
        {L"Width_2", L"Width_2"},
        {L"_A", L""},
        {L"ABCDEFGHIJKLMNOPQRST", L"ABCDEFGHIJKLMNOP"},
        {L"A1_b.c", L"A1_b"},
        {L"@_x", L"@_x"},
        {L"$1_幅", L"$1_幅"},
    };
    // Each case gets its own value, so a lookup that landed on another entry would show. The
    // 20-letter name is the fourth case, hence the 4.0 expected below.
    double v = 1;
    for (const auto& k : cases) {
        ASSERT_EQ(1, c.Reg(k.reg, v, 0));
        EXPECT_EQ(v, c.GetValue(k.stored)) << int(&k - cases);
        if (k.stored[0]) {
            EXPECT_EQ(v, Eval(c, k.stored)) << int(&k - cases) << Error(c);
        }
        v += 1;
    }
    EXPECT_EQ(7u, c.Count());
    // A long name in a formula is the same variable as its first 16 characters.
    EXPECT_EQ(4.0, Eval(c, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(4.0, c.GetValue(L"ABCDEFGHIJKLMNOPxyz"));
    EXPECT_FALSE(c.HasError());
}

// A looked-up name is not cleaned as Reg cleans: what Reg would cut off at
// a character not allowed in a name makes it another, undefined name.
TEST(VarC_16, LookupsOfUncleanNamesFindNothing)
{
    VarC_16 c(100);
    // The shorter names are registered on purpose: if a lookup cut "A1_b.c" at the dot or "B,C,D"
    // at the comma, it would find a 7 instead of failing.
    for (const wchar_t* name : {L"A1_b", L"A", L"B", L"C", L"D", L"ABC"})
        c.Reg(name, 7, 1);
    // The messages show where the calculator ends a name. A comma, dot or colon does not end it,
    // so "B,C,D" is looked up as one variable.
    const struct {
        const wchar_t* exp;
        const wchar_t* error;
    } cases[] = {
        {L"A1_b.c*2", L"変数が未定義です \"A1_b.c\""},
        {L"if(A>B,C,D)", L"変数が未定義です \"B,C,D\""},
        {L"A1_b:1+1", L"変数が未定義です \"A1_b:1\""},
        {L"ABC.", L"変数が未定義です \"ABC.\""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(0.0, Eval(c, k.exp)) << k.exp;
        EXPECT_EQ(k.error, Error(c)) << k.exp;
    }
    EXPECT_EQ(0.0, c.GetValue(L"ABC+1"));
    EXPECT_EQ(L"変数が未定義です \"ABC+1\"", Error(c));

    // Formatting writes in only the variable named exactly.
    wchar_t buffer[64];
    c.Exp(L"A1_b.c+A1_b", 0, 1);
    c.Format(buffer, 64, -1, 0, 0);
    EXPECT_STREQ(L"A1_b.c+7", buffer);

    EXPECT_EQ(0, c.Remove(L"A1_b.c"));
    EXPECT_EQ(0, c.Remove(L"ABC+1"));
    // The two failed removals took nothing away: all six names are still there.
    EXPECT_EQ(6u, c.Count());
    EXPECT_EQ(7.0, c.GetValue(L"A1_b"));
    EXPECT_EQ(1, c.Remove(L"A1_b"));
}

TEST(VarC_16, OverwriteRemoveAndHoles)
{
    // Three places are enough to see a freed entry used again. After the second Reg of A the count
    // is still 2, because an existing name is overwritten in place.
    VarC_16 c(3);
    c.Reg(L"A", 1, 0);
    c.Reg(L"B", 2, 0);
    c.Reg(L"A", 5, 1);
    EXPECT_EQ(2u, c.Count());
    EXPECT_EQ(5.0, c.GetValue(L"A"));
    EXPECT_EQ(0, c.Remove(L"X"));
    EXPECT_EQ(1, c.Remove(L"A"));
    EXPECT_EQ(0, c.Remove(L"A"));
    EXPECT_EQ(1, c.Reg(L"C", 3, 0)); // takes A's entry
    EXPECT_EQ(2u, c.Count());
    EXPECT_EQ(1, c.Reg(L"D", 4, 0));
    // B, C and D now hold the three places, so a fourth name is refused.
    EXPECT_EQ(0, c.Reg(L"E", 5, 0));
    EXPECT_EQ(L"VarC_16::Reg(..) cnt(3) >= RegMax(3)", Error(c));
    // C sits in the entry A had. Looking up A must fail, not return C's 3.
    EXPECT_EQ(0.0, c.GetValue(L"A"));
    EXPECT_EQ(L"変数が未定義です \"A\"", Error(c));
}

TEST(VarC_16, FullTableAtCapacity)
{
    VarC_16 c(20000);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(1, c.Reg(FormatText(L"V%d", i).c_str(), i, 0));
    EXPECT_EQ(10, c.AllocatedBlocks());
    EXPECT_EQ(0, c.Reg(L"LAST", 1, 0));
    EXPECT_EQ(L"VarC_16::Reg(..) cnt(20000) >= RegMax(20000)", Error(c));
    EXPECT_EQ(19999.0, c.GetValue(L"V19999"));
    // A name already held is still set when the table is full; another
    // error in between is replaced by the full table's again.
    EXPECT_EQ(1, c.Reg(L"V7", -7, 0));
    EXPECT_EQ(-7.0, c.GetValue(L"V7"));
    // The failed lookup puts its own message in place of the full table's.
    c.GetValue(L"NONE");
    EXPECT_EQ(0, c.Reg(L"LAST", 1, 0));
    EXPECT_EQ(L"VarC_16::Reg(..) cnt(20000) >= RegMax(20000)", Error(c));
    c.ClearError();
    EXPECT_EQ(0, c.Reg(L"LAST", 1, 0));
    EXPECT_TRUE(c.HasError());
    // One removal frees exactly one place: LAST gets it and LATER is refused again.
    EXPECT_EQ(1, c.Remove(L"V3"));
    EXPECT_EQ(1, c.Reg(L"LAST", 1, 0));
    EXPECT_EQ(0, c.Reg(L"LATER", 1, 0));
    EXPECT_EQ(1.0, c.GetValue(L"LAST"));
}

TEST(VarC_16, CopiesAreIndependent)
{
    VarC_16 a(20000);
    a.Reg(L"A", 1, 0);
    a.Reg(L"B", 2, 0);
    // The removal leaves a hole before the copy is made, so the copy has to carry over the free
    // entry as well as the values.
    a.Remove(L"A");
    a.Exp(L"B*10", 0, 1);
    VarC_16 b(a);
    // The copy also takes the expression: B*10 gives 20 without a call of Exp on b.
    EXPECT_EQ(20.0, b.Calc());
    b.Reg(L"B", 7, 0);
    b.Reg(L"C", 8, 0); // fills the hole in the copy only
    EXPECT_EQ(2.0, a.GetValue(L"B"));
    EXPECT_EQ(0.0, a.GetValue(L"C"));
    EXPECT_EQ(7.0, b.GetValue(L"B"));
    EXPECT_EQ(2u, b.Count());

    // Assignment replaces the capacity too, 5 becoming 20000, and brings the expression along:
    // with b's B of 7 it gives 70.
    VarC_16 c(5);
    c = b;
    EXPECT_EQ(20000u, c.Capacity());
    EXPECT_EQ(70.0, c.Calc());
    // Self-assignment must leave the values in place; releasing the target's entries before
    // copying would lose them.
    c = c;
    EXPECT_EQ(8.0, c.GetValue(L"C"));

    // Clear does more than empty the table: a registration afterwards is refused.
    c.Clear();
    EXPECT_EQ(0, c.Reg(L"Z", 1, 0));
    EXPECT_EQ(0.0, c.GetValue(L"C"));
}

TEST(VarC_16, ErrorTextBuffers)
{
    VarC_16 c(10);
    wchar_t one[1] = {L'x'};
    // A buffer of one character is left untouched, without even a terminator.
    EXPECT_EQ(0, c.ErrorText(one, 1));
    EXPECT_EQ(L'x', one[0]);
    wchar_t buf[8] = L"zzzzzzz";
    EXPECT_EQ(0, c.ErrorText(buf, 8));
    EXPECT_EQ(L" ", std::wstring(buf));

    c.SetError(L"Stack empty");
    // The return value tells whether there is an error, not whether the text was copied. "Stack
    // empty" needs 12 characters with its terminator.
    EXPECT_EQ(1, c.ErrorText(buf, 8)); // does not fit: the blank stays
    EXPECT_EQ(L" ", std::wstring(buf));
    wchar_t fits[12];
    EXPECT_EQ(1, c.ErrorText(fits, 12));
    EXPECT_EQ(L"Stack empty", std::wstring(fits));
    EXPECT_EQ(1, c.HasError());
    c.ClearError();
    EXPECT_EQ(0, c.HasError());

    // A message longer than 1023 characters is cut.
    const std::wstring longName(3000, L'N');
    // The message quotes the name as passed. Had it been cut to 16 characters first, the text
    // could never reach 1023.
    c.GetValue(longName.c_str());
    wchar_t big[4000];
    c.ErrorText(big, 4000);
    EXPECT_EQ(1023u, wcslen(big));
    EXPECT_EQ(0, std::wstring(big).find(L"変数が未定義です \"NNN"));
}

TEST(CalStack, LimitsAndSlots)
{
    CalStack s;
    EXPECT_EQ(nullptr, s.TopOperator());
    EXPECT_EQ(nullptr, s.PopOperator());
    double v = 5;
    EXPECT_FALSE(s.PopValue(v));
    EXPECT_EQ(0.0, v);
    // Operator texts are kept to 19 characters. This push is the first of the 100 that fit, so the
    // loop below starts at 1.
    EXPECT_TRUE(s.PushOperator(L"get_very_long_operator_name"));
    EXPECT_EQ(L"get_very_long_opera", std::wstring(s.TopOperator()));
    for (int i = 1; i < 100; ++i)
        EXPECT_TRUE(s.PushOperator(L"+"));
    EXPECT_FALSE(s.PushOperator(L"-"));
    // Values have 100 slots of their own, so the full operator stack does not get in their way.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(s.PushValue(i));
    EXPECT_FALSE(s.PushValue(1));
    EXPECT_TRUE(s.PopValue(v));
    EXPECT_EQ(99.0, v);
    s.Reset();
    EXPECT_EQ(nullptr, s.TopOperator());
}

// Random registrations, removals and lookups against a map, over few names
// (index slots met again after removals) and over many (the index grows).
TEST(VarC_16, LookupsAnswerAsAMapOfTheSameOperations)
{
    for (const int names : {3, 40, 5000}) {
        // Seeding with the number of names makes each run repeatable.
        std::mt19937 random{uint32_t(names)};
        VarC_16 c(20000);
        std::map<std::wstring, double> expected;
        for (int step = 0; step < 20 * names + 200; ++step) {
            const std::wstring name = L"N" + std::to_wstring(random() % uint32_t(names));
            // Half of the steps register, a quarter remove and a quarter look up. With at most
            // 5000 names the table of 20000 never fills, so Reg must answer 1 each time.
            switch (random() % 4) {
            case 0:
            case 1:
                ASSERT_EQ(1, c.Reg(name.c_str(), step, 0));
                expected[name] = step;
                break;
            case 2:
                ASSERT_EQ(expected.erase(name) ? 1 : 0, c.Remove(name.c_str())) << name;
                break;
            default: {
                const auto it = expected.find(name);
                // Without this an error left by an earlier miss could be taken for one of this
                // lookup.
                c.ClearError();
                const double value = c.GetValue(name.c_str());
                ASSERT_EQ(it == expected.end(), c.HasError() != 0) << names << " names, step " << step;
                if (it != expected.end()) {
                    ASSERT_EQ(it->second, value);
                }
            }
            }
        }
        // Lookups during the run touch names at random; this pass confirms that each surviving
        // name kept its last value.
        for (const auto& [name, value] : expected)
            EXPECT_EQ(value, c.GetValue(name.c_str()));
    }
}
