// Unit change, site size and the positions of placed parts.
#include <gtest/gtest.h>

#include <vector>

#include "blocklayout/BlockLay.h"
#include "geometry/LenUnit.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/ProgressSink.h"
#include "system/SettingsLocations.h"
#include "tests/common/FakeProgressSink.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/system/SettingsFixture.h"

namespace {

// A box part (width, depth, height; corners 0..3 at the bottom, 4..7 on
// top) whose own vertices 0 and 1 sit on the reference points. A linked
// copy without a head: its geometry is its box, no pattern file needed.
std::unique_ptr<DaverErf> BoxPart(double w, double d, double h, int r1, int v1, int r2, int v2)
{
    auto p = std::make_unique<DaverErf>();
    p->Color = 1;
    p->DimCount = 3;
    const wchar_t* names[] = {L"A", L"B", L"H"};
    const double values[] = {w, d, h};
    // The formula text repeats the value. %g keeps six significant digits, so 1234567 would become
    // 1.23457e+06 and no longer agree with DimValues.
    for (size_t k = 0; k < 3; ++k) {
        p->DimNames[k] = names[k];
        p->DimValues[k] = values[k];
        p->DimFormulas[k].Format(L"%g", values[k]);
    }
    p->PartUnit = kLenMm;
    p->InputUnit = kLenMm;
    p->SetCompoundNo(0);
    // A reference is a part index and a vertex of that part; index -1 means the site.
    p->SetPlace1(r1, v1);
    p->SetPlace2(r2, v2);
    // The two own points repeat corners 0 and 1 of the box, its front bottom edge. For w = 1000
    // they are (0, 0, 0) and (1000, 0, 0).
    p->SetPartVertices(0, 1);
    p->SetPartPoint1({0, 0, 0});
    p->SetPartPoint2({w, 0, 0});
    return p;
}

// A layout in millimetres whose site is the box 1000 x 600 x 200.
void MakeSite(BlockLay& layout)
{
    // The fence is edited as a copy and takes effect only through SetFenceBL.
    FenceBL fence = layout.GetFenceBL();
    fence.SetPartUnit(kLenMm);
    fence.SetSiteUnit(kLenMm);
    fence.SetSizeWDH(1000, 600, 200);
    layout.SetFenceBL(fence);
}

P3 Corner(BlockLay& layout, int part, int k) { return layout.GetPointPos(part, k); }

// RecordWait is a plain function without state of its own, so the list it fills is global and
// SetUp empties it for each test.
std::vector<DWORD> g_waits;
void RecordWait(DWORD ms) { g_waits.push_back(ms); }

// Replaces the sleep waiter, so that the waits the layout asks for are recorded in milliseconds
// and take no real time.
class UnitsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_waits.clear();
        SetSleepWaiter(RecordWait);
    }
    void TearDown() override
    {
        // The waiter is global. Left in place, it would go on recording the waits of later tests
        // in the same process.
        SetSleepWaiter(nullptr);
        SettingsFixture::TearDown();
    }
    // Switches the forced calculation of parts whose references cannot be brought into order. The
    // setting stays as written until the next call, so a test that depends on it sets it before
    // CalcPositions.
    static void SetForce(int on) { Env(KAVO_ProfileName()).WriteInt(L"BlockLE\\990304", L"敷地展開頂点ＮＧの再計算", on); }
    static DWORD TotalWait()
    {
        DWORD sum = 0;
        for (DWORD w : g_waits)
            sum += w;
        return sum;
    }
};

} // namespace

