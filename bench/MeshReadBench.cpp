// The mesh readers on generated files of a million triangles (a grid; set
// QUELT_MESH_BENCH_TRIANGLES for another size): OBJ, binary STL, ASCII STL,
// X3D and ASCII PLY, each read by the program's reader and, in the same run, by
// assimp's importer without post-processing. Prints the time ratio
// (assimp / program) and the peak heap of each reader against the file's
// size, also less the finished model's own lists. The ASCII PLY and STL
// readers also run on the decoded-text road, which every file that is not
// all ASCII takes: the ratio shows what reading the bytes straight gains.
// The OBJ reader also runs line by line, the road it keeps for files that
// cannot be read in pieces, against its reading in pieces on every thread.
// The STL files are also read as a solid merged facet by facet, the
// straightforward road the model read must equal.
// Each reader runs QUELT_MESH_BENCH_REPEATS times (3 unless set), all runs
// in a random order, and its best run counts: a reader that comes later no
// longer finds the heap warmed by the readers before it.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/HeapTuning.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "meshio/OBJ.h"
#include "meshio/PLY.h"
#include "meshio/STL.h"
#include "meshio/X3D.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"

namespace {

int Repeats()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_REPEATS");
    return env ? std::max(1, std::atoi(env)) : 3;
}

std::wstring Top() { return GetTempFolder() + L"MeshReadBench"; }
std::wstring PathOf(const wchar_t* name) { return Top() + L"\\" + name; }

int Side()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_TRIANGLES");
    const double triangles = env ? std::atof(env) : 1e6;
    return std::max(2, int(std::sqrt(triangles / 2)) + 1);
}

// Grid point k of a side x side grid, and the two triangles of cell (i, j).
struct Grid {
    int side = Side();
    double X(int k) const { return (k % side) * 0.5; }
    double Y(int k) const { return (k / side) * 0.25; }
    double Z(int k) const { return std::sin(k * 0.001); }
    template <typename F> void Triangles(F f) const
    {
        for (int j = 0; j + 1 < side; ++j)
            for (int i = 0; i + 1 < side; ++i) {
                const int a = j * side + i;
                f(a, a + 1, a + side + 1);
                f(a, a + side + 1, a + side);
            }
    }
};

void WriteObj(const Grid& g, std::ofstream& out)
{
    for (int k = 0; k < g.side * g.side; ++k)
        out << "v " << g.X(k) << ' ' << g.Y(k) << ' ' << g.Z(k) << '\n';
    g.Triangles([&](int a, int b, int c) { out << "f " << a + 1 << ' ' << b + 1 << ' ' << c + 1 << '\n'; });
}

void WriteStlBinary(const Grid& g, std::ofstream& out)
{
    const std::string header(80, ' ');
    out.write(header.data(), 80);
    const uint32_t count = uint32_t(2 * (g.side - 1) * (g.side - 1));
    out.write(reinterpret_cast<const char*>(&count), 4);
    g.Triangles([&](int a, int b, int c) {
        float rec[12] = {0, 0, 1};
        int at = 3;
        for (int k : {a, b, c}) {
            rec[at++] = float(g.X(k));
            rec[at++] = float(g.Y(k));
            rec[at++] = float(g.Z(k));
        }
        out.write(reinterpret_cast<const char*>(rec), sizeof rec);
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    });
}

void WriteStlAscii(const Grid& g, std::ofstream& out)
{
    out << "solid grid\n";
    g.Triangles([&](int a, int b, int c) {
        out << "facet normal 0 0 1\nouter loop\n";
        for (int k : {a, b, c})
            out << "vertex " << g.X(k) << ' ' << g.Y(k) << ' ' << g.Z(k) << '\n';
        out << "endloop\nendfacet\n";
    });
    out << "endsolid grid\n";
}

void WriteX3d(const Grid& g, std::ofstream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D><Scene><Shape DEF=\"grid\"><IndexedFaceSet coordIndex=\"";
    g.Triangles([&](int a, int b, int c) { out << a << ' ' << b << ' ' << c << " -1 "; });
    out << "\"><Coordinate point=\"";
    for (int k = 0; k < g.side * g.side; ++k)
        out << g.X(k) << ' ' << g.Y(k) << ' ' << g.Z(k) << ", ";
    out << "\"/></IndexedFaceSet></Shape></Scene></X3D>\n";
}

