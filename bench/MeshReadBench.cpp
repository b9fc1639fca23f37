// The mesh readers against assimp at equal terms. Every import runs in a
// fresh child process of this program, on the C library's default heap
// settings on both sides: the child's first import is the cold time, the
// best of the imports after it the warm time, and the first import's peak
// heap (operator new, both sides alike) is set against the file's size.
// Each file is read on all cores and on one (the child pinned with taskset,
// our threads at 1; OpenMP threads sleep while they wait, as the program's
// do) by three sides alternating: our reader, assimp's raw
// import (aiImportFile(path, 0)) and assimp doing the work our reader does
// (equal vertices joined, on positions alone for STL as our reader joins, plus smooth normals at our crease angle where our
// reader computes normals). Printed: ours / assimp for time and the peak heap
// against the file, medians over the runs.
//
// Files: generated grids of a million triangles (QUELT_MESH_BENCH_TRIANGLES
// sets another count) as OBJ, binary and ASCII STL, X3D and ASCII PLY, and
// files of a real model's size (2-4 MB) made from a gear: an ASCII STL, a
// binary STL, an OBJ with normals and an ASCII PLY. Every STL facet carries
// its own normal, as real files do. On all cores the byte-read readers also
// run on their other roads (decoded text, line by line, facet by facet),
// which must give the same model.
//
// Last, our readers on every thread against one, on gears of 1 to 32 MB:
// where threads start to pay.
//
// Arguments (optional): names of files to measure (grid_bin.stl, gear.ply,
// ...), or --sweep for the thread sweep alone. QUELT_MESH_BENCH_RUNS sets the child processes a side and mode
// (3), QUELT_MESH_BENCH_WARM the warm imports in each (2),
// QUELT_MESH_BENCH_CORE the core of the one-core runs (the last).
#include <assimp/cimport.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/ChildRuns.h"
#include "bench/PrivateFolders.h"
#include "meshio/OBJ.h"
#include "meshio/PLY.h"
#include "meshio/ReadThreads.h"
#include "meshio/STL.h"
#include "meshio/X3D.h"
#include "platform/SysPath.h"
#include "platform/FileApi.h"
#include "platform/ThreadWait.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* env = std::getenv(name);
    return env && *env ? std::atoi(env) : fallback;
}

// --- The generated models -------------------------------------------------------

using P3 = std::array<double, 3>;

struct Mesh {
    std::vector<P3> points;
    std::vector<std::array<int, 3>> triangles;
};

