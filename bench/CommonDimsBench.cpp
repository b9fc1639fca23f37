// Making and renaming the common dimensions of a layout. MakeCommonDims with
// the recalculation one entry at a time against the straightforward full
// recalculation after every entry: 200 parts x 10 dimensions, and 1k, 3k and
// 10k parts x 3 dimensions (the straightforward run only at 1k, since it
// grows with the square). RenameCommonDims through the token index against
// renaming name by name over 1k and 10k entries; at 10k the name-by-name way
// is sampled: the first kRenameSample names renamed through RenameCommonDim
// as RenameCommonDimsWith does, the time scaled to every name (each name
// costs alike: a full recalculation and a scan of every formula).
// Every run is repeated (QUELT_COMMONDIMS_REPEATS, default 3) with the runs
// interleaved at random; the medians are compared.
// The runs at 1k parts and more use the second calculator alone: the first
// holds at most 20000 names, fewer than 10k x 3 entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "blocklayout/BlockLay.h"
#include "blocklayout/CommonDims.h"
#include "calc/VarCnv.h"
#include "pattern/DaverErf.h"

namespace {

int SecondOnly()
{
    return kVarCnvSecond;
}

void UseCalculators(bool secondOnly)
{
    SetVarCnvSettingSource(secondOnly ? SecondOnly : nullptr);
    ResetVarCnvMode();
}

void Put(DaverErf& part, WORD code, const std::wstring& text)
{
    part.SetByColumnCode(text.c_str(), code);
}

// n parts in a compound (their geometry a box of A, B, H) with dims
// dimensions each: A, B, H, then C3... whose formulas name A and hold
// constants; every fourth part shares a balloon with the one before.
std::unique_ptr<BlockLay> MakeLayout(int n, int dims)
{
    auto layout = std::make_unique<BlockLay>();
    FenceBL fence = layout->GetFenceBL();
    fence.SetPartUnit(2);
    layout->SetFenceBL(fence);
    for (int i = 0; i < n; ++i) {
        auto part = std::make_unique<DaverErf>();
        Put(*part, 4, L"1");
        part->SetCompoundNo(0);
        Put(*part, 6, L"2");
        Put(*part, 7, L"2");
        Put(*part, 12, std::to_wstring(dims));
        for (int d = 0; d < dims; ++d) {
            const WORD code = WORD(13 + 3 * d);
            const double a = 300 + i % 17;
            std::wstring name, formula;
            double value = 0;
            if (d == 0) {
                name = L"A", formula = std::to_wstring(int(a)), value = a;
            } else if (d == 1) {
                name = L"B", formula = L"A/2+" + std::to_wstring(10 + i % 5), value = a / 2 + 10 + i % 5;
            } else if (d == 2) {
                name = L"H", formula = L"A+100", value = a + 100;
            } else {
                name = L"C" + std::to_wstring(d), formula = L"A-" + std::to_wstring(d), value = a - d;
            }
            Put(*part, code, name);
            Put(*part, WORD(code + 1), formula);
            Put(*part, WORD(code + 2), std::to_wstring(value));
        }
        if (i % 4 == 3)
            part->SetBalloon(i);
        else if (i % 4 == 2)
            part->SetBalloon(i + 1);
        layout->AddPart(std::move(part));
    }
    return layout;
}

void RunMake(benchmark::State& state, int dims, bool incremental, bool secondOnly)
{
    UseCalculators(secondOnly);
    const auto model = MakeLayout(int(state.range(0)), dims);
    for (auto _ : state) {
        state.PauseTiming();
        BlockLay layout(*model);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MakeCommonDimsWith(layout, incremental));
        state.PauseTiming();
        state.counters["entries"] = layout.GetParamBL().GetCount();
        state.ResumeTiming();
    }
    UseCalculators(false);
}

void BM_MakeIncremental10(benchmark::State& s) { RunMake(s, 10, true, false); }
void BM_MakeFull10(benchmark::State& s) { RunMake(s, 10, false, false); }
void BM_MakeIncremental3(benchmark::State& s) { RunMake(s, 3, true, true); }
void BM_MakeFull3(benchmark::State& s) { RunMake(s, 3, false, true); }

