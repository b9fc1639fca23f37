// Polygon sets to parts: PgonsA_ToPartsA of a grid mesh (every corner through
// the part's hashed vertex search) against the same conversion with the
// plain scan of the vertex table, in the same run. Prints the ratio at the
// smaller size; the 1,000,000-triangle run is the new code alone.

#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include "geometry/d3D_Polygons.h"
#include "parts/PartsA.h"
#include "parts/PgonsParts.h"

namespace {

// One set: a wavy grid of cells, two triangles per cell, over shared vertices.
d3D_PgonsA GridSet(int triangles)
{
    int side = 1;
    while (2 * side * side < triangles)
        ++side;
    d3D_Pgons1 s;
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j)
            s.Vertices().Add(P3(i, j, (i * 7 + j * 3) % 5 * 0.25));
    const auto at = [side](int i, int j) { return i * (side + 1) + j; };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side && s.GetCount() < triangles; ++j) {
            Pi3A a, b;
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1)})
                a.Add(Pi3(v, -1, -1));
            for (int v : {at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                b.Add(Pi3(v, -1, -1));
            s.AddFace(a);
            if (s.GetCount() < triangles)
                s.AddFace(b);
        }
    d3D_PgonsA sets;
    sets.Add(s);
    return sets;
}

// PgonsA_ToPartsA with each corner found by the plain scan of the vertex table.
PartsA PlainPgonsA_ToPartsA(const d3D_PgonsA& sets)
{
    PartsA out;
    for (int i = 0; i < sets.GetCount(); ++i) {
        const d3D_Pgons1 s = sets.GetCopy(i);
        Parts1 part;
        for (const Pi3A& corners : s.Faces()) {
            if (corners.GetSize() < 3)
                continue;
            Face face;
            face.m_attr = 0;
            for (const Pi3& c : corners) {
                const P3 p = s.Vertices().GetAt(c.v);
                int k = P3A::SearchByScan(part.m_vertices, p);
                if (k < 0) {
                    k = part.m_vertices.Add(p);
                    part.m_vertexFlags.Add(1);
                }
                face.m_vertices.Add(k);
                face.m_edges.Add(-1);
            }
            part.m_faces.Add(face);
        }
        part.SetName(s.GetName().c_str());
        out.Add(part);
    }
    return out;
}

void BM_PgonsToPartsPlain(benchmark::State& state)
{
    const d3D_PgonsA sets = GridSet(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPgonsA_ToPartsA(sets).GetVertexCount());
}

void BM_PgonsToPartsHashed(benchmark::State& state)
{
    const d3D_PgonsA sets = GridSet(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PgonsA_ToPartsA(sets).GetVertexCount());
}

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;

BENCHMARK(BM_PgonsToPartsPlain)->Arg(kSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgonsToPartsHashed)->Arg(kSmall)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgonsToPartsHashed)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("PgonsA_ToPartsA, 100k triangles", "BM_PgonsToPartsPlain/100000",
                        "BM_PgonsToPartsHashed/100000");
    const double small = reporter.Time("BM_PgonsToPartsHashed/100000");
    const double large = reporter.Time("BM_PgonsToPartsHashed/1000000");
    if (small > 0 && large > 0)
        std::printf("PgonsA_ToPartsA growth, 100k to 1M triangles: %.1fx\n", large / small);
    return 0;
}
