// Painting a part with GDI: Parts1::DrawDC of a grid mesh of 10k and 100k
// triangles, seen obliquely, into a 1000 x 1000 memory DC. Prints the growth
// from 10k to 100k faces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench/PartsGrid.h"
#include "bench/RatioReporter.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "parts/Parts1.h"

namespace {

void BM_DrawDC(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    Parts1 part = GridPart(triangles);
    const double rows = triangles / 400.0;
    const EyeM eye = EyeM::EyeM_Pos(P3{300, -2 * rows, 150}, 'P', P3{100, rows / 2, 0});
    // The window is the mesh's corners as the eye sees them.
    double x0 = 1e300, z0 = 1e300, x1 = -1e300, z1 = -1e300;
    for (const P3& corner : {P3{0, 0, 0}, P3{200, 0, 1}, P3{0, rows, 1}, P3{200, rows, 0}}) {
        const P2 v = eye.ProjectPoint(corner.x, corner.y, corner.z);
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        z0 = std::min(z0, v.y), z1 = std::max(z1, v.y);
    }
    const Map2D map = Map2D::Map2D_SizeWorld(1000, 1000, x0, z0, x1, z1);
    MemoryDC picture;
    picture.Create(1000, 1000, 32);
    CDC* dc = picture.GetCDC();
    dc->SetAttribDC(dc->m_hDC);
    for (auto _ : state)
        benchmark::DoNotOptimize(part.DrawDC(dc, eye, map));
    // How much of the picture the part covers, so a framing fault shows.
    int painted = 0;
    for (int y = 0; y < 1000; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(picture.GetRow(y));
        for (int x = 0; x < 1000; ++x)
            painted += (row[x] & 0xFFFFFF) != 0;
    }
    state.counters["painted"] = painted;
}

BENCHMARK(BM_DrawDC)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Parts1::DrawDC, 100k against 10k faces", "BM_DrawDC/100000", "BM_DrawDC/10000");
    benchmark::Shutdown();
    return 0;
}
