// Pattern evaluation: formulas through the calculator, the links of
// vertices and size lines, the lookups by name and the setters that
// re-evaluate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "calc/VarCnv.h"
#include "pattern/MaPat.h"
#include "pattern/MaPatE.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PlainEvaluation.h"

namespace {

void Vars(MaPat& p, std::initializer_list<const wchar_t*> lines)
{
    for (const wchar_t* line : lines)
        p.AppendVarS(std::make_unique<MaVarS>(line));
}

double ValueOf(const MaPat& p, const wchar_t* name)
{
    for (int i = 0; i < p.GetVarCount(); ++i)
        if (p.GetVarS(i)->GetName() == name)
            return p.GetVarS(i)->GetValue();
    ADD_FAILURE() << "no variable";
    return 0;
}

} // namespace

TEST(MaPatEval, NamedVariablesSettleWhateverTheirOrder)
{
    const struct {
        std::vector<const wchar_t*> lines;
        const wchar_t* name;
        double expected;
    } cases[] = {
        // A uses B, which comes later.
        {{L"1 A 0 1 'B*2' \"\"", L"2 B 0 2 '100' \"\""}, L"A", 200},
        // Five links in reverse table order: three passes would leave A stale.
        {{L"1 A 0 1 'B+1' \"\"", L"2 B 0 1 'C+1' \"\"", L"3 C 0 1 'D+1' \"\"", L"4 D 0 1 'E+1' \"\"",
          L"5 E 0 1 '10' \"\""},
         L"A", 14},
        // Automatic variables see the final named values.
        {{L"1 $0 0 1 'A*0.5' \"\"", L"2 A 0 1 'B*2' \"\"", L"3 B 0 2 '100' \"\""}, L"$0", 100},
        // An input size is found by the formula that names it.
        {{L"1 A 0 1 '$@W+1' \"\"", L"2 $@W 5 1 '5' \"\""}, L"A", 6},
    };
    for (const auto& c : cases) {
        MaPat p;
        p.SetVersion(20070000);
        for (const wchar_t* line : c.lines)
            p.AppendVarS(std::make_unique<MaVarS>(line));
        EXPECT_EQ(1, p.Recalc());
        EXPECT_DOUBLE_EQ(c.expected, ValueOf(p, c.name)) << c.lines.front();
    }
}

TEST(MaPatEval, CycleEndsAndNotesHoldThePreparedText)
{
    MaPat p;
    p.SetVersion(20070000);
    Vars(p, {L"1 A 0 1 'B+1' \"\"", L"2 B 0 1 'A+1' \"\"", L"3 $0 0 1 '2*3' \"\""});
    EXPECT_EQ(1, p.Recalc());
    EXPECT_DOUBLE_EQ(6, ValueOf(p, L"$0"));
    EXPECT_FALSE(p.GetVarS(2)->GetNote().IsEmpty());
    // A changed formula clears the note and is evaluated anew.
    ASSERT_TRUE(p.SetVarFormulaByName(L"A", L"7"));
    EXPECT_DOUBLE_EQ(7, ValueOf(p, L"A"));
    EXPECT_DOUBLE_EQ(8, ValueOf(p, L"B"));
}

TEST(MaPatEval, InputSizeFoundBeyondTheFirstCalculatorsCapacity)
{
    MaPat p;
    p.SetVersion(20070000);
    p.AppendVarS(std::make_unique<MaVarS>(L"1 A 0 1 '$@W*2' \"\""));
    for (int i = 0; i < 29998; ++i)
        p.AppendVarS(std::make_unique<MaVarS>(CString(L"2 $" + std::to_wstring(i) + L" 0 1 'A*0.5' \"\"")));
    p.AppendVarS(std::make_unique<MaVarS>(L"30000 $@W 7 1 '7' \"\""));
    ASSERT_EQ(30000, p.GetVarCount());
    p.Recalc();
    EXPECT_DOUBLE_EQ(14, ValueOf(p, L"A"));
    EXPECT_DOUBLE_EQ(7, p.GetVarS(1)->GetValue());
    EXPECT_DOUBLE_EQ(7, p.GetVarS(29998)->GetValue());
}