// A layout with n entries "LP<i>" (each naming the one before) and n / 3
// parts whose three dimensions name three entries.
std::unique_ptr<BlockLay> MakeRenameLayout(int n)
{
    auto layout = MakeLayout(n / 3, 3);
    ParamBL& set = layout->GetParamBL();
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<Param1>();
        p->SetName((L"LP" + std::to_wstring(i)).c_str());
        p->SetFormula(i ? (L"LP" + std::to_wstring(i - 1) + L"+1").c_str() : L"1");
        p->SetValue(i + 1);
        set.Add(std::move(p));
    }
    set.Recalc();
    for (int k = 0; k < layout->GetPartCount(); ++k)
        for (int d = 0; d < 3; ++d)
            layout->GetPart(k)->SetSizeFormula(d, (L"LP" + std::to_wstring(3 * k + d)).c_str(), &set.GetVarCnv(), 2);
    return layout;
}

void RunRename(benchmark::State& state, bool indexed)
{
    UseCalculators(true);
    const auto model = MakeRenameLayout(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        BlockLay layout(*model);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RenameCommonDimsWith(layout, L"LP", L"LQ_", indexed));
    }
    UseCalculators(false);
}

constexpr int kRenameSample = 300;

// The name-by-name rename of the first kRenameSample entries; the time
// reported is scaled to all n.
void RunRenameSampled(benchmark::State& state)
{
    UseCalculators(true);
    const int n = int(state.range(0));
    const auto model = MakeRenameLayout(n);
    for (auto _ : state) {
        state.PauseTiming();
        BlockLay layout(*model);
        const auto start = std::chrono::steady_clock::now();
        for (int e = 0; e < kRenameSample; ++e) {
            const CString name = layout.GetParamBL().GetAt(e)->GetName();
            layout.RenameCommonDim(name, RenamedCommonName(name, L"LP", L"LQ_"));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds * n / kRenameSample);
        state.ResumeTiming();
    }
    UseCalculators(false);
}

void BM_RenameIndexed(benchmark::State& s) { RunRename(s, true); }
void BM_RenameByName(benchmark::State& s) { RunRename(s, false); }
void BM_RenameByNameSampled(benchmark::State& s) { RunRenameSampled(s); }

int Repeats()
{
    const char* text = std::getenv("QUELT_COMMONDIMS_REPEATS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 3;
}

// Keeps every repetition's time per benchmark; medians and ratios of them.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                m_times[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time in milliseconds of a benchmark ("name/argument"); 0
    // when it did not run.
    double Median(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }

    void PrintRatio(const char* what, const std::string& baseline, const std::string& candidate) const
    {
        const double b = Median(baseline), c = Median(candidate);
        if (b > 0 && c > 0)
            std::printf("%s: straightforward %.0f ms / new %.0f ms = %.1f (medians)\n", what, b, c, b / c);
    }

    void PrintGrowth(const char* what, const std::string& small, const std::string& large, double sizeRatio) const
    {
        const double a = Median(small), b = Median(large);
        if (a > 0 && b > 0)
            std::printf("%s: %.0f ms -> %.0f ms = %.1fx (linear: %.0fx)\n", what, a, b, b / a, sizeRatio);
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

BENCHMARK(BM_MakeIncremental10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_MakeFull10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_MakeIncremental3)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repeats());
BENCHMARK(BM_MakeFull3)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_RenameIndexed)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repeats());
BENCHMARK(BM_RenameByName)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_RenameByNameSampled)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repeats())
    ->UseManualTime();

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("MakeCommonDims 200 x 10", "BM_MakeFull10/200", "BM_MakeIncremental10/200");
    reporter.PrintRatio("MakeCommonDims 1k x 3", "BM_MakeFull3/1000", "BM_MakeIncremental3/1000");
    reporter.PrintGrowth("MakeCommonDims incremental 1k -> 3k parts", "BM_MakeIncremental3/1000",
                         "BM_MakeIncremental3/3000", 3);
    reporter.PrintGrowth("MakeCommonDims incremental 1k -> 10k parts", "BM_MakeIncremental3/1000",
                         "BM_MakeIncremental3/10000", 10);
    reporter.PrintRatio("RenameCommonDims 1k entries", "BM_RenameByName/1000",
                        "BM_RenameIndexed/1000");
    reporter.PrintRatio("RenameCommonDims 10k entries (name by name sampled)",
                        "BM_RenameByNameSampled/10000", "BM_RenameIndexed/10000");
    reporter.PrintGrowth("RenameCommonDims indexed 1k -> 10k entries", "BM_RenameIndexed/1000",
                         "BM_RenameIndexed/10000", 10);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
