// ReplaceAll against the straightforward form that rebuilds the text at every
// hit, on texts with many hits; compare the two in one run.
#include <benchmark/benchmark.h>

#include "system/StrTools.h"
#include "tests/system/ReplaceAllReference.h"

namespace {

// n characters with a hit of "ab" (or "AB" when folded) every ten.
std::wstring Text(size_t n, bool folded)
{
    std::wstring s;
    while (s.size() < n)
        s += folded ? L"xxxxxxxxAB" : L"xxxxxxxxab";
    return s;
}

void BM_ReplaceAll(benchmark::State& state)
{
    const std::wstring text = Text(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceAll(text.c_str(), L"ab", L"c"));
}

void BM_ReplaceAllRebuilding(benchmark::State& state)
{
    const std::wstring text = Text(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceAllReference(text, L"ab", L"c"));
}

} // namespace

BENCHMARK(BM_ReplaceAll)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllRebuilding)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
