// Building a part from triangles, against the straightforward scans in the
// same run: Parts::AddFace of a grid mesh of 100k triangles (plain, and with
// half the triangles repeating an earlier random one) against the same
// adding done with the plain vertex scan; the hashed way alone at 1M
// triangles and its growth from 100k; Parts::AddEdge with looked-up face
// links over every triangle side against the plain two-round face scan; the
// vertex search alone over the mesh's corners.
// Prints the time ratios. Times are of the steady state: the allocator keeps
// freed memory (no return to the system between parts) and one untimed build
// comes first, as when a running program converts one model after another;
// the first build in a fresh process also pays for touching new pages.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "parts/Parts.h"

namespace {

using Triangle = std::array<P3, 3>;

// A grid of squares, two triangles each, row by row; with repeats, every
// second triangle is an earlier one picked at random.
std::vector<Triangle> GridMesh(int triangles, bool repeats)
{
    const int columns = 200;
    std::vector<Triangle> mesh;
    mesh.reserve(size_t(triangles));
    std::mt19937 rng(18);
    int square = 0;
    while (int(mesh.size()) < triangles) {
        if (repeats && mesh.size() % 2 == 1) {
            mesh.push_back(mesh[std::uniform_int_distribution<size_t>(0, mesh.size() - 1)(rng)]);
            continue;
        }
        const int x = square % columns, y = square / columns;
        // A height per grid point, so neighbouring squares share their corners.
        auto at = [](int i, int j) { return P3{double(i), double(j), ((i * 7 + j * 3) % 5) * 0.25}; };
        const P3 a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
        mesh.push_back({a, b, c});
        if (int(mesh.size()) < triangles && !repeats)
            mesh.push_back({a, c, d});
        ++square;
    }
    return mesh;
}

P3A Polygon(const Triangle& t)
{
    P3A polygon(3);
    for (const P3& p : t)
        polygon.Add(p);
    return polygon;
}

// The adding of faces as it is without an index: each position by the plain scan.
struct ScannedPart {
    P3A vertices{50};
    CDWordArray flags;
    FaceA faces{0, 10};

