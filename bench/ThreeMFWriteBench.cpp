// The 3MF writer on a model of 1M triangles in 20 sets: the package with
// its model part streamed against the same package whose model part is
// built as a whole element tree first, and in the same run assimp's 3MF
// exporter and lib3mf's writer; the model part alone, streamed and as a
// tree. Prints the time ratios and each one's peak heap above the model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "bench/lib3mf/Lib3mfWrite.h"
#include "meshio/GonsOps.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "xmlformats/ThreeMFPackage.h"
#include "xmlformats/ThreeMFWrite.h"

namespace {

constexpr int kSets = 20;
// A set has 2 * 158 * 158 = 49,928 triangles, so the 20 sets hold 998,560.
constexpr int kSide = 159; // 2 * 158 * 158 triangles a set, about 1M in all

// Peak heap in MB under the short key each benchmark stores it with. Every iteration overwrites
// its entry, so main prints the figure of the last repetition, and 0 for a key that no benchmark
// has filled.
std::map<std::string, double> g_peakMb;
// Set in main before the benchmarks run. PathOf builds each output path from it, and main deletes
// the whole folder at the end.
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// Built on the first call and kept for the whole process. main makes that first call when it
// counts the triangles, so neither the time nor the heap of building the model falls into a
// measurement.
const GonsA& Model()
{
    static const GonsA model = [] {
        GonsA m = MeshWriteModel(kSets, kSide);
        // Sets with an odd index get a texture path and those with an even index an empty one, so
        // 10 of the 20 sets are textured.
        for (size_t s = 0; s < m.size(); ++s)
            m[s].SetTexture(s % 2 ? L"\\maps\\t.png" : L"");
        return m;
    }();
    return model;
}

// The package with its model part written from the whole tree: the same
// steps as GonsA_To3MF but the part built in memory first.
bool TreePackage(const GonsA& source, const std::wstring& output)
{
    const GonsA model = GonsA_UniqueName(source);
    // The package has to be started before the part is written, because it supplies modelPart, the
    // path the tree is exported to below.
    const tMF_Package package = tMF_StartPackage(PathOf(L"treework"));
    const tMF_TextureList textures(model);
    // The sink lives until the function returns, so the whole tree still occupies the heap while
    // the thumbnail is made and the package finished, and it counts towards the measured peak.
    Xml_TreeSink tree;
    GonsA_WriteModel(tree, model, output, textures);
    if (!Xml_Out::ExportI(tree.Result(), package.modelPart))
        return false;
    const std::wstring thumbnail = tMF_WriteThumbnail(package, d3D_PgonsA::d3D_PgonsA_Gons(model));
    return tMF_FinishPackage(package, thumbnail, {}, output);
}

// Runs one writer per iteration and keeps its peak under key. The scope opens inside the loop,
// after main has built the model, so the peak covers what the writer allocates and not the model
// itself.
void Measure(benchmark::State& state, const char* key, bool (*write)(const GonsA&, const std::wstring&),
             const wchar_t* file)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!write(Model(), PathOf(file)))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

// These wrappers give the writers the one signature that Measure accepts as a function pointer.
bool StreamPackage(const GonsA& model, const std::wstring& output) { return GonsA_To3MF(model, output); }
bool StreamPart(const GonsA& model, const std::wstring& path) { return GonsA_To_model(model, path); }
bool TreePart(const GonsA& model, const std::wstring& path)
{
    Xml_TreeSink tree;
    // The temporary texture list lives to the end of this full expression, which is as long as the
    // writing lasts.
    GonsA_WriteModel(tree, model, path, tMF_TextureList(model));
    return Xml_Out::ExportI(tree.Result(), path);
}

void BM_3MF_Package(benchmark::State& state) { Measure(state, "package", StreamPackage, L"stream.3mf"); }
void BM_3MF_PackageTree(benchmark::State& state) { Measure(state, "packagetree", TreePackage, L"tree.3mf"); }
void BM_3MF_Part(benchmark::State& state) { Measure(state, "part", StreamPart, L"stream.model"); }
void BM_3MF_PartTree(benchmark::State& state) { Measure(state, "parttree", TreePart, L"tree.model"); }

