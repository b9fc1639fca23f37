// Polygon sets: the hashed de-duplicating adders against the straightforward
// linear searches, in the same run. Building 200k triangles through
// AddFacePoints, and Compact of a triangle soup of 1M corners. Prints the
// time ratios.

#include <benchmark/benchmark.h>

#include <string>

#include "RatioReporter.h"
#include "geometry/d3D_Polygons.h"
#include "tests/common/PlainPolygons.h"

namespace {

// A wavy grid of cells, two triangles per cell, as corner point lists.
std::vector<P3A> GridTriangles(int triangles)
{
    int side = 1;
    while (2 * side * side < triangles)
        ++side;
    auto at = [](int i, int j) { return P3(i, j, (i * 7 + j * 3) % 5 * 0.25); };
    std::vector<P3A> out;
    for (int i = 0; i < side && int(out.size()) < triangles; ++i)
        for (int j = 0; j < side && int(out.size()) < triangles; ++j) {
            P3A a, b;
            for (const P3& p : {at(i, j), at(i + 1, j), at(i + 1, j + 1)})
                a.Add(p);
            for (const P3& p : {at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                b.Add(p);
            out.push_back(a);
            out.push_back(b);
        }
    out.resize(size_t(triangles));
    return out;
}

// Every corner with a vertex of its own: the set a reader gives before Compact.
d3D_Polygons TriangleSoup(int corners)
{
    d3D_Polygons s;
    for (const P3A& t : GridTriangles(corners / 3)) {
        Pi3A face;
        for (const P3& p : t)
            face.Add(Pi3(s.Vertices().Add(p), -1, -1));
        s.AddFace(face);
    }
    s.CalcFaceNormals();
    return s;
}

void BM_AddFacePointsPlain(benchmark::State& state)
{
    const std::vector<P3A> tris = GridTriangles(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons s;
        for (const P3A& t : tris)
            plain::AddFacePoints(s, t);
        benchmark::DoNotOptimize(s.GetVertexCount());
    }
}

void BM_AddFacePointsHashed(benchmark::State& state)
{
    const std::vector<P3A> tris = GridTriangles(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons s;
        for (const P3A& t : tris)
            s.AddFacePoints(t);
        benchmark::DoNotOptimize(s.GetVertexCount());
    }
}

void BM_CompactPlain(benchmark::State& state)
{
    const d3D_Polygons soup = TriangleSoup(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons s = soup;
        plain::Compact(s);
        benchmark::DoNotOptimize(s.GetVertexCount());
    }
}

void BM_CompactHashed(benchmark::State& state)
{
    const d3D_Polygons soup = TriangleSoup(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons s = soup;
        s.Compact();
        benchmark::DoNotOptimize(s.GetVertexCount());
    }
}

constexpr int kTriangles = 200000;
constexpr int kCorners = 1000000;

BENCHMARK(BM_AddFacePointsPlain)->Arg(kTriangles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFacePointsHashed)->Arg(kTriangles)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactPlain)->Arg(kCorners)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactHashed)->Arg(kCorners)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("AddFacePoints, 200k triangles", "BM_AddFacePointsPlain", "BM_AddFacePointsHashed");
    reporter.PrintRatio("Compact, 1M corners", "BM_CompactPlain", "BM_CompactHashed");
    return 0;
}