TEST_F(UnitsTest, CalcPositionsPlacesAChainAfterItsReferences)
{
    // Part 0 stands on part 2, part 2 on part 1, part 1 on the site's front
    // bottom edge; part 2 starts at a stale place, so part 0 lands right
    // only when it is computed after part 2.
    BlockLay layout;
    MakeSite(layout);
    // Vertices 4 and 5 are the front top edge of the part referred to, so each part stands on the
    // top of another: part 1 from 0 to 50, part 2 from 50 to 120, part 0 from 120.
    layout.AddPart(BoxPart(1000, 100, 30, 2, 4, 2, 5));
    layout.AddPart(BoxPart(1000, 100, 50, -1, 0, -1, 1));
    layout.AddPart(BoxPart(1000, 100, 70, 1, 4, 1, 5));
    // Taken in index order, part 0 would be placed on this stale position and land at -999 + 70 =
    // -929 instead of 120.
    layout.GetPart(2)->SetPlacePoint1({0, 0, -999});
    layout.GetPart(2)->SetPlacePoint2({1000, 0, -999});
    ASSERT_EQ(1, layout.CalcPositions());
    struct Case {
        int part;
        P3 bottom;
    } cases[] = {{1, {0, 0, 0}}, {2, {0, 0, 50}}, {0, {0, 0, 120}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Corner(layout, c.part, 0).IsNear(c.bottom, 1e-7)) << "part " << c.part;
        EXPECT_TRUE(layout.GetPart(c.part)->GetPlacePoint1().IsNear(c.bottom, 1e-7)) << "part " << c.part;
    }
    // The own points are taken before the part is moved to its place, so z stays 0 although the
    // part stands at 120.
    EXPECT_TRUE(layout.GetPart(0)->GetPartPoint2().IsNear({1000, 0, 0}, 1e-7)) << "own points from the origin copy";
    EXPECT_EQ(std::wstring::npos, ReadLog().find(L"部材の関連が壊れています")) << "sound references";
}

// Each case lists the references of its parts, the log texts that must appear and those that must
// not. An index just past the last part, such as 5 with two parts, is treated as a part that
// cannot be computed, while 40 is reported as a wrong number. A mutual pair is reported only when
// forcing is on.
TEST_F(UnitsTest, CalcPositionsReportsBrokenReferences)
{
    struct Case {
        const char* name;
        int force;
        std::vector<std::array<int, 4>> refs; // r1, v1, r2, v2 per part
        std::vector<const wchar_t*> reported;
        std::vector<const wchar_t*> silent;
    };
    const std::vector<Case> cases = {
        {"reference -2, computed anyway", 0, {{-2, 0, -1, 1}}, {L"MR001 基準部材の対応が取れていません"}, {}},
        {"mutual pair forced: the first cannot be computed, the second then can", 1,
         {{1, 0, 1, 1}, {0, 0, 0, 1}}, {L"MR001 基準部材が計算できません"}, {L"MR002 基準部材"}},
        {"mutual pair without forcing: nothing computed, nothing said", 0,
         {{1, 0, 1, 1}, {0, 0, 0, 1}}, {}, {L"基準部材"}},
        {"a slack index is forced and said to be not computable", 1, {{-1, 0, -1, 1}, {5, 0, -1, 1}},
         {L"MR002 基準部材が計算できません"}, {L"MR001"}},
        {"past the slack the number is wrong", 0, {{-1, 0, 40, 1}}, {L"MR001 基準部材番号が不正です"}, {}},
    };
    for (const auto& c : cases) {
        // Every case writes the setting anew, as the value of the case before would otherwise
        // still hold.
        SetForce(c.force);
        BlockLay layout;
        MakeSite(layout);
        for (size_t i = 0; i < c.refs.size(); ++i) {
            const auto& r = c.refs[i];
            layout.AddPart(BoxPart(100, 100, 100, r[0], r[1], r[2], r[3]));
            // Numbers start at 1, so the part at index 0 is the one expected as MR001 in the log.
            layout.GetPart(int(i))->SetPartNo(int(i) + 1);
        }
        // The log grows over all cases. Cutting off what was there before the call keeps the lines
        // of an earlier case from matching.
        const std::wstring before = ReadLog();
        layout.CalcPositions();
        const std::wstring log = ReadLog().substr(before.size());
        for (const wchar_t* text : c.reported)
            EXPECT_NE(std::wstring::npos, log.find(text)) << c.name;
        for (const wchar_t* text : c.silent)
            EXPECT_EQ(std::wstring::npos, log.find(text)) << c.name;
        // The general line about broken relations must appear exactly when the case expects a
        // report.
        EXPECT_EQ(c.reported.empty(), log.find(L"部材の関連が壊れています") == std::wstring::npos) << c.name;
    }
}

// Each part stands on the top of the other, so no order puts both references first, and the
// calculation has to start from the stored places. With z at -500 and a height of 100, the old top
// of part 1 is at -400.
TEST_F(UnitsTest, MutualPairWithForcingGivesBothPartsGeometry)
{
    BlockLay layout;
    MakeSite(layout);
    layout.AddPart(BoxPart(100, 100, 100, 1, 4, 1, 5));
    layout.AddPart(BoxPart(100, 100, 100, 0, 4, 0, 5));
    layout.GetPart(0)->SetPlacePoint1({0, 0, -500});
    layout.GetPart(0)->SetPlacePoint2({100, 0, -500});
    layout.GetPart(1)->SetPlacePoint1({0, 0, -500});
    layout.GetPart(1)->SetPlacePoint2({100, 0, -500});
    layout.CalcPositions();
    // Part 0 is forced on part 1's old top (z -400); part 1 then stands on
    // part 0's new top.
    EXPECT_TRUE(Corner(layout, 0, 0).IsNear({0, 0, -400}, 1e-7));
    EXPECT_TRUE(Corner(layout, 1, 0).IsNear({0, 0, -300}, 1e-7)) << "the second part of the pair is placed too";
}

