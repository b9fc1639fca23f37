#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "calc/Exp20Token.h"
#include "calc/VarCnv.h"
#include "platform/SysTime.h"
#include "system/Profile.h"
#include "tests/system/SettingsFixture.h"

namespace {

int g_setting = 0x110;
int g_reads = 0;
DWORD g_ticks = 1000000;

int Setting()
{
    ++g_reads;
    return g_setting;
}

DWORD Ticks()
{
    return g_ticks;
}

// A fixed clock and preference for one test; the cache starts unread.
class ModeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTickSource(Ticks);
        SetVarCnvSettingSource(Setting);
        UseMode(0x110);
    }
    void TearDown() override
    {
        SetVarCnvSettingSource(nullptr);
        SetTickSource(nullptr);
        ResetVarCnvMode();
    }
    static void UseMode(int mode)
    {
        g_setting = mode;
        g_reads = 0;
        ResetVarCnvMode();
    }
};

using VarCnvMode = ModeFixture;

// The preference itself, read from the product profile of a scratch store.
class VarCnvPreference : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetVarCnvSettingSource(nullptr);
        ResetVarCnvMode();
    }
    void TearDown() override
    {
        ResetVarCnvMode();
        SettingsFixture::TearDown();
    }
};

} // namespace

TEST_F(VarCnvPreference, ReadFromTheProductProfileAtMostEveryTenSeconds)
{
    EXPECT_EQ(VarCnvVersionSetting(), 0x110); // absent: the default
    EXPECT_EQ(GetVarCnvMode(), 0x110);
    ResetVarCnvMode();
    m_reg.SetInt(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO\\Preference", L"VarCnv_version", 0x100);
    EXPECT_EQ(GetVarCnvMode(), 0x100);
    Env(KAVO_ProfileName()).WriteInt(L"Preference", L"VarCnv_version", 0x10);
    AdvanceSeconds(10);
    EXPECT_EQ(GetVarCnvMode(), 0x100);
    AdvanceSeconds(1);
    EXPECT_EQ(GetVarCnvMode(), 0x10);
}

TEST_F(VarCnvMode, PreferenceWithoutEitherBitRunsBoth)
{
    for (int value : {0, 1, 0x200, 0x10, 0x100, 0x110}) {
        UseMode(value);
        const int expected = (value & 0x110) ? value : 0x110;
        EXPECT_EQ(GetVarCnvMode(), expected) << value;
    }
}

TEST_F(VarCnvMode, PreferenceIsReadAtMostEveryTenSeconds)
{
    g_ticks = 1000000;
    GetVarCnvMode();
    g_ticks += 10000;
    g_setting = 0x10;
    EXPECT_EQ(GetVarCnvMode(), 0x110);
    EXPECT_EQ(g_reads, 1);
    g_ticks += 1000;
    EXPECT_EQ(GetVarCnvMode(), 0x10);
    EXPECT_EQ(g_reads, 2);
}

TEST_F(VarCnvMode, FirstOnlyStillRegistersInTheSecond)
{
    UseMode(0x10);
    VarCnv calc;
    calc.Reg(L"A", 2, 1);
    calc.Exp(L"A*3", 0, 1);
    EXPECT_EQ(calc.Calc(), 6.0);
    ASSERT_EQ(calc.GetValueTable().size(), 1u);
    EXPECT_EQ(calc.Second().ExpressionText(), L"");
}

TEST_F(VarCnvMode, SecondOnlyFormatsAndReportsThroughTheSecond)
{
    for (int mode : {0x100, 0x110}) {
        UseMode(mode);
        VarCnv calc;
        calc.Reg(L"A", 2, 0);
        calc.Exp(L"A+1", 0, 1);
        EXPECT_EQ(calc.Calc(), 3.0);
        wchar_t buffer[32];
        calc.Format(buffer, 32, -1, 2, 0);
        EXPECT_STREQ(buffer, mode == 0x100 ? L"2+1" : L"A+1") << mode;
        calc.Exp(L"B+1", 0, 1);
        EXPECT_EQ(calc.Calc(), 0.0);
        EXPECT_EQ(calc.HasError(), 1) << mode;
    }
}

// With both on, the first calculator's result and error state stand.
TEST_F(VarCnvMode, BothOnTheFirstCalculatorDecides)
{
    VarCnv calc;
    calc.Exp(L"stomm(1)", 0, 1);
    wchar_t error[64];
    EXPECT_NEAR(calc.Calc(error, 64), 303.03, 1e-9);
    EXPECT_EQ(calc.HasError(), 0);
    // The first calculator reads "PI" as an undefined variable.
    calc.Reg(L"D", 2, 1);
    calc.Exp(L"PI*D", 0, 1);
    EXPECT_EQ(calc.Calc(), 0.0);
    EXPECT_EQ(calc.HasError(), 1);
}

// A call nested 200 deep overflows the first calculator's 100 operator
// slots: with the first calculator enabled its failure is the result.
TEST_F(VarCnvMode, DeepCallsMeetTheFirstCalculatorsOperatorLimit)
{
    std::wstring text;
    for (int i = 0; i < 200; ++i)
        text += L"max(";
    text += L"A";
    for (int i = 0; i < 200; ++i)
        text += L",B+1)";
    for (int mode : {0x110, 0x10, 0x100}) {
        UseMode(mode);
        VarCnv calc;
        calc.Reg(L"A", 5, 1);
        calc.Reg(L"B", 2, 1);
        calc.Exp(text.c_str(), 0, 1);
        wchar_t error[64] = L"";
        const double value = calc.Calc(error, 64);
        wchar_t reported[64] = L"";
        const int failed = calc.ErrorText(reported, 64);
        if (mode == 0x100) {
            EXPECT_EQ(value, 5.0);
            EXPECT_EQ(failed, 0);
        } else {
            EXPECT_EQ(value, 0.0) << mode;
            EXPECT_STREQ(error, L"Stack full (") << mode;
            EXPECT_STREQ(reported, L"Stack full (") << mode;
            EXPECT_EQ(failed, 1) << mode;
        }
    }
}

TEST_F(VarCnvMode, CopiesEvaluateIndependently)
{
    VarCnv stored;
    stored.Reg(L"W", 10, 1);
    stored.Exp(L"W*2", 0, 1);
    VarCnv copy(stored);
    copy.Reg(L"W", 20, 1);
    EXPECT_EQ(stored.Calc(), 20.0);
    EXPECT_EQ(copy.Calc(), 40.0);
    stored = copy;
    EXPECT_EQ(stored.Calc(), 40.0);
}

// A calculator that keeps only the result gives what the full one gives
// (values, prepared texts, error states, also past the first calculator's table),
// in every mode; the second calculator stays untouched while the first is on.
TEST_F(VarCnvMode, ResultOnlyGivesTheFullResults)
{
    const wchar_t* const formulas[] = {L"A*0.5", L"max(A,B)+1", L"PI*A", L"stomm(1)",
                                       L"C+1",   L"(A",         L"Z9+1", L"Z19999+1"};
    for (int mode : {0x110, 0x10, 0x100}) {
        UseMode(mode);
        VarCnv full, lean;
        lean.KeepResultOnly();
        for (VarCnv* c : {&full, &lean}) {
            c->Reg(L"A", 4, 1);
            c->Reg(L"B", 7, 1);
            c->Reg(L"C", 1, 1);
            c->Remove(L"C");
            // Past the first calculator's table: the last name is refused there.
            for (int i = 0; i < int(VarC_16::kVarMax); ++i)
                c->Reg((L"Z" + std::to_wstring(i)).c_str(), i, 1);
        }
        for (const wchar_t* f : formulas) {
            SCOPED_TRACE(testing::Message() << mode << " " << testing::PrintToString(std::wstring(f)));
            wchar_t a[128] = L"", b[128] = L"";
            full.Exp(f, 0, 1);
            lean.Exp(f, 0, 1);
            // The success answers may differ: the second calculator no longer answers.
            full.PostfixText(a, 128);
            lean.PostfixText(b, 128);
            EXPECT_STREQ(a, b);
            const double v = full.Calc(), w = lean.Calc();
            EXPECT_TRUE(v == w || (std::isnan(v) && std::isnan(w))) << v << " " << w;
            EXPECT_EQ(full.HasError(), lean.HasError());
            full.Exp(a, 1, 1);
            lean.Exp(a, 1, 1);
            EXPECT_EQ(full.Calc(), lean.Calc());
        }
        const bool firstOn = mode & kVarCnvFirst;
        EXPECT_EQ(lean.GetValueTable().size(), firstOn ? 0u : full.GetValueTable().size());
        EXPECT_EQ(lean.Second().ExpressionText(), firstOn ? L"" : full.Second().ExpressionText());
    }
}

namespace {

// What a text gives evaluated as postfix text: the value (NaN compared as
// equal), the error flag and the message.
struct PostfixAnswer {
    double value;
    int failed;
    std::wstring message;
    bool operator==(const PostfixAnswer& o) const
    {
        const bool same = value == o.value || (std::isnan(value) && std::isnan(o.value));
        return same && std::signbit(value) == std::signbit(o.value) && failed == o.failed && message == o.message;
    }
};

void PrintTo(const PostfixAnswer& a, std::ostream* os)
{
    *os << a.value << " failed " << a.failed << " \"" << testing::PrintToString(a.message) << "\"";
}

PostfixAnswer AnswerOf(VarCnv& c, double value)
{
    wchar_t message[256] = L"";
    const int failed = c.ErrorText(message, 256);
    return {value, failed, message};
}

void RegisterFew(VarCnv& c)
{
    c.Reg(L"A", 4, 1);
    c.Reg(L"B", -7.5, 1);
    c.Reg(L"$12", 0.25, 1);
    c.Reg(L"@W", 90, 1);
}

} // namespace

// A postfix text read once and run gives what setting it and evaluating it
// gives (value, error flag and message), in every mode and with either
// angle flag; formulas are taken as they are prepared, odd texts as they
// stand. The expression set before stays.
TEST_F(VarCnvMode, ProgramsAnswerAsTheTextTheyWereReadFrom)
{
    const wchar_t* const formulas[] = {
        L"A*0.123456789012345", L"H*0.5", L"B-A*2", L"-A", L"max(A,B)+min($12,1)", L"sin(@W)*A", L"sqrt(B)",
        L"if(A>B,1,2)", L"A/0", L"PI*A", L"pi*A", L"stomm(A)", L"get_c_pythg(A,3)", L"(A", L"A+", L"Undefined*2",
        L"1e-05*A", L"0", L"", L"A,B", L"abc(1)", L"atan2(A,B)",
    };
    std::vector<std::wstring> texts;
    for (const wchar_t* f : formulas) {
        VarCnv prepare;
        prepare.Exp(f, 0, 1);
        wchar_t note[512] = L"";
        prepare.PostfixText(note, 512);
        texts.push_back(note);
    }
    // Texts no preparation makes: blanks, a line break, a stray operator,
    // a missing operand, more values than the first calculator's stack.
    std::wstring many;
    for (int i = 0; i < 120; ++i)
        many += L" 1 ";
    for (const wchar_t* odd : {L"   ", L" A \n 2 * ", L" A  2 * / ", L" * ", L" A  B ", L"5 @W sin *", L"A 1e400 *"})
        texts.push_back(odd);
    texts.push_back(many);
    for (int mode : {0x110, 0x10, 0x100}) {
        for (bool lean : {false, true}) {
            for (int degrees : {1, 0}) {
                UseMode(mode);
                VarCnv byText, byProgram;
                if (lean) {
                    byText.KeepResultOnly();
                    byProgram.KeepResultOnly();
                }
                RegisterFew(byText);
                RegisterFew(byProgram);
                byProgram.Exp(L"A+1", 0, 1);
                VarCnvProgram program;
                for (const std::wstring& text : texts) {
                    SCOPED_TRACE(testing::Message() << std::hex << mode << std::dec << " lean " << lean << " degrees "
                                                    << degrees << " " << testing::PrintToString(text));
                    byText.Exp(text.c_str(), 1, degrees);
                    const PostfixAnswer expected = AnswerOf(byText, byText.Calc());
                    byProgram.ReadPostfix(text.c_str(), degrees, program);
                    EXPECT_EQ(expected, AnswerOf(byProgram, byProgram.Run(program)));
                    // Run again: nothing of the first run stays behind.
                    EXPECT_EQ(expected, AnswerOf(byProgram, byProgram.Run(program)));
                }
                EXPECT_EQ(5.0, byProgram.Calc());
            }
        }
    }
}

// A program read under one mode and run under another reads its text for
// the calculator it lacks.
TEST_F(VarCnvMode, ProgramsFollowTheModeTheyRunIn)
{
    const wchar_t* const text = L" PI  A * ";
    for (const auto& [readIn, runIn] : {std::pair{0x10, 0x100}, {0x100, 0x10}, {0x10, 0x110}, {0x100, 0x110}}) {
        SCOPED_TRACE(testing::Message() << std::hex << readIn << " " << runIn);
        UseMode(readIn);
        VarCnv calc;
        RegisterFew(calc);
        VarCnvProgram program;
        calc.ReadPostfix(text, 1, program);
        UseMode(runIn);
        calc.Exp(text, 1, 1);
        const PostfixAnswer expected = AnswerOf(calc, calc.Calc());
        EXPECT_EQ(expected, AnswerOf(calc, calc.Run(program)));
        EXPECT_EQ(runIn == 0x100 ? 0 : 1, expected.failed);
    }
}

TEST(VarCnvModeCache, IsAtomicAndEvaluatesInParallel)
{
    static_assert(std::is_same_v<decltype(VarCnvModeCache::mode), std::atomic<int>>);
    static_assert(std::is_same_v<decltype(VarCnvModeCache::second), std::atomic<int64_t>>);
    EXPECT_TRUE(GetVarCnvModeCache().mode.is_lock_free());
    std::vector<double> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] {
            VarCnv calc;
            calc.Reg(L"A", double(t), 1);
            for (int i = 0; i < 200; ++i) {
                ResetVarCnvMode();
                calc.Exp(L"max(A,1)*2", 0, 1);
                results[t] = calc.Calc();
            }
        });
    for (auto& th : threads)
        th.join();
    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], 2.0 * std::max(double(t), 1.0));
}

