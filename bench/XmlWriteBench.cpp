// The X3D and dqv writers on a model of 1M triangles in 20 sets: the
// streaming writers against their tree form (the whole element tree built,
// then written by Xml_Out::ExportI) and X3D against assimp's X3D exporter,
// in one run; the streaming writers again on 100k triangles for linearity.
// Prints the time ratios and each one's peak heap above the model.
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
#include "meshio/DQVWrite.h"
#include "meshio/X3DWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"

namespace {

constexpr int kSets = 20;
// 159 points along a side make 158 cells of two triangles each: 49,928 a set and 998,560 in 20
// sets.
constexpr int kSideLarge = 159; // 2 * 158 * 158 triangles a set, about 1M in all
constexpr int kSideSmall = 51;  // 2 * 50 * 50 a set, 100k in all

// Filled by the benchmarks and printed by main. Each repetition overwrites its key, so the figure
// shown is from the last one.
std::map<std::string, double> g_peakMb;
// Set in main before any benchmark runs, since PathOf builds every output path from it.
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// The writers' benchmark model with every other set textured.
GonsA MakeModel(int side)
{
    GonsA model = MeshWriteModel(kSets, side);
    for (size_t s = 0; s < model.size(); ++s)
        model[s].SetTexture(s % 2 ? L"\\maps\\t.png" : L"");
    return model;
}

// The first call builds both models, whichever side is asked for. main makes that call while
// printing the triangle counts, so neither the timings nor the peaks include building them. A side
// other than kSideLarge gets the small model.
const GonsA& Model(int side)
{
    static const GonsA large = MakeModel(kSideLarge), small = MakeModel(kSideSmall);
    return side == kSideLarge ? large : small;
}

using WriteFn = void (*)(Xml_Sink&, const GonsA&, const std::wstring&, const ExportStamps&);
using SaveFn = bool (*)(const GonsA&, const std::wstring&, const ExportStamps&);

// Times one complete save through the given writer and records its peak under key. The model is
// returned by reference, so no copy of it adds to the peak.
void Stream(benchmark::State& state, SaveFn save, const char* key, const wchar_t* file, int side)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!save(Model(side), PathOf(file), CurrentExportStamps()))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

// Runs the writer into a sink that keeps the elements, then exports the finished tree. Both steps
// are timed together, and the peak is read while the tree still exists.
void Tree(benchmark::State& state, WriteFn write, const char* key, const wchar_t* file)
{
    for (auto _ : state) {
        PeakScope peak;
        Xml_TreeSink tree;
        write(tree, Model(kSideLarge), PathOf(file), CurrentExportStamps());
        if (!Xml_Out::ExportI(tree.Result(), PathOf(file)))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

void BM_X3D_Stream(benchmark::State& state) { Stream(state, GonsA_ToX3D, "x3d", L"stream.x3d", kSideLarge); }
void BM_X3D_Stream100k(benchmark::State& state) { Stream(state, GonsA_ToX3D, "x3d100k", L"small.x3d", kSideSmall); }
void BM_X3D_Tree(benchmark::State& state) { Tree(state, GonsA_WriteX3D, "x3dtree", L"tree.x3d"); }
void BM_DQV_Stream(benchmark::State& state) { Stream(state, GonsA_ToDQV, "dqv", L"stream.dqv", kSideLarge); }
void BM_DQV_Stream100k(benchmark::State& state) { Stream(state, GonsA_ToDQV, "dqv100k", L"small.dqv", kSideSmall); }
void BM_DQV_Tree(benchmark::State& state) { Tree(state, GonsA_WriteDQV, "dqvtree", L"tree.dqv"); }

void BM_X3D_Assimp(benchmark::State& state)
{
    // The helper does the export and returns the peak for that iteration. It takes a system path,
    // hence the ToSysPath conversion.
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(kSideLarge), "x3d", ToSysPath(PathOf(L"assimp.x3d")));
}

// Reads the size from disk, so it must be called before main deletes the folder.
double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

// One save per repetition, three repetitions. Separate repetitions are what lets the interleaving
// option set in main mix the benchmarks' runs.
BENCHMARK(BM_X3D_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Stream100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Stream100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    // args keeps only a pointer to this text, so the string has to outlive the call to Initialize.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed straight after the program name and ahead of the user's own options, so an
    // interleaving option given on the command line is parsed later and wins.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/xmlwrite");
    CreateFolders(g_top);
    for (int side : {kSideSmall, kSideLarge}) {
        size_t triangles = 0;
        for (const Gons1& set : Model(side))
            triangles += set.Faces().size();
        std::printf("model: %zu sets, %zu triangles\n", Model(side).size(), triangles);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.Time(name); };
    // The closing slash keeps BM_X3D_Stream from also fitting BM_X3D_Stream100k, since a run's
    // name carries its settings after a slash. The DQV name needs it for the same reason.
    const double x3d = time("BM_X3D_Stream/"), dqv = time("BM_DQV_Stream/");
    // Both stream times are divisors below, so nothing is printed unless both were measured, for
    // example when a filter left one out.
    if (x3d > 0 && dqv > 0) {
        // The large model has 9.99 times the triangles of the small one (998,560 against 100,000),
        // so a 1M / 100k ratio near 10 means the time grows linearly.
        std::printf("X3D: tree / stream time = %.2f, assimp / stream time = %.2f, 1M / 100k time = %.2f; file %.0f MB "
                    "(assimp's %.0f MB); peak heap above the model: stream %.1f MB (100k: %.1f MB), tree %.0f MB, "
                    "assimp %.0f MB\n",
                    time("BM_X3D_Tree") / x3d, time("BM_X3D_Assimp") / x3d, x3d / time("BM_X3D_Stream100k"),
                    FileMb(L"stream.x3d"), FileMb(L"assimp.x3d"), g_peakMb["x3d"], g_peakMb["x3d100k"],
                    g_peakMb["x3dtree"], g_peakMb["assimp"]);
        std::printf("DQV: tree / stream time = %.2f, 1M / 100k time = %.2f; file %.0f MB; peak heap above the model: "
                    "stream %.1f MB (100k: %.1f MB), tree %.0f MB\n",
                    time("BM_DQV_Tree") / dqv, dqv / time("BM_DQV_Stream100k"), FileMb(L"stream.dqv"),
                    g_peakMb["dqv"], g_peakMb["dqv100k"], g_peakMb["dqvtree"]);
    }
    // g_top lies under root, so it is deleted before the private folders are removed, and only
    // after FileMb has read the sizes.
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
