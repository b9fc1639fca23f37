// The VRML reader on a generated VRML 2 file of about 20 MB: one large
// IndexedFaceSet and a deep Transform nest (10,000 levels; set
// QUELT_WRL_BENCH_DEPTH for another). Ours (the compact tree, walked in
// place) against the copying walk of the value tree (every child taken by
// GetChild, a copy of its subtree) on the same file, with time and peak heap.
// Then PLY sets of distinct vertices: the hashed search of equal points
// against the whole-list search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "geometry/PointList.h"
#include "meshio/GonsOps.h"
#include "meshio/PLY.h"
#include "meshio/WRL.h"
#include "platform/SysPath.h"
#include "productdata/iDocText.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"

namespace {

std::wstring Top() { return GetTempFolder() + L"WrlBench"; }
std::wstring PathOf(const wchar_t* name) { return Top() + L"\\" + name; }

int Depth()
{
    const char* env = std::getenv("QUELT_WRL_BENCH_DEPTH");
    return env ? std::max(1, std::atoi(env)) : 10000;
}

double g_fileMb = 0;
std::map<std::string, double> g_peakMb;
std::map<std::string, double> g_modelMb;

// A grid Shape of about 20 MB at the top, then the nest with a small Shape
// at its bottom.
void WriteWrl(const std::wstring& path, int depth)
{
    std::ofstream out(ToSysPath(path), std::ios::binary);
    const int side = 600;
    out << "#VRML V2.0 utf8\nDEF grid Shape {\n appearance Appearance { material Material { diffuseColor 0.8 0.8 0.8 } }\n"
        << " geometry IndexedFaceSet {\n  coord Coordinate { point [\n";
    for (int k = 0; k < side * side; ++k)
        out << (k % side) * 0.5 << ' ' << (k / side) * 0.25 << ' ' << (k % 7) * 0.125 << ",\n";
    out << "  ] }\n  coordIndex [\n";
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            out << a << ' ' << a + 1 << ' ' << a + side + 1 << " -1 " << a << ' ' << a + side + 1 << ' ' << a + side
                << " -1\n";
        }
    out << "  ]\n }\n}\n";
    for (int i = 0; i < depth; ++i)
        out << "Transform { translation 0 0 1 children [\n";
    out << "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }\n";
    for (int i = 0; i < depth; ++i)
        out << "] }\n";
    g_fileMb = double(out.tellp()) / (1024.0 * 1024.0);
}

// The straightforward road: the text whole, a value tree of copied texts,
// and a walk that takes every child as a copy of its subtree.
GonsA CopyingRead(const std::wstring& path)
{
    const Nst_E root = Nst_E_FromText(JoinLinesCrLf(StripLineComments(ReadTextLines(path), L"#")), L"{[");
    GonsA model;
    std::vector<Nst_E> pending{root};
    while (!pending.empty()) {
        const Nst_E e = std::move(pending.back());
        pending.pop_back();
        if (e.GetKeyword() == L"Shape")
            model.push_back(WRL2_ReadShape(e));
        for (int i = e.GetChildCount(); i-- > 0;)
            pending.push_back(e.GetChild(i));
    }
    model = GonsA_Scale(GonsA_Rotate(model, {M_PI / 2, 0, 0}), {1000, 1000, 1000});
    model.SetName(path.c_str());
    return model;
}

template <GonsA (*Read)(const std::wstring&)> void Wrl(benchmark::State& state, const char* key)
{
    const std::wstring path = PathOf(L"nest.wrl");
    size_t sets = 0;
    for (auto _ : state) {
        const size_t before = heap_counter::g_inUse.load();
        PeakScope peak;
        const GonsA model = Read(path);
        sets = model.size();
        g_peakMb[key] = peak.Mb();
        g_modelMb[key] = double(heap_counter::g_inUse.load() - before) / (1024.0 * 1024.0);
    }
    state.counters["sets"] = double(sets);
    state.counters["peakMB"] = g_peakMb[key];
    state.counters["modelMB"] = g_modelMb[key];
}

GonsA OursRead(const std::wstring& path) { return GonsA_FromWRL(path.c_str()); }

void BM_WRL_Ours(benchmark::State& s) { Wrl<OursRead>(s, "ours"); }
void BM_WRL_CopyingWalk(benchmark::State& s) { Wrl<CopyingRead>(s, "copying"); }

// Distinct points added one by one to a set's list: hashed, or by searching
// the whole list from both ends.
Vector3List DistinctPoints(int n)
{
    Vector3List points;
    for (int k = 0; k < n; ++k)
        points.push_back({double(k % 1000), double(k / 1000), 0.5});
    return points;
}

void BM_PLYSet_Hashed(benchmark::State& state)
{
    const std::vector<PLY_Vertex> vertices = [&] {
        std::vector<PLY_Vertex> v;
        for (const auto& p : DistinctPoints(int(state.range(0))))
            v.push_back({p.x, p.y, p.z, 0, 0, 1, 0xFFFFFFFFu});
        return v;
    }();
    std::vector<PLY_Face> faces;
    for (int k = 0; k + 2 < int(vertices.size()); k += 3)
        faces.push_back({{k, k + 1, k + 2}, {}, -1});
    for (auto _ : state)
        benchmark::DoNotOptimize(PLY_AssembleGons(vertices, faces, {}, L""));
}

void BM_PLYSet_WholeList(benchmark::State& state)
{
    const Vector3List points = DistinctPoints(int(state.range(0)));
    for (auto _ : state) {
        Vector3List list, normals;
        for (const auto& p : points) {
            benchmark::DoNotOptimize(AddUniqueVector3(list, p));
            benchmark::DoNotOptimize(AddUniqueVector3(normals, {0, 0, 1}));
        }
    }
}

} // namespace

BENCHMARK(BM_WRL_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WRL_CopyingWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PLYSet_Hashed)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PLYSet_WholeList)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Top());
    WriteWrl(PathOf(L"nest.wrl"), Depth());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_WRL_Ours"), copying = reporter.Time("BM_WRL_CopyingWalk");
    if (ours > 0 && copying > 0)
        std::printf("WRL (%d-deep nest): copying walk / program time = %.2f; file %.0f MB, model %.0f MB; peak heap "
                    "program %.0f MB (model + %.2fx file), copying walk %.0f MB (model + %.2fx file)\n",
                    Depth(), copying / ours, g_fileMb, g_modelMb["ours"], g_peakMb["ours"],
                    (g_peakMb["ours"] - g_modelMb["ours"]) / g_fileMb, g_peakMb["copying"],
                    (g_peakMb["copying"] - g_modelMb["copying"]) / g_fileMb);
    for (const char* n : {"50000", "200000"})
        reporter.PrintRatio((std::string("PLY set of ") + n + " distinct vertices: whole-list / hashed").c_str(),
                            std::string("BM_PLYSet_WholeList/") + n, std::string("BM_PLYSet_Hashed/") + n);
    DeleteTree(Top());
    benchmark::Shutdown();
    return 0;
}
