// Editing common dimensions: constants out of formulas and their names,
// generated names, renames (with the token index against name by name),
// finding and expanding a name, and the recalculation one entry at a time
// against the full one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/blocklayout/CommonDimsFixture.h"
#include "blocklayout/CommonDims.h"
#include "tests/common/AppSetting.h"
#include "tests/system/SettingsFixture.h"
#include "system/NumberText.h"

using namespace commondims;

namespace {

constexpr const wchar_t* kCounterSection = L"BlockLay\\2006_08_16";

// Settings and the log of a private environment.
class CommonDimsEdit : public SettingsFixture {};

struct ExtractCase {
    const wchar_t* formula;
    const wchar_t* rewritten;
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
};

TEST(CommonDimsConstants, ExtractConstantsRewritesPositiveNumbersOutsideMultiplication)
{
    const ExtractCase cases[] = {
        {L"W-100", L"W-LC_100", {L"LC_100"}, {L"100"}},
        {L"W*2+100", L"W*2+LC_100", {L"LC_100"}, {L"100"}},
        {L"W*(100+50)", L"W*(100+LC_50)", {L"LC_50"}, {L"50"}},
        {L"W+0.5", L"W+LC_0_50000", {L"LC_0_50000"}, {L"0.5"}},
        {L"600", L"600", {}, {}},
        {L"W/4+1", L"W/4+LC_1", {L"LC_1"}, {L"1"}},
        {L"(W-2)^2", L"(W-LC_2)^2", {L"LC_2"}, {L"2"}},
        // One name per value: 100 and 100.5 no longer share LC_100.
        {L"W+100+100.5", L"W+LC_100+LC_100_5", {L"LC_100", L"LC_100_5"}, {L"100", L"100.5"}},
        // Two constants below 1 whose scaled integer parts agree.
        {L"W+0.000011+0.000012", L"W+LC_0_1+LC_0_1_2", {L"LC_0_1", L"LC_0_1_2"}, {L"0.000011", L"0.000012"}},
        // The name stays within the 16 characters the calculator tells apart.
        {L"W+123.456789012345", L"W+LC_123_456789012", {L"LC_123_456789012"}, {L"123.456789012345"}},
    };
    for (const ExtractCase& c : cases) {
        CStringArray names;
        CStringArray values;
        const CString out = ExtractConstants(c.formula, names, values);
        EXPECT_EQ(out.Std(), c.rewritten) << c.formula;
        ASSERT_EQ(names.GetSize(), int(c.names.size())) << c.formula;
        ASSERT_EQ(values.GetSize(), names.GetSize()) << c.formula;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(names[int(i)].Std(), c.names[i]) << c.formula;
            EXPECT_EQ(values[int(i)].Std(), c.values[i]) << c.formula;
        }
    }
}

TEST(CommonDimsConstants, ANameHeldWithAnotherValueGetsASuffixWithinTheTolerance)
{
    struct Case {
        double held;
        const wchar_t* rewritten;
    };
    // The set already holds LC_100: the same value (within 1e-7) shares it,
    // another value gets LC_100_2.
    const Case cases[] = {
        {100.0, L"W-LC_100"},
        {100.0 + 5e-8, L"W-LC_100"},
        {100.0 + 2e-7, L"W-LC_100_2"},
        {99.0, L"W-LC_100_2"},
    };
    for (const Case& c : cases) {
        ParamBL set;
        AddEntry(set, L"LC_100", L"100", c.held);
        CStringArray names;
        CStringArray values;
        EXPECT_EQ(ExtractConstants(L"W-100", names, values, &set).Std(), c.rewritten) << c.held;
    }
}

