// The AMF writers on a model of 1M triangles in 20 sets: the streaming
// writers against their tree form (the whole element tree built, then
// written by Xml_Out::ExportI), for polygon sets and drawing-side sets, and
// a 2048 x 2048 BMP texture on 20 small sets (20 tables of its planes)
// streamed against the tree form, in one run. assimp has no AMF exporter.
// Prints the time ratios and each one's peak heap above the model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "image/i_DIB.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "xmlformats/AMFWrite.h"

namespace {

constexpr int kSets = 20;
constexpr int kSide = 159; // 2 * 158 * 158 triangles a set, about 1M in all

// Peaks by measured form; each repetition overwrites its key, so the last one run is printed.
std::map<std::string, double> g_peakMb;
// Set in main before the first PathOf call; Textured saves its picture below it.
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// Built on the first call and kept. main calls it before the benchmarks run, so neither its
// building time nor its memory counts against a writer.
const GonsA& Model()
{
    static const GonsA model = MeshWriteModel(kSets, kSide);
    return model;
}

const d3D_PgonsA& Pgons()
{
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(Model());
    return model;
}

// 20 sets of 8 triangles, all naming one 2048 x 2048 BMP with alpha.
const GonsA& Textured()
{
    static const GonsA model = [] {
        i_DIB picture;
        picture.Create(2048, 2048);
        // The product is cut to 32 bits. The multiplier is odd, so all 4,194,304 pixels differ:
        // pixel 1 gets 2654435761 and pixel 2 gets 5308871522 - 4294967296 = 1013904226.
        for (size_t i = 0; i < picture.Pixels().size(); ++i)
            picture.Pixels()[i] = uint32_t(i * 2654435761u);
        const std::wstring texture = PathOf(L"big.bmp");
        SaveDIB_BMP32(picture, texture);
        // Side 3 gives 2 * 2 * 2 = 8 triangles a set, 160 in all, so the texture outweighs the
        // mesh in what is measured.
        GonsA sets = MeshWriteModel(kSets, 3);
        for (Gons1& set : sets)
            set.SetTexture(texture);
        return sets;
    }();
    return model;
}

// Times one write and notes its heap peak under the key. The scope opens inside the loop, after
// the models exist, so the peak is that of the write. A failed write marks the run as an error,
// but its peak is still stored because SkipWithError does not leave the function.
template <class Write> void Measure(benchmark::State& state, const char* key, Write write)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!write())
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

bool GonsTree(const GonsA& model, const wchar_t* file)
{
    // The sink holds the whole element tree until ExportI has written it, which is the memory the
    // streaming form is compared with.
    Xml_TreeSink tree;
    GonsA_WriteAMF(tree, GonsA_PrepareAMF(model, PathOf(file)));
    return Xml_Out::ExportI(tree.Result(), PathOf(file));
}

void BM_AMF_Stream(benchmark::State& state)
{
    Measure(state, "amf", [] { return GonsA_ToAMF(Model(), PathOf(L"stream.amf")); });
}
void BM_AMF_Tree(benchmark::State& state)
{
    Measure(state, "amftree", [] { return GonsTree(Model(), L"tree.amf"); });
}
void BM_AMF_TextureStream(benchmark::State& state)
{
    Measure(state, "tex", [] { return GonsA_ToAMF(Textured(), PathOf(L"tex.amf")); });
}
void BM_AMF_TextureTree(benchmark::State& state)
{
    Measure(state, "textree", [] { return GonsTree(Textured(), L"textree.amf"); });
}
void BM_PgonsAMF_Stream(benchmark::State& state)
{
    Measure(state, "pgons", [] { return PgonsA_ToAMF(Pgons(), PathOf(L"pgons.amf")); });
}
void BM_PgonsAMF_Tree(benchmark::State& state)
{
    Measure(state, "pgonstree", [] {
        Xml_TreeSink tree;
        // The drawing-side sets go to the writer directly, without the prepare step GonsTree
        // needs.
        PgonsA_WriteAMF(tree, Pgons(), PathOf(L"pgonstree.amf"));
        return Xml_Out::ExportI(tree.Result(), PathOf(L"pgonstree.amf"));
    });
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

// One iteration a repetition means one file written for each timing, instead of as many as the
// library's minimum time would ask for.
BENCHMARK(BM_AMF_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AMF_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AMF_TextureStream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AMF_TextureTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PgonsAMF_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PgonsAMF_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program's name, ahead of the caller's own flags. Interleaving mixes
    // the repetitions of the benchmarks, so a slow spell of the machine does not fall on one form
    // alone. The string must outlive Initialize, as the vector holds only a pointer into it.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/amfwrite");
    // The folder has to exist before Textured saves its BMP there.
    CreateFolders(g_top);
    size_t triangles = 0;
    for (const Gons1& set : Model())
        triangles += set.Faces().size();
    std::printf("model: %zu sets, %zu triangles; drawing side %d sets\n", Model().size(), triangles,
                Pgons().GetCount());
    // Called only to build the sets and write the BMP now, outside the measured runs.
    Textured();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.Time(name); };
    const double amf = time("BM_AMF_Stream/"), tex = time("BM_AMF_TextureStream/"),
                 pgons = time("BM_PgonsAMF_Stream/");
    // The three stream times are divisors below, so one that is not above zero suppresses all
    // three reports. A ratio above 1 means the tree form was slower: 3000 ms against 1500 ms
    // prints 2.00.
    if (amf > 0 && tex > 0 && pgons > 0) {
        std::printf("GonsA 1M: tree / stream time = %.2f; file %.0f MB; peak heap above the model: stream %.1f MB, "
                    "tree %.0f MB\n",
                    time("BM_AMF_Tree") / amf, FileMb(L"stream.amf"), g_peakMb["amf"], g_peakMb["amftree"]);
        std::printf("2048^2 texture on 20 sets: tree / stream time = %.2f; stream %.0f ms; file %.0f MB; peak heap: "
                    "stream %.0f MB, tree %.0f MB\n",
                    time("BM_AMF_TextureTree") / tex, tex, FileMb(L"tex.amf"), g_peakMb["tex"], g_peakMb["textree"]);
        std::printf("PgonsA 1M: tree / stream time = %.2f; stream / GonsA stream time = %.2f; file %.0f MB; peak "
                    "heap above the model: stream %.1f MB, tree %.0f MB\n",
                    time("BM_PgonsAMF_Tree") / pgons, pgons / amf, FileMb(L"pgons.amf"), g_peakMb["pgons"],
                    g_peakMb["pgonstree"]);
    }
    // Only after the reports, since FileMb reads the sizes of the written files.
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
