// The 3DS export and the searches of the mesh preparation, in one run:
// - GonsA_To3DS with Chunk3DS_Write of a 1M-triangle, 20-set model against
//   assimp's 3DS exporter handed the same model: time and peak heap above
//   the model;
// - Face_Triangulate over a 200k-quad grid (Gons1_Triangulate, one hashed
//   search index for the set) against the linear first-equal search, which
//   is run on every 200th face (its time scaled by 200);
// - to_pnt_uv on a 60k-triangle set against the linear pair search.
#include <benchmark/benchmark.h>

#include <assimp/cexport.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/MeshWriteModel.h"
#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "cad/Chunk3DSFile.h"
#include "cad/GonsTo3DS.h"
#include "meshio/Triangulate.h"
#include "platform/SafeReplace.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "tests/common/PlainMeshExport.h"

namespace {

// 1M triangles in 20 sets of 2 * 158 * 158.
const GonsA& Model()
{
    static const GonsA model = MeshWriteModel(20, 159);
    return model;
}

constexpr int kPlainStride = 200;

std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// A grid of side x side points, z waving; quads (four corners each) or two
// triangles per cell, every corner's texture coordinate at its point.
Gons1 Grid(int side, bool quads)
{
    Gons1 set;
    Vector3List points;
    Vector2List uvs;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            points.push_back({i * 0.5, j * 0.25, 0.001 * ((i * 37 + j * 11) % 101)});
            uvs.push_back({i / double(side - 1), j / double(side - 1)});
        }
    GonsFaceList faces;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
            if (quads) {
                faces.push_back({{a, -1, a}, {b, -1, b}, {d, -1, d}, {c, -1, c}});
            } else {
                faces.push_back({{a, -1, a}, {b, -1, b}, {d, -1, d}});
                faces.push_back({{a, -1, a}, {d, -1, d}, {c, -1, c}});
            }
        }
    set.SetPoints(std::move(points));
    set.SetTexCoords(std::move(uvs));
    set.SetFaces(std::move(faces));
    return set;
}

const Gons1& Quads()
{
    static const Gons1 set = Grid(449, true); // 448 x 448 = 200,704 quads
    return set;
}

const Gons1& Triangles60k()
{
    static const Gons1 set = Grid(175, false); // 2 x 174 x 174 = 60,552 triangles
    return set;
}

void BM_3DS_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        PeakScope peak;
        const Chunk_3DS tree = GonsA_To3DS(Model(), PathOf(L"ours.3ds"));
        SafeReplaceFile file;
        if (!file.Open(PathOf(L"ours.3ds")) || !Chunk3DS_Write(&file, tree) || !file.Commit())
            state.SkipWithError("not written");
        g_peakMb["ours"] = peak.Mb();
    }
}

void BM_3DS_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(), "3ds", ToSysPath(PathOf(L"assimp.3ds")));
}

void BM_Triangulate_Hashed(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Gons1_Triangulate(Quads()).GetCountPoly());
}

void BM_Triangulate_LinearSampled(benchmark::State& state)
{
    const Gons1& set = Quads();
    for (auto _ : state) {
        size_t n = 0;
        for (size_t f = 0; f < set.Faces().size(); f += kPlainStride)
            n += plain::Face_Triangulate(set.Points(), GonsFace(set.Faces()[f])).size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_PntUv_Hashed(benchmark::State& state)
{
    for (auto _ : state) {
        Vector3List p;
        Vector2List t;
        benchmark::DoNotOptimize(to_pnt_uv(Triangles60k(), p, t).size());
    }
}

void BM_PntUv_Linear(benchmark::State& state)
{
    for (auto _ : state) {
        Vector3List p;
        Vector2List t;
        benchmark::DoNotOptimize(plain::to_pnt_uv(Triangles60k(), p, t).size());
    }
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

BENCHMARK(BM_3DS_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3DS_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Triangulate_Hashed)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Triangulate_LinearSampled)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PntUv_Hashed)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PntUv_Linear)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/meshexport");
    CreateFolders(g_top);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_3DS_Ours"), assimp = reporter.Time("BM_3DS_Assimp");
    if (ours > 0 && assimp > 0)
        std::printf("3DS write: assimp / program time = %.2f; file %.1f MB (assimp's %.1f MB); peak heap above the "
                    "model: program %.0f MB, assimp %.0f MB\n",
                    assimp / ours, FileMb(L"ours.3ds"), FileMb(L"assimp.3ds"), g_peakMb["ours"], g_peakMb["assimp"]);
    const double hashed = reporter.Time("BM_Triangulate_Hashed"),
                 linear = reporter.Time("BM_Triangulate_LinearSampled") * kPlainStride;
    if (hashed > 0 && linear > 0)
        std::printf("Face_Triangulate, 200k quads: linear search (sampled, scaled) / hashed = %.0f\n", linear / hashed);
    reporter.PrintRatio("to_pnt_uv, 60k triangles", "BM_PntUv_Linear", "BM_PntUv_Hashed");
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
