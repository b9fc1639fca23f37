// The layout's part orders (the link sort and the drop of deleted parts) by
// the pass scheduler against the straightforward pass loops, at 10,000 parts:
// a reverse chain (one part per pass) and random references. The ratios are
// printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "blocklayout/PassOrder.h"
#include "tests/blocklayout/PassLoops.h"

namespace {

constexpr int kParts = 10000;

// Part i placed against part i + 1; the last against nothing.
std::vector<PassNode> ReverseChain(int n)
{
    std::vector<PassNode> nodes(static_cast<size_t>(n));
    for (int i = 0; i + 1 < n; ++i)
        nodes[size_t(i)].refs = {i + 1, -1};
    return nodes;
}

// Two random references per part, some deleted parts.
std::vector<PassNode> RandomRefs(int n)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> ref(-1, n - 1);
    std::vector<PassNode> nodes(static_cast<size_t>(n));
    for (auto& node : nodes) {
        node.refs = {ref(rng), ref(rng)};
        node.eligible = rng() % 50 != 0;
    }
    return nodes;
}

const PassRules kSort{PassRules::Fallback::PlaceAllRemaining, kParts};
const PassRules kFree{PassRules::Fallback::PlaceFirstEligible, -1};

template <typename Order> void Run(benchmark::State& state, const std::vector<PassNode>& nodes, Order order)
{
    for (auto _ : state) {
        std::vector<int> sequence = order(nodes);
        benchmark::DoNotOptimize(sequence.data());
    }
}

void BM_SortChain(benchmark::State& s)
{
    Run(s, ReverseChain(kParts), [](const auto& n) { return PassOrder(n, kSort); });
}
void BM_SortChainLoops(benchmark::State& s) { Run(s, ReverseChain(kParts), passloops::SortPasses); }
void BM_SortRandom(benchmark::State& s)
{
    Run(s, RandomRefs(kParts), [](const auto& n) { return PassOrder(n, kSort); });
}
void BM_SortRandomLoops(benchmark::State& s) { Run(s, RandomRefs(kParts), passloops::SortPasses); }
void BM_FreeChain(benchmark::State& s)
{
    Run(s, ReverseChain(kParts), [](const auto& n) { return PassOrder(n, kFree); });
}
void BM_FreeChainLoops(benchmark::State& s) { Run(s, ReverseChain(kParts), passloops::FreePasses); }
void BM_FreeRandom(benchmark::State& s)
{
    Run(s, RandomRefs(kParts), [](const auto& n) { return PassOrder(n, kFree); });
}
void BM_FreeRandomLoops(benchmark::State& s) { Run(s, RandomRefs(kParts), passloops::FreePasses); }

} // namespace

BENCHMARK(BM_SortChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortChainLoops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRandomLoops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeChainLoops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRandomLoops)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"SortChain", "SortRandom", "FreeChain", "FreeRandom"}) {
        const std::string fast = std::string("BM_") + name;
        const double t = reporter.Time(fast), loops = reporter.Time(fast + "Loops");
        if (t > 0 && loops > 0)
            std::printf("%s: pass loops / scheduler = %.2f\n", name, loops / t);
    }
    benchmark::Shutdown();
    return 0;
}
