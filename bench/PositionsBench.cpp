// The positions of a layout's placed parts at 10,000 parts: the order of
// computation by the pass scheduler against the straightforward pass loop
// (a reverse chain, one part per pass, and random references), and the whole
// CalcPositions at 1,000 and 10,000 parts with the share the pass loop would
// add. The ratios and the time per placed part are printed at the end of the
// run. Settings are read and written in a private home.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "blocklayout/BlockLay.h"
#include "blocklayout/PositionOrder.h"
#include "geometry/LenUnit.h"
#include "tests/blocklayout/PositionPassLoop.h"

namespace {

constexpr int kParts = 10000;

// Part i refers to part i + 1; the last to nothing.
std::vector<PositionSlot> ReverseChain(int n)
{
    std::vector<PositionSlot> slots(static_cast<size_t>(n));
    for (int i = 0; i + 1 < n; ++i)
        slots[size_t(i)].refs = {i + 1, i + 1};
    return slots;
}

// Two random references per part (the site among them), cycles included.
std::vector<PositionSlot> RandomRefs(int n)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> ref(-1, n - 1);
    std::vector<PositionSlot> slots(static_cast<size_t>(n));
    for (auto& slot : slots)
        slot.refs = {ref(rng), ref(rng)};
    return slots;
}

// A layout of box parts placed on the top corners of their references.
BlockLay LayoutOf(const std::vector<PositionSlot>& slots)
{
    BlockLay layout;
    FenceBL fence = layout.GetFenceBL();
    fence.SetPartUnit(kLenMm);
    fence.SetSizeWDH(1000, 600, 200);
    layout.SetFenceBL(fence);
    for (const auto& slot : slots) {
        auto p = std::make_unique<DaverErf>();
        p->Color = 1;
        p->DimCount = 3;
        const double values[] = {100, 50, 10};
        for (size_t k = 0; k < 3; ++k) {
            p->DimNames[k] = k == 0 ? L"A" : k == 1 ? L"B" : L"H";
            p->DimValues[k] = values[k];
            p->DimFormulas[k].Format(L"%g", values[k]);
        }
        p->PartUnit = kLenMm;
        p->InputUnit = kLenMm;
        p->SetCompoundNo(0);
        p->SetPlace1(slot.refs[0], 4);
        p->SetPlace2(slot.refs[1], 5);
        p->SetPartVertices(0, 1);
        layout.AddPart(std::move(p));
    }
    return layout;
}

template <typename Order> void RunOrder(benchmark::State& state, const std::vector<PositionSlot>& slots, Order order)
{
    for (auto _ : state) {
        std::vector<int> sequence = order(slots, true);
        benchmark::DoNotOptimize(sequence.data());
    }
}

template <typename Slots> void RunWhole(benchmark::State& state, Slots slots)
{
    const BlockLay model = LayoutOf(slots(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        BlockLay layout(model);
        state.ResumeTiming();
        layout.CalcPositions();
        benchmark::DoNotOptimize(layout.GetPartCount());
    }
}

void BM_OrderChain(benchmark::State& s) { RunOrder(s, ReverseChain(kParts), PositionOrder); }
void BM_OrderChainLoop(benchmark::State& s) { RunOrder(s, ReverseChain(kParts), passloops::PositionPasses); }
void BM_OrderRandom(benchmark::State& s) { RunOrder(s, RandomRefs(kParts), PositionOrder); }
void BM_OrderRandomLoop(benchmark::State& s) { RunOrder(s, RandomRefs(kParts), passloops::PositionPasses); }
void BM_WholeChain(benchmark::State& s) { RunWhole(s, ReverseChain); }
void BM_WholeRandom(benchmark::State& s) { RunWhole(s, RandomRefs); }

} // namespace

BENCHMARK(BM_OrderChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderChainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRandomLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeChain)->Arg(1000)->Arg(kParts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WholeRandom)->Arg(1000)->Arg(kParts)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"Chain", "Random"}) {
        for (const int n : {1000, kParts}) {
            const double ms = reporter.Time(std::string("BM_Whole") + name + "/" + std::to_string(n) + "/");
            if (ms > 0)
                std::printf("%s CalcPositions at %d parts: %.3f ms a part\n", name, n, ms / n);
        }
        const double order = reporter.Time(std::string("BM_Order") + name);
        const double loop = reporter.Time(std::string("BM_Order") + name + "Loop");
        const double whole = reporter.Time(std::string("BM_Whole") + name + "/" + std::to_string(kParts) + "/");
        if (order > 0 && loop > 0)
            std::printf("%s order: pass loop / scheduler = %.1f\n", name, loop / order);
        if (order > 0 && loop > 0 && whole > 0)
            std::printf("%s CalcPositions: with the pass loop / as built = %.2f\n", name, (whole - order + loop) / whole);
    }
    benchmark::Shutdown();
    RemovePrivateFolders(root);
    return 0;
}
