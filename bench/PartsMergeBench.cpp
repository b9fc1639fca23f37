// Parts::operator+= of two triangle grids that share a seam (each with one
// edge per side), against the same append done by the straightforward
// scans in the same run: both at 20k triangles a part, then the new way
// alone at 500k triangles a part and its growth from 20k.
// Prints the time ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/RatioReporter.h"
#include "parts/Parts.h"
#include "tests/parts/PlainAppend.h"

namespace {

constexpr int kRows = 250;

// Columns first .. first + columns of a grid of kRows rows, two triangles a
// square, and an edge on every side; a height per grid point, so that two
// grids meeting at a column share its positions exactly.
Parts Grid(int first, int columns)
{
    auto at = [](int i, int j) { return P3{double(i), double(j), ((i * 7 + j * 3) % 5) * 0.25}; };
    Parts part;
    for (int x = first; x < first + columns; ++x)
        for (int y = 0; y < kRows; ++y) {
            P3A t1(3), t2(3);
            t1.Add(at(x, y));
            t1.Add(at(x + 1, y));
            t1.Add(at(x + 1, y + 1));
            t2.Add(at(x, y));
            t2.Add(at(x + 1, y + 1));
            t2.Add(at(x, y + 1));
            part.AddFace(t1, 1);
            part.AddFace(t2, 1);
        }
    for (int x = first; x <= first + columns; ++x)
        for (int y = 0; y <= kRows; ++y) {
            if (x < first + columns)
                part.AddEdge(at(x, y), at(x + 1, y), 'e', -1, -1, 0);
            if (y < kRows)
                part.AddEdge(at(x, y), at(x, y + 1), 'e', -1, -1, 0);
            if (x < first + columns && y < kRows)
                part.AddEdge(at(x, y), at(x + 1, y + 1), 'e', -1, -1, 0);
        }
    return part;
}

struct Pair {
    Parts a, b;
};

// The two grids of n triangles each, made once per size.
const Pair& Grids(int triangles)
{
    static std::map<int, Pair> made;
    auto it = made.find(triangles);
    if (it == made.end()) {
        const int columns = triangles / (2 * kRows);
        it = made.emplace(triangles, Pair{Grid(0, columns), Grid(columns, columns)}).first;
    }
    return it->second;
}

template <bool kPlain> void Merge(benchmark::State& state)
{
    const Pair& grids = Grids(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Parts a(grids.a);
        a.AddVertex(P3{}, 1); // the copy's search index is built before the timing, as in a used part
        CurrentP3ASearchState() = P3ASearchState{};
        FindFacesOfSideStart() = 0;
        state.ResumeTiming();
        if constexpr (kPlain)
            PlainAppender(a).Append(grids.b);
        else
            a += grids.b;
        benchmark::DoNotOptimize(a.m_faces.GetData());
    }
}

void BM_MergePlain(benchmark::State& state) { Merge<true>(state); }
void BM_MergeHashed(benchmark::State& state) { Merge<false>(state); }

} // namespace

BENCHMARK(BM_MergePlain)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeHashed)->Arg(20000)->Arg(500000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Parts::operator+=, two grids of 20k triangles sharing a seam (scan against hashed)",
                        "BM_MergePlain/20000", "BM_MergeHashed/20000");
    const double t20k = reporter.Time("BM_MergeHashed/20000"), t500k = reporter.Time("BM_MergeHashed/500000");
    if (t20k > 0 && t500k > 0)
        std::printf("Parts::operator+= hashed: 500k triangles a part take %.1f times as long as 20k (25 times the size)\n",
                    t500k / t20k);
    benchmark::Shutdown();
    return 0;
}