// The two calculators agree on realistic formulas, apart from the designed
// differences listed in kDifferent.
TEST(VarCnvDifferential, BothCalculatorsAgree)
{
    const std::pair<const wchar_t*, double> vars[] = {
        {L"W", 120}, {L"H", 45.5}, {L"D", 30}, {L"@T", 1.8}, {L"$R", 12.5}, {L"Ang", 30}, {L"N", 3}, {L"Zero", 0},
    };
    const wchar_t* const same[] = {
        L"W*2+H",
        L"(W-@T*2)/2",
        L"W-2*@T",
        L"$R*2+@T",
        L"W/N-@T",
        L"(W+H)*(D-@T)/2",
        L"max(W,H)-min(D,$R)",
        L"max(W-@T*2,H)",
        L"min(W/2,D+@T)",
        L"if(W>H,W,H)",
        L"if((W>100)&&(H<50),1,0)",
        L"if(N==3,D,0)+1",
        L"if(N!=3,D,0)",
        L"if(N<>3,1,2)",
        L"(W>=120)+(H<=45)",
        L"sin(Ang)*W",
        L"cos(Ang)*H+tan(45)",
        L"atan2(H,W)",
        L"atanxy(W,H)",
        L"asin(0.5)+acos(0.5)",
        L"sqrt(W*W+H*H)",
        L"abs(H-W)",
        L"round(H)+floor(@T)+ceil(@T)",
        L"int(W/7)",
        L"rad(180)",
        L"deg(1)",
        L"W^2/1000",
        L"pi*$R*$R",
        L"sqrt(Zero)",
        L"get_c_pythg(W,H)",
        L"get_a_pythg(W,H)",
        L"get_r_ch(W/2,D)",
        L"get_r_ch_0(W,0)",
        L"get_px_on_line(0,0,W,H,D)",
        L"get_py_on_normal(0,0,W,H,D)",
        L"get_px_crs_d(0,0,W,0,0,H,W,H)",
        L"get_p1x_crs_c(0,0,W,0,D*3,D*3)",
        L"get_lx_arc_f(W,H,$R,0.5)",
        L"get_py_3_arc(0,0,W/2,H,W,0,0.25)",
        L"W/Zero",
        L"-W+H",
        L"(-H)*2",
        L"120+5-3",
        L"W*(H+D)-(W-D)*2",
        L"max(max(W,H),max(D,$R))",
        L"min(W,max(H,D))+1",
        L"2*(sin(Ang))",
        L"1.5e2+W",
        L"W*0.001",
    };
    // Designed differences: the second calculator has no length-unit
    // functions, reads a minus after an operator as a subtraction, and
    // reads "PI" as pi where the first reads a variable.
    const wchar_t* const different[] = {L"stomm(W)", L"2*-3", L"PI*D"};

    VarC_16 first(100);
    VarC_20 second;
    for (const auto& v : vars) {
        first.Reg(v.first, v.second, 1);
        second.Reg(v.first, v.second);
    }
    auto run = [&](const wchar_t* text, double& a, double& b, bool& errors) {
        const std::wstring prepared = Exp_Normalize(text);
        first.Exp(prepared.c_str(), 0, 1);
        a = first.Calc();
        second.Exp(text, 0, 1);
        b = second.Calc();
        errors = first.HasError() || second.HasError();
    };
    for (const wchar_t* text : same) {
        double a = 0, b = 0;
        bool errors = false;
        run(text, a, b, errors);
        EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << text;
        EXPECT_FALSE(errors) << text;
        for (int mode : {0x10, 0x100}) {
            ResetVarCnvMode();
            SetVarCnvSettingSource(mode == 0x10 ? +[] { return 0x10; } : +[] { return 0x100; });
            VarCnv front;
            for (const auto& v : vars)
                front.Reg(v.first, v.second, 1);
            front.Exp(text, 0, 1);
            EXPECT_NEAR(front.Calc(), a, 1e-9 * std::max(1.0, std::fabs(a))) << text << " mode " << mode;
        }
    }
    SetVarCnvSettingSource(nullptr);
    ResetVarCnvMode();
    for (const wchar_t* text : different) {
        double a = 0, b = 0;
        bool errors = false;
        run(text, a, b, errors);
        EXPECT_TRUE(a != b || errors) << text;
    }
}