namespace {

// Variable lines of a converted model's kind: named sizes, joints of
// formula "0", and automatic ones of repeated and distinct formulas (more
// distinct ones than the evaluation keeps at once), formulas naming
// automatic variables whose values change on the way, and failing ones;
// enough of them to be evaluated in more than one block on the threads.
std::vector<CString> MixedVarLines()
{
    std::vector<CString> lines = {L"1 $0 0 0 '0' \"$0=0\"", L"2 A 0 1 'B*2' \"\"", L"3 B 0 2 '37.25' \"\"",
                                  L"4 H 0 3 'A-B' \"\"", L"5 MA1 0 1 '0' \"目地\"", L"6 MA2 0 1 '0' \"目地\""};
    const wchar_t* const shapes[] = {L"A*0.5", L"H*%d.125", L"B*0.%d", L"$7*2", L"$%d+1", L"",
                                     L"Nowhere*2", L"max(A,%d)-H", L"-B", L"sqrt(H-%d)", L"A*(B"};
    for (int i = 0; i < 12000; ++i) {
        CString formula;
        formula.Format(shapes[i % 11], i);
        CString line;
        line.Format(L"%d $%d %d %d '%s' \"\"", i + 7, i + 1, i % 5, 1 + i % 3, formula.GetString());
        lines.push_back(line);
    }
    return lines;
}

void AddVarLines(MaPat& p, const std::vector<CString>& lines)
{
    p.SetVersion(20070000);
    for (const CString& line : lines)
        p.AppendVarS(std::make_unique<MaVarS>(line));
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

} // namespace

// Every note and value as the straightforward evaluation gives them, in
// each calculator mode, on the first evaluation and on one over kept notes.
TEST(MaPatEval, NotesAndValuesAsEachFormulaEvaluatedAlone)
{
    const std::vector<CString> lines = MixedVarLines();
    for (int mode : {0x110, 0x100, 0x10}) {
        static int s_mode;
        s_mode = mode;
        SetVarCnvSettingSource([] { return s_mode; });
        ResetVarCnvMode();
        MaPat fast, plain;
        AddVarLines(fast, lines);
        AddVarLines(plain, lines);
        for (int round = 0; round < 2; ++round) {
            fast.Recalc();
            plain_eval::Evaluate(plain);
            // Between the rounds a size changes: the kept notes are evaluated again.
            for (MaPat* p : {&fast, &plain})
                p->GetVarS(2)->SetFormula(L"12.5");
            ASSERT_EQ(plain.GetVarCount(), fast.GetVarCount());
            int differing = 0;
            for (int i = 0; i < fast.GetVarCount(); ++i) {
                const MaVarS& f = *fast.GetVarS(i);
                const MaVarS& r = *plain.GetVarS(i);
                if (f.GetNote() != r.GetNote() || !SameBits(f.GetValue(), r.GetValue())) {
                    EXPECT_LT(++differing, 5) << std::hex << mode << std::dec << " round " << round << " var " << i
                                              << " " << r.GetText().GetString() << ": " << f.GetNote().GetString()
                                              << " = " << f.GetValue() << ", straightforward "
                                              << r.GetNote().GetString() << " = " << r.GetValue();
                }
            }
            EXPECT_EQ(0, differing) << std::hex << mode;
        }
    }
    SetVarCnvSettingSource(nullptr);
    ResetVarCnvMode();
}

TEST(MaPatEval, RelinkByVersion)
{
    // 19970620 (four fields): vertices refer to names, size lines stay
    // unlinked.
    MaPat old;
    Vars(old, {L"1 A 10 10", L"2 B 20 20"});
    old.AppendVert(std::make_unique<MaVert>(L"1 B 0 A 1 0"));
    ASSERT_EQ(1, old.Relink());
    EXPECT_EQ(19970620, old.GetVersion());
    const MaVert* v = old.GetVert(0);
    EXPECT_EQ(1, v->GetVarIndexes().x);
    EXPECT_EQ(-1, v->GetVarIndexes().y);
    EXPECT_EQ(0, v->GetVarIndexes().z);
    EXPECT_EQ(P3(20, 0, 10), v->GetPoint());

    // The 1997 layout's five fields without a size line: linked by number.
    MaPat layout1997;
    Vars(layout1997, {L"1 A 10 1 10", L"2 B 20 2 20"});
    layout1997.AppendVert(std::make_unique<MaVert>(L"1 2 1 1 1 0"));
    ASSERT_EQ(1, layout1997.Relink());
    EXPECT_EQ(19970720, layout1997.GetVersion());
    EXPECT_EQ(P3(20, 10, 10), layout1997.GetVert(0)->GetPoint());

    // A size line raises an old version to 19970920 and is linked by number.
    MaPat sized;
    Vars(sized, {L"1 A 10 1 10", L"2 B 20 2 20", L"3 H 30 3 30"});
    sized.AppendSizP(std::make_unique<MaSizP>(L"1 $A 10 1 3 0 x 1 2 9"));
    sized.AppendVert(std::make_unique<MaVert>(L"1 1 2 9 1 0"));
    ASSERT_EQ(1, sized.Relink());
    EXPECT_EQ(19970920, sized.GetVersion());
    const MaSizP* s = sized.GetSizP(0);
    // "3" is the third variable, "0" and a non-number the first; 9 is past
    // the table and keeps its coordinate.
    EXPECT_EQ(P3(30, 10, 10), s->GetStartPoint());
    EXPECT_EQ(P3(10, 20, 0), s->GetEndPoint());
    const MaVert* w = sized.GetVert(0);
    EXPECT_EQ(-1, w->GetVarIndexes().z);
    EXPECT_EQ(P3(10, 20, 0), w->GetPoint());

    // Version 0 links nothing.
    MaPat unknown;
    unknown.AppendVert(std::make_unique<MaVert>(L"1 1 1 1 1 0"));
    EXPECT_EQ(0, unknown.Relink());
    EXPECT_EQ(0, unknown.GetVert(0)->GetVarIndexes().x);
}

TEST(MaPatEval, VertexLinksNeverNameAnotherRecord)
{
    MaVarSArray vars;
    vars.push_back(std::make_unique<MaVarS>(L"1 A 10 1 10"));
    vars.push_back(std::make_unique<MaVarS>(L"2 B 20 1 20"));
    const struct {
        const wchar_t* line;
        int index;
        double x;
    } cases[] = {{L"1 2 0 0 1 0", 1, 20}, {L"1 3 0 0 1 0", -1, 5}, {L"1 -4 0 0 1 0", -1, 5},
                 {L"1 -2147483648 0 0 1 0", -1, 5}, {L"1 0 0 0 1 0", -1, 5}};
    for (const auto& c : cases) {
        MaVert v(c.line);
        v.SetPoint(P3(5, 5, 5));
        v.LinkByNumber(vars);
        EXPECT_EQ(c.index, v.GetVarIndexes().x) << c.line;
        EXPECT_EQ(c.x, v.GetPoint().x) << c.line;
    }
    MaVert named(L"1 B nothing 0 1 0");
    named.SetPoint(P3(5, 5, 5));
    named.LinkByName(vars);
    EXPECT_EQ(1, named.GetVarIndexes().x);
    EXPECT_EQ(-1, named.GetVarIndexes().y);
    EXPECT_EQ(-1, named.GetVarIndexes().z);
    EXPECT_EQ(P3(20, 5, 0), named.GetPoint());

    EXPECT_EQ(-1, MaFace(L"1 0 0 \"1 2\",1").GetVertex(2));
    MaPat p;
    p.AppendVert(std::make_unique<MaVert>(L"1 0 0 0 1 0"));
    p.GetVert(0)->SetPoint(P3(1, 2, 3));
    p.AppendFace(std::make_unique<MaFace>(L"1 0 0 \"1 7 1\",1"));
    P3A points;
    ASSERT_TRUE(p.GetFacePoints(0, points));
    ASSERT_EQ(2, points.GetSize());
    EXPECT_EQ(P3(1, 2, 3), points.At(1));
}

TEST(MaPatEval, LookupsByName)
{
    MaPat p;
    Vars(p, {L"1 $0 1 1 '1' \"\"", L"2 A 10 1 '10' \"\"", L"3 $@W 3 1 '3' \"\"", L"4 MA1 2 1 '2' \"\""});
    EXPECT_EQ(1, p.FindVarByName(L"A  "));
    EXPECT_EQ(-1, p.FindVarByName(L"$0"));
    EXPECT_EQ(-1, p.FindVarByName(L"$@W"));
    p.AppendSizP(std::make_unique<MaSizP>(L"1 $A 10 1 1 1 1 1 1 1"));
    p.AppendSizP(std::make_unique<MaSizP>(L"2 $@VMINX 0 1 1 1 1 1 1 1"));
    p.AppendSizP(std::make_unique<MaSizP>(L"3 $B 0 1 1 1 1 1 1 1"));
    p.AppendMeji(std::make_unique<MaMeji>(L"1 $MA1 0 1 1"));
    EXPECT_EQ(2, p.CountInputSizes());
    EXPECT_EQ(1, p.GetSizPVarIndex(0));
    EXPECT_EQ(-1, p.GetSizPVarIndex(1));
    EXPECT_EQ(CString(L"A"), p.GetSizPVarName(0));
    EXPECT_EQ(10, p.GetSizPValue(0));
    EXPECT_EQ(2, p.FindSizP(L"B "));
    EXPECT_EQ(0, p.FindMeji(L"MA1"));
    EXPECT_EQ(3, p.GetMejiVarIndex(0));
    EXPECT_EQ(2, p.GetMejiValue(0));
    EXPECT_TRUE(p.SetMejiValue(0, 4));
    EXPECT_EQ(4, p.GetMejiValue(0));
    EXPECT_EQ(CString(L"2"), p.GetMejiFormula(0));
    EXPECT_FALSE(p.SetMejiValue(1, 4));
}

TEST(MaPatEval, SetVarValueByNameReportsWhatItDid)
{
    MaPat p;
    p.SetVersion(20070000);
    Vars(p, {L"1 A 10 1 '10' \"\"", L"2 B 20 1 'A*2' \"\""});
    // Unchanged value: found and set, nothing evaluated.
    EXPECT_TRUE(p.SetVarValueByName(L"A", 10, false));
    EXPECT_EQ(20, ValueOf(p, L"B"));
    // Changed with the flag off: set, reported, not evaluated.
    EXPECT_TRUE(p.SetVarValueByName(L"A", 30, false));
    EXPECT_EQ(CString(L"30"), p.GetVarS(0)->GetFormula());
    EXPECT_EQ(20, ValueOf(p, L"B"));
    EXPECT_TRUE(p.SetVarValueByName(L"A", 40, true));
    EXPECT_EQ(80, ValueOf(p, L"B"));
    EXPECT_FALSE(p.SetVarValueByName(L"C", 1, true));
    p.AppendSizP(std::make_unique<MaSizP>(L"1 $A 10 1 1 1 1 1 1 1"));
    EXPECT_TRUE(p.SetSizPValue(0, 0.5));
    EXPECT_EQ(1, ValueOf(p, L"B"));
    EXPECT_FALSE(p.SetSizPValue(1, 2));
}

TEST(MaPatEval, UpdateSizPLengthsMeasuresTheLine)
{
    PatSaveSettings settings(0);
    MaPat p;
    p.SetVersion(20070000);
    Vars(p, {L"1 A 3 1 '3' \"\"", L"2 B 4 2 '4' \"\"", L"3 Z 0 3 '0' \"\""});
    p.AppendSizP(std::make_unique<MaSizP>(L"1 $A 0 1 3 3 3 1 2 3"));
    p.Recalc();
    p.UpdateSizPLengths();
    EXPECT_EQ(5, p.GetSizP(0)->GetValue());
    EXPECT_EQ(CString(L"1 $A 5 1 3 3 3 1 2 3"), p.GetSizPText(0));
    EXPECT_EQ(CString(L"1 A 3 1 3 \"\""), p.GetVarText(0));
}

TEST(MaPatEval, ConvertUnitOnceIntoTheTarget)
{
    MaPat p;
    p.SetVersion(20070000);
    p.SetUnit(5);
    Vars(p, {L"1 A 10 1 '10' \"\"", L"2 B 0 1 'A*2' \"\"", L"3 T 3 1 '3' \"\"", L"4 $0 0 1 'A/2' \"\""});
    p.AppendSizP(std::make_unique<MaSizP>(L"1 $A 10 1 1 1 1 1 1 1"));
    p.Recalc();
    ASSERT_EQ(1, p.ConvertUnit(2, 0));
    EXPECT_NEAR(30.303, ValueOf(p, L"A"), 1e-9);
    EXPECT_EQ(CString(L"30.303"), p.GetVarS(0)->GetFormula());
    EXPECT_NEAR(60.606, ValueOf(p, L"B"), 1e-9);
    EXPECT_EQ(3, ValueOf(p, L"T"));
    EXPECT_NEAR(15.1515, ValueOf(p, L"$0"), 1e-9);
    EXPECT_NEAR(30.303, p.GetSizP(0)->GetValue(), 1e-9);
    EXPECT_EQ(2, p.GetUnit());
    EXPECT_EQ(2, p.GetGeomUnit());
    ASSERT_EQ(1, p.ConvertUnit(2, 0));
    EXPECT_NEAR(30.303, ValueOf(p, L"A"), 1e-9);
}

TEST(MaPatEval, VariableLabels)
{
    MaPatE p;
    p.SetVersion(20070000);
    p.SetBox({P3(0, 0, 0), P3(100, 200, 300)});
    Vars(p, {L"1 A 100 1 '100' \"\"", L"2 $3 99.5 3 'A' \"\"", L"3 H 99.5 3 'A' \"\"", L"4 _U 5 2 '5' \"\""});
    VarCnv c = p.GetVarCnv();
    const struct {
        int index;
        std::wstring text;
        P3 at;
    } cases[] = {
        {0, L"      A 100", P3(100, 0, 0)},
        // Automatic: at the axis point; the formula's value is shown beside the stored one.
        {1, std::wstring(18, L' ') + L"$3 A=100 ___ 99.5", P3(0, 0, 99.5)},
        {2, std::wstring(17, L' ') + L"H A=100 ___ 99.5", P3(0, -0.4, 99.5)},
        {3, L"     _U 5", P3(0, 5, -30)},
        {9, L"VarS ... Error", P3(0, 0, 9)},
    };
    for (const auto& k : cases) {
        const std::unique_ptr<Parts> label = p.MakeVarLabelParts(k.index, c);
        ASSERT_EQ(1, label->GetTextCount()) << k.index;
        EXPECT_EQ(k.text, label->GetText(0).GetText()) << k.index;
        EXPECT_EQ(k.at, label->GetTextPos(0)) << k.index;
    }
}