P3 Minus(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

P3 Unit(const P3& v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? P3{v[0] / l, v[1] / l, v[2] / l} : P3{0, 0, 1};
}

P3 Cross(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

P3 FacetNormal(const Mesh& m, const std::array<int, 3>& t)
{
    return Unit(Cross(Minus(m.points[size_t(t[1])], m.points[size_t(t[0])]),
                      Minus(m.points[size_t(t[2])], m.points[size_t(t[0])])));
}

// A wavy side x side grid of about `triangles` triangles.
Mesh Grid(double triangles)
{
    const int side = std::max(2, int(std::sqrt(triangles / 2)) + 1);
    Mesh m;
    for (int k = 0; k < side * side; ++k)
        m.points.push_back({(k % side) * 0.5, (k / side) * 0.25, std::sin(k * 0.001)});
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            m.triangles.push_back({a, a + 1, a + side + 1});
            m.triangles.push_back({a, a + side + 1, a + side});
        }
    return m;
}

// A closed gear of 24 teeth: `around` points on each of `layers` + 1 rings
// of its toothed outline, the two faces fanned from their centres; about
// 2 x around x (layers + 1) triangles.
Mesh Gear(int around, int layers)
{
    constexpr double kPi = 3.14159265358979323846;
    Mesh m;
    for (int l = 0; l <= layers; ++l)
        for (int i = 0; i < around; ++i) {
            const double angle = 2 * kPi * i / around;
            const double r = 20 + 2.5 * std::tanh(4 * std::sin(24 * angle));
            m.points.push_back({r * std::cos(angle), r * std::sin(angle), 8.0 * l / layers});
        }
    const int bottom = int(m.points.size());
    m.points.push_back({0, 0, 0});
    m.points.push_back({0, 0, 8});
    for (int l = 0; l < layers; ++l)
        for (int i = 0; i < around; ++i) {
            const int a = l * around + i, b = l * around + (i + 1) % around;
            m.triangles.push_back({a, b, b + around});
            m.triangles.push_back({a, b + around, a + around});
        }
    for (int i = 0; i < around; ++i) {
        const int j = (i + 1) % around;
        m.triangles.push_back({bottom, j, i});
        m.triangles.push_back({bottom + 1, layers * around + i, layers * around + j});
    }
    return m;
}

// --- The writers ----------------------------------------------------------------

void WriteObj(const Mesh& m, std::ofstream& out)
{
    for (const P3& p : m.points)
        out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    for (const auto& t : m.triangles)
        out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
}

// Each point's normal the mean of its facets', written as "f a//a ...".
void WriteObjWithNormals(const Mesh& m, std::ofstream& out)
{
    std::vector<P3> normals(m.points.size(), P3{0, 0, 0});
    for (const auto& t : m.triangles) {
        const P3 n = FacetNormal(m, t);
        for (int k : t)
            for (int c = 0; c < 3; ++c)
                normals[size_t(k)][c] += n[c];
    }
    for (const P3& p : m.points)
        out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    for (const P3& v : normals) {
        const P3 n = Unit(v);
        out << "vn " << n[0] << ' ' << n[1] << ' ' << n[2] << '\n';
    }
    for (const auto& t : m.triangles)
        out << "f " << t[0] + 1 << "//" << t[0] + 1 << ' ' << t[1] + 1 << "//" << t[1] + 1 << ' ' << t[2] + 1 << "//"
            << t[2] + 1 << '\n';
}

void WriteStlBinary(const Mesh& m, std::ofstream& out)
{
    const std::string header(80, ' ');
    out.write(header.data(), 80);
    const uint32_t count = uint32_t(m.triangles.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : m.triangles) {
        const P3 n = FacetNormal(m, t);
        float rec[12] = {float(n[0]), float(n[1]), float(n[2])};
        int at = 3;
        for (int k : t)
            for (int c = 0; c < 3; ++c)
                rec[at++] = float(m.points[size_t(k)][c]);
        out.write(reinterpret_cast<const char*>(rec), sizeof rec);
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

void WriteStlAscii(const Mesh& m, std::ofstream& out)
{
    out << "solid model\n";
    for (const auto& t : m.triangles) {
        const P3 n = FacetNormal(m, t);
        out << "  facet normal " << n[0] << ' ' << n[1] << ' ' << n[2] << "\n    outer loop\n";
        for (int k : t) {
            const P3& p = m.points[size_t(k)];
            out << "      vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
        out << "    endloop\n  endfacet\n";
    }
    out << "endsolid model\n";
}

void WriteX3d(const Mesh& m, std::ofstream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D><Scene><Shape DEF=\"model\"><IndexedFaceSet coordIndex=\"";
    for (const auto& t : m.triangles)
        out << t[0] << ' ' << t[1] << ' ' << t[2] << " -1 ";
    out << "\"><Coordinate point=\"";
    for (const P3& p : m.points)
        out << p[0] << ' ' << p[1] << ' ' << p[2] << ", ";
    out << "\"/></IndexedFaceSet></Shape></Scene></X3D>\n";
}

void WritePly(const Mesh& m, std::ofstream& out)
{
    out << "ply\nformat ascii 1.0\nelement vertex " << m.points.size() << "\nproperty float x\nproperty float y\n"
        << "property float z\nelement face " << m.triangles.size()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const P3& p : m.points)
        out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    for (const auto& t : m.triangles)
        out << "3 " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
}

// A file measured: its name, reader, whether our reader computes its
// normals, the other roads of our reader it also runs, and its maker.
struct BenchFile {
    const char* name;
    const char* format; // obj, stl, x3d, ply
    bool smooths;
    std::vector<const char*> roads;
    std::function<void(std::ofstream&)> write;
};

std::vector<BenchFile> Files()
{
    const double triangles = std::max(8.0, double(EnvInt("QUELT_MESH_BENCH_TRIANGLES", 1000000)));
    const auto grid = [triangles](void (*w)(const Mesh&, std::ofstream&)) {
        return [triangles, w](std::ofstream& out) { w(Grid(triangles), out); };
    };
    const auto gear = [](int around, int layers, void (*w)(const Mesh&, std::ofstream&)) {
        return [around, layers, w](std::ofstream& out) { w(Gear(around, layers), out); };
    };
    return {
        {"grid.obj", "obj", true, {"lines"}, grid(WriteObj)},
        {"grid_bin.stl", "stl", false, {"facetwise"}, grid(WriteStlBinary)},
        {"grid_ascii.stl", "stl", false, {"decoded", "facetwise"}, grid(WriteStlAscii)},
        {"grid.x3d", "x3d", true, {}, grid(WriteX3d)},
        {"grid.ply", "ply", true, {"decoded"}, grid(WritePly)},
        // About 14k facets (3.5 MB), 48k facets (2.4 MB), 120k triangles
        // with normals, 60k triangles.
        {"gear_ascii.stl", "stl", false, {}, gear(480, 20, WriteStlAscii)},
        {"gear_bin.stl", "stl", false, {}, gear(800, 29, WriteStlBinary)},
        {"gear.obj", "obj", false, {}, gear(600, 99, WriteObjWithNormals)},
        {"gear.ply", "ply", true, {}, gear(600, 49, WritePly)},
    };
}

// --- One child: the imports of one side -------------------------------------------

// The bytes the model's lists hold (their capacities).
size_t ModelBytes(const GonsA& model)
{
    size_t bytes = model.capacity() * sizeof(Gons1);
    for (const Gons1& s : model) {
        bytes += s.Points().capacity() * sizeof(Vector3<double>) + s.NormalList().capacity() * sizeof(Vector3<double>) +
                 s.TexCoordList().capacity() * sizeof(Vector2<double>);
        bytes += s.Faces().HeapBytes() + s.Lines().capacity() * sizeof(GonsLine);
        for (const GonsLine& l : s.Lines())
            bytes += l.capacity() * sizeof(int);
    }
    return bytes;
}

GonsA ReadOurs(const std::string& format, const std::string& road, const wchar_t* path)
{
    if (format == "obj")
        return road == "lines" ? OBJ_ReadGonsA(path, ObjRoad::Lines) : GonsA_FromOBJ(path);
    if (format == "stl") {
        if (road == "decoded")
            return STL_ReadGonsA(path, TextRoad::Decoded);
        // The solid read whole, then merged facet by facet.
        return road == "facetwise" ? STL_ToGonsA(STL_Read(path)) : GonsA_FromSTL(path);
    }
    if (format == "ply")
        return road == "decoded" ? PLY_ReadGonsA(path, TextRoad::Decoded) : GonsA_FromPLY(path);
    return GonsA_FromX3D(path);
}

// One import by the side; the faces read and the model's bytes (ours only).
std::pair<size_t, size_t> ImportOnce(const std::string& side, const std::string& format, bool smooths,
                                     const std::wstring& path)
{
    if (side != "raw" && side != "same") {
        const GonsA model = ReadOurs(format, side, path.c_str());
        size_t faces = 0;
        for (const Gons1& s : model)
            faces += s.Faces().size();
        return {faces, ModelBytes(model)};
    }
    const std::string sysPath = ToSysPath(path);
    const aiScene* scene = nullptr;
    if (side == "raw") {
        scene = aiImportFile(sysPath.c_str(), 0);
    } else {
        aiPropertyStore* props = aiCreatePropertyStore();
        // Our readers smooth across edges below 30 degrees.
        aiSetImportPropertyFloat(props, AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 30.f);
        // assimp gives every STL corner its facet's normal, which would keep
        // equal points apart: our reader joins on positions alone.
        const bool stl = format == "stl";
        if (stl)
            aiSetImportPropertyInteger(props, AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
        const unsigned flags = aiProcess_JoinIdenticalVertices | (stl ? unsigned(aiProcess_RemoveComponent) : 0u) |
                               (smooths ? unsigned(aiProcess_GenSmoothNormals) : 0u);
        scene = aiImportFileExWithProperties(sysPath.c_str(), flags, nullptr, props);
        aiReleasePropertyStore(props);
    }
    size_t faces = 0;
    for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    aiReleaseImport(scene);
    return {faces, 0};
}

// Prints "cold_s warm_s peak_bytes model_bytes faces".
int MeasureChild(char** argv)
{
    const std::string side = argv[2], format = argv[3];
    const bool smooths = std::string(argv[4]) == "1";
    const std::wstring path = FromSysPath(argv[5]);
    const int threads = std::atoi(argv[6]), warm = std::atoi(argv[7]);
    if (threads > 0)
        omp_set_num_threads(threads);
    // Every file on the threaded road, below the size threads start from too.
    if (threads < 0)
        SetThreadsFromBytes(0);
    return MeasureImports(warm, [&] { return ImportOnce(side, format, smooths, path); });
}

// --- The driver ----------------------------------------------------------------------

std::string g_self;

// One child's imports by the side; on one core, pinned to it with our
// threads at 1; threads > 0 sets our threads alone, -1 takes every thread
// on every file.
ChildSample RunSide(const std::string& side, const BenchFile& f, const std::string& path, bool oneCore, int core,
                    int threads = 0)
{
    const int warm = std::max(0, EnvInt("QUELT_MESH_BENCH_WARM", 2));
    std::string command = oneCore ? "taskset -c " + std::to_string(core) + " " : std::string();
    command += "'" + g_self + "' --measure " + side + " " + f.format + " " + (f.smooths ? "1" : "0") + " '" + path +
               "' " + std::to_string(oneCore ? 1 : threads) + " " + std::to_string(warm);
    return RunChild(command);
}

void MeasureFile(const BenchFile& f, const std::string& path, double fileMb, bool oneCore, int core, int runs)
{
    std::vector<std::string> sides{"ours", "raw", "same"};
    if (!oneCore)
        sides.insert(sides.end(), f.roads.begin(), f.roads.end());
    std::map<std::string, SideResult> results;
    // The sides take turns, so that a change of the machine's load falls on all.
    for (int r = 0; r < runs; ++r)
        for (const std::string& side : sides)
            results[side].Add(RunSide(side, f, path, oneCore, core));
    const SideResult &ours = results["ours"], &raw = results["raw"], &same = results["same"];
    const double model = ours.Model();
    std::printf("%-15s %6.1f %-4s %8.3f %8.3f | %5.2f %5.2f | %5.2f %5.2f | %6.2f %6.2f %6.2f %6.2f |%s%s\n", f.name,
                fileMb, oneCore ? "1" : "all", ours.Warm(), ours.Cold(), ours.Warm() / raw.Warm(),
                ours.Warm() / same.Warm(), ours.Cold() / raw.Cold(), ours.Cold() / same.Cold(), ours.Peak() / fileMb,
                raw.Peak() / fileMb, same.Peak() / fileMb, model / fileMb,
                ours.faces == raw.faces ? "" : " FACE COUNTS DIFFER",
                ours.failed || raw.failed || same.failed ? " A RUN FAILED" : "");
    for (const char* road : f.roads)
        if (!oneCore && results.count(road))
            std::printf("%-15s   %s road / model read, warm: %.2f%s\n", f.name, road, results[road].Warm() / ours.Warm(),
                        results[road].failed ? " (A RUN FAILED)" : "");
    std::fflush(stdout);
}

std::wstring Top() { return GetTempFolder() + L"MeshReadBench"; }

// Where threads start to pay: our reader's warm time on every thread (the
// threaded road forced below the size it starts from) over its time on one,
// for gears of 1 to 32 MB in each format (in-process threads, not pinned).
void SweepThreads(int runs)
{
    struct Kind {
        const char* name;
        const char* format;
        bool smooths;
        double bytesPerTriangle;
        void (*write)(const Mesh&, std::ofstream&);
    };
    const Kind kinds[] = {{"ascii.stl", "stl", false, 250, WriteStlAscii},
                          {"bin.stl", "stl", false, 50, WriteStlBinary},
                          {"normals.obj", "obj", false, 60, WriteObjWithNormals},
                          {"ascii.ply", "ply", true, 35, WritePly}};
    std::printf("\nthreads against one thread, our reader warm (below 1 threads pay)\n%-12s", "MB");
    for (const Kind& k : kinds)
        std::printf(" %12s", k.name);
    std::printf("\n");
    for (double mb : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
        std::printf("%-12.0f", mb);
        for (const Kind& k : kinds) {
            const int layers = std::max(1, int(mb * 1048576 / k.bytesPerTriangle / 1200));
            const std::wstring wide = Top() + L"\\sweep_" + std::wstring(k.name, k.name + std::strlen(k.name));
            const std::string path = ToSysPath(wide);
            {
                std::ofstream out(path, std::ios::binary);
                k.write(Gear(600, layers), out);
            }
            const BenchFile f{k.name, k.format, k.smooths, {}, {}};
            std::vector<double> many, one;
            for (int r = 0; r < runs; ++r) {
                many.push_back(RunSide("ours", f, path, false, -1, -1).warm);
                one.push_back(RunSide("ours", f, path, false, -1, 1).warm);
            }
            std::printf(" %12.2f", Median(many) / Median(one));
            DeleteFileW(wide.c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 8 && std::strcmp(argv[1], "--measure") == 0)
        return MeasureChild(argv);
    g_self = SelfPath(argv[0]);
    const int runs = std::max(1, EnvInt("QUELT_MESH_BENCH_RUNS", 3));
    const int cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    const int core = EnvInt("QUELT_MESH_BENCH_CORE", cores - 1);
    std::vector<std::string> only(argv + 1, argv + argc);
    const auto sweep = std::find(only.begin(), only.end(), "--sweep");
    const bool sweepOnly = sweep != only.end();
    if (sweepOnly)
        only.erase(sweep);
    // The children's OpenMP threads wait as the program's do (assimp's
    // import starts none).
    SetSleepingThreadWait();
    // Runs side by side must not delete each other's files.
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    std::printf("heap settings: the C library's defaults on both sides; %d runs a side, medians; %d cores, one-core "
                "runs on core %d\n",
                runs, cores, core);
    std::printf("ratios ours/assimp: below 1 ours is faster or smaller. raw: aiImportFile(path, 0); same: joined "
                "vertices (+ smooth normals where ours computes them)\n");
    std::printf("%-15s %6s %-4s %8s %8s | %-11s | %-11s | %-27s |\n", "file", "MB", "thr", "warm s", "cold s",
                "warm raw same", "cold raw same", "peak/file ours raw same model");
    for (const BenchFile& f : Files()) {
        if (sweepOnly)
            break;
        if (!only.empty() && std::find(only.begin(), only.end(), f.name) == only.end())
            continue;
        const std::wstring wide = Top() + L"\\" + std::wstring(f.name, f.name + std::strlen(f.name));
        const std::string path = ToSysPath(wide);
        double fileMb = 0;
        {
            std::ofstream out(path, std::ios::binary);
            f.write(out);
            fileMb = double(out.tellp()) / (1024.0 * 1024.0);
        }
        MeasureFile(f, path, fileMb, false, core, runs);
        MeasureFile(f, path, fileMb, true, core, runs);
        DeleteFileW(wide.c_str());
    }
    if (sweepOnly || only.empty())
        SweepThreads(runs);
    DeleteTree(Top());
    RemovePrivateFolders(root);
    return 0;
}
