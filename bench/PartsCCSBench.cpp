// Catmull-Clark subdivision of closed parts of quadrilaterals (tori of 2,500
// and 10,000 faces) at 2 levels: Parts::CCS_FDivMove (the one-step
// division), and the three-step sequence with the hashed moves against the
// same sequence with the plain scans of every edge midpoint and second point
// (at 2,500 faces: at 10,000 the scans take many minutes); the copy of
// second points and edges of the 2-level result, hashed against the
// backward scan of positions. The scans' pair flags are a hashed set: the
// flag table of (vertex count)^2 entries would need gigabytes here.
// Prints the time ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "parts/Parts.h"
#include "tests/parts/CCSScans.h"

namespace {

using ccs_scans::PairFlags;

// A torus of rings x segments quadrilaterals, one second point per vertex, edges made.
Parts Torus(int rings, int segments)
{
    const double pi = std::acos(-1.0);
    auto at = [&](int i, int j) {
        const double u = 2 * pi * (i % rings) / rings, v = 2 * pi * (j % segments) / segments;
        return P3{(3 + std::cos(v)) * std::cos(u), (3 + std::cos(v)) * std::sin(u), std::sin(v)};
    };
    Parts part;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            P3A quad(4);
            quad.Add(at(i, j));
            quad.Add(at(i + 1, j));
            quad.Add(at(i + 1, j + 1));
            quad.Add(at(i, j + 1));
            part.AddFace(quad, 1);
        }
    for (int v = 0; v < part.GetVertexCount(); ++v)
        part.AddPoint2(part.GetVertex(v), 0);
    part.MakeEdges();
    return part;
}

// A torus of n x n faces for faces = n^2.
const Parts& TorusOf(int faces)
{
    static std::map<int, Parts> made;
    auto it = made.find(faces);
    if (it == made.end()) {
        const int n = int(std::lround(std::sqrt(double(faces))));
        it = made.emplace(faces, Torus(n, n)).first;
    }
    return it->second;
}

constexpr int kLevels = 2;

void BM_FDivMove(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TorusOf(int(state.range(0))).CCS_FDivMove(kLevels).GetFaceCount());
}

template <bool kScan> void ThreeSteps(benchmark::State& state)
{
    for (auto _ : state) {
        Parts work(TorusOf(int(state.range(0))));
        for (int level = 0; level < kLevels; ++level) {
            work.CCS_FaceMask();
            work.CCS_EdgeMask();
            work.CCS_VertMask();
            const Parts divided = work.CCS_FaceDivide();
            if constexpr (kScan) {
                const Parts edgeMoved = ccs_scans::EdgeMoveByScan(work, divided, PairFlags::Hashed);
                work = ccs_scans::VertexMoveByScan(work, edgeMoved, PairFlags::Hashed);
            } else {
                work = work.CCS_VertexMove(work.CCS_EdgeMove(divided));
            }
        }
        benchmark::DoNotOptimize(work.GetFaceCount());
    }
}

void BM_ThreeStepsScans(benchmark::State& state) { ThreeSteps<true>(state); }
void BM_ThreeStepsHashed(benchmark::State& state) { ThreeSteps<false>(state); }

template <bool kScan> void Copy(benchmark::State& state)
{
    const Parts other = TorusOf(int(state.range(0))).CCS_FDivMove(kLevels);
    for (auto _ : state) {
        const Parts copy = kScan ? ccs_scans::CopyByScan(Parts(), other, PairFlags::Hashed)
                                 : Parts::CopyPoints2AndEdges(Parts(), other);
        benchmark::DoNotOptimize(copy.GetPoint2Count());
    }
}

void BM_CopyScan(benchmark::State& state) { Copy<true>(state); }
void BM_CopyHashed(benchmark::State& state) { Copy<false>(state); }

} // namespace

BENCHMARK(BM_FDivMove)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeStepsScans)->Arg(2500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeStepsHashed)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyScan)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyHashed)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Three-step subdivision, 2,500 quadrilaterals, 2 levels (scans against hashed moves)",
                        "BM_ThreeStepsScans/2500", "BM_ThreeStepsHashed/2500");
    for (const char* n : {"2500", "10000"})
        reporter.PrintRatio((std::string("Copy of second points and edges, 2-level result of ") + n +
                             " quadrilaterals (backward scan against hashed)").c_str(),
                            std::string("BM_CopyScan/") + n, std::string("BM_CopyHashed/") + n);
    const double oneStep = reporter.Time("BM_FDivMove/10000"), threeSteps = reporter.Time("BM_ThreeStepsHashed/10000");
    if (oneStep > 0 && threeSteps > 0)
        std::printf("Parts::CCS_FDivMove, 10k quadrilaterals, 2 levels: %.0f ms; three steps take %.1f times as long\n",
                    oneStep, threeSteps / oneStep);
    const double small = reporter.Time("BM_FDivMove/2500");
    if (oneStep > 0 && small > 0)
        std::printf("Parts::CCS_FDivMove: 10k quadrilaterals take %.1f times as long as 2,500\n", oneStep / small);
    benchmark::Shutdown();
    return 0;
}
