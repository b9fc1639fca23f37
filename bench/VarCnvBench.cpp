// The formula front end in each mode against the straightforward form of
// the second calculator (prepare, convert and evaluate each formula with
// linear lookups and token codes read anew), in one run: 10k realistic
// formulas over 500 variables, and one call nested 200 deep.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "calc/Exp20Eval.h"
#include "calc/Exp20Token.h"
#include "calc/VarCnv.h"
#include "platform/MsvcFormat.h"

namespace {

constexpr int kVars = 500;
constexpr int kFormulas = 10000;

// The prefix goes by i modulo 4 and the number is i itself, so no two names clash: 1 gives @H1, 6
// gives $D6.
std::wstring Var(int i)
{
    static const wchar_t* const prefixes[] = {L"W", L"@H", L"$D", L"Len"};
    return FormatText(L"%s%d", prefixes[i % 4], i);
}

// Built once, on the first call, and shared by the later ones, so every mode gets the same texts.
// The benchmarks fetch it before their timed loop starts.
const std::vector<std::wstring>& Formulas()
{
    static const std::vector<std::wstring> formulas = [] {
        // Each shape takes exactly two names, because the loop below passes two whatever the
        // shape.
        static const wchar_t* const shapes[] = {
            L"%s*2+%s", L"(%s-%s*2)/2", L"max(%s,%s)-1", L"min(%s/2,%s+1.5)", L"if(%s>%s,1,0)",
            L"sin(%s)*%s", L"sqrt(%s*%s+4)", L"get_c_pythg(%s,%s)", L"(%s+%s)*0.5-3", L"round(%s/%s)",
        };
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, kVars - 1);
        std::vector<std::wstring> out;
        for (int i = 0; i < kFormulas; ++i)
            out.push_back(FormatText(shapes[i % 10], Var(pick(rng)).c_str(), Var(pick(rng)).c_str()));
        return out;
    }();
    return formulas;
}

// Opens all the calls first, then closes them from the inside out. With two levels instead of 200
// the text would be max(max(@H1,W0+1),@H1+1).
std::wstring Nested()
{
    std::wstring text;
    for (int i = 0; i < 200; ++i)
        text += L"max(";
    text += Var(1);
    for (int i = 0; i < 200; ++i)
        text += L"," + Var(i % kVars) + L"+1)";
    return text;
}

int g_mode = 0x110;

// The setting is in place before the reset, so a mode read after it is the new one. The mode is a
// global because the source lambda captures nothing.
void UseMode(int mode)
{
    g_mode = mode;
    SetVarCnvSettingSource([] { return g_mode; });
    ResetVarCnvMode();
}

// The mode is chosen before the calculator is made, and the variables are registered outside the
// timed loop, so the time covers Exp and Calc. Variable i has the value 1 + i, as in Baseline, so
// both work on the same numbers.
void Evaluate(benchmark::State& state, int mode, const std::vector<std::wstring>& formulas)
{
    UseMode(mode);
    VarCnv calc;
    for (int i = 0; i < kVars; ++i)
        calc.Reg(Var(i).c_str(), 1.0 + i, 1);
    for (auto _ : state)
        for (const std::wstring& f : formulas) {
            calc.Exp(f.c_str(), 0, 1);
            benchmark::DoNotOptimize(calc.Calc());
        }
    // Counts formulas, not passes: 10,000 a pass for the corpus, 1 for the nested call.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(formulas.size()));
}

void Baseline(benchmark::State& state, const std::vector<std::wstring>& formulas)
{
    ValueTable table;
    for (int i = 0; i < kVars; ++i)
        ValueTableSet(table, Var(i), 1.0 + i);
    for (auto _ : state)
        for (const std::wstring& f : formulas) {
            std::wstring error;
            const WStrVec postfix = Exp_ToPostfix(Exp_Normalize(f), &error);
            benchmark::DoNotOptimize(Exp_EvalPostfix(table, postfix, &error));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(formulas.size()));
}

void BM_Corpus_Baseline(benchmark::State& state) { Baseline(state, Formulas()); }
// 0x10 and 0x100 are separate bits, and 0x110 sets both.
void BM_Corpus_First(benchmark::State& state) { Evaluate(state, 0x10, Formulas()); }
void BM_Corpus_Second(benchmark::State& state) { Evaluate(state, 0x100, Formulas()); }
void BM_Corpus_Both(benchmark::State& state) { Evaluate(state, 0x110, Formulas()); }

const std::vector<std::wstring>& NestedOnly()
{
    // A list of one, so that Evaluate and Baseline can take the nested call just as they take the
    // corpus.
    static const std::vector<std::wstring> one{Nested()};
    return one;
}

void BM_Nested200_Baseline(benchmark::State& state) { Baseline(state, NestedOnly()); }
void BM_Nested200_Second(benchmark::State& state) { Evaluate(state, 0x100, NestedOnly()); }
void BM_Nested200_Both(benchmark::State& state) { Evaluate(state, 0x110, NestedOnly()); }

} // namespace

BENCHMARK(BM_Corpus_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Corpus_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Corpus_Second)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Corpus_Both)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nested200_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nested200_Second)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nested200_Both)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
