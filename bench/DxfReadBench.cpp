// The DXF reader and its conversion into parts on a generated drawing:
// 1M 3DFACEs on 16 layers (a grid, 62,500 faces a layer), 200k LINEs on one
// layer and colour (a chain) and 50k CIRCLEs. Read and converted by DxfIn
// and Dxf::GetPartsA and, in the same run, read by assimp's importer
// without post-processing. Prints the time ratio (assimp / program) and the
// peak heap of each against the file's size, and the program's peak above
// the parts it hands back. Each side runs QUELT_MESH_BENCH_REPEATS times (3
// unless set), in a random order; its best run counts. Smaller drawings by
// QUELT_DXF_BENCH_SCALE (a divisor, 1 unless set) show whether time grows
// faster than the drawing.
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "cad/DxfIn.h"
#include "parts/PartsA.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"

namespace {

double g_fileMb = 0;

int EnvInt(const char* name, int def)
{
    const char* env = std::getenv(name);
    return env ? std::max(1, std::atoi(env)) : def;
}

const int kScale = EnvInt("QUELT_DXF_BENCH_SCALE", 1);
const int kFaces = 1000000 / kScale, kLayers = 16, kLines = 200000 / kScale, kCircles = 50000 / kScale;
constexpr int kRow = 250; // faces in a grid row

std::wstring Top() { return GetTempFolder() + L"DxfReadBench"; }
std::wstring PathOf() { return Top() + L"\\drawing.dxf"; }

class DxfText {
public:
    void Pair(int code, const char* value)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3d\r\n", code);
        text += buf;
        text += value;
        text += "\r\n";
    }
    void Pair(int code, double value)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", value);
        Pair(code, buf);
    }
    void Point(int code, double x, double y, double z)
    {
        Pair(code, x);
        Pair(code + 10, y);
        Pair(code + 20, z);
    }
    std::string text;
};

void MakeFile()
{
    DxfText out;
    out.Pair(0, "SECTION");
    out.Pair(2, "HEADER");
    out.Pair(9, "$ACADVER");
    out.Pair(1, "AC1009");
    out.Pair(0, "ENDSEC");
    out.Pair(0, "SECTION");
    out.Pair(2, "ENTITIES");
    for (int f = 0; f < kFaces; ++f) {
        const int layer = f / ((kFaces + kLayers - 1) / kLayers);
        const int i = f % kRow, j = f / kRow;
        const double x = i * 2.0, y = j * 2.0, z = std::sin(f * 0.001);
        char name[32];
        std::snprintf(name, sizeof name, "Layer%02d", layer);
        out.Pair(0, "3DFACE");
        out.Pair(8, name);
        out.Pair(62, "3");
        out.Point(10, x, y, z);
        out.Point(11, x + 2, y, z);
        out.Point(12, x + 2, y + 2, z);
        out.Point(13, x, y + 2, z);
    }
    for (int l = 0; l < kLines; ++l) {
        out.Pair(0, "LINE");
        out.Pair(8, "Outline");
        out.Pair(62, "1");
        out.Point(10, l * 0.5, std::cos(l * 0.01), 0);
        out.Point(11, (l + 1) * 0.5, std::cos((l + 1) * 0.01), 0);
    }
    for (int c = 0; c < kCircles; ++c) {
        out.Pair(0, "CIRCLE");
        out.Pair(8, "Holes");
        out.Point(10, (c % 500) * 3.0, (c / 500) * 3.0, 0);
        out.Pair(40, 1.25);
    }
    out.Pair(0, "ENDSEC");
    out.Pair(0, "EOF");
    std::ofstream file(ToSysPath(PathOf()), std::ios::binary);
    file.write(out.text.data(), std::streamsize(out.text.size()));
    g_fileMb = double(out.text.size()) / (1024.0 * 1024.0);
}

std::map<std::string, double> g_peakMb;
double g_partsMb = 0;

void BM_Dxf_Ours(benchmark::State& state)
{
    const std::wstring path = PathOf();
    int parts = 0;
    for (auto _ : state) {
        const size_t before = heap_counter::g_inUse.load();
        PeakScope peak;
        PartsA read;
        {
            Dxf doc;
            if (!DxfIn().Read(path.c_str(), doc))
                state.SkipWithError("not read");
            std::move(doc).GetPartsA(read);
        }
        parts = read.GetCount();
        g_peakMb["ours"] = peak.Mb();
        g_partsMb = double(heap_counter::g_inUse.load() - before) / (1024.0 * 1024.0);
    }
    state.counters["parts"] = parts;
}

// The reading alone, for the share of the conversion.
void BM_Dxf_ReadOnly(benchmark::State& state)
{
    const std::wstring path = PathOf();
    for (auto _ : state) {
        Dxf doc;
        if (!DxfIn().Read(path.c_str(), doc))
            state.SkipWithError("not read");
        state.counters["faces"] = double(doc.m_entities.m_3dfaces.size());
    }
}

void BM_Dxf_Assimp(benchmark::State& state)
{
    const std::string path = ToSysPath(PathOf());
    size_t faces = 0;
    for (auto _ : state) {
        PeakScope peak;
        const aiScene* scene = aiImportFile(path.c_str(), 0);
        faces = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        aiReleaseImport(scene);
        g_peakMb["assimp"] = peak.Mb();
    }
    state.counters["faces"] = double(faces);
}

} // namespace

BENCHMARK(BM_Dxf_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(EnvInt("QUELT_MESH_BENCH_REPEATS", 3));
BENCHMARK(BM_Dxf_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(EnvInt("QUELT_MESH_BENCH_REPEATS", 3));
BENCHMARK(BM_Dxf_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(EnvInt("QUELT_MESH_BENCH_REPEATS", 3));

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    MakeFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Dxf_Ours"), theirs = reporter.Time("BM_Dxf_Assimp");
    if (ours > 0 && theirs > 0)
        std::printf("DXF: assimp / program time = %.2f; file %.0f MB, peak heap program %.0f MB (%.2fx file), assimp %.0f MB"
                    " (%.2fx file); parts %.0f MB, peak above the parts %.2fx file\n",
                    theirs / ours, g_fileMb, g_peakMb["ours"], g_peakMb["ours"] / g_fileMb, g_peakMb["assimp"],
                    g_peakMb["assimp"] / g_fileMb, g_partsMb, (g_peakMb["ours"] - g_partsMb) / g_fileMb);
    DeleteTree(Top());
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
