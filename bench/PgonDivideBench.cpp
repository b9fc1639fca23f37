// Pgon::Divide into triangles of an outline with holes, as glyph outlines
// come: a toothed outer contour and four round holes, 500 and 2,000 points
// in all. Prints the growth from 500 to 2,000 points and the ratio against
// the ear-clipping triangulation of the same bridged outline in the same run
// (no plain twin of the division exists to race).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numeric>

#include "bench/RatioReporter.h"
#include "geometry/Triangulation.h"
#include "parts/Pgon.h"

namespace {

// n points in all: the outer contour takes four fifths, toothed (every
// second point drawn in), the rest four clockwise holes; each contour closed.
P3A ToothedWithHoles(int n)
{
    P3A points(0, n + 8);
    const int outer = n * 4 / 5;
    for (int i = 0; i <= outer; ++i) {
        const double a = 2 * M_PI * (i % outer) / outer;
        const double r = i % 2 ? 9.5 : 10;
        points.Add(P3(r * std::cos(a), r * std::sin(a), 0));
    }
    const int hole = (n - outer) / 4;
    for (const P2& c : {P2(4, 4), P2(-4, 4), P2(-4, -4), P2(4, -4)})
        for (int i = 0; i <= hole; ++i) {
            const double a = -2 * M_PI * (i % hole) / hole;
            points.Add(P3(c.x + 1.5 * std::cos(a), c.y + 1.5 * std::sin(a), 0));
        }
    return points;
}

void BM_PgonDivide(benchmark::State& state)
{
    const P3A points = ToothedWithHoles(int(state.range(0)));
    int pieces = 0;
    for (auto _ : state) {
        Pgon pg(points);
        pg.Divide(Pgon::kTriangles);
        pieces = pg.GetPieceCount();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = pieces;
}

void BM_EarClip(benchmark::State& state)
{
    const P3A points = ToothedWithHoles(int(state.range(0)));
    Vector3List list;
    for (const P3& p : points)
        list.push_back({p.x, p.y, p.z});
    IndexList outline(list.size());
    std::iota(outline.begin(), outline.end(), 0);
    for (auto _ : state) {
        TriangleList triangles = TriangulatePolygon(list, outline);
        benchmark::DoNotOptimize(triangles.data());
    }
}

} // namespace

BENCHMARK(BM_PgonDivide)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EarClip)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Time("BM_PgonDivide/500"), large = reporter.Time("BM_PgonDivide/2000");
    if (small > 0 && large > 0)
        std::printf("Pgon::Divide 2,000 points / 500 points = %.1f\n", large / small);
    const double clip = reporter.Time("BM_EarClip/2000");
    if (clip > 0 && large > 0)
        std::printf("Pgon::Divide / ear clipping at 2,000 points = %.2f\n", large / clip);
    return 0;
}
