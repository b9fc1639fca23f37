// Common dimensions: recalculation marks, removal into other formulas, the
// site box and its fixed names, the registered names and the list block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/ParamBL.h"
#include "draw2d/List.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

// The value is the one stored before a recalculation; it need not fit the formula, and the
// difference is what the marks report.
struct Entry {
    const wchar_t* name;
    const wchar_t* formula;
    double value;
};

// Keeps the order of the list, which decides the indexes used by RemoveAt and the order in which
// names are calculated. Nothing is recalculated here.
ParamBL MakeEntrySet(const std::vector<Entry>& entries)
{
    ParamBL set;
    for (const Entry& e : entries) {
        auto p = std::make_unique<Param1>();
        p->SetName(e.name);
        p->SetFormula(e.formula);
        p->SetValue(e.value);
        set.Add(std::move(p));
    }
    return set;
}

Box3 MakeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    Box3 box;
    box.min = P3(x0, y0, z0);
    box.max = P3(x1, y1, z1);
    return box;
}

// Find gives -1 for an unknown name, and the helpers here count on GetAt returning null for it. A
// missing name then shows as a text in the failure message instead of crashing the test.
std::wstring Mark(const ParamBL& set, const wchar_t* name)
{
    const Param1* p = set.GetAt(set.Find(name));
    return p ? p->GetMark().GetString() : L"(missing)";
}

// -12345 marks a missing name; no test expects it as a real value.
double Value(const ParamBL& set, const wchar_t* name)
{
    const Param1* p = set.GetAt(set.Find(name));
    return p ? p->GetValue() : -12345.0;
}

std::wstring Formula(const ParamBL& set, const wchar_t* name)
{
    const Param1* p = set.GetAt(set.Find(name));
    return p ? p->GetFormula().GetString() : L"(missing)";
}

} // namespace

// The marks are an ideographic space for an unchanged value, ○ for one changed in the first pass,
// － for one still corrected in a later pass, and × for a formula with an error.
TEST(ParamBLRecalc, MarksAfterEachKindOfChange)
{
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        // A wanted value of -1 means that the value is not checked, as after a syntax error.
        std::vector<std::pair<const wchar_t*, std::pair<std::wstring, double>>> want;
    };
    // Each pass calculates from the values the pass before left behind. With B's old 0, A becomes
    // 1 in the first pass and 6 once B is 5. In the mutual pair both grow by one in each pass, so
    // eleven passes end at 11 for both.
    const std::vector<Case> cases = {
        {"unchanged number", {{L"A", L"3", 3}}, {{L"A", {L"\u3000", 3}}}},
        {"changed number", {{L"A", L"3", 0}}, {{L"A", {L"○", 3}}}},
        // Exact comparison: 0.1+0.2 is not 0.3.
        {"compared exactly", {{L"A", L"0.1+0.2", 0.3}}, {{L"A", {L"○", 0.1 + 0.2}}}},
        // The first pass sees B's old value; the next one corrects A.
        {"formula before its name", {{L"A", L"B+1", 0}, {L"B", L"5", 0}}, {{L"A", {L"－", 6}}, {L"B", {L"○", 5}}}},
        // Never settles: one first pass and ten further ones.
        {"mutual pair", {{L"A", L"B+1", 0}, {L"B", L"A+1", 0}}, {{L"A", {L"－", 11}}, {L"B", {L"－", 11}}}},
        {"syntax error", {{L"A", L"2*(3", 7}, {L"B", L"A", 7}}, {{L"A", {L"×", -1}}}},
    };
    for (const Case& c : cases) {
        ParamBL set = MakeEntrySet(c.entries);
        // The result is 1 even for the pair that does not settle and for the syntax error; such
        // trouble shows in the marks, not in the return value.
        EXPECT_EQ(1, set.Recalc());
        for (const auto& [name, want] : c.want) {
            EXPECT_EQ(want.first, Mark(set, name)) << c.what << ": " << name;
            if (want.second != -1) {
                EXPECT_EQ(want.second, Value(set, name)) << c.what;
            }
        }
    }
}

// After a recalculation the calculator can be asked directly: LA is 3000 - 100 = 2900, so LA*2
// gives 5800.
TEST(ParamBLRecalc, CalculatorHoldsTheNamesAfterwards)
{
    ParamBL set = MakeEntrySet({{L"W", L"3000", 0}, {L"LA", L"W-100", 0}});
    set.Recalc();
    VarCnv& calc = set.GetVarCnv();
    calc.Exp(L"LA*2", 0, 1);
    EXPECT_EQ(5800.0, calc.Calc());
    EXPECT_FALSE(calc.HasError());

    // A copy carries the calculator's names along.
    ParamBL copy(set);
    copy.GetVarCnv().Exp(L"W+LA", 0, 1);
    EXPECT_EQ(5900.0, copy.GetVarCnv().Calc());
}