TEST_F(CommonDimsEdit, RegisterConstantsAddsEntriesOrRefusesUnequalLists)
{
    BlockLay layout;
    CStringArray names;
    CStringArray values;
    names.Add(L"LC_100");
    values.Add(L"100");
    EXPECT_TRUE(RegisterConstants(layout, names, values, 2));
    const ParamBL& set = layout.GetParamBL();
    ASSERT_GE(set.Find(L"LC_100"), 0);
    const Param1& entry = *set.GetAt(set.Find(L"LC_100"));
    EXPECT_EQ(entry.GetFormula(), L"100");
    EXPECT_EQ(entry.GetValue(), 100.0);
    EXPECT_EQ(entry.GetRemark(), CString(L"100 ") + UnitNameCS(2));

    names.Add(L"LC_7");
    EXPECT_FALSE(RegisterConstants(layout, names, values, 2));
    EXPECT_NE(ReadLog().find(L"定数の寸法数が合わない"), std::wstring::npos) << ReadLog();
    EXPECT_LT(layout.GetParamBL().Find(L"LC_7"), 0);

    CStringArray none;
    EXPECT_FALSE(RegisterConstants(layout, none, none, 2));
}

TEST(CommonDimsNames, MakeCommonNameJoinsKeyAndNameAndMovesCoefficientLetters)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* dim;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"L01", L"A", L"L01A"},
        {L"L01", L" A 2 ", L"L01A2"},
        {L"LX12", L"T1", L"LT_X12T1"},
        {L"L01", L"K", L"LK_01K"},
        {L"Q01", L"T1", L"Q01T1"},
        // White space of any kind goes: the calculators skip it in formulas.
        {L"L01", L"A\tB", L"L01AB"},
        {L"L01", L"B\u3000C", L"L01BC"},
        {L"L\t01", L"\u3000A\n", L"L01A"},
        {L"L01", L"T\t1", L"LT_01T1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeCommonName(c.key, c.dim).Std(), c.name) << c.key << " " << c.dim;
}

