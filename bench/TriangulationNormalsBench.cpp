// Ear clipping of a 2,000-point outline with cut-in holes, and crease-angle
// normals of 500k faces (plus one vertex shared by 5,000 faces), each against
// the plain pass in the same run; outlines on which ear cutting stalls (the
// same outline with a corner given twice, a tangle of 5,000 points) finished
// by splitting against the plain fan that finished them before. Prints the
// time ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "RatioReporter.h"
#include "geometry/Normals.h"
#include "geometry/Triangulation.h"
#include "tests/common/PlainPolygons.h"

namespace {

struct Outline {
    Vector2List points;
    IndexList indices;
};

// A wavy outer ring with small holes near its rim, each joined to the
// outer point in its direction by a radial cut; about 2,000 points.
Outline RingWithHoles()
{
    const int outer = 1600, holes = 8, holePoints = 50;
    Outline o;
    for (int i = 0; i < outer; ++i) {
        const double a = 2 * M_PI * i / outer, r = 100 * (1 + 0.08 * std::sin(37 * a));
        o.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int i = 0; i < outer; ++i) {
        o.indices.push_back(i);
        if (i % (outer / holes) != 0)
            continue;
        const double a = 2 * M_PI * i / outer;
        const Vector2<double> centre{60 * std::cos(a), 60 * std::sin(a)};
        const int first = int(o.points.size());
        for (int k = 0; k < holePoints; ++k) {
            // Clockwise from the point that faces the rim.
            const double b = a - 2 * M_PI * k / holePoints, r = 8 * (1 + 0.2 * std::sin(5 * b));
            o.points.push_back({centre.x + r * std::cos(b), centre.y + r * std::sin(b)});
        }
        for (int k = 0; k < holePoints; ++k)
            o.indices.push_back(first + k);
        o.indices.push_back(first);
        o.indices.push_back(i);
    }
    return o;
}

void BM_EarClipPlain(benchmark::State& state)
{
    const Outline o = RingWithHoles();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain::EarClipOutline(o.points, o.indices).triangles.size());
}

void BM_EarClipRing(benchmark::State& state)
{
    const Outline o = RingWithHoles();
    for (auto _ : state)
        benchmark::DoNotOptimize(EarClipOutline(o.points, o.indices).triangles.size());
}

// The ring with holes with one outer corner given again under a second
// index beside itself: ear cutting stalls at the pair.
Outline RingWithRepeatedCorner()
{
    Outline o = RingWithHoles();
    const int corner = o.indices[400];
    o.indices.insert(o.indices.begin() + 401, int(o.points.size()));
    o.points.push_back(o.points[size_t(corner)]);
    return o;
}

// 5,000 random points joined in random order.
Outline Tangle()
{
    Outline o;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(0, 100);
    for (int i = 0; i < 5000; ++i) {
        o.points.push_back({coordinate(rng), coordinate(rng)});
        o.indices.push_back(i);
    }
    std::shuffle(o.indices.begin(), o.indices.end(), rng);
    return o;
}

// The finish of a stalled cut before splitting: a fan over the rest that
// dropped only triangles without area.
TriangleList CutWithFan(const Outline& o)
{
    EarCut cut = EarClipOutline(o.points, o.indices);
    const IndexList& rest = cut.rest;
    for (size_t i = 1; i + 1 < rest.size(); ++i) {
        const int a = rest[0], b = rest[i], c = rest[i + 1];
        const auto pa = Vector2At(o.points, a), pb = Vector2At(o.points, b), pc = Vector2At(o.points, c);
        if (a != b && b != c && c != a && (pb.x - pa.x) * (pc.y - pa.y) != (pb.y - pa.y) * (pc.x - pa.x))
            cut.triangles.push_back({a, b, c});
    }
    return cut.triangles;
}

template <Outline (*Make)(), bool fan> void BM_Stalled(benchmark::State& state)
{
    const Outline o = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(fan ? CutWithFan(o).size() : Poly_1_2D(o.points, o.indices).Triangulate().size());
}

// A wavy grid of 500k triangles.
d3D_Pgons1 Terrain()
{
    const int side = 500;
    std::vector<P3> points;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            points.push_back(P3(x, y, 3 * std::sin(x * 0.05) * std::cos(y * 0.07)));
    std::vector<std::vector<int>> tris;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    return SetOfFaces(points, tris, 0);
}

// A cone of 5,000 faces around one apex.
d3D_Pgons1 Cone()
{
    const int n = 5000;
    std::vector<P3> points = {P3(0, 0, 1)};
    for (int i = 0; i < n; ++i)
        points.push_back(P3(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0));
    std::vector<std::vector<int>> tris;
    for (int i = 0; i < n; ++i)
        tris.push_back({0, 1 + i, 1 + (i + 1) % n});
    return SetOfFaces(points, tris, 0);
}

template <d3D_Pgons1 (*Make)(), bool straight> void BM_Normals(benchmark::State& state)
{
    const d3D_Pgons1 s = Make();
    for (auto _ : state) {
        const d3D_Pgons1 r = straight ? plain::CalcVertexNormals(s, 30) : d3D_Pgons1::CalcVertexNormals(s, 30);
        benchmark::DoNotOptimize(r.GetNormalCount());
    }
}

BENCHMARK(BM_EarClipPlain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EarClipRing)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stalled<RingWithRepeatedCorner, true>)->Name("BM_StalledRingFan")->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stalled<RingWithRepeatedCorner, false>)->Name("BM_StalledRingSplit")->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stalled<Tangle, true>)->Name("BM_StalledTangleFan")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stalled<Tangle, false>)->Name("BM_StalledTangleSplit")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals<Terrain, true>)->Name("BM_NormalsPlain500k")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals<Terrain, false>)->Name("BM_NormalsVertexGroups500k")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals<Cone, true>)->Name("BM_NormalsPlainCone")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals<Cone, false>)->Name("BM_NormalsVertexGroupsCone")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Outline o = RingWithHoles();
    std::printf("outline: %zu points, %zu entries\n", o.points.size(), o.indices.size());
    reporter.PrintRatio("Ear clipping, 2,000-point outline with 8 cut holes", "BM_EarClipPlain", "BM_EarClipRing");
    const auto slower = [&](const char* what, const char* before, const char* now) {
        const double b = reporter.Time(before), n = reporter.Time(now);
        if (b > 0 && n > 0)
            std::printf("%s: split / fan before = %.2f\n", what, n / b);
    };
    slower("Stalled cut, 2,000-point outline with a corner given twice", "BM_StalledRingFan", "BM_StalledRingSplit");
    slower("Stalled cut, tangle of 5,000 points", "BM_StalledTangleFan", "BM_StalledTangleSplit");
    reporter.PrintRatio("Vertex normals, 500k faces", "BM_NormalsPlain500k", "BM_NormalsVertexGroups500k");
    reporter.PrintRatio("Vertex normals, 5,000 faces at one vertex", "BM_NormalsPlainCone",
                        "BM_NormalsVertexGroupsCone");
    return 0;
}