TEST_F(UnitsTest, WaitsOnlyWhileAProgressDisplayIsShownAndAtMostThreeSeconds)
{
    // Reference -2 matches no part and not the site, so each of the n parts gives one reported
    // line and, with a display, one wait.
    auto build = [](BlockLay& layout, int n) {
        MakeSite(layout);
        for (int i = 0; i < n; ++i)
            layout.AddPart(BoxPart(100, 100, 100, -2, 0, -1, 1));
    };
    {
        // This block has to run before the sink is set: 40 reported lines, yet no wait without a
        // display.
        BlockLay layout;
        build(layout, 40);
        layout.CalcPositions();
        EXPECT_TRUE(g_waits.empty()) << "headless never waits";
    }
    FakeSink sink(false);
    MessageBoxRecorder boxes;
    SetProgressSink(&sink);
    {
        BlockLay layout;
        build(layout, 3);
        layout.CalcPositions();
        EXPECT_EQ((std::vector<DWORD>{100, 100, 100}), g_waits) << "a wait per reported line";
    }
    // TotalWait sums the whole list, so the 300 ms of the block before must go first.
    g_waits.clear();
    {
        BlockLay layout;
        build(layout, 40);
        layout.CalcPositions();
        // 40 waits of 100 ms make 4000 ms, cut to 3000.
        EXPECT_EQ(DWORD(3000), TotalWait()) << "40 lines would wait 4 s";
    }
    g_waits.clear();
    {
        // Parts without a unit: 500 ms each in a unit change.
        BlockLay layout;
        build(layout, 10);
        for (int i = 0; i < 10; ++i)
            layout.GetPart(i)->PartUnit = 0x7FFF;
        layout.RecalcUnits(kLenMm, kLenMm, 0);
        // Ten waits of 500 ms make 5000 ms; the same limit of 3000 holds for a unit change.
        EXPECT_EQ(DWORD(3000), TotalWait());
        EXPECT_EQ(DWORD(500), g_waits.front());
    }
    // The sink is a local object, so it must be taken out before the test returns. The checks
    // above are EXPECTs, which continue after a failure, so this line is still reached.
    SetProgressSink(nullptr);
}

