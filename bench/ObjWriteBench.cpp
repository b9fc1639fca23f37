// The OBJ writer on a model of 1M triangles in 20 sets: the streaming
// writer against the line-list form (every line of both files held, then
// saved whole) and against assimp's OBJ exporter, in one run. Prints the
// time ratios and each one's peak heap above the model it is handed.
#include <benchmark/benchmark.h>

#include <assimp/cexport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "meshio/OBJWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "tests/meshio/ObjLinesReference.h"

namespace {

constexpr int kSets = 20;
constexpr int kSide = 159; // quads per side: 2 * 158 * 158 triangles, about 50k a set

std::map<std::string, double> g_peakMb;
// Set by main before the benchmarks run, since PathOf reads it at every call.
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// Built on the first call and then shared by all three writers. main makes that first call when it
// counts triangles, so building the model falls in no measured time.
const GonsA& Model()
{
    static const GonsA model = MeshWriteModel(kSets, kSide);
    return model;
}

void BM_OBJ_Stream(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The writer takes its model by move, so each iteration needs a fresh copy. It is made
        // with the clock stopped and before PeakScope starts, which keeps its cost out of both the
        // time and the peak.
        GonsA copy = Model();
        state.ResumeTiming();
        PeakScope peak;
        if (!GonsA_ToOBJ(std::move(copy), PathOf(L"stream.obj")))
            state.SkipWithError("not written");
        // Each repetition overwrites the entry, so the figure printed at the end is that of the
        // last one.
        g_peakMb["stream"] = peak.Mb();
    }
}

void BM_OBJ_LineLists(benchmark::State& state)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!objref::Save(Model(), PathOf(L"lines.obj"), L"lines.mtl"))
            state.SkipWithError("not written");
        g_peakMb["lines"] = peak.Mb();
    }
}

void BM_OBJ_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(), "obj", ToSysPath(PathOf(L"assimp.obj")));
}

// Reads the size from disk, so it has to be called while the output folder still exists. The unit
// is 1,048,576 bytes: a file of 52,428,800 bytes gives 50.
double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

BENCHMARK(BM_OBJ_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OBJ_LineLists)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OBJ_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    // args keeps a pointer into this string's buffer, so the string has to stay alive and
    // unchanged while the arguments are parsed. The flag goes in right after the program name,
    // ahead of the user's own arguments, and count is one more than argc. It mixes the repetitions
    // of the three writers, so a slow spell of the machine is less likely to fall on one of them
    // alone.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/objwrite");
    CreateFolders(g_top);
    size_t triangles = 0;
    for (const Gons1& set : Model())
        triangles += set.Faces().size();
    std::printf("model: %zu sets, %zu triangles\n", Model().size(), triangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double stream = reporter.Time("BM_OBJ_Stream"), lines = reporter.Time("BM_OBJ_LineLists"),
                 assimp = reporter.Time("BM_OBJ_Assimp");
    // stream is the divisor of both ratios, and the line also needs the files and peaks of the
    // other runs, so nothing is printed unless all three times are above zero.
    if (stream > 0 && lines > 0 && assimp > 0)
        std::printf("OBJ write: line lists / stream time = %.2f, assimp / stream time = %.2f; file %.0f MB (assimp's "
                    "%.0f MB); peak heap above the model: stream %.1f MB, line lists %.0f MB, assimp %.0f MB\n",
                    lines / stream, assimp / stream, FileMb(L"stream.obj"), FileMb(L"assimp.obj"), g_peakMb["stream"],
                    g_peakMb["lines"], g_peakMb["assimp"]);
    // Comes after the printing, because FileMb looks at the written files there.
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
