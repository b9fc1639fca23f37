// PgonsA_To3DS of a 1M-triangle, 20-set drawing-side model (single-object
// mode asked, so per-set mode after the merged count passes 16 bits)
// against assimp's 3DS exporter handed the same model, in one run: time
// and peak heap above the model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "cad/PgonsTo3DS.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"

namespace {

// 1M triangles in 20 sets of 2 * 158 * 158.
const GonsA& Model()
{
    // Each set has 2 * 158 * 158 = 49,928 triangles, so 20 sets hold 998,560.
    static const GonsA model = MeshWriteModel(20, 159);
    return model;
}

const d3D_PgonsA& Pgons()
{
    // Converted from Model() once, so both exporters start from the same geometry.
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(Model());
    return model;
}

std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

void BM_3DS_Ours(benchmark::State& state)
{
    // main does not build the models here, so this call does it ahead of the loop, where neither
    // the clock nor PeakScope is running yet.
    Pgons();
    for (auto _ : state) {
        PeakScope peak;
        // The result is compared with 1 and not tested as a bool, so any other value, nonzero ones
        // included, is reported as a failure.
        if (PgonsA_To3DS(Pgons(), PathOf(L"ours.3ds"), true) != 1)
            state.SkipWithError("not written");
        g_peakMb["ours"] = peak.Mb();
    }
}

void BM_3DS_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(), "3ds", ToSysPath(PathOf(L"assimp.3ds")));
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

BENCHMARK(BM_3DS_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3DS_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    // No interleaving flag is added here, so unless the command line asks for it the repetitions
    // run in order of registration, the program's own before assimp's.
    benchmark::Initialize(&argc, argv);
    const std::string root = UsePrivateFolders();
    // Must be set before the benchmarks run, since PathOf builds the output paths from it.
    g_top = FromSysPath(root + "/tmp/pgons3ds");
    CreateFolders(g_top);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_3DS_Ours"), assimp = reporter.Time("BM_3DS_Assimp");
    // Assimp's time is the numerator: 900 ms against 300 ms prints 3.00.
    if (ours > 0 && assimp > 0)
        std::printf("3DS write of drawing-side sets: assimp / program time = %.2f; file %.1f MB (assimp's %.1f MB); "
                    "peak heap above the model: program %.0f MB, assimp %.0f MB\n",
                    assimp / ours, FileMb(L"ours.3ds"), FileMb(L"assimp.3ds"), g_peakMb["ours"], g_peakMb["assimp"]);
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
