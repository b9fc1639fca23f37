// The drop's two stages whose growth from 1M to 4M triangles counts, on the
// set the binary STL sheet of the drop benchmarks reads into (its equal
// points merged, as the reader merges them): PgonsA_ToPartsA of the set let
// go, then the clean-up's steps as PartsA_CleanSolid runs them. Per stage
// the wall time, the process's processor time (the figure to compare on a
// loaded machine, best run with OMP_NUM_THREADS=1) and the page faults, and
// a digest of the cleaned parts (vertices, faces, edges, lines) to compare
// two builds by.
//   bench_DropPartsStagesBench [triangles, default 1000000]
#include <sys/resource.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <string>
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "geometry/d3D_Polygons.h"
#include "parts/PgonsParts.h"
#include "parts/PartsA.h"
#include "platform/SettingsSnapshot.h"

static double Height(int x, int y) { return 3 * std::sin(x * 0.05) * std::cos(y * 0.07); }
static long Faults() { rusage u{}; getrusage(RUSAGE_SELF, &u); return u.ru_minflt; }
static double Cpu() { rusage u{}; getrusage(RUSAGE_SELF, &u); return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec); }
static double g_cpu = 0;
template <class F> double Sec(F f) { const double c = Cpu(); auto a = std::chrono::steady_clock::now(); f(); g_cpu = Cpu() - c; return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count(); }

struct K { float x, y, z; bool operator==(const K& o) const { return std::memcmp(this, &o, sizeof o) == 0; } };
struct KH { size_t operator()(const K& k) const { uint32_t a, b, c; std::memcpy(&a, &k.x, 4); std::memcpy(&b, &k.y, 4); std::memcpy(&c, &k.z, 4); return (size_t(a) * 0x9E3779B97F4A7C15ull) ^ (size_t(b) * 0xC2B2AE3D27D4EB4Full) ^ c; } };

d3D_PgonsA Sheet(int n)
{
    d3D_Pgons1 s;
    std::unordered_map<K, int, KH> at;
    at.reserve(size_t(n));
    const int columns = 1000;
    for (int t = 0; t < n; ++t) {
        const int square = t / 2, x = square % columns, y = square / columns;
        const int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
        Pi3A face;
        for (int k = 0; k < 3; ++k) {
            const int* c = corners[t % 2][k];
            K key{float(x + c[0]), float(y + c[1]), float(Height(x + c[0], y + c[1]))};
            auto [it, added] = at.try_emplace(key, s.Vertices().GetSize());
            if (added) s.Vertices().Add(P3(key.x, key.y, key.z));
            face.Add(Pi3(it->second, -1, -1));
        }
        s.Faces().Add(face);
    }
    d3D_PgonsA sets;
    sets.At(0) = std::move(s);
    return sets;
}

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    d3D_PgonsA sets = Sheet(n);
    // The sheet's map leaves a node a vertex in the allocator's small bins,
    // which its next large allocation puts together: here, not in the first
    // stage. (Nothing is given back to the system.)
    std::free(std::malloc(size_t(1) << 16));
    PartsA* made = nullptr;
    long f0 = Faults();
    const double toParts = Sec([&] { made = new PartsA(PgonsA_ToPartsA(std::move(sets))); });
    PartsA& parts = *made;
    const double toPartsCpu = g_cpu;
    long f1 = Faults();
    // The clean-up's steps timed one by one (as PartsA_CleanSolid runs
    // them, under one settings snapshot).
    double join = 0, joinCpu = 0, edges = 0, edgesCpu = 0;
    const double clean = Sec([&] {
        const SettingsSnapshot settings;
        join = Sec([&] { PartsA_JoinFaces(parts); });
        joinCpu = g_cpu;
        edges = Sec([&] { PartsA_MakeEdges(parts, 'w'); });
        edgesCpu = g_cpu;
        PartsA_ClearFaceAttr(parts);
    });
    long f2 = Faults();
    const double cleanCpu = g_cpu;
    // digest
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int i = 0; i < parts.GetCount(); ++i) {
        const Parts1& p = parts.m_parts.GetData()[i];
        for (int v = 0; v < p.GetVertexCount(); ++v) { P3 q = p.GetVertex(v); uint64_t b[3]; std::memcpy(b, &q, 24); mix(b[0]); mix(b[1]); mix(b[2]); }
        for (const Face& f : p.m_faces) { for (int c : f.m_vertices) mix(uint64_t(c)); for (int e : f.m_edges) mix(uint64_t(e)); mix(f.m_attr); }
        for (const Edge1& e : p.m_edges) { mix(e.m_vertex1); mix(e.m_vertex2); mix(e.m_face1); mix(e.m_face2); mix(e.m_kind); }
        for (int l = 0; l < p.GetLineCount(); ++l) { mix(p.GetLine(l).m_vertex1); mix(p.GetLine(l).m_vertex2); }
    }
    std::printf("%8d  PgonsA_ToPartsA %6.3f s cpu %6.3f s (%6.1fk faults)  PartsA_CleanSolid %6.3f s cpu %6.3f s (%6.1fk faults)  v %d f %d e %d  digest %016llx\n",
                n, toParts, toPartsCpu, (f1 - f0) / 1000.0, clean, cleanCpu, (f2 - f1) / 1000.0, parts.GetVertexCount(), parts.GetFaceCount(), parts.GetEdgeCount(), (unsigned long long)h);
    std::printf("%8s  of which JoinFaces %6.3f s cpu %6.3f s, MakeEdges %6.3f s cpu %6.3f s\n", "", join, joinCpu, edges, edgesCpu);
    return 0;
}
