// The sort and repeat-removal passes against their straightforward forms
// (each item compared with every item placed) on 20,000 items; the ratios of
// the two are printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "system/ArrayPasses.h"
#include "tests/system/ArrayPassReference.h"

namespace {

// n items of 1 to 8 letters from a small alphabet, so that repeats occur.
CStringArray Items(int n)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1, 8), pick(0, 3);
    CStringArray a;
    for (int i = 0; i < n; ++i) {
        std::wstring s;
        for (int k = len(rng); k > 0; --k)
            s += L"abAB"[pick(rng)];
        a.Add(CString(s));
    }
    return a;
}

template <typename Pass> void RunPass(benchmark::State& state, Pass pass)
{
    const CStringArray input = Items(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CStringArray a = input;
        state.ResumeTiming();
        pass(a);
        benchmark::DoNotOptimize(a.GetData());
    }
}

void BM_Sort(benchmark::State& s) { RunPass(s, SortArrayCS); }
void BM_SortReference(benchmark::State& s) { RunPass(s, InsertionSortReference); }
void BM_Unique(benchmark::State& s) { RunPass(s, UniqueArrayCS); }
void BM_UniqueReference(benchmark::State& s) { RunPass(s, QuadraticUniqueReference); }

} // namespace

BENCHMARK(BM_Sort)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortReference)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unique)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueReference)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pass : {"Sort", "Unique"}) {
        const std::string name = std::string("BM_") + pass;
        const double fast = reporter.Time(name + "/20000"), slow = reporter.Time(name + "Reference/20000");
        if (fast > 0 && slow > 0)
            std::printf("%s: straightforward / n log n = %.1f\n", pass, slow / fast);
    }
    benchmark::Shutdown();
    return 0;
}
