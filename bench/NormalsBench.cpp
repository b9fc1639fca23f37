// The normals of a part read without them, on a grid of a million triangles
// (QUELT_NORMALS_BENCH_TRIANGLES for another size), in one run: the
// straightforward per-corner form then Gons1_Pack, CalcNormal then
// Gons1_Pack, and CalcNormalPacked; time and peak heap above the input and
// the finished set. Also CalcNormal alone (the PLY reader's call) against
// the straightforward form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "tests/meshio/MeshOracles.h"

namespace {

// The grid of the mesh read benchmark, its points numbered in first use as
// the OBJ reader numbers them.
Gons1 GridSet()
{
    const char* env = std::getenv("QUELT_NORMALS_BENCH_TRIANGLES");
    const double triangles = env ? std::atof(env) : 1e6;
    const int side = std::max(2, int(std::sqrt(triangles / 2)) + 1);
    Vector3List points;
    for (int k = 0; k < side * side; ++k)
        points.push_back({(k % side) * 0.5, (k / side) * 0.25, std::sin(k * 0.001)});
    GonsFaceList faces;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            faces.push_back({{a, -1, -1}, {a + 1, -1, -1}, {a + side + 1, -1, -1}});
            faces.push_back({{a, -1, -1}, {a + side + 1, -1, -1}, {a + side, -1, -1}});
        }
    return meshtest::Set(points, faces);
}

const Gons1& Grid()
{
    static const Gons1 grid = GridSet();
    return grid;
}

std::map<std::string, double> g_peakMb;

double SetMb(const Gons1& s)
{
    const size_t bytes = (s.Points().capacity() + s.NormalList().capacity()) * sizeof(Vector3<double>) +
                         s.TexCoordList().capacity() * sizeof(Vector2<double>) + s.Faces().HeapBytes();
    return double(bytes) / (1024.0 * 1024.0);
}

template <typename Run> void Measure(benchmark::State& state, const char* key, Run run)
{
    for (auto _ : state) {
        state.PauseTiming();
        Gons1 s = Grid();
        const double input = SetMb(s);
        state.ResumeTiming();
        PeakScope peak;
        run(s);
        // The peak less what the set grew by (the set itself was counted before).
        g_peakMb[key] = peak.Mb() - (SetMb(s) - input);
        benchmark::DoNotOptimize(s);
    }
}

void BM_Normals_PlainPair(benchmark::State& state)
{
    Measure(state, "PlainPair", [](Gons1& s) {
        oracle::PlainCalcNormal(s, 30);
        Gons1_Pack(s);
    });
}
void BM_Normals_Pair(benchmark::State& state)
{
    Measure(state, "Pair", [](Gons1& s) {
        CalcNormal(s, 30);
        Gons1_Pack(s);
    });
}
void BM_Normals_Packed(benchmark::State& state)
{
    Measure(state, "Packed", [](Gons1& s) { CalcNormalPacked(s, 30); });
}
void BM_CalcNormal_Plain(benchmark::State& state)
{
    Measure(state, "CalcNormalPlain", [](Gons1& s) { oracle::PlainCalcNormal(s, 30); });
}
void BM_CalcNormal_New(benchmark::State& state)
{
    Measure(state, "CalcNormal", [](Gons1& s) { CalcNormal(s, 30); });
}

} // namespace

BENCHMARK(BM_Normals_PlainPair)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Normals_Pair)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Normals_Packed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CalcNormal_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CalcNormal_New)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const double inputMb = SetMb(Grid());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("CalcNormal then Gons1_Pack", "BM_Normals_PlainPair", "BM_Normals_Packed");
    const double pair = reporter.Time("BM_Normals_Pair"), packed = reporter.Time("BM_Normals_Packed");
    if (pair > 0 && packed > 0)
        std::printf("CalcNormal then Gons1_Pack: pair / fused = %.2f\n", pair / packed);
    reporter.PrintRatio("CalcNormal alone", "BM_CalcNormal_Plain", "BM_CalcNormal_New");
    std::printf("Input set %.1f MB; peak heap above input and result:", inputMb);
    for (const auto& [key, mb] : g_peakMb)
        std::printf(" %s %.1f MB,", key.c_str(), mb);
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