TEST(CommonDimsNames, RenamedNameFollowsThePrefixAndKeepsCoefficientHeads)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* renamed;
    };
    const Case cases[] = {
        {L"LA", L"L", L"L1_", L"L1_A"},
        {L"LT_01T", L"L", L"L1_", L"LT_1_01T"},
        {L"W", L"L", L"L1_", L"W"},
        {L"W", L"W", L"LW", L"LW"},
        {L"L01A", L"L01", L"L02", L"L02A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenamedCommonName(c.name, c.from, c.to).Std(), c.renamed) << c.name;
}

// A layout whose parts use LA, LW and LT_01T and whose set holds W, LA
// (from W), LW and the coefficient LT_01T.
void MakeRenameLayout(BlockLay& layout)
{
    SetUnit(layout, 2);
    ParamBL& set = layout.GetParamBL();
    AddEntry(set, L"W", L"1000", 1000);
    AddEntry(set, L"LA", L"W-100", 900);
    AddEntry(set, L"LW", L"LA/2", 450);
    AddEntry(set, L"LT_01T", L"3", 3);
    set.Recalc();
    layout.AddPart(MakePart({{L"A", L"LA", 900}, {L"B", L"LW+LA", 1350}, {L"T", L"LT_01T", 3}}, {},
                            {{L"X", L"LW", 450}}));
}

TEST_F(CommonDimsEdit, BothPrefixesEmptyCountUpAndWrapAfter99)
{
    struct Case {
        int counter;
        const wchar_t* first;
        const wchar_t* second;
    };
    // Counter 0 gives L1_ then L2_; 98 gives L99_ then wraps to L1_.
    const Case cases[] = {
        {0, L"L1_A", L"L2_1_A"},
        {98, L"L99_A", L"L1_99_A"},
        {99, L"L1_A", L"L2_1_A"},
    };
    for (const Case& c : cases) {
        AppSetting counter(kCounterSection, L"ParamCounter", c.counter);
        BlockLay layout;
        MakeRenameLayout(layout);
        layout.RenameCommonDims(L"", L"");
        EXPECT_GE(layout.GetParamBL().Find(c.first), 0) << c.counter;
        layout.RenameCommonDims(L"", L"");
        EXPECT_GE(layout.GetParamBL().Find(c.second), 0) << c.counter;
        EXPECT_EQ(layout.GetPart(0)->GetDimFormula(0), c.second) << c.counter;
    }
}

TEST(CommonDimsRename, RenamesFollowIntoEveryFormulaAndTheCalculator)
{
    BlockLay layout;
    MakeRenameLayout(layout);
    EXPECT_EQ(layout.RenameCommonDims(L"L", L"L1_"), 1);
    const ParamBL& set = layout.GetParamBL();
    for (const wchar_t* gone : {L"LA", L"LW", L"LT_01T"})
        EXPECT_LT(set.Find(gone), 0) << gone;
    EXPECT_GE(set.Find(L"LT_1_01T"), 0);
    EXPECT_EQ(set.GetAt(set.Find(L"L1_W"))->GetFormula(), L"L1_A/2");
    EXPECT_EQ(set.GetAt(set.Find(L"W"))->GetFormula(), L"1000");
    const DaverErf& part = *layout.GetPart(0);
    EXPECT_EQ(part.GetDimFormula(1), L"L1_W+L1_A");
    EXPECT_EQ(part.GetDimFormula(2), L"LT_1_01T");
    EXPECT_EQ(part.GetMoveFormula(0), L"L1_W");
    EXPECT_EQ(part.GetDimValue(1), 1350.0);
    EXPECT_EQ(part.GetMoveValue(0), 450.0);
    // The set's calculator knows the new names and no longer the old ones.
    EXPECT_EQ(CalcName(set.GetVarCnv(), L"L1_W"), std::make_pair(450.0, 0));
    EXPECT_EQ(CalcName(set.GetVarCnv(), L"LT_1_01T"), std::make_pair(3.0, 0));
    EXPECT_NE(CalcName(set.GetVarCnv(), L"LW").second, 0);
}

TEST(CommonDimsRename, RenameCommonDimAnswersForUnknownAndEqualNames)
{
    BlockLay layout;
    MakeRenameLayout(layout);
    EXPECT_EQ(layout.RenameCommonDim(L"LQ", L"LR"), 0);
    EXPECT_EQ(layout.RenameCommonDim(L"LA", L"LA"), 1);
    EXPECT_EQ(layout.RenameCommonDim(L"LA", L"LB"), 1);
    EXPECT_EQ(layout.GetPart(0)->GetDimFormula(0), L"LB");
    EXPECT_EQ(CalcName(layout.GetParamBL().GetVarCnv(), L"LB"), std::make_pair(900.0, 0));
}

// --- Random layouts: the fast ways against the straightforward ones -------------------

const wchar_t* const kNames[] = {L"LA", L"LB", L"LC", L"LD", L"LE", L"LT_01T", L"W", L"S", L"LF"};
// Names the calculator cannot tell from a name of the pool (case, and the
// first 16 characters), or from each other.
const wchar_t* const kClashes[] = {L"La", L"LLONGNAMEABCDEFG1", L"LLONGNAMEABCDEFG2"};

// Mostly numbers and references to names of the pool; now and then a
// reference to a name nobody has (an error), a name with a decimal
// constant, or an empty formula. References among the pool make cycles.
std::wstring RandomFormula(std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 39);
    std::uniform_int_distribution<int> pick(0, int(std::size(kNames)) - 1);
    std::uniform_int_distribution<int> number(1, 500);
    const std::wstring a = kNames[pick(rng)];
    const std::wstring b = kNames[pick(rng)];
    const std::wstring n = std::to_wstring(number(rng));
    const int k = kind(rng);
    if (k < 18)
        return n;
    if (k < 26)
        return a + L"+" + n;
    if (k < 29)
        return a + L"*2";
    if (k < 31)
        return a + L"-" + b;
    if (k < 33)
        return L"(" + a + L"+" + b + L")/2";
    if (k < 34)
        return L"LZZ+1";
    if (k < 36)
        return n + L".5";
    if (k < 38)
        return a;
    if (k < 39)
        return a + L"/" + n;
    return L"";
}

