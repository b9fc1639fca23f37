// The save by extension of a 1M-triangle, 20-set model: GonsA_Save, which
// moves its one working copy into the writer, against the straightforward
// copying save (a copy, normals on a second copy, each writer its own copy),
// in one run: time and peak heap above the model, per extension.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "import/MeshExport.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "tests/import/CopyingSave.h"

namespace {

// 1M triangles in 20 sets of 2 * 158 * 158.
const GonsA& Model()
{
    static const GonsA model = MeshWriteModel(20, 159);
    return model;
}

const char* const kExtensions[] = {"zae", "3mf", "amf", "3ds"};

std::map<std::string, double> g_peakMb;
std::wstring g_top;

void Save(benchmark::State& state, const std::string& ext, bool copying)
{
    const std::wstring path = g_top + L"\\m." + std::wstring(ext.begin(), ext.end());
    for (auto _ : state) {
        PeakScope peak;
        if (!(copying ? GonsA_SaveCopying(Model(), path) : GonsA_Save(Model(), path)))
            state.SkipWithError("not written");
        g_peakMb[(copying ? "copying/" : "save/") + ext] = peak.Mb();
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/meshsave");
    CreateFolders(g_top);
    Model();
    for (const std::string ext : kExtensions)
        for (const bool copying : {false, true})
            benchmark::RegisterBenchmark(((copying ? "BM_Copying/" : "BM_Save/") + ext).c_str(), Save, ext, copying)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string ext : kExtensions) {
        const double save = reporter.Time("BM_Save/" + ext), copying = reporter.Time("BM_Copying/" + ext);
        const double heapSave = g_peakMb["save/" + ext], heapCopying = g_peakMb["copying/" + ext];
        if (save > 0 && copying > 0 && heapSave > 0)
            std::printf("%s: copying / GonsA_Save time = %.2f, peak heap %.0f MB / %.0f MB = %.2f\n", ext.c_str(),
                        copying / save, heapCopying, heapSave, heapCopying / heapSave);
    }
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
