// The depth order of the 3D faces: SortFaceKeys against the plain exchange
// sort it reproduces, at 1k, 10k and 50k faces whose mean depths tie often
// (a grid seen from the front). Prints the time ratios.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "parts/FaceDepthSort.h"
#include "tests/parts/ExchangeSort.h"

namespace {

// Depth keys with many ties: a tenth as many distinct values as faces.
std::vector<double> Keys(int n)
{
    std::mt19937 rng(20);
    std::vector<double> keys(static_cast<size_t>(n));
    for (double& k : keys)
        k = -double(rng() % unsigned(n / 10 + 1)) * 0.5;
    return keys;
}

void BM_ExchangeSort(benchmark::State& state)
{
    const std::vector<double> keys = Keys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExchangeSortOrder(keys));
}

void BM_SortFaceKeys(benchmark::State& state)
{
    const std::vector<double> keys = Keys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SortFaceKeys(keys));
}

BENCHMARK(BM_ExchangeSort)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortFaceKeys)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1000", "10000", "50000"})
        reporter.PrintRatio((std::string("Face depth sort, ") + n + " faces (exchange against new)").c_str(),
                            std::string("BM_ExchangeSort/") + n, std::string("BM_SortFaceKeys/") + n);
    benchmark::Shutdown();
    return 0;
}
