// The shared-corner triangulation of drawing-side polygon sets, hashed
// against the whole-array scans in the same run: a set of quads (grid of
// shared corners with normals and texture coordinates), and one face of
// 10,000 points, whose mapping of division pieces back to face points is
// raced alone as well.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "meshio/PolygonsTriangulate.h"
#include "parts/Pgon.h"
#include "tests/meshio/SharedCornersReference.h"

namespace {

// About n quads on a wavy grid; corner k of a quad names vertex, normal and
// texture coordinate k.
d3D_Polygons QuadGrid(int quads)
{
    const int side = int(std::sqrt(double(quads)));
    d3D_Polygons set;
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i) {
            set.Vertices().Add(P3(i * 1.25, j * 0.75, 0.001 * ((i * 37 + j * 11) % 101)));
            set.Normals().Add(P3(0.01 * (i % 7), 0.02 * (j % 5), 0.99));
            set.TexCoords().Add(P2(i / double(side), j / double(side)));
        }
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int a = j * (side + 1) + i, b = a + 1, c = a + side + 1, d = c + 1;
            Pi3A face;
            for (int k : {a, b, d, c})
                face.Add(Pi3(k, k, k));
            set.Faces().Add(face);
        }
    return set;
}

// A toothed outline of n points (every second point drawn in).
P3A Toothed(int n)
{
    P3A points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = i % 2 ? 950 : 1000;
        points.Add(P3(r * std::cos(a), r * std::sin(a), 0));
    }
    return points;
}

void BM_Triangulate_Hashed(benchmark::State& state)
{
    const d3D_Polygons set = QuadGrid(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons out = Polygons_Triangulate(set);
        benchmark::DoNotOptimize(out.GetVertexCount());
    }
}

void BM_Triangulate_Scan(benchmark::State& state)
{
    const d3D_Polygons set = QuadGrid(int(state.range(0)));
    for (auto _ : state) {
        d3D_Polygons out = shared_corners_reference::Triangulate(set);
        benchmark::DoNotOptimize(out.GetVertexCount());
    }
}

void BM_FaceCorners_Hashed(benchmark::State& state)
{
    const P3A points = Toothed(int(state.range(0)));
    for (auto _ : state) {
        Pi3AArray out;
        TriangulateFaceCorners(points, P3A(), P2A(), out);
        benchmark::DoNotOptimize(out.GetSize());
        state.counters["triangles"] = double(out.GetSize());
    }
}

void BM_FaceCorners_Scan(benchmark::State& state)
{
    const P3A points = Toothed(int(state.range(0)));
    for (auto _ : state) {
        Pi3AArray out = shared_corners_reference::DividedByScan(points, false, false);
        benchmark::DoNotOptimize(out.GetSize());
    }
}

// The division's piece points of the face, made once.
std::vector<P3> PiecePoints(const P3A& points)
{
    Pgon pgon(points);
    pgon.Divide(Pgon::kTriangles);
    std::vector<P3> out;
    P3A piece;
    for (int k = 0; k < pgon.GetPieceCount(); ++k) {
        pgon.GetPiece(k, piece);
        for (const P3& p : piece)
            out.push_back(p);
    }
    return out;
}

// The mapping alone, as TriangulateFaceCorners does it: one first-equal
// index over the face's points.
void BM_Mapping_Hashed(benchmark::State& state)
{
    const P3A points = Toothed(int(state.range(0)));
    const std::vector<P3> pieces = PiecePoints(points);
    for (auto _ : state) {
        EndsIndex<P3> index;
        long sum = 0;
        for (const P3& p : pieces)
            sum += index.FindFirst(points.GetData(), points.GetSize(), p);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["piece points"] = double(pieces.size());
}

void BM_Mapping_Scan(benchmark::State& state)
{
    const P3A points = Toothed(int(state.range(0)));
    const std::vector<P3> pieces = PiecePoints(points);
    for (auto _ : state) {
        long sum = 0;
        for (const P3& p : pieces)
            sum += shared_corners_reference::FirstEqualPoint(points, p);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_Triangulate_Hashed)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangulate_Scan)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangulate_Scan)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceCorners_Hashed)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FaceCorners_Scan)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Mapping_Hashed)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mapping_Scan)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Polygons_Triangulate, 20,000 quads", "BM_Triangulate_Scan/20000",
                        "BM_Triangulate_Hashed/20000");
    reporter.PrintRatio("Polygons_Triangulate, 200,000 quads", "BM_Triangulate_Scan/200000",
                        "BM_Triangulate_Hashed/200000");
    reporter.PrintRatio("TriangulateFaceCorners, 10,000 points", "BM_FaceCorners_Scan/10000",
                        "BM_FaceCorners_Hashed/10000");
    reporter.PrintRatio("face-point mapping alone, 10,000 points", "BM_Mapping_Scan/10000", "BM_Mapping_Hashed/10000");
    return 0;
}
