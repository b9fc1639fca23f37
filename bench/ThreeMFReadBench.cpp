// The 3MF reader on generated packages. A core package of about a million
// triangles (a 707 x 707 grid of vertices, zipped) read by GonsA_From3MF and,
// in the same run, by assimp's importer without post-processing: the time
// ratio (assimp / program) and the peak heap of each against the model
// part's uncompressed size. Then the peak heap of a document whose 100k
// triangles alternate two colour ids over 50k vertices, and, on 2k such
// triangles over 1k vertices, the reader against the literal form (each run
// a copy of the whole vertex list). Each reader runs
// QUELT_MESH_BENCH_REPEATS times (3 unless set), in a random order; its best
// run counts.
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "platform/SysPath.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "tests/xmlformats/ThreeMFTreeOracle.h"
#include "xmlformats/ThreeMFRead.h"

namespace {

// 707 x 707 gives 499,849 vertices and 2 x 706 x 706 = 996,872 triangles.
constexpr int kSide = 707;

// Runs while the BENCHMARK lines register, before main, so the variable has to be in the
// environment when the program starts. Text that is no number makes atoi return 0, which is raised
// to 1, as is a negative value.
int Repeats()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_REPEATS");
    return env ? std::max(1, std::atoi(env)) : 3;
}

// Worked out on each call instead of held in a constant, so the path follows the temp folder in
// force at that moment; main first calls it after UsePrivateFolders.
std::wstring Top() { return GetTempFolder() + L"ThreeMFReadBench"; }
std::wstring PackagePath() { return Top() + L"\\grid.3mf"; }
std::wstring AlternatingPath(int triangles) { return Top() + L"\\alternating" + std::to_wstring(triangles) + L".model"; }

// Set by MakePackage; main divides the peaks by it.
double g_modelMb = 0;
// Filled by the benchmarks under a name for each reader and printed by main. Each repetition
// overwrites its entry, so the last one's value stays.
std::map<std::string, double> g_peakMb;

void Write(const std::wstring& path, const std::string& text)
{
    // An ofstream does not create missing folders, so this has to come first.
    CreateFolders(GetFolder(path));
    std::ofstream(ToSysPath(path), std::ios::binary) << text;
}

// The grid's model part in the core namespace with one build item.
std::string GridModel()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
                    "<resources><object id=\"1\" type=\"model\"><mesh><vertices>\n";
    char line[128];
    for (int k = 0; k < kSide * kSide; ++k) {
        // k counts row by row: k = 708 is column 1 of row 1 and gives x = 0.5, y = 0.25 and, as
        // 708 % 97 = 29, z = 0.29.
        std::snprintf(line, sizeof line, "<vertex x=\"%.4f\" y=\"%.4f\" z=\"%.4f\"/>\n", (k % kSide) * 0.5,
                      (k / kSide) * 0.25, (k % 97) * 0.01);
        s += line;
    }
    s += "</vertices><triangles>\n";
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            // The corner of the cell with the lowest index. For a = 0 the triangles are 0, 1, 708
            // and 0, 708, 707: they share the diagonal 0-708 and turn the same way. The loops stop
            // one short of kSide because a cell also uses the next row and column.
            const int a = j * kSide + i;
            // With six-digit indices the two elements take 96 characters, which fits the buffer of
            // 128; longer text here needs a larger one.
            std::snprintf(line, sizeof line, "<triangle v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n<triangle v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n",
                          a, a + 1, a + kSide + 1, a, a + kSide + 1, a + kSide);
            s += line;
        }
    return s + "</triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>\n";
}

// The loose files under parts stay on disk after zipping, because BM_3MF_OursBare reads the model
// part from there.
void MakePackage()
{
    const std::wstring parts = Top() + L"\\parts";
    const std::string model = GridModel();
    g_modelMb = double(model.size()) / (1024.0 * 1024.0);
    Write(parts + L"\\3D\\3dmodel.model", model);
    Write(parts + L"\\[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"model\" "
          "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>");
    Write(parts + L"\\_rels\\.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
          "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>");
    ZipWriter zip;
    // Each step needs the one before it, and the chain stops at the first that fails. The failure
    // is reported on stderr and the run goes on.
    if (!zip.Open(PackagePath()) || !zip.Add(parts, true) || !zip.Commit())
        std::fprintf(stderr, "ThreeMFReadBench: the package could not be made\n");
}

// Triangles over triangles / 2 vertices, colour ids 1 and 2 alternating.
void MakeAlternating(int triangles)
{
    std::string s = "<?xml version=\"1.0\"?>\n<model unit=\"millimeter\" "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/2013/01\"><resources>"
                    "<color id=\"1\" value=\"#ff0000\"/><color id=\"2\" value=\"#00ff00\"/><object><mesh><vertices>\n";
    const int vertices = triangles / 2;
    for (int k = 0; k < vertices; ++k)
        s += "<vertex x=\"" + std::to_string(k) + "\" y=\"" + std::to_string(k % 7) + "\" z=\"0\"/>\n";
    s += "</vertices><triangles>\n";
    for (int t = 0; t < triangles; ++t) {
        // Wraps at vertices - 2 so that a + 2 stays inside the table: 2,000 triangles give 1,000
        // vertices, a climbs to 997 and returns to 0. Fewer than 6 triangles would leave no
        // positive divisor.
        const int a = t % (vertices - 2);
        // The colour changes with every triangle, so each run is one triangle long: the worst case
        // for a reader that copies the vertices per run.
        s += "<triangle v1=\"" + std::to_string(a) + "\" v2=\"" + std::to_string(a + 1) + "\" v3=\"" +
             std::to_string(a + 2) + "\" colorid=\"" + std::to_string(1 + t % 2) + "\"/>\n";
    }
    Write(AlternatingPath(triangles), s + "</triangles></mesh></object></resources></model>\n");
}

