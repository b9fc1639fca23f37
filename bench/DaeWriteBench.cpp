// The COLLADA writers on a model of 1M triangles in 20 sets (every other
// one textured): the polygon-set and the drawing-side writer streamed
// against their tree form (the whole element tree built, then written by
// Xml_Out::ExportI) and against assimp's COLLADA exporter, in one run.
// Prints the time ratios and each one's peak heap above the model; the
// polygon-set writer's own copy of the model is made before its timing
// starts (the save hands it over), the drawing-side writer copies inside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "xmlformats/DAEWriteCS.h"

namespace {

// Builds one large model, writes it as COLLADA in five ways and prints how the times and heap
// peaks compare. Model() and Pgons() hold the two shared forms of the model. Each benchmark writes
// a file of its own below g_top and leaves its heap peak in g_peakMb, and main reads both once the
// run is over. So main must set g_top before the benchmarks run, and may delete the folder only
// after the file sizes are printed.
constexpr int kSets = 20;
// 2 * 158 * 158 is 49,928 triangles a set, so 20 sets make 998,560.
constexpr int kSide = 159; // 2 * 158 * 158 triangles a set, about 1M in all

std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

const GonsA& Model()
{
    static const GonsA model = [] {
        GonsA m = MeshWriteModel(kSets, kSide);
        // Odd sets get the texture and even ones an empty name, so 10 of the 20 sets are textured.
        for (size_t s = 0; s < m.size(); ++s)
            m[s].SetTexture(s % 2 ? L"\\maps\\t.png" : L"");
        return m;
    }();
    return model;
}

const d3D_PgonsA& Pgons()
{
    // Converted once, on the first call. main makes that call before the run, so the conversion is
    // not timed in whichever benchmark comes first.
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(Model());
    return model;
}

void BM_Gons_Stream(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The writer takes the sets by move, so each iteration hands over a fresh copy and the
        // shared model stays whole for the other benchmarks.
        GonsA copy = Model();
        state.ResumeTiming();
        PeakScope peak;
        if (!GonsA_SaveDAEFile(std::move(copy), {}, PathOf(L"stream.dae")))
            state.SkipWithError("not written");
        // A repetition overwrites the figure of the one before it, so the peak printed at the end
        // is that of the last repetition.
        g_peakMb["gons"] = peak.Mb();
    }
}

void BM_Gons_Tree(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        GonsA copy = Model();
        state.ResumeTiming();
        PeakScope peak;
        // The finished tree is a temporary that lives until ExportI returns, so the peak covers
        // the whole tree together with what the writing itself needs.
        if (!Xml_Out::ExportI(GonsA_ToDAE(std::move(copy), {}), PathOf(L"tree.dae")))
            state.SkipWithError("not written");
        g_peakMb["gonstree"] = peak.Mb();
    }
}

void BM_Pgons_Stream(benchmark::State& state)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!PgonsA_ToDAE(Pgons(), PathOf(L"pstream.dae")))
            state.SkipWithError("not written");
        g_peakMb["pgons"] = peak.Mb();
    }
}

void BM_Pgons_Tree(benchmark::State& state)
{
    for (auto _ : state) {
        PeakScope peak;
        // Declared after the scope, so the growth of the tree counts towards the peak. It also
        // stays alive during ExportI.
        Xml_TreeSink tree;
        PgonsA_WriteDAE(tree, Pgons(), PathOf(L"ptree.dae"));
        if (!Xml_Out::ExportI(tree.Result(), PathOf(L"ptree.dae")))
            state.SkipWithError("not written");
        g_peakMb["pgonstree"] = peak.Mb();
    }
}

void BM_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(), "collada", ToSysPath(PathOf(L"assimp.dae")));
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

// One iteration per repetition, as each writes a whole file. The three repetitions are what the
// interleaving set in main can shuffle.
BENCHMARK(BM_Gons_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Gons_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Pgons_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Pgons_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // The flag goes in right behind the program name, so the same flag given by the user is parsed
    // later and wins. The string must outlive the argument list, which only points into it.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/daewrite");
    CreateFolders(g_top);
    size_t triangles = 0;
    // This first use of Model() builds the model, ahead of all timing.
    for (const Gons1& set : Model())
        triangles += set.Faces().size();
    std::printf("model: %zu sets, %zu triangles\n", Model().size(), triangles);
    Pgons();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.Time(name); };
    const double gons = time("BM_Gons_Stream/"), pgons = time("BM_Pgons_Stream/");
    // Both stream times are divisors below, so neither report is printed unless both are above
    // zero, for example when a filter left one of them out.
    if (gons > 0 && pgons > 0) {
        std::printf("GonsA: tree / stream time = %.2f, assimp / stream time = %.2f; file %.0f MB (assimp's %.0f MB); "
                    "peak heap above the model: stream %.1f MB, tree %.0f MB, assimp %.0f MB\n",
                    time("BM_Gons_Tree") / gons, time("BM_Assimp") / gons, FileMb(L"stream.dae"),
                    FileMb(L"assimp.dae"), g_peakMb["gons"], g_peakMb["gonstree"], g_peakMb["assimp"]);
        std::printf("PgonsA: tree / stream time = %.2f, assimp / stream time = %.2f; file %.0f MB; peak heap above "
                    "the model: stream %.1f MB, tree %.0f MB\n",
                    time("BM_Pgons_Tree") / pgons, time("BM_Assimp") / pgons, FileMb(L"pstream.dae"),
                    g_peakMb["pgons"], g_peakMb["pgonstree"]);
    }
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