void WritePly(const Grid& g, std::ofstream& out)
{
    const int vertices = g.side * g.side, faces = 2 * (g.side - 1) * (g.side - 1);
    out << "ply\nformat ascii 1.0\nelement vertex " << vertices << "\nproperty float x\nproperty float y\n"
        << "property float z\nelement face " << faces << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int k = 0; k < vertices; ++k)
        out << g.X(k) << ' ' << g.Y(k) << ' ' << g.Z(k) << '\n';
    g.Triangles([&](int a, int b, int c) { out << "3 " << a << ' ' << b << ' ' << c << '\n'; });
}

std::map<std::string, double> g_fileMb;
std::map<std::string, double> g_peakMb;
std::map<std::string, double> g_modelMb;

// The bytes the model's lists hold (their capacities; each face and line
// its own block).
double ModelMb(const GonsA& model)
{
    size_t bytes = model.capacity() * sizeof(Gons1);
    for (const Gons1& s : model) {
        bytes += s.Points().capacity() * sizeof(Vector3<double>) + s.NormalList().capacity() * sizeof(Vector3<double>) +
                 s.TexCoordList().capacity() * sizeof(Vector2<double>);
        bytes += s.Faces().HeapBytes() + s.Lines().capacity() * sizeof(GonsLine);
        for (const GonsLine& l : s.Lines())
            bytes += l.capacity() * sizeof(int);
    }
    return double(bytes) / (1024.0 * 1024.0);
}

void Make(const char* key, const wchar_t* name, void (*write)(const Grid&, std::ofstream&))
{
    std::ofstream out(ToSysPath(PathOf(name)), std::ios::binary);
    write(Grid(), out);
    g_fileMb[key] = double(out.tellp()) / (1024.0 * 1024.0);
}

template <GonsA (*Read)(const wchar_t*)> void Ours(benchmark::State& state, const char* key, const wchar_t* name)
{
    const std::wstring path = PathOf(name);
    size_t faces = 0;
    for (auto _ : state) {
        PeakScope peak;
        const GonsA model = Read(path.c_str());
        faces = 0;
        for (const Gons1& s : model)
            faces += s.Faces().size();
        g_peakMb[std::string(key) + "_ours"] = peak.Mb();
        g_modelMb[key] = ModelMb(model);
    }
    state.counters["faces"] = double(faces);
}

void Assimp(benchmark::State& state, const char* key, const wchar_t* name)
{
    const std::string path = ToSysPath(PathOf(name));
    size_t faces = 0;
    for (auto _ : state) {
        PeakScope peak;
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        faces = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        g_peakMb[std::string(key) + "_assimp"] = peak.Mb();
    }
    state.counters["faces"] = double(faces);
}

GonsA ReadObj(const wchar_t* p) { return GonsA_FromOBJ(p); }
GonsA ReadStl(const wchar_t* p) { return GonsA_FromSTL(p); }
GonsA ReadX3d(const wchar_t* p) { return GonsA_FromX3D(p); }
GonsA ReadPly(const wchar_t* p) { return GonsA_FromPLY(p); }
GonsA ReadPlyDecoded(const wchar_t* p) { return PLY_ReadGonsA(p, TextRoad::Decoded); }
GonsA ReadStlDecoded(const wchar_t* p) { return STL_ReadGonsA(p, TextRoad::Decoded); }
GonsA ReadObjLines(const wchar_t* p) { return OBJ_ReadGonsA(p, ObjRoad::Lines); }
// The solid read whole, then merged facet by facet.
GonsA ReadStlFacetwise(const wchar_t* p) { return STL_ToGonsA(STL_Read(p)); }

