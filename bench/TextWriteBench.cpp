// The VRML, AC3D, Metasequoia and PLY writers on a model of 1M triangles in
// 20 sets and on one of 100k: the streaming writers against their line-list
// forms (every line held, then saved whole), and the PLY writer against
// assimp's PLY exporter, in one run. Prints per writer the time ratio of
// the line lists to the stream, the growth of the stream's time from 100k
// to 1M triangles, and each one's peak heap above the model it is handed.
#include <benchmark/benchmark.h>

#include <assimp/cexport.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "meshio/TextWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "tests/meshio/TextLinesReference.h"

namespace {

constexpr int kSets = 20;
constexpr int kSideLarge = 159; // 2 * 158 * 158 triangles a set: about 1M in all
constexpr int kSideSmall = 51;  // 2 * 50 * 50 a set: 100k in all
const char* const kExts[] = {"wrl", "ac", "mqo", "ply"};

std::map<std::string, double> g_peakMb;
std::wstring g_top;

const GonsA& Model(bool large)
{
    static const GonsA small = MeshWriteModel(kSets, kSideSmall), big = MeshWriteModel(kSets, kSideLarge);
    return large ? big : small;
}

std::wstring PathOf(const std::string& name) { return g_top + L"\\" + FromSysPath(name); }

bool Stream(GonsA model, const std::wstring& path)
{
    const std::wstring ext = GetExtLower(path);
    if (ext == L"ac")
        return GonsA_ToAC3D(std::move(model), path);
    if (ext == L"mqo")
        return GonsA_ToMQO(std::move(model), path);
    if (ext == L"ply")
        return GonsA_ToPLY(model, path);
    return GonsA_ToWRL(std::move(model), path);
}

std::string Key(const char* road, const benchmark::State& state)
{
    return std::string(road) + "/" + kExts[state.range(0)] + "/" + (state.range(1) ? "1M" : "100k");
}

void BM_Stream(benchmark::State& state)
{
    const std::string ext = kExts[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        // The PLY writer reads the model where it is; the others take a copy.
        GonsA copy = ext == "ply" ? GonsA() : Model(state.range(1));
        const GonsA& model = ext == "ply" ? Model(state.range(1)) : copy;
        state.ResumeTiming();
        PeakScope peak;
        const bool written = ext == "ply" ? GonsA_ToPLY(model, PathOf("stream.ply"))
                                          : Stream(std::move(copy), PathOf("stream." + ext));
        if (!written)
            state.SkipWithError("not written");
        g_peakMb[Key("stream", state)] = peak.Mb();
    }
}

void BM_LineLists(benchmark::State& state)
{
    const std::string ext = kExts[state.range(0)];
    for (auto _ : state) {
        PeakScope peak;
        if (!textref::Save(Model(state.range(1)), PathOf("lines." + ext)))
            state.SkipWithError("not written");
        g_peakMb[Key("lines", state)] = peak.Mb();
    }
}

void BM_PlyAssimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp/ply/1M"] = AssimpExportIteration(state, Model(true), "ply", ToSysPath(PathOf("assimp.ply")));
}

double FileMb(const std::string& name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int ext = 0; ext < 4; ++ext)
        for (int large : {0, 1})
            b->Args({ext, large});
}

} // namespace

BENCHMARK(BM_Stream)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LineLists)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlyAssimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/textwrite");
    CreateFolders(g_top);
    for (bool large : {false, true}) {
        size_t triangles = 0;
        for (const Gons1& set : Model(large))
            triangles += set.Faces().size();
        std::printf("model: %zu sets, %zu triangles\n", Model(large).size(), triangles);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int e = 0; e < 4; ++e) {
        const std::string ext = kExts[e], at = "/" + std::to_string(e) + "/";
        const double stream = reporter.Time("BM_Stream" + at + "1"), small = reporter.Time("BM_Stream" + at + "0"),
                     lines = reporter.Time("BM_LineLists" + at + "1");
        if (stream > 0 && small > 0 && lines > 0)
            std::printf("%s write, 1M triangles: line lists / stream time = %.2f; stream 1M / 100k time = %.1f; peak "
                        "heap above the model: stream %.1f MB (100k: %.1f MB), line lists %.0f MB\n",
                        ext.c_str(), lines / stream, stream / small, g_peakMb["stream/" + ext + "/1M"],
                        g_peakMb["stream/" + ext + "/100k"], g_peakMb["lines/" + ext + "/1M"]);
    }
    const double ply = reporter.Time("BM_Stream/3/1"), assimp = reporter.Time("BM_PlyAssimp");
    if (ply > 0 && assimp > 0)
        std::printf("ply write: assimp / stream time = %.2f; assimp's peak heap %.0f MB; file %.0f MB (assimp's "
                    "%.0f MB)\n",
                    assimp / ply, g_peakMb["assimp/ply/1M"], FileMb("stream.ply"), FileMb("assimp.ply"));
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
