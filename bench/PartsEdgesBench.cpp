// Edge generation on closed meshes (a torus of triangles), against the
// straightforward scans in the same run: Parts::MakeEdges at 10k and 100k
// triangles against the plain-scan version of the tests; the new code alone
// at 1M triangles and its growth from 100k. Run with OMP_NUM_THREADS=1 for
// the one-core figure. Prints the time ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/RatioReporter.h"
#include "parts/Parts.h"
#include "tests/parts/EdgesByScan.h"

namespace {

// A torus of rings x segments quads, each split into two triangles wound
// outwards; every side is shared by exactly two triangles.
Parts Torus(int triangles)
{
    const int segments = int(std::sqrt(triangles / 4.0));
    const int rings = triangles / (2 * segments);
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings, v = 2 * std::numbers::pi * (j % segments) / segments;
        const double r = 3 + std::cos(v);
        return P3{r * std::cos(u), r * std::sin(u), std::sin(v)};
    };
    Parts part;
    CurrentP3ASearchState() = P3ASearchState{};
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            P3A first, second;
            for (const P3& p : {a, b, c})
                first.Add(p);
            for (const P3& p : {a, c, d})
                second.Add(p);
            part.AddFace(first, 1);
            part.AddFace(second, 1);
        }
    return part;
}

template <bool kScan> void MakeEdges(benchmark::State& state)
{
    const Parts torus = Torus(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Parts part(torus);
        CurrentP3ASearchState() = P3ASearchState{};
        FindFacesOfSideStart() = 0;
        state.ResumeTiming();
        if constexpr (kScan)
            edges_by_scan::MakeEdges(part);
        else
            part.MakeEdges();
        benchmark::DoNotOptimize(part.m_edges.GetData());
    }
    state.counters["faces"] = torus.GetFaceCount();
}

void BM_MakeEdgesScan(benchmark::State& state) { MakeEdges<true>(state); }
void BM_MakeEdges(benchmark::State& state) { MakeEdges<false>(state); }

} // namespace

BENCHMARK(BM_MakeEdgesScan)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeEdges)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Parts::MakeEdges, torus of 10k triangles", "BM_MakeEdgesScan/10000", "BM_MakeEdges/10000");
    reporter.PrintRatio("Parts::MakeEdges, torus of 100k triangles", "BM_MakeEdgesScan/100000", "BM_MakeEdges/100000");
    const double t100k = reporter.Time("BM_MakeEdges/100000"), t1m = reporter.Time("BM_MakeEdges/1000000");
    if (t100k > 0 && t1m > 0)
        std::printf("Parts::MakeEdges: 1M triangles take %.1f times as long as 100k (%.0f ms)\n", t1m / t100k, t1m);
    benchmark::Shutdown();
    return 0;
}