Param1 RandomEntry(std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick(0, int(std::size(kNames)) - 1);
    std::uniform_int_distribution<int> fresh(0, 79);
    std::uniform_int_distribution<int> value(0, 1000);
    Param1 entry;
    // New names now and then, rarely a clash, else one of the pool (an
    // update).
    const int k = fresh(rng);
    if (k < 2)
        entry.SetName(kClashes[k + int(rng() % 2)]);
    else if (k < 20)
        entry.SetName((L"LN" + std::to_wstring(value(rng))).c_str());
    else
        entry.SetName(kNames[pick(rng)]);
    entry.SetFormula(RandomFormula(rng).c_str());
    entry.SetValue(value(rng));
    return entry;
}

TEST(CommonDimsRecalcTest, EveryStepEqualsTheFullRecalculation)
{
    int incremental = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        ParamBL set;
        // Every name of the pool first, so that most references resolve.
        for (const wchar_t* name : kNames)
            AddEntry(set, name, std::to_wstring(int(rng() % 300)), 0);
        std::uniform_int_distribution<int> start(0, 4);
        const int n = start(rng);
        for (int i = 0; i < n; ++i) {
            Param1 e = RandomEntry(rng);
            // Duplicate names come in through Add, as reading a file does.
            AddEntry(set, e.GetName(), e.GetFormula().Std(), e.GetValue());
        }
        ParamBL reference(set);
        CommonDimsRecalc recalc(set, true);
        recalc.Full();
        reference.Recalc();
        ExpectSameSet(set, reference, "seed " + std::to_string(seed) + " start");
        for (int step = 0; step < 30; ++step) {
            const Param1 entry = RandomEntry(rng);
            recalc.UpdateOrAdd(entry);
            reference.UpdateOrAdd(entry);
            reference.Recalc();
            ExpectSameSet(set, reference, "seed " + std::to_string(seed) + " step " + std::to_string(step));
            // The name indexes follow the set, duplicates and clashes included.
            for (const wchar_t* name : kNames)
                EXPECT_EQ(recalc.Find(name), reference.Find(name)) << "seed " << seed << " " << name;
            for (const wchar_t* name : kClashes)
                EXPECT_EQ(recalc.Find(name), reference.Find(name)) << "seed " << seed << " " << name;
            EXPECT_EQ(recalc.Find(entry.GetName()), reference.Find(entry.GetName())) << "seed " << seed;
            if (step % 7 == 3) {
                recalc.Recalc();
                reference.Recalc();
                ExpectSameSet(set, reference, "seed " + std::to_string(seed) + " recalc " + std::to_string(step));
            }
        }
        incremental += recalc.IncrementalRuns();
    }
    // The comparison means something only when the short way was taken.
    EXPECT_GT(incremental, 30);
}

// A random layout whose parts and entries name each other.
void MakeRandomLayout(BlockLay& layout, std::mt19937& rng)
{
    SetUnit(layout, 2);
    ParamBL& set = layout.GetParamBL();
    std::uniform_int_distribution<int> count(2, 10);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const Param1 e = RandomEntry(rng);
        AddEntry(set, e.GetName(), e.GetFormula().Std(), e.GetValue());
    }
    const int parts = count(rng);
    for (int p = 0; p < parts; ++p) {
        std::vector<Item> dims = {{L"A", RandomFormula(rng), 10}, {L"B", RandomFormula(rng), 20},
                                  {L"H", RandomFormula(rng), 30}};
        layout.AddPart(MakePart(dims, {{L"MA", RandomFormula(rng), 2}}, {{L"X", RandomFormula(rng), 5}}));
    }
}