    void AddFace(const P3A& polygon, int attr)
    {
        Face face;
        face.m_attr = attr;
        for (const P3& p : std::as_const(polygon)) {
            int v = P3A::SearchByScan(vertices, p);
            if (v < 0) {
                v = vertices.Add(p);
                flags.SetAtGrow(v, 1);
            }
            face.m_vertices.Add(v);
            face.m_edges.Add(-1);
        }
        faces.Add(face);
    }
};

const void* FacesOf(const Parts& part) { return part.m_faces.GetData(); }
const void* FacesOf(const ScannedPart& part) { return part.faces.GetData(); }

template <typename Part> void AddMesh(benchmark::State& state, bool repeats)
{
    const std::vector<Triangle> mesh = GridMesh(int(state.range(0)), repeats);
    std::vector<P3A> polygons;
    for (const Triangle& t : mesh)
        polygons.push_back(Polygon(t));
    auto build = [&] {
        CurrentP3ASearchState() = P3ASearchState{};
        Part part;
        for (const P3A& polygon : polygons)
            part.AddFace(polygon, 1);
        benchmark::DoNotOptimize(FacesOf(part));
    };
    build();
    for (auto _ : state)
        build();
}

// The vertex table alone: every corner of the mesh through the search.
template <bool kScan> void AddCorners(benchmark::State& state)
{
    const std::vector<Triangle> mesh = GridMesh(int(state.range(0)), false);
    auto build = [&] {
        CurrentP3ASearchState() = P3ASearchState{};
        P3A table(50);
        for (const Triangle& t : mesh)
            for (const P3& p : t)
                if ((kScan ? P3A::SearchByScan(table, p) : P3A::Search(table, p)) < 0)
                    table.Add(p);
        benchmark::DoNotOptimize(table.GetData());
    };
    build();
    for (auto _ : state)
        build();
}

void BM_SearchScan(benchmark::State& state) { AddCorners<true>(state); }
void BM_SearchHashed(benchmark::State& state) { AddCorners<false>(state); }

void BM_AddFaceScan(benchmark::State& state) { AddMesh<ScannedPart>(state, false); }
void BM_AddFaceHashed(benchmark::State& state) { AddMesh<Parts>(state, false); }
void BM_AddFaceRepeatsScan(benchmark::State& state) { AddMesh<ScannedPart>(state, true); }
void BM_AddFaceRepeatsHashed(benchmark::State& state) { AddMesh<Parts>(state, true); }

// A part of the mesh's faces; then one edge per triangle side with both
// links to be looked up.
template <bool kScan> void AddEdges(benchmark::State& state)
{
    const std::vector<Triangle> mesh = GridMesh(int(state.range(0)), false);
    Parts part;
    for (const Triangle& t : mesh)
        part.AddFace(Polygon(t), 1);
    for (auto _ : state) {
        state.PauseTiming();
        Parts withEdges(part);
        FindFacesOfSideStart() = 0;
        state.ResumeTiming();
        if constexpr (kScan) {
            // AddEdge's steps with the plain face scan.
            for (const Triangle& t : mesh)
                for (int j = 0; j < 3; ++j) {
                    Edge1 e;
                    e.m_vertex1 = withEdges.AddVertex(t[j], 1);
                    e.m_vertex2 = withEdges.AddVertex(t[(j + 1) % 3], 1);
                    withEdges.m_faces.FindFacesOfSideByScan(e.m_vertex1, e.m_vertex2, e.m_face1, e.m_face2);
                    withEdges.m_edges.Add(e);
                }
        } else {
            for (const Triangle& t : mesh)
                for (int j = 0; j < 3; ++j)
                    withEdges.AddEdge(t[j], t[(j + 1) % 3], '-', -1, -1, 0);
        }
        benchmark::DoNotOptimize(withEdges.m_edges.GetData());
    }
}

void BM_AddEdgeScan(benchmark::State& state) { AddEdges<true>(state); }
void BM_AddEdgeHashed(benchmark::State& state) { AddEdges<false>(state); }

} // namespace

BENCHMARK(BM_AddFaceScan)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFaceHashed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFaceRepeatsScan)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFaceRepeatsHashed)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchScan)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchHashed)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEdgeScan)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEdgeHashed)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Parts::AddFace, grid of 100k triangles (scan against hashed)", "BM_AddFaceScan/100000",
                        "BM_AddFaceHashed/100000");
    reporter.PrintRatio("Parts::AddFace, 100k triangles, half of them repeats (scan against hashed)",
                        "BM_AddFaceRepeatsScan/100000", "BM_AddFaceRepeatsHashed/100000");
    reporter.PrintRatio("Vertex search alone, the corners of 100k triangles (scan against hashed)",
                        "BM_SearchScan/100000", "BM_SearchHashed/100000");
    reporter.PrintRatio("Parts::AddEdge with looked-up links, 20k triangles (scan against hashed)",
                        "BM_AddEdgeScan/20000", "BM_AddEdgeHashed/20000");
    const double t100k = reporter.Time("BM_AddFaceHashed/100000"), t1m = reporter.Time("BM_AddFaceHashed/1000000");
    if (t100k > 0 && t1m > 0)
        std::printf("Parts::AddFace hashed: 1M triangles take %.1f times as long as 100k\n", t1m / t100k);
    const double e20k = reporter.Time("BM_AddEdgeHashed/20000"), e100k = reporter.Time("BM_AddEdgeHashed/100000");
    if (e20k > 0 && e100k > 0)
        std::printf("Parts::AddEdge hashed: 100k triangles take %.1f times as long as 20k\n", e100k / e20k);
    benchmark::Shutdown();
    return 0;
}
