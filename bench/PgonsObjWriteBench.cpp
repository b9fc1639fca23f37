// The drawing-side OBJ writer on a model of 1M triangles in 20 sets: the
// streaming writer against the line-list form (every line of both files
// held, then saved whole) and against assimp's OBJ exporter on the same
// geometry, in one run. Prints the time ratios, the streaming writer's MB/s
// and each one's peak heap above the model against the file size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/OBJWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "tests/meshio/PgonsObjLinesReference.h"

namespace {

// Measures three ways of writing one mesh as OBJ and sets them side by side. main builds the
// models and fills g_top before the runs, because the timed functions take their input and their
// paths from these. Each timed function writes its own file under g_top and leaves its peak heap
// in g_peakMb. After the runs main joins those peaks with the reporter's times and the file sizes,
// and it deletes the folder last because the sizes are read from the files themselves.
constexpr int kSets = 20;
constexpr int kSide = 159; // quads per side: 2 * 158 * 158 triangles, about 50k a set

// A later repetition overwrites the entry, so the printed peak is that of the last run, not a mean
// or maximum over the three.
std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

const GonsA& GonsModel()
{
    static const GonsA model = MeshWriteModel(kSets, kSide);
    return model;
}

const d3D_PgonsA& Model()
{
    // Built on the first call and shared from then on. main makes that call while it counts
    // triangles, so the conversion falls outside the timed loops and the PeakScope blocks.
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(GonsModel());
    return model;
}

void BM_PgonsOBJ_Stream(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The writer is handed its argument by move and the shared model is const, so each run
        // needs a copy to give away. It is made while the clock is stopped and before PeakScope
        // opens, so that making it does not count against the writer.
        d3D_PgonsA copy = Model();
        state.ResumeTiming();
        PeakScope peak;
        if (!PgonsA_ToOBJ(std::move(copy), PathOf(L"stream.obj")))
            state.SkipWithError("not written");
        g_peakMb["stream"] = peak.Mb();
    }
}

void BM_PgonsOBJ_LineLists(benchmark::State& state)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!pgonsref::Save(Model(), PathOf(L"lines.obj"), L"lines.mtl"))
            state.SkipWithError("not written");
        g_peakMb["lines"] = peak.Mb();
    }
}

void BM_PgonsOBJ_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, GonsModel(), "obj", ToSysPath(PathOf(L"assimp.obj")));
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

BENCHMARK(BM_PgonsOBJ_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PgonsOBJ_LineLists)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PgonsOBJ_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Goes in front of the caller's own arguments, so the same flag given on the command line is
    // parsed later and wins. args holds a bare pointer into interleave, so that string has to
    // outlive the Initialize call.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/pgonsobjwrite");
    CreateFolders(g_top);
    int triangles = 0;
    for (int s = 0; s < Model().GetCount(); ++s)
        triangles += Model().ElementAt(s).GetCount();
    std::printf("model: %d sets, %d triangles\n", Model().GetCount(), triangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double stream = reporter.Time("BM_PgonsOBJ_Stream"), lines = reporter.Time("BM_PgonsOBJ_LineLists"),
                 assimp = reporter.Time("BM_PgonsOBJ_Assimp");
    const double file = FileMb(L"stream.obj");
    // Times are in milliseconds: a 60 MB file streamed in 500 ms gives 60 / 0.5 = 120 MB/s. A time
    // ratio above 1 means the streaming writer was the faster one.
    if (stream > 0 && lines > 0 && assimp > 0)
        std::printf("drawing-side OBJ write: line lists / stream time = %.2f, assimp / stream time = %.2f; file %.0f MB "
                    "(assimp's %.0f MB), stream %.0f MB/s; peak heap above the model / file size: stream %.3f, line "
                    "lists %.2f, assimp %.2f\n",
                    lines / stream, assimp / stream, file, FileMb(L"assimp.obj"), file / (stream / 1000.0),
                    g_peakMb["stream"] / file, g_peakMb["lines"] / file, g_peakMb["assimp"] / file);
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
