// Making and renaming the common dimensions of a layout. MakeCommonDims with
// the recalculation one entry at a time against the straightforward full
// recalculation after every entry: 200 parts x 10 dimensions, and 1k and
// 10k parts x 3 dimensions (the straightforward run only at 1k, since it
// grows with the square). RenameCommonDims through the token index against
// renaming name by name over 1k and 10k entries (name by name only at 1k).
// The runs at 1k and 10k parts use the second calculator alone: the first
// holds at most 20000 names, fewer than 10k x 3 entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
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

void BM_RenameIndexed(benchmark::State& s) { RunRename(s, true); }
void BM_RenameByName(benchmark::State& s) { RunRename(s, false); }

} // namespace

BENCHMARK(BM_MakeIncremental10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFull10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeIncremental3)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFull3)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameIndexed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameByName)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("MakeCommonDims 200 x 10", "BM_MakeFull10/200", "BM_MakeIncremental10/200");
    reporter.PrintRatio("MakeCommonDims 1k x 3", "BM_MakeFull3/1000", "BM_MakeIncremental3/1000");
    reporter.PrintRatio("RenameCommonDims 1k entries", "BM_RenameByName/1000", "BM_RenameIndexed/1000");
    const double inc1 = reporter.Time("BM_MakeIncremental3/1000"), inc10 = reporter.Time("BM_MakeIncremental3/10000");
    if (inc1 > 0 && inc10 > 0)
        std::printf("MakeCommonDims incremental: 10k / 1k parts = %.1f (linear: 10)\n", inc10 / inc1);
    const double ren1 = reporter.Time("BM_RenameIndexed/1000"), ren10 = reporter.Time("BM_RenameIndexed/10000");
    if (ren1 > 0 && ren10 > 0)
        std::printf("RenameCommonDims indexed: 10k / 1k entries = %.1f (linear: 10)\n", ren10 / ren1);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
