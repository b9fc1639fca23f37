// Parts::MakeConvex on a grid of quadrilaterals of which every tenth is a
// concave pentagon (a notch pulled into its right side), 100,000 and
// 1,000,000 faces. Prints the growth from 100k to 1M faces, the ratio
// against rebuilding the same faces through the adding operations
// (FacesToParts, the floor of any copy that re-adds its faces), the shares
// of the division and the edge generation, and the cost of asking an
// all-convex part again, as every draw does.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/RatioReporter.h"
#include "parts/Parts.h"
#include "parts/Pgon.h"

namespace {

// side x side faces in the plane z = 0; with notched, every tenth face is
// concave.
Parts Grid(int side, bool notched)
{
    Parts part;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            P3A face;
            face.Add(P3(x, y, 0));
            face.Add(P3(x + 1, y, 0));
            if (notched && (y * side + x) % 10 == 0)
                face.Add(P3(x + 0.6, y + 0.5, 0));
            face.Add(P3(x + 1, y + 1, 0));
            face.Add(P3(x, y + 1, 0));
            part.AddFace(face, 1);
        }
    return part;
}

int SideOf(const benchmark::State& state) { return int(state.range(0)); }

void BM_MakeConvex(benchmark::State& state)
{
    const Parts source = Grid(SideOf(state), true);
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Parts part(source);
        state.ResumeTiming();
        part.MakeConvex();
        faces = part.GetDisplayCopy() ? part.GetDisplayCopy()->GetFaceCount() : 0;
        benchmark::DoNotOptimize(faces);
    }
    state.counters["copy faces"] = faces;
}

void BM_FacesToParts(benchmark::State& state)
{
    const Parts source = Grid(SideOf(state), true);
    for (auto _ : state) {
        Parts rebuilt = source.FacesToParts();
        benchmark::DoNotOptimize(rebuilt.GetFaceCount());
    }
}

// The shares of the copy: every face of more than three vertices divided
// (no adding), and the edge generation on the copy's faces.
void BM_PgonDivideEveryFace(benchmark::State& state)
{
    const Parts source = Grid(SideOf(state), true);
    int pieces = 0;
    for (auto _ : state)
        for (int i = 0; i < source.GetFaceCount(); ++i) {
            Pgon pgon(source.GetFacePolygon(i));
            pgon.Divide(Pgon::kKeepConvex);
            pieces += pgon.GetPieceCount();
        }
    benchmark::DoNotOptimize(pieces);
}

void BM_MakeEdgesOfCopy(benchmark::State& state)
{
    Parts source = Grid(SideOf(state), true);
    source.MakeConvex();
    const Parts faces = source.GetDisplayCopy()->FacesToParts();
    for (auto _ : state) {
        state.PauseTiming();
        Parts part(faces);
        state.ResumeTiming();
        part.MakeEdges();
        benchmark::DoNotOptimize(part.GetEdgeCount());
    }
}

// An all-convex part gets no copy and is asked again at every draw.
void BM_MakeConvexAllConvex(benchmark::State& state)
{
    Parts part = Grid(SideOf(state), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(part.MakeConvex());
}

} // namespace

BENCHMARK(BM_MakeConvex)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FacesToParts)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PgonDivideEveryFace)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeEdgesOfCopy)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeConvexAllConvex)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Time("BM_MakeConvex/316"), large = reporter.Time("BM_MakeConvex/1000");
    if (small > 0 && large > 0)
        std::printf("MakeConvex 1M faces / 100k faces = %.1f (10.0 is linear)\n", large / small);
    const double floor = reporter.Time("BM_FacesToParts/1000");
    if (floor > 0 && large > 0)
        std::printf("MakeConvex / FacesToParts at 1M faces = %.2f\n", large / floor);
    for (const char* share : {"BM_FacesToParts/1000", "BM_PgonDivideEveryFace/1000", "BM_MakeEdgesOfCopy/1000"}) {
        const double t = reporter.Time(share);
        if (t > 0 && large > 0)
            std::printf("%s / MakeConvex at 1M faces = %.2f\n", share, t / large);
    }
    const double ask = reporter.Time("BM_MakeConvexAllConvex/1000");
    if (ask > 0 && large > 0)
        std::printf("asking an all-convex 1M-face part / making the copy = %.2f\n", ask / large);
    return 0;
}