void BM_OBJ_Ours(benchmark::State& s) { Ours<ReadObj>(s, "OBJ", L"grid.obj"); }
void BM_OBJ_Assimp(benchmark::State& s) { Assimp(s, "OBJ", L"grid.obj"); }
void BM_STLBinary_Ours(benchmark::State& s) { Ours<ReadStl>(s, "STLBinary", L"grid_bin.stl"); }
void BM_STLBinary_Assimp(benchmark::State& s) { Assimp(s, "STLBinary", L"grid_bin.stl"); }
void BM_STLAscii_Ours(benchmark::State& s) { Ours<ReadStl>(s, "STLAscii", L"grid_ascii.stl"); }
void BM_STLAscii_Assimp(benchmark::State& s) { Assimp(s, "STLAscii", L"grid_ascii.stl"); }
void BM_X3D_Ours(benchmark::State& s) { Ours<ReadX3d>(s, "X3D", L"grid.x3d"); }
void BM_X3D_Assimp(benchmark::State& s) { Assimp(s, "X3D", L"grid.x3d"); }
void BM_PLY_Ours(benchmark::State& s) { Ours<ReadPly>(s, "PLY", L"grid.ply"); }
void BM_PLY_Assimp(benchmark::State& s) { Assimp(s, "PLY", L"grid.ply"); }
void BM_STLAscii_Decoded(benchmark::State& s) { Ours<ReadStlDecoded>(s, "STLAsciiDecoded", L"grid_ascii.stl"); }
void BM_PLY_Decoded(benchmark::State& s) { Ours<ReadPlyDecoded>(s, "PLYDecoded", L"grid.ply"); }
void BM_OBJ_Lines(benchmark::State& s) { Ours<ReadObjLines>(s, "OBJLines", L"grid.obj"); }
void BM_STLBinary_Facetwise(benchmark::State& s) { Ours<ReadStlFacetwise>(s, "STLBinaryFacetwise", L"grid_bin.stl"); }
void BM_STLAscii_Facetwise(benchmark::State& s) { Ours<ReadStlFacetwise>(s, "STLAsciiFacetwise", L"grid_ascii.stl"); }

} // namespace

BENCHMARK(BM_OBJ_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_OBJ_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLBinary_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLBinary_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLAscii_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLAscii_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_X3D_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_X3D_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_PLY_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_PLY_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLAscii_Decoded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_PLY_Decoded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_OBJ_Lines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLBinary_Facetwise)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());
BENCHMARK(BM_STLAscii_Facetwise)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats());

int main(int argc, char** argv)
{
    // The readers run with the heap settings the program sets at its start.
    std::printf("heap settings %s\n", TuneProcessHeap(argv) ? "tuned" : "plain");
    // The repeated runs of all readers are dealt out in a random order.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Runs side by side must not delete each other's files.
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    Make("OBJ", L"grid.obj", WriteObj);
    Make("STLBinary", L"grid_bin.stl", WriteStlBinary);
    Make("STLAscii", L"grid_ascii.stl", WriteStlAscii);
    Make("X3D", L"grid.x3d", WriteX3d);
    Make("PLY", L"grid.ply", WritePly);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* key : {"OBJ", "STLBinary", "STLAscii", "X3D", "PLY"}) {
        const std::string k = key;
        const double ours = reporter.Time("BM_" + k + "_Ours"), theirs = reporter.Time("BM_" + k + "_Assimp");
        if (ours > 0 && theirs > 0)
            std::printf("%s: assimp / program time = %.2f; file %.0f MB, peak heap program %.0f MB (%.2fx file), assimp %.0f MB;"
                        " model %.0f MB, peak above the model %.2fx file\n",
                        key, theirs / ours, g_fileMb[k], g_peakMb[k + "_ours"], g_peakMb[k + "_ours"] / g_fileMb[k],
                        g_peakMb[k + "_assimp"], g_modelMb[k], (g_peakMb[k + "_ours"] - g_modelMb[k]) / g_fileMb[k]);
    }
    for (const char* key : {"STLAscii", "PLY"}) {
        const std::string k = key;
        const double bytes = reporter.Time("BM_" + k + "_Ours"), decoded = reporter.Time("BM_" + k + "_Decoded");
        if (bytes > 0 && decoded > 0)
            std::printf("%s: decoded-text road / byte road time = %.2f; peak heap decoded %.0f MB\n", key, decoded / bytes,
                        g_peakMb[k + "Decoded_ours"]);
    }
    const double pieces = reporter.Time("BM_OBJ_Ours"), lines = reporter.Time("BM_OBJ_Lines");
    if (pieces > 0 && lines > 0)
        std::printf("OBJ: line road / piece road (%d threads) time = %.2f; peak heap line road %.0f MB\n", omp_get_max_threads(),
                    lines / pieces, g_peakMb["OBJLines_ours"]);
    for (const char* key : {"STLBinary", "STLAscii"}) {
        const std::string k = key;
        const double model = reporter.Time("BM_" + k + "_Ours"), facetwise = reporter.Time("BM_" + k + "_Facetwise");
        if (model > 0 && facetwise > 0)
            std::printf("%s: solid then facet-by-facet merge / model read time = %.2f\n", key, facetwise / model);
    }
    DeleteTree(Top());
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