// No PeakScope is opened here: the helper gets the benchmark state and returns the figure that is
// stored as the peak.
void BM_3MF_Assimp(benchmark::State& state)
{
    for (auto _ : state)
        g_peakMb["assimp"] = AssimpExportIteration(state, Model(), "3mf", ToSysPath(PathOf(L"assimp.3mf")));
}

void BM_3MF_Lib3mf(benchmark::State& state)
{
    for (auto _ : state) {
        // Converting the model into lib3mf's input is kept out of the time. The peak scope also
        // opens only after it, so the converted meshes do not count as heap of the writer.
        state.PauseTiming();
        std::vector<Lib3mfMesh> meshes;
        for (const Gons1& set : Model()) {
            Lib3mfMesh m;
            // Coordinates are narrowed to float and appended as x, y, z, one point after the
            // other.
            for (const auto& p : set.Points())
                m.points.insert(m.points.end(), {float(p.x), float(p.y), float(p.z)});
            for (const GonsFaceCRef face : set.Faces())
                for (size_t c = 0; c < 3; ++c)
                    m.triangles.push_back(uint32_t(face[c].x));
            meshes.push_back(std::move(m));
        }
        state.ResumeTiming();
        PeakScope peak;
        void* model = Lib3mfBuild(meshes);
        // A failed build skips the write, since the second operand is evaluated only for a
        // non-null model.
        if (!model || !Lib3mfWrite(model, ToSysPath(PathOf(L"lib3mf.3mf"))))
            state.SkipWithError("not written");
        // Freeing the model belongs to the measured time, and the peak is read only afterwards.
        Lib3mfFree(model);
        g_peakMb["lib3mf"] = peak.Mb();
    }
}

// Units of 1024 * 1024 bytes: a file of 5,242,880 bytes gives 5.0.
double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

// One iteration per repetition makes each repetition a single write. The three repetitions give
// the random interleaving set in main something to mix between the writers.
BENCHMARK(BM_3MF_Package)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3MF_PackageTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3MF_Part)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3MF_PartTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3MF_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_3MF_Lib3mf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Inserted right after the program name, so the user's own arguments follow it. args holds a
    // pointer into interleave, which therefore has to outlive the call to Initialize.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/threemfwrite");
    CreateFolders(g_top);
    size_t triangles = 0;
    for (const Gons1& set : Model())
        triangles += set.Faces().size();
    std::printf("model: %zu sets, %zu triangles\n", Model().size(), triangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.Time(name); };
    // Run names continue with a slash and the iteration count, so the slash here tells
    // BM_3MF_Package from BM_3MF_PackageTree, which begins with the same letters.
    const double package = time("BM_3MF_Package/"), part = time("BM_3MF_Part/");
    // Both times are divisors below. If a filter leaves out either streamed benchmark, neither
    // summary is printed.
    if (package > 0 && part > 0) {
        std::printf("package: tree / stream time = %.2f, assimp / stream time = %.2f, lib3mf / stream time = %.2f; "
                    "file %.1f MB (assimp's %.1f MB, lib3mf's %.1f MB); peak heap above the model: stream %.1f MB, "
                    "tree %.0f MB, assimp %.0f MB, lib3mf %.0f MB\n",
                    time("BM_3MF_PackageTree") / package, time("BM_3MF_Assimp") / package,
                    time("BM_3MF_Lib3mf") / package, FileMb(L"stream.3mf"), FileMb(L"assimp.3mf"),
                    FileMb(L"lib3mf.3mf"), g_peakMb["package"], g_peakMb["packagetree"], g_peakMb["assimp"],
                    g_peakMb["lib3mf"]);
        std::printf("model part: tree / stream time = %.2f; file %.0f MB; peak heap above the model: stream %.1f MB, "
                    "tree %.0f MB\n",
                    time("BM_3MF_PartTree") / part, FileMb(L"stream.model"), g_peakMb["part"], g_peakMb["parttree"]);
    }
    // Has to come after the summaries, because FileMb reads the sizes of the written files from
    // this folder.
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