TEST_F(CommonDimsEdit, TheTokenIndexGivesWhatRenamingNameByNameGives)
{
    struct Prefixes {
        const wchar_t* from;
        const wchar_t* to;
    };
    const Prefixes prefixes[] = {{L"L", L"LX_"}, {L"", L""}, {L"LA", L"LB"}, {L"W", L"LW"}, {L"L", L""}};
    int seed = 0;
    for (const Prefixes& p : prefixes)
        for (int round = 0; round < 6; ++round) {
            std::mt19937 rng(unsigned(++seed));
            BlockLay indexed;
            MakeRandomLayout(indexed, rng);
            BlockLay plain(indexed);
            {
                AppSetting counter(kCounterSection, L"ParamCounter", 5);
                RenameCommonDimsWith(indexed, p.from, p.to, true);
            }
            {
                AppSetting counter(kCounterSection, L"ParamCounter", 5);
                RenameCommonDimsWith(plain, p.from, p.to, false);
            }
            const std::string where = "seed " + std::to_string(seed);
            ExpectSameSet(indexed.GetParamBL(), plain.GetParamBL(), where);
            ExpectSameParts(indexed, plain, where);
        }
}

TEST(CommonDimsFind, FindCommonDimUseTakesWholeFormulasOnly)
{
    BlockLay layout;
    SetUnit(layout, 2);
    AddEntry(layout.GetParamBL(), L"LA", L"100", 100);
    layout.AddPart(MakePart({{L"A", L"LA*2", 200}}));
    layout.AddPart(MakePart({{L"A", L"10", 10}}, {}, {{L"X", L"LA", 100}}));
    layout.AddPart(MakePart({{L"A", L"5", 5}, {L"B", L"LA", 100}}));

    struct Case {
        const wchar_t* name;
        int part;
        int dim;
    };
    // A move is found before a later part's dimension; "W" is never looked
    // for; a name used only among other tokens is not found.
    const Case cases[] = {{L"LA", 1, -1}, {L"W", -1, -1}, {L"LQ", -1, -1}};
    for (const Case& c : cases) {
        Param1 entry;
        entry.SetName(c.name);
        int dim = 77;
        EXPECT_EQ(layout.FindCommonDimUse(entry, &dim), c.part) << c.name;
        EXPECT_EQ(dim, c.dim) << c.name;
    }
    layout.GetPart(1)->SetMoveFormula(0, L"10", nullptr, 2);
    Param1 entry;
    entry.SetName(L"LA");
    int dim = 77;
    EXPECT_EQ(layout.FindCommonDimUse(entry, &dim), 2);
    EXPECT_EQ(dim, 1);
}

TEST(CommonDimsExpand, ExpandPutsTheFormulaInKeepingValues)
{
    BlockLay layout;
    SetUnit(layout, 2);
    ParamBL& set = layout.GetParamBL();
    AddEntry(set, L"W", L"1000", 1000);
    AddEntry(set, L"LA", L"W-100", 900);
    set.Recalc();
    layout.AddPart(MakePart({{L"A", L"LA", 900}, {L"B", L"LA*2", 1800}}, {}, {{L"X", L"LA", 900}}));

    Param1 notL;
    notL.SetName(L"W");
    EXPECT_FALSE(layout.ExpandCommonDim(notL));
    EXPECT_TRUE(layout.ExpandCommonDim(*set.GetAt(set.Find(L"LA"))));
    const DaverErf& part = *layout.GetPart(0);
    EXPECT_EQ(part.GetDimFormula(0), L"W-100");
    EXPECT_EQ(part.GetMoveFormula(0), L"W-100");
    // Among other tokens the formula goes in brackets, so the value stays.
    EXPECT_EQ(part.GetDimFormula(1), L"(W-100)*2");
    EXPECT_EQ(part.GetDimValue(1), 1800.0);
    EXPECT_GE(set.Find(L"LA"), 0);
}

} // namespace