// Removing an entry writes its formula into the formulas that used its name, so that they keep
// their value. With W = 3000, (W-100)*2 gives 5800, where W-100*2 would give 2800.
TEST(ParamBLRemove, FormulaGoesInWhereItsNameStood)
{
    struct Case {
        const wchar_t* removedFormula;
        const wchar_t* user;
        const wchar_t* want;
    };
    const Case cases[] = {
        // Several tokens keep their value in brackets: W-100*2 would not.
        {L"W-100", L"LA*2", L"(W-100)*2"},
        // A single name or number goes in bare (a signed number is one token).
        {L"-5", L"LA*2", L"-5*2"},
        {L"W", L"LA*2", L"W*2"},
        {L"100", L"LA*2+LA", L"100*2+100"},
        // Only whole tokens are names.
        {L"W-100", L"LAB*2", L"LAB*2"},
    };
    for (const Case& c : cases) {
        // LA sits at index 1 and its user X behind it. The recalculation comes first because the
        // value of X before the removal is what has to be matched afterwards.
        ParamBL set = MakeEntrySet({{L"W", L"3000", 3000}, {L"LA", c.removedFormula, 0}, {L"X", c.user, 0}});
        set.Recalc();
        const double before = Value(set, L"X");
        ASSERT_EQ(1, set.RemoveAt(1));
        EXPECT_EQ(2, set.GetCount());
        EXPECT_EQ(-1, set.Find(L"LA"));
        EXPECT_EQ(c.want, Formula(set, L"X")) << c.removedFormula;
        // LAB is not defined in the set, so its value says nothing and just the untouched text is
        // checked.
        if (std::wstring(c.user).find(L"LAB") == std::wstring::npos) {
            set.Recalc();
            EXPECT_EQ(before, Value(set, L"X")) << c.removedFormula << " keeps the value";
        }
    }
    // An index outside the set on either side is refused with 0 and changes nothing.
    ParamBL set = MakeEntrySet({{L"A", L"1", 1}});
    EXPECT_EQ(0, set.RemoveAt(1));
    EXPECT_EQ(0, set.RemoveAt(-1));
    EXPECT_EQ(nullptr, set.GetAt(1));
    EXPECT_EQ(1, set.GetCount());
}

// W, S and M are the names the set makes by itself. W, S, M and W, S, X both have three entries
// but differ in the answer, so the names decide and not the count. The two queries are exact
// opposites.
TEST(ParamBLSet, UserDimensionsBeyondTheAutomaticNames)
{
    struct Case {
        std::vector<Entry> entries;
        bool user;
    };
    const Case cases[] = {
        {{}, false},
        {{{L"W", L"1", 1}, {L"S", L"1", 1}}, false},
        {{{L"W", L"1", 1}, {L"S", L"1", 1}, {L"M", L"2", 2}}, false},
        {{{L"W", L"1", 1}, {L"S", L"1", 1}, {L"X", L"2", 2}}, true},
        {{{L"W", L"1", 1}, {L"S", L"1", 1}, {L"M", L"2", 2}, {L"X", L"2", 2}}, true},
    };
    for (const Case& c : cases) {
        const ParamBL set = MakeEntrySet(c.entries);
        EXPECT_EQ(c.user, set.HasUserDims()) << set.GetCount();
        EXPECT_EQ(!c.user, set.HasNoUserDims());
    }
}

// W and S follow the site box until someone edits them. Setting the same box again respects the
// edit, while a different size writes plain numbers over it. M is created once and then left to
// the user.
TEST(ParamBLSet, SiteBoxResetsWidthAndDepthButKeepsTheJoint)
{
    ParamBL set;
    set.SetSiteBox(MakeBox(0, 0, 0, 3000, 2000, 100));
    ASSERT_EQ(3, set.GetCount());
    EXPECT_EQ(L"3000", Formula(set, L"W"));
    EXPECT_EQ(L"2000", Formula(set, L"S"));
    EXPECT_EQ(L"2", Formula(set, L"M")) << "the joint-width setting's default";
    EXPECT_EQ(L"間口", std::wstring(set.GetAt(set.Find(L"W"))->GetRemark().GetString()));
    EXPECT_FALSE(set.SiteSizeEdited());
    double x = 0, y = 0;
    set.GetSiteSize(x, y);
    EXPECT_EQ(3000, x);
    EXPECT_EQ(2000, y);

    // Edited by hand: the same box changes nothing.
    set.GetAt(set.Find(L"W"))->SetFormula(L"3500");
    set.GetAt(set.Find(L"W"))->SetValue(3500);
    set.GetAt(set.Find(L"M"))->SetFormula(L"5");
    EXPECT_TRUE(set.SiteSizeEdited());
    set.SetSiteBox(MakeBox(0, 0, 0, 3000, 2000, 100));
    EXPECT_EQ(L"3500", Formula(set, L"W"));

    // A new box: plain numbers again, the joint kept.
    set.SetSiteSize(4000.5, 2000);
    EXPECT_EQ(L"4000.5", Formula(set, L"W"));
    EXPECT_EQ(L"5", Formula(set, L"M"));
    EXPECT_EQ(100, set.GetSiteBox().max.z) << "the height stays";
    EXPECT_FALSE(set.SiteSizeEdited());

    // Without "S" there is no site size.
    set.RemoveAt(set.Find(L"S"));
    set.GetSiteSize(x, y);
    EXPECT_EQ(0, x);
    EXPECT_FALSE(set.SiteSizeEdited());
}

