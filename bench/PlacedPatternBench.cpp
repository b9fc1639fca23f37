// The undo history of the editable pattern (200 pushes of a 20k-face
// pattern, with the default byte budget and without one: time and peak
// heap) and the bridge search of placed outlines (hash of directed edges
// against the straightforward pair search on a 100k-point outline).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>

#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "pattern/BAPat.h"
#include "pattern/MaPatE.h"
#include "tests/pattern/BridgeReference.h"

namespace {

MaPat MakePattern(int faces)
{
    MaPat p;
    for (int i = 0; i < faces; ++i) {
        CString line;
        line.Format(L"%d 0 0 \"%d %d %d %d\",1", i + 1, i + 1, i + 2, i + 3, i + 4);
        p.AppendFace(std::make_unique<MaFace>(line));
    }
    return p;
}

double g_peak[2];

void Pushes(benchmark::State& state, size_t budget, int slot)
{
    const MaPat pattern = MakePattern(20000);
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        {
            UndoRedo<MaPat> history;
            history.SetBudget(budget);
            for (int i = 0; i < 200; ++i)
                history.Push(pattern, L"edit", L"", L"");
            benchmark::DoNotOptimize(history.GetCount());
            state.counters["kept"] = history.GetCount();
        }
        peak = scope.Mb();
    }
    g_peak[slot] = peak;
    state.counters["peak_MB"] = peak;
    state.counters["snapshot_MB"] = double(UndoBytes(pattern)) / (1024.0 * 1024.0);
}

void BM_Push200_NoBudget(benchmark::State& state)
{
    Pushes(state, std::numeric_limits<size_t>::max(), 0);
}

void BM_Push200_DefaultBudget(benchmark::State& state)
{
    Pushes(state, UndoRedo<MaPat>::kDefaultBudget, 1);
}

// An outline of n points with a bridge to a square hole, walked in and out
// in its middle (the pair search scans every point for each point before).
P3A BridgedOutline(int n)
{
    P3A points;
    const int half = n / 2;
    for (int i = 0; i < half; ++i)
        points.Add({double(i), 0, 0});
    const P3 a{double(half), 0, 0}, b{double(half), 1, 0};
    for (const P3& p : {a, b, P3(double(half) + 1, 1, 0), P3(double(half) + 1, 2, 0), b, a})
        points.Add(p);
    for (int k = points.GetSize(); k < n; ++k)
        points.Add({double(n - k), -1, 0});
    return points;
}

void BM_Bridge100k_PairSearch(benchmark::State& state)
{
    const P3A points = BridgedOutline(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(StraightBridge(points));
}

void BM_Bridge100k_EdgeHash(benchmark::State& state)
{
    const P3A points = BridgedOutline(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(BAPat::FindBridge(points));
    state.counters["i"] = BAPat::FindBridge(points);
}

// The whole operation: search, rotation and the polygon made anew.
void BM_StartAfterBridge100k(benchmark::State& state)
{
    const P3A outline = BridgedOutline(100000);
    for (auto _ : state) {
        state.PauseTiming();
        P3A points = outline;
        Pgon polygon;
        polygon.m_planar = 1;
        state.ResumeTiming();
        BAPat::StartAfterBridge(points, polygon);
        benchmark::DoNotOptimize(polygon.m_points.GetSize());
    }
}

} // namespace

BENCHMARK(BM_Push200_NoBudget)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Push200_DefaultBudget)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bridge100k_PairSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bridge100k_EdgeHash)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartAfterBridge100k)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Bridge search, 100k points", "BM_Bridge100k_PairSearch", "BM_Bridge100k_EdgeHash");
    reporter.PrintRatio("StartAfterBridge, 100k points (pair search alone as baseline)", "BM_Bridge100k_PairSearch",
                        "BM_StartAfterBridge100k");
    const double unbounded = reporter.Time("BM_Push200_NoBudget"), bounded = reporter.Time("BM_Push200_DefaultBudget");
    if (unbounded > 0 && bounded > 0 && g_peak[1] > 0)
        std::printf("200 pushes of 20k faces: time without budget / with = %.2f, peak heap without / with = %.2f\n",
                    unbounded / bounded, g_peak[0] / g_peak[1]);
    benchmark::Shutdown();
    return 0;
}
