// The AMF reader on a generated document of about a million triangles (a
// grid of 501,264 vertices, its triangles in one volume of one mesh), read by
// GonsA_FromAMF: time and peak heap against the file's size. assimp's
// importer grows about as n^1.45 and takes minutes on that file, so the
// time ratio (assimp / program, no post-processing) is taken on the same
// generator's grid of 100,352 triangles, both readers in the same run, one
// volume (assimp keeps one volume of each mesh, so both read every face);
// the faces each returns are counted against the document's. Then the memory of many volumes over one vertex
// list: the program's peak on 100k triangles over 50k vertices in 1000
// volumes, and on 2k triangles over 1k vertices in 20 volumes against the
// form that copies the whole list into every volume.
// Each reader runs QUELT_MESH_BENCH_REPEATS times (3 unless set), in a random
// order; its best run counts.
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cmath>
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
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/Xml_Read.h"
#include "xmlformats/AMF.h"

namespace {

int Repeats()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_REPEATS");
    return env ? std::max(1, std::atoi(env)) : 3;
}

std::wstring Top() { return GetTempFolder() + L"AMFReadBench"; }
std::wstring PathOf(const wchar_t* name) { return Top() + L"\\" + name; }

// A side x side grid of vertices; its 2 (side - 1)^2 triangles cut into
// volumes of consecutive triangles.
void WriteGrid(const std::wstring& path, int side, int volumes)
{
    std::ofstream out(ToSysPath(path), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n<object id=\"1\">\n<mesh>\n<vertices>\n";
    char line[256];
    for (int k = 0; k < side * side; ++k) {
        std::snprintf(line, sizeof line,
                      "<vertex><coordinates><x>%.3f</x><y>%.3f</y><z>%.6f</z></coordinates></vertex>\n",
                      (k % side) * 0.5, (k / side) * 0.25, std::sin(k * 0.001));
        out << line;
    }
    out << "</vertices>\n";
    const long long triangles = 2LL * (side - 1) * (side - 1);
    const long long perVolume = (triangles + volumes - 1) / volumes;
    long long t = 0;
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& c : corners) {
                if (t % perVolume == 0)
                    out << (t ? "</volume>\n" : "") << "<volume>\n<color><r>0.75</r><g>0.5</g><b>0.25</b></color>\n";
                std::snprintf(line, sizeof line, "<triangle><v1>%d</v1><v2>%d</v2><v3>%d</v3></triangle>\n", c[0],
                              c[1], c[2]);
                out << line;
                ++t;
            }
        }
    }
    out << "</volume>\n</mesh>\n</object>\n</amf>\n";
}

double FileMb(const std::wstring& path)
{
    std::ifstream in(ToSysPath(path), std::ios::binary | std::ios::ate);
    return double(in.tellg()) / (1024.0 * 1024.0);
}

std::map<std::string, double> g_peakMb;
std::map<std::string, size_t> g_faces;

// The large grid and the one assimp can read.
constexpr int kLargeSide = 709, kSmallSide = 225;

long long GridTriangles(int side) { return 2LL * (side - 1) * (side - 1); }

std::wstring GridPath(int side) { return PathOf(side == kLargeSide ? L"grid.amf" : L"grid100k.amf"); }

void ReadOurs(benchmark::State& state, int side, const char* key)
{
    const std::wstring path = GridPath(side);
    for (auto _ : state) {
        PeakScope peak;
        const GonsA model = GonsA_FromAMF(path.c_str());
        size_t faces = 0;
        for (const Gons1& s : model)
            faces += s.Faces().size();
        g_faces[key] = faces;
        g_peakMb[key] = peak.Mb();
    }
    state.counters["faces"] = double(g_faces[key]);
}

void BM_AMF_Ours(benchmark::State& state) { ReadOurs(state, kLargeSide, "ours"); }
void BM_AMF_Ours100k(benchmark::State& state) { ReadOurs(state, kSmallSide, "ours100k"); }

void BM_AMF_Assimp100k(benchmark::State& state)
{
    const std::string path = ToSysPath(GridPath(kSmallSide));
    for (auto _ : state) {
        PeakScope peak;
        const aiScene* scene = aiImportFile(path.c_str(), 0);
        size_t faces = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        aiReleaseImport(scene);
        g_faces["assimp100k"] = faces;
        g_peakMb["assimp100k"] = peak.Mb();
    }
    state.counters["faces"] = double(g_faces["assimp100k"]);
}