// The names are "L", the prefix and a letter for width, depth or height. Blanks are removed from
// the prefix first, so " K 1 " gives LK1W, LK1D and LK1H.
TEST(ParamBLSet, LayoutExtentNamesWithThePrefix)
{
    ParamBL set;
    ASSERT_EQ(1, set.SetPreName(L" K 1 "));
    EXPECT_EQ(L"K1", std::wstring(set.GetPreName().GetString()));
    set.SetSiteBox(MakeBox(0, 0, 0, 3000, 2000, 0));
    // The extent is 1000 wide and 500 deep, yet these numbers do not appear: width and depth refer
    // to the site names W and S. The height alone is a number from the box, 180.25 - 30 = 150.25.
    set.SetLayoutExtent(MakeBox(10, 20, 30, 1010, 520, 180.25));
    EXPECT_EQ(L"W", Formula(set, L"LK1W"));
    EXPECT_EQ(3000, Value(set, L"LK1W")) << "recalculated from W";
    EXPECT_EQ(L"S", Formula(set, L"LK1D"));
    EXPECT_EQ(L"150.25", Formula(set, L"LK1H"));
    EXPECT_EQ(L"高さ", std::wstring(set.GetAt(set.Find(L"LK1H"))->GetDirection().GetString()));
    EXPECT_EQ(L"K1", std::wstring(set.GetAt(set.Find(L"LK1H"))->GetRemark().GetString()));
    set.SetPreName(L"");
}

// The two ways of copying differ in the mark: a copy-constructed entry starts without one, while
// assignment leaves the target's own mark in place. The other fields checked here are taken over.
TEST(ParamBLSet, CopiesKeepOrTakeTheMark)
{
    Param1 a;
    a.SetName(L"A");
    a.SetPartIndex(4);
    a.MarkChanged();
    const Param1 copy(a);
    EXPECT_EQ(L"", std::wstring(copy.GetMark().GetString()));
    EXPECT_EQ(4, copy.GetPartIndex());
    Param1 target;
    target.MarkError();
    target = a;
    EXPECT_EQ(L"×", std::wstring(target.GetMark().GetString()));
    EXPECT_EQ(L"A", std::wstring(target.GetName().GetString()));
}

// The cases fit a comparison of the number at the start of the formula with the value, where a
// formula without one counts as 0. That is why "W" with value 0 passes, "12.5mm" matches 12.5, and
// an empty formula is refused even with 0.
TEST(ParamBLSet, FixedValues)
{
    struct Case {
        const wchar_t* formula;
        double value;
        bool fixed;
    };
    const Case cases[] = {
        {L"100", 100, true}, {L"100", 99, false}, {L"", 0, false}, {L"W", 0, true}, {L"12.5mm", 12.5, true},
    };
    for (const Case& c : cases) {
        Param1 p;
        p.SetFormula(c.formula);
        p.SetValue(c.value);
        EXPECT_EQ(c.fixed, p.IsFixedValue()) << c.formula;
    }
}