// A plain length is rewritten, so LA goes from 1000 to 1. A formula with a name keeps its text and
// is calculated again, so LB becomes 1 + 100 = 101 rather than 1.1. The 100 in it was meant in
// millimetres, which is why such formulas are listed in the log for the user to check.
TEST_F(UnitsTest, RecalcUnitsFromMillimetresToMetres)
{
    BlockLay layout;
    MakeSite(layout);
    ParamBL& params = layout.GetParamBL();
    auto add = [&](const wchar_t* name, const wchar_t* formula, double value) {
        Param1 p;
        p.SetName(name);
        p.SetFormula(formula);
        p.SetValue(value);
        p.SetRemark(L"備考");
        params.UpdateOrAdd(p);
    };
    add(L"LA", L"1000", 1000);
    add(L"LB", L"LA+100", 1100);
    add(L"T1", L"3", 3);
    params.Recalc();
    auto part = BoxPart(1000, 500, 1000, -1, 0, -1, 1);
    // The three dimensions cover the three kinds of formula: A is the plain number 1000, B mixes a
    // name with a fixed number, and H is a name alone.
    part->DimFormulas[1] = L"LA+100";
    part->DimValues[1] = 1100;
    part->DimFormulas[2] = L"LA";
    layout.AddPart(std::move(part));
    auto join = std::make_unique<VertS1>();
    join->SetMove1X(L"500", 500);
    join->SetMove1Y(L"0", 0);
    join->SetMove1Z(L"LA", 1000);
    layout.GetVertBL().Add(std::move(join));

    // The caller has set the new unit on the management information.
    FenceBL fence = layout.GetFenceBL();
    // The new unit goes into the fence before RecalcUnits, which is given the old and the new unit
    // as arguments.
    fence.SetPartUnit(kLenMetre);
    layout.SetFenceBL(fence);
    ASSERT_EQ(1, layout.RecalcUnits(kLenMm, kLenMetre, 0));

    struct Case {
        const wchar_t* name;
        const wchar_t* formula;
        double value;
    } cases[] = {{L"LA", L"1", 1}, {L"LB", L"LA+100", 101}, {L"T1", L"3", 3}};
    for (const auto& c : cases) {
        const Param1* p = params.GetAt(params.Find(c.name));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(CString(c.formula), p->GetFormula()) << WideToUtf8(c.name);
        EXPECT_NEAR(c.value, p->GetValue(), 1e-9) << WideToUtf8(c.name);
    }
    const std::wstring log = ReadLog();
    // The searches for the listed names start at their heading, so a name that stands earlier in
    // the log cannot satisfy them.
    const size_t common = log.find(L"共通寸法の式に固定値が含まれている可能性があります");
    ASSERT_NE(std::wstring::npos, common);
    EXPECT_NE(std::wstring::npos, log.find(L"LB", common)) << "the formula with a fixed part is listed";
    EXPECT_EQ(std::wstring::npos, log.find(L"T1", common)) << "the coefficient kept its value";
    const size_t parts = log.find(L"部材入力情報に固定値が含まれている可能性があります");
    ASSERT_NE(std::wstring::npos, parts);
    EXPECT_NE(std::wstring::npos, log.find(L"寸法 B LA+100", parts));
    EXPECT_EQ(std::wstring::npos, log.find(L"寸法 H", parts)) << "LA moved with the unit";

    const DaverErf* p = layout.GetPart(0);
    EXPECT_EQ(kLenMetre, p->GetPartUnit());
    EXPECT_EQ(kLenMetre, p->GetInputUnit());
    EXPECT_NEAR(1, p->GetDimValue(0), 1e-9);
    EXPECT_EQ(CString(L"1"), p->GetDimFormula(0)) << "the plain number follows the input unit";
    EXPECT_NEAR(1, p->GetDimValue(2), 1e-9);

    const VertS1* v = layout.GetVertBL().GetAt(0);
    // 500 mm is a plain number, so both the text and the value turn into 0.5 m.
    EXPECT_EQ(CString(L"0.5"), v->GetMoveFormula1X());
    EXPECT_NEAR(0.5, v->GetMove1().x, 1e-12);
    EXPECT_EQ(CString(), v->GetMoveFormula1Y()) << "0 is written as an empty text";
    EXPECT_EQ(CString(L"LA"), v->GetMoveFormula1Z());
    EXPECT_NEAR(1, v->GetMove1().z, 1e-12) << "recalculated from the converted LA";
}

// With mm to mm the parameter LA keeps its text, but the part was entered in centimetres and is
// still brought to the layout's unit: its width of 10 becomes 100. Its input unit stays, as that
// is the unit its formulas are written in.
TEST_F(UnitsTest, RecalcUnitsWithEqualUnitsConvertsNothingButBringsPartsToTheLayoutUnit)
{
    BlockLay layout;
    MakeSite(layout);
    Param1 p;
    p.SetName(L"LA");
    p.SetFormula(L"1000");
    p.SetValue(1000);
    layout.GetParamBL().UpdateOrAdd(p);
    auto part = BoxPart(100, 50, 20, -1, 0, -1, 1);
    part->PartUnit = kLenCm;
    part->InputUnit = kLenCm;
    part->DimValues[0] = 10;
    part->DimFormulas[0] = L"10";
    layout.AddPart(std::move(part));
    layout.RecalcUnits(kLenMm, kLenMm, 1);
    EXPECT_EQ(CString(L"1000"), layout.GetParamBL().GetAt(layout.GetParamBL().Find(L"LA"))->GetFormula());
    const DaverErf* q = layout.GetPart(0);
    EXPECT_EQ(kLenMm, q->GetPartUnit());
    EXPECT_EQ(kLenCm, q->GetInputUnit()) << "kept";
    EXPECT_NEAR(100, q->GetDimValue(0), 1e-9) << "10 cm";
}