void BM_3MF_Ours(benchmark::State& state)
{
    const std::wstring path = PackagePath();
    size_t faces = 0;
    for (auto _ : state) {
        PeakScope peak;
        const GonsA model = GonsA_From3MF(path.c_str());
        // Reset for each read, so the counter shows the triangles of one read and can be held
        // against assimp's count.
        faces = 0;
        for (const Gons1& s : model)
            faces += s.Faces().size();
        g_peakMb["ours"] = peak.Mb();
    }
    state.counters["faces"] = double(faces);
}

// The same model part read bare: the reader's time without the unpacking.
void BM_3MF_OursBare(benchmark::State& state)
{
    const std::wstring path = Top() + L"\\parts\\3D\\3dmodel.model";
    size_t faces = 0;
    for (auto _ : state) {
        const GonsA model = GonsA_From3MF(path.c_str());
        faces = 0;
        for (const Gons1& s : model)
            faces += s.Faces().size();
    }
    state.counters["faces"] = double(faces);
}

void BM_3MF_Assimp(benchmark::State& state)
{
    const std::string path = ToSysPath(PackagePath());
    size_t faces = 0;
    for (auto _ : state) {
        PeakScope peak;
        const aiScene* scene = aiImportFile(path.c_str(), 0);
        faces = 0;
        // aiImportFile returns null when it fails; the loop is then skipped and the counter shows
        // 0 faces.
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        aiReleaseImport(scene);
        g_peakMb["assimp"] = peak.Mb();
    }
    state.counters["faces"] = double(faces);
}

void BM_3MF_Alternating(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    const std::wstring path = AlternatingPath(triangles);
    size_t sets = 0;
    for (auto _ : state) {
        PeakScope peak;
        sets = GonsA_From3MF(path.c_str()).size();
        // The key carries the triangle count, because this function runs for 100,000 and for 2,000
        // and main prints both peaks.
        g_peakMb["alternating" + std::to_string(triangles)] = peak.Mb();
    }
    state.counters["sets"] = double(sets);
}

void BM_3MF_AlternatingLiteral(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    const std::wstring path = AlternatingPath(triangles);
    size_t sets = 0;
    for (auto _ : state) {
        PeakScope peak;
        double unit = 1;
        sets = threemf_oracle::Read(path, &unit).size();
        g_peakMb["literal" + std::to_string(triangles)] = peak.Mb();
    }
    state.counters["sets"] = double(sets);
}

} // namespace

BENCHMARK(BM_3MF_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_3MF_OursBare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_3MF_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_3MF_Alternating)->Arg(100000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Only the small size: a copy of the vertex list per run means 2,000 copies of 1,000 vertices
// here, but 100,000 copies of 50,000, or 5 billion vertices, at the large one.
BENCHMARK(BM_3MF_AlternatingLiteral)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so the same flag given on the command line is parsed
    // later and wins. args holds only a pointer into interleave, which must outlive the parsing.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    // The benchmarks only read, so the package and both documents have to be written before the
    // run.
    MakePackage();
    MakeAlternating(100000);
    MakeAlternating(2000);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_3MF_Ours"), theirs = reporter.Time("BM_3MF_Assimp");
    const double bare = reporter.Time("BM_3MF_OursBare");
    // With 400 ms zipped and 300 ms bare the share is 0.25. Nothing is printed unless both times
    // are above zero.
    if (ours > 0 && bare > 0)
        std::printf("3MF: unpacking share of the program's read = %.2f\n", (ours - bare) / ours);
    // A time ratio above 1 means the program is the faster of the two.
    if (ours > 0 && theirs > 0)
        std::printf("3MF: assimp / program time = %.2f; model part %.0f MB, peak heap program %.0f MB (%.2fx), "
                    "assimp %.0f MB (%.2fx)\n",
                    theirs / ours, g_modelMb, g_peakMb["ours"], g_peakMb["ours"] / g_modelMb, g_peakMb["assimp"],
                    g_peakMb["assimp"] / g_modelMb);
    // A benchmark left out by a filter has no entry, and the lookup then yields 0; the lower bound
    // of 1e-9 keeps the last ratio from dividing by it.
    std::printf("3MF alternating colours: 100k triangles over 50k vertices peak %.1f MB; 2k over 1k: program %.2f MB, "
                "literal form %.2f MB (%.1fx)\n",
                g_peakMb["alternating100000"], g_peakMb["alternating2000"], g_peakMb["literal2000"],
                g_peakMb["literal2000"] / std::max(1e-9, g_peakMb["alternating2000"]));
    DeleteTree(Top());
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
