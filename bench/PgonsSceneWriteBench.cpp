// The drawing-side X3D, VRML, dqv and ew7 writers on a model of 1M
// triangles in 20 sets: each streaming writer against its tree form (the
// whole element tree built, then written by Xml_Out::ExportI) or, for VRML,
// its line-list form (every line held, then saved whole), and assimp's X3D
// exporter on the same geometry, in one run. Prints the time ratios, each
// streaming writer's MB/s and the peak heap above the model against the
// file size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "cad/EW7Write.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/DQVWrite.h"
#include "meshio/WRLWrite.h"
#include "meshio/X3DWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TextFiles.h"

namespace {

// Compares, for each row of kFormats, a streaming save with a save that first holds the whole
// content in memory. main registers two benchmarks a row at run time, and both go through Run,
// which picks the function and records the peak heap. One string such as x3d_stream ties the parts
// together: it is the key in g_peakMb, the file name before the extension and, after BM_, the
// benchmark name. A change to it in one place has to be made in Run, in the registration and in
// the report loop.
constexpr int kSets = 20;
constexpr int kSide = 159; // 2 * 158 * 158 triangles a set, about 50k

std::map<std::string, double> g_peakMb;
std::wstring g_top;

// Widens char by char, which is right for ASCII names such as those built here but would garble
// UTF-8 text.
std::wstring PathOf(const std::string& name) { return g_top + L"\\" + std::wstring(name.begin(), name.end()); }

const GonsA& GonsModel()
{
    static const GonsA model = MeshWriteModel(kSets, kSide);
    return model;
}

const d3D_PgonsA& Model()
{
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(GonsModel());
    return model;
}

using PgonsSave = bool (*)(const d3D_PgonsA&, const std::wstring&, const ExportStamps&);

// One row of the comparison. ext serves as file extension and as part of the benchmark name. Both
// functions share one signature, so Run can choose between them with a plain conditional.
struct Format {
    const char* ext;
    PgonsSave stream;
    // The whole form: true when written.
    PgonsSave whole;
};

// The writer is a template argument and not a parameter, so that each instance has exactly the
// PgonsSave signature and fits in the table.
template <void (*Write)(Xml_Sink&, const d3D_PgonsA&, const std::wstring&, const ExportStamps&)>
bool TreeForm(const d3D_PgonsA& model, const std::wstring& path, const ExportStamps& stamps)
{
    // Write sees only an Xml_Sink, so the same call that could feed another sink builds a tree
    // here. The tree lives until ExportI returns, so the measured peak includes all of it.
    Xml_TreeSink tree;
    Write(tree, model, path, stamps);
    return Xml_Out::ExportI(tree.Result(), path);
}

bool WrlLineList(const d3D_PgonsA& model, const std::wstring& path, const ExportStamps& stamps)
{
    std::vector<std::wstring> lines;
    // The callback receives a view, and emplace_back makes an owned string from it, so the list
    // stays valid after the writer moves on to its next line.
    PgonsA_WriteWRL([&](std::wstring_view line) { lines.emplace_back(line); }, model, path, stamps);
    return SaveLinesUTF8(path, lines, false);
}

// main loops over this table both to register and to report, so a new row brings its two
// benchmarks and its result line with it.
const Format kFormats[] = {
    {"x3d", PgonsA_ToX3D, TreeForm<PgonsA_WriteX3D>},
    {"wrl", PgonsA_ToWRL, WrlLineList},
    {"dqv", PgonsA_ToDQV, TreeForm<PgonsA_WriteDQV>},
    {"ew7", PgonsA_ToEW7, TreeForm<PgonsA_WriteEW7>},
};

void Run(benchmark::State& state, const Format& f, bool stream)
{
    const std::string key = std::string(f.ext) + (stream ? "_stream" : "_whole");
    for (auto _ : state) {
        PeakScope peak;
        // The path repeats the extension, as in x3d_stream.x3d, and the two forms write separate
        // files, so neither overwrites the other when the runs are interleaved.
        if (!(stream ? f.stream : f.whole)(Model(), PathOf(key + "." + f.ext), CurrentExportStamps()))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

void BM_AssimpX3D(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, GonsModel(), "x3d", ToSysPath(PathOf("assimp.x3d")));
}

double FileMb(const std::string& name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // The lambda may hold f by reference because kFormats has static storage. stream is a loop
    // variable that is gone by the time the benchmark runs, so it is captured by value.
    for (const Format& f : kFormats)
        for (const bool stream : {true, false})
            benchmark::RegisterBenchmark((std::string("BM_") + f.ext + (stream ? "_stream" : "_whole")).c_str(),
                                         [&f, stream](benchmark::State& s) { Run(s, f, stream); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    benchmark::RegisterBenchmark("BM_AssimpX3D", BM_AssimpX3D)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/pgonsscenewrite");
    CreateFolders(g_top);
    int triangles = 0;
    // The first Model() call here builds both static models, ahead of the timed runs.
    for (int s = 0; s < Model().GetCount(); ++s)
        triangles += Model().ElementAt(s).GetCount();
    std::printf("model: %d sets, %d triangles\n", Model().GetCount(), triangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Format& f : kFormats) {
        const std::string stream = std::string(f.ext) + "_stream", whole = std::string(f.ext) + "_whole";
        const double ts = reporter.Time("BM_" + stream), tw = reporter.Time("BM_" + whole);
        // The streamed file's size is the divisor for both peaks. With a 100 MB file, a whole-form
        // peak of 450 MB prints as 4.50.
        const double file = FileMb(stream + "." + f.ext);
        if (ts > 0 && tw > 0)
            std::printf("drawing-side %s: whole form / stream time = %.2f; file %.0f MB, stream %.0f MB/s; peak heap "
                        "above the model / file size: stream %.3f, whole form %.2f\n",
                        f.ext, tw / ts, file, file / (ts / 1000.0), g_peakMb[stream] / file, g_peakMb[whole] / file);
    }
    const double x3d = reporter.Time("BM_x3d_stream"), assimp = reporter.Time("BM_AssimpX3D");
    if (x3d > 0 && assimp > 0)
        std::printf("assimp X3D / stream X3D time = %.2f; assimp's file %.0f MB, its peak heap / its file %.2f\n",
                    assimp / x3d, FileMb("assimp.x3d"), g_peakMb["assimp"] / FileMb("assimp.x3d"));
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
