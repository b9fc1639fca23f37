// The sets of a 3DS mesh's face material groups as the drawing-side reader
// builds them, on 1,000 groups over one mesh of 60,000 points: each set made
// from the points its faces use (D3ds_TrianglesSet) against the whole lists
// copied into the set and compacted, in one run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "bench/RatioReporter.h"
#include "cad/D3dsIn.h"

namespace {

constexpr int kSide = 245; // 60,025 points
constexpr int kGroups = 1000;

struct Mesh {
    P3A points;
    P2A uvs;
    std::vector<std::vector<std::array<uint16_t, 3>>> groups = std::vector<std::vector<std::array<uint16_t, 3>>>(kGroups);
};

// A grid whose triangles are dealt out to the groups in runs of rows, so
// each group's faces use a strip of the points.
const Mesh& TheMesh()
{
    static const Mesh mesh = [] {
        Mesh m;
        for (int k = 0; k < kSide * kSide; ++k) {
            m.points.Add(P3((k % kSide) * 0.5, (k / kSide) * 0.25, std::sin(k * 0.001)));
            m.uvs.Add(P2(double(k % kSide) / kSide, double(k / kSide) / kSide));
        }
        int t = 0;
        const int triangles = 2 * (kSide - 1) * (kSide - 1);
        for (int j = 0; j + 1 < kSide; ++j)
            for (int i = 0; i + 1 < kSide; ++i, t += 2) {
                const uint16_t a = uint16_t(j * kSide + i);
                auto& group = m.groups[size_t(int64_t(t) * kGroups / triangles)];
                group.push_back({a, uint16_t(a + 1), uint16_t(a + kSide + 1)});
                group.push_back({a, uint16_t(a + kSide + 1), uint16_t(a + kSide)});
            }
        return m;
    }();
    return mesh;
}

d3D_Polygons CopiedAndCompacted(const Mesh& m, const std::vector<std::array<uint16_t, 3>>& triangles)
{
    d3D_Polygons set;
    set.SetVertices(m.points);
    set.SetTexCoords(m.uvs);
    for (const auto& t : triangles) {
        Pi3A face;
        for (uint16_t a : t)
            face.Add(Pi3(a, -1, a));
        set.AddFace(face);
    }
    set.Compact();
    return set;
}

void BM_Groups_CopyCompact(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    for (auto _ : state)
        for (const auto& group : m.groups)
            benchmark::DoNotOptimize(CopiedAndCompacted(m, group).GetVertexCount());
}

void BM_Groups_Used(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    for (auto _ : state)
        for (const auto& group : m.groups)
            benchmark::DoNotOptimize(D3ds_TrianglesSet(m.points, m.uvs, group).GetVertexCount());
}

} // namespace

BENCHMARK(BM_Groups_CopyCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Groups_Used)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TheMesh();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("3DS group sets from the used points", "BM_Groups_CopyCompact", "BM_Groups_Used");
    benchmark::Shutdown();
    return 0;
}