// WriteList needs a block of this name in the shared list definitions, so the test registers one
// with five columns: name, formula, value, mark and remark.
TEST(ParamBLList, BlockOfTheSiteBoxAndOneRowPerEntry)
{
    CStringArray captions;
    CArray<int> widths, right;
    for (const wchar_t* c : {L"名前", L"式", L"値", L"印", L"備考"}) {
        captions.Add(c);
        widths.Add(8);
        right.Add(0);
    }
    DefineTableList(L"PRM_LST", captions, widths, right);

    ParamBL set = MakeEntrySet({{L"W", L"12345.5", 12345.5}, {L"X", L"W/2", 0}});
    set.SetSiteBox(MakeBox(0, 0, 0, 12345.5, 2000, 0)); // adds "M"
    set.GetAt(0)->SetRemark(L"間口");
    // Recalculated so that the marks are real: X starts at 0 and changes to 12345.5 / 2 = 6172.75,
    // while W already fits its formula.
    set.Recalc();
    auto rows = [](const List& list) {
        std::vector<std::vector<std::wstring>> out;
        for (const LStrAry& row : list.Rows()) {
            out.emplace_back();
            for (const CString& cell : row)
                out.back().push_back(cell.GetString());
        }
        return out;
    };

    List list;
    ASSERT_EQ(1, set.WriteList(list, false));
    // The first row is the size of the site box in one cell, without digit grouping. The entries
    // follow in set order, their values with grouping and two decimals, and their remarks end in
    // an ideographic space.
    const std::vector<std::vector<std::wstring>> all = {
        {L"12345.5 2000 0 "},
        {L"W", L"12345.5", L"12,345.50", L"\u3000", L"間口\u3000"},
        {L"X", L"W/2", L"6,172.75", L"○", L"\u3000"},
        {L"S", L"2000", L"2,000.00", L"\u3000", L"奥行\u3000"},
        {L"M", L"2", L"2.00", L"\u3000", L"目地\u3000"},
    };
    EXPECT_EQ(all, rows(list));

    // With true, just entries of fixed value are listed: the box row, W, S and M make 4. The same
    // list object is used again, so the count also shows that WriteList replaces the old rows.
    ASSERT_EQ(1, set.WriteList(list, true));
    EXPECT_EQ(4, list.Rows().GetSize()) << "the formula W/2 is no fixed value";

    // An empty set still gives the box row and one placeholder row, so the list is not blank.
    const ParamBL empty;
    ASSERT_EQ(1, empty.WriteList(list, false));
    const std::vector<std::vector<std::wstring>> none = {
        {L"0 0 0 "}, {L"---", L"登録されていません", L"---", L"---", L"未登録"}};
    EXPECT_EQ(none, rows(list));

    List other;
    CArray<LInf>& table = TheListDefinitions().table;
    // Runs from the end because RemoveAt moves the later elements down. This also takes the test's
    // definition out of the table, which is shared by the whole process.
    for (int i = table.GetSize() - 1; i >= 0; --i)
        if (table[i].name == L"PRM_LST")
            table.RemoveAt(i);
    EXPECT_EQ(0, set.WriteList(other, false)) << "no block of that name";
}

// The joint width lives in the settings store, not in the set: a value written through one set is
// seen by a new one, and it becomes the formula of the next M that is created.
TEST(ParamBLSettings, DefaultsAndStoredValues)
{
    ParamBL set;
    EXPECT_EQ(2.0, set.GetMejiSetting());
    EXPECT_EQ(1, set.GetAddRegParam());
    ASSERT_TRUE(set.SetMejiSetting(2.5));
    EXPECT_EQ(2.5, ParamBL().GetMejiSetting()) << "read from the store by a fresh set";
    set.SetSiteSize(100, 200);
    EXPECT_EQ(L"2.5", Formula(set, L"M"));
    // Puts the default back, as the store outlasts this test and other tests expect a new M to be
    // 2.
    set.SetMejiSetting(2.0);
}

// Without a registered file the set gets the letter names LA to LZ, empty and with value 0, as
// names ready to be filled in.
TEST(ParamBLRegistered, LettersWhenTheUserFileGivesNothing)
{
    ParamBL set;
    set.SetSiteSize(3000, 2000);
    // The letters appear just when the file gives nothing, so a leftover file would change the
    // result; the test stops here in that case.
    ASSERT_FALSE(FileExistsW(ParamBL::ParamComPath().GetString()));
    ASSERT_EQ(1, set.AddRegisteredNames());
    ASSERT_EQ(3 + 26, set.GetCount());
    // W, S and M take indexes 0 to 2, so LA is 3 and LZ is 3 + 25 = 28.
    EXPECT_EQ(3, set.Find(L"LA"));
    EXPECT_EQ(28, set.Find(L"LZ"));
    EXPECT_EQ(L"", Formula(set, L"LQ"));
    EXPECT_EQ(0, Value(set, L"LQ"));

    ParamBL off;
    ASSERT_TRUE(off.SetAddRegParam(0));
    // With the setting off, the call still reports success but adds no name.
    EXPECT_EQ(1, off.AddRegisteredNames());
    EXPECT_EQ(0, off.GetCount());
    // Back to 1, the value a new set is expected to report elsewhere in these tests.
    off.SetAddRegParam(1);
}