// A size that is zero in every direction changes nothing and gives 0. Otherwise each direction
// that is not zero adds a parameter LW, LD or LH in the layout's unit, so 1.5 m gives LD = 1500.
// The height goes only into LH: with 0.3 m, LH is 300 while the site stays 200 high.
TEST_F(UnitsTest, ImportSiteSize)
{
    struct Case {
        const char* name;
        P3 size;
        int unit;
        int result;
        P3 partSize;
        std::vector<std::pair<const wchar_t*, double>> entries;
        std::vector<const wchar_t*> absent;
    };
    const std::vector<Case> cases = {
        {"all zero: nothing", {0, 0, 0}, kLenMm, 0, {1000, 600, 200}, {}, {L"LW", L"LD", L"LH"}},
        {"metres into the layout's millimetres", {2, 1.5, 0.3}, kLenMetre, 1, {2000, 1500, 200},
         {{L"LW", 2000}, {L"LD", 1500}, {L"LH", 300}}, {}},
        {"a zero width keeps the site width and adds no LW", {0, 700, 0}, 0x7FFF, 1, {1000, 700, 200},
         {{L"LD", 700}}, {L"LW", L"LH"}},
    };
    for (const auto& c : cases) {
        BlockLay layout;
        MakeSite(layout);
        EXPECT_EQ(c.result, layout.ImportSiteSize(c.size, c.unit, L"\\data\\site plan.dxf")) << c.name;
        EXPECT_TRUE(layout.GetFenceBL().GetSizeWDH().IsNear(c.partSize, 1e-9)) << c.name;
        const ParamBL& params = layout.GetParamBL();
        for (const auto& [name, value] : c.entries) {
            const Param1* p = params.GetAt(params.Find(name));
            ASSERT_NE(nullptr, p) << c.name;
            EXPECT_NEAR(value, p->GetValue(), 1e-9) << c.name;
            EXPECT_EQ(DoubleToCStr(value, 15), p->GetFormula()) << c.name;
            // The remark is the file's name without its folder and extension.
            EXPECT_EQ(CString(L"site plan"), p->GetRemark()) << c.name;
        }
        // Find gives a negative index for a name that is not in the list.
        for (const wchar_t* name : c.absent)
            EXPECT_LT(params.Find(name), 0) << c.name;
    }
}

// The size is given in centimetres but the fence returns it in millimetres, so 100 x 80 reads as
// 1000 x 800, while the site unit itself becomes centimetres. The back edge moves from y = 600 to
// 800, and the part follows without a separate call of CalcPositions.
TEST_F(UnitsTest, SetSiteSizeInAnotherUnitMovesThePartsOnTheSite)
{
    BlockLay layout;
    MakeSite(layout);
    // Standing on the site's back bottom edge (corners 3 and 2).
    layout.AddPart(BoxPart(1000, 100, 50, -1, 3, -1, 2));
    ASSERT_EQ(1, layout.SetSiteSize({100, 80, 20}, kLenCm));
    EXPECT_EQ(kLenCm, layout.GetFenceBL().GetSiteUnit());
    const P3 size = layout.GetFenceBL().GetSizeWDH();
    EXPECT_NEAR(1000, size.x, 1e-9);
    EXPECT_NEAR(800, size.y, 1e-9);
    EXPECT_TRUE(Corner(layout, 0, 0).IsNear({0, 800, 0}, 1e-7)) << "placed on the new back edge";
}

// One missing point is enough to keep a part where it was: in the second row only the second
// reference fails, in the third only the first, since a box has corners 0 to 7.
TEST_F(UnitsTest, AMissingReferencePointKeepsThePlacement)
{
    struct Case {
        const char* name;
        int r1, v1, r2, v2;
    } cases[] = {
        {"no reference vertex", -1, -1, -1, -1},
        {"a vertex the site lacks", -1, 0, -1, 40},
        {"a vertex the part lacks", 1, 99, 1, 5},
    };
    for (const auto& c : cases) {
        BlockLay layout;
        MakeSite(layout);
        layout.AddPart(BoxPart(100, 100, 100, c.r1, c.v1, c.r2, c.v2));
        // Part 1 has sound references and exists so that the third row fails on the vertex, not on
        // the part.
        layout.AddPart(BoxPart(100, 100, 100, -1, 0, -1, 1));
        // The stored points lie 100 apart, the width of the part, so corner 0 must come out
        // exactly on the first of them.
        layout.GetPart(0)->SetPlacePoint1({5, 5, 5});
        layout.GetPart(0)->SetPlacePoint2({105, 5, 5});
        layout.CalcPositions();
        EXPECT_TRUE(Corner(layout, 0, 0).IsNear({5, 5, 5}, 1e-7)) << c.name;
    }
}