// The peak of the reader on a document of many volumes.
double ReaderPeakMb(const std::wstring& path)
{
    PeakScope peak;
    const GonsA model = GonsA_FromAMF(path.c_str());
    return peak.Mb();
}

// The peak of the sets of every volume of the document's one mesh, built
// from its tree (read before the count starts): each with the vertices its
// triangles use, or (wholeList) each with the whole list.
double VolumeSetsPeakMb(const std::wstring& path, bool wholeList)
{
    const Xml_E root = Xml_ReadFile(path);
    const Xml_E* mesh = root.FindElementRef(L"mesh");
    if (!mesh)
        return 0;
    PeakScope peak;
    const AMF_Vertices vertices = AMF_vertices_To(*mesh);
    GonsA model;
    for (const Xml_E& volume : mesh->Children())
        if (volume.Name() == L"volume")
            model.push_back(AMF_volume_To(volume, vertices, wholeList));
    return peak.Mb();
}

} // namespace

BENCHMARK(BM_AMF_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_AMF_Ours100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_AMF_Assimp100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    WriteGrid(GridPath(kLargeSide), kLargeSide, 1);
    WriteGrid(GridPath(kSmallSide), kSmallSide, 1);
    const double fileMb = FileMb(GridPath(kLargeSide)), smallMb = FileMb(GridPath(kSmallSide));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_AMF_Ours/"), ours100k = reporter.Time("BM_AMF_Ours100k"),
                 theirs = reporter.Time("BM_AMF_Assimp100k");
    if (ours > 0)
        std::printf("AMF %lld triangles: file %.0f MB, program %.0f ms, %zu faces, peak heap %.0f MB (%.2fx file)\n",
                    GridTriangles(kLargeSide), fileMb, ours, g_faces["ours"], g_peakMb["ours"],
                    g_peakMb["ours"] / fileMb);
    if (ours100k > 0 && theirs > 0) {
        std::printf("AMF %lld triangles: file %.1f MB, assimp / program time = %.2f (%.0f / %.0f ms); peak heap"
                    " program %.1f MB (%.2fx file), assimp %.1f MB (%.2fx file)\n",
                    GridTriangles(kSmallSide), smallMb, theirs / ours100k, theirs, ours100k, g_peakMb["ours100k"],
                    g_peakMb["ours100k"] / smallMb, g_peakMb["assimp100k"], g_peakMb["assimp100k"] / smallMb);
        const size_t kept = g_faces["assimp100k"];
        std::printf("AMF faces of the one volume: program %zu, assimp %zu of %lld%s\n", g_faces["ours100k"], kept,
                    GridTriangles(kSmallSide),
                    g_faces["ours100k"] == kept ? "" : ": NOT THE SAME WORK");
    }
    // 2 x 158 x 158 = 49,928 triangles over 25,281 vertices, twice over
    // (two meshes would split the list): a 225-side grid gives 100,352
    // triangles over 50,625 vertices.
    WriteGrid(PathOf(L"many.amf"), 225, 1000);
    const double manyMb = FileMb(PathOf(L"many.amf"));
    const double many = ReaderPeakMb(PathOf(L"many.amf"));
    std::printf("AMF many volumes: 100,352 triangles over 50,625 vertices in 1000 volumes: peak heap %.1f MB"
                " (%.2fx file; the whole list in every volume would hold %.0f MB of points alone)\n",
                many, many / manyMb, 1000 * 50625 * 24.0 / (1024 * 1024));
    WriteGrid(PathOf(L"small.amf"), 33, 20);
    const double used = VolumeSetsPeakMb(PathOf(L"small.amf"), false),
                 whole = VolumeSetsPeakMb(PathOf(L"small.amf"), true);
    std::printf("AMF small: 2,048 triangles over 1,089 vertices in 20 volumes: peak heap of the sets %.3f MB,"
                " copy-per-volume form %.3f MB (%.2fx); the reader's whole peak %.2f MB\n",
                used, whole, whole / used, ReaderPeakMb(PathOf(L"small.amf")));
    DeleteTree(Top());
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
