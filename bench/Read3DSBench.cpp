// The binary 3DS reader on a generated file of about a million triangles:
// 16 objects (3DS counts are 16-bit), each a grid of 62,658 triangles with
// texture coordinates and one material group. Read by GonsA_From3DS, by
// the drawing-side reader PgonsA_From3DS and, in the same run, by assimp's
// importer without post-processing. Prints the time ratio (assimp / program)
// and the peak heap of each against the file's size, also less the finished
// model's own lists. The readers run in QUELT_MESH_BENCH_REPEATS rounds
// (7 unless set), one read each a round, their order turned round every
// other round; the ratios are medians of the rounds' own ratios.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "cad/Chunk3DSToGons.h"
#include "cad/D3dsIn.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"

namespace {

constexpr int kObjects = 16;
constexpr int kSide = 178; // 2 x 177 x 177 triangles, 178 x 178 points a grid

int Repeats()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_REPEATS");
    return env ? std::max(1, std::atoi(env)) : 7;
}

std::wstring Top() { return GetTempFolder() + L"Read3DSBench"; }
std::wstring PathOf() { return Top() + L"\\grid.3ds"; }

class ChunkBytes {
public:
    // Starts a chunk; its length is filled in by Close.
    size_t Open(uint16_t id)
    {
        Put(&id, 2);
        const uint32_t zero = 0;
        Put(&zero, 4);
        return bytes.size() - 6;
    }
    void Close(size_t at)
    {
        const uint32_t length = uint32_t(bytes.size() - at);
        std::memcpy(&bytes[at + 2], &length, 4);
    }
    template <typename T> void Put(const T& v) { Put(&v, sizeof v); }
    void Put(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    }
    void Name(const std::string& name) { Put(name.c_str(), name.size() + 1); }

    std::vector<char> bytes;
};

void WriteObject(ChunkBytes& out, int o)
{
    const size_t object = out.Open(0x4000);
    out.Name("grid" + std::to_string(o));
    const size_t mesh = out.Open(0x4100);
    const uint16_t points = kSide * kSide, faces = 2 * (kSide - 1) * (kSide - 1);
    size_t at = out.Open(0x4110);
    out.Put(points);
    for (int k = 0; k < points; ++k) {
        const float xyz[3] = {float((k % kSide) * 0.5 + o * 100), float((k / kSide) * 0.25), float(std::sin(k * 0.001))};
        out.Put(xyz);
    }
    out.Close(at);
    at = out.Open(0x4140);
    out.Put(points);
    for (int k = 0; k < points; ++k) {
        const float uv[2] = {float(k % kSide) / kSide, float(k / kSide) / kSide};
        out.Put(uv);
    }
    out.Close(at);
    const size_t faceList = out.Open(0x4120);
    out.Put(faces);
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const uint16_t a = uint16_t(j * kSide + i);
            const uint16_t two[8] = {a, uint16_t(a + 1), uint16_t(a + kSide + 1), 0,
                                     a, uint16_t(a + kSide + 1), uint16_t(a + kSide), 0};
            out.Put(two);
        }
    at = out.Open(0x4130);
    out.Name("grey");
    out.Put(faces);
    for (uint16_t f = 0; f < faces; ++f)
        out.Put(f);
    out.Close(at);
    out.Close(faceList);
    out.Close(mesh);
    out.Close(object);
}

double g_fileMb = 0;
std::map<std::string, double> g_peakMb;
double g_modelMb = 0;
double g_setsMb = 0;

double ModelMb(const GonsA& model)
{
    size_t bytes = model.capacity() * sizeof(Gons1);
    for (const Gons1& s : model)
        bytes += s.Points().capacity() * sizeof(Vector3<double>) + s.NormalList().capacity() * sizeof(Vector3<double>) +
                 s.TexCoordList().capacity() * sizeof(Vector2<double>) + s.Faces().HeapBytes();
    return double(bytes) / (1024.0 * 1024.0);
}

void MakeFile()
{
    ChunkBytes out;
    const size_t main = out.Open(0x4D4D);
    const size_t edit = out.Open(0x3D3D);
    const size_t material = out.Open(0xAFFF);
    size_t at = out.Open(0xA000);
    out.Name("grey");
    out.Close(at);
    const size_t diffuse = out.Open(0xA020);
    at = out.Open(0x0011);
    out.Put("\x80\x80\x80", 3);
    out.Close(at);
    out.Close(diffuse);
    out.Close(material);
    for (int o = 0; o < kObjects; ++o)
        WriteObject(out, o);
    out.Close(edit);
    out.Close(main);
    std::ofstream file(ToSysPath(PathOf()), std::ios::binary);
    file.write(out.bytes.data(), std::streamsize(out.bytes.size()));
    g_fileMb = double(out.bytes.size()) / (1024.0 * 1024.0);
}

// One read by each side; the faces read.
size_t ReadOurs(const std::wstring& path)
{
    PeakScope peak;
    const GonsA model = GonsA_From3DS(path.c_str());
    size_t faces = 0;
    for (const Gons1& s : model)
        faces += s.Faces().size();
    g_peakMb["ours"] = peak.Mb();
    g_modelMb = ModelMb(model);
    return faces;
}

size_t ReadPgons(const std::wstring& path)
{
    PeakScope peak;
    const size_t before = heap_counter::g_inUse.load();
    const d3D_PgonsA sets = PgonsA_From3DS(path.c_str());
    // The sets' arrays hold one small array a face: their size is the
    // heap they keep.
    g_setsMb = double(heap_counter::g_inUse.load() - before) / (1024.0 * 1024.0);
    size_t faces = 0;
    for (int i = 0; i < sets.GetCount(); ++i)
        faces += size_t(sets.ElementAt(i).GetCount());
    g_peakMb["pgons"] = peak.Mb();
    return faces;
}

size_t ReadAssimp(const std::wstring& path)
{
    PeakScope peak;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(ToSysPath(path), 0);
    size_t faces = 0;
    for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    g_peakMb["assimp"] = peak.Mb();
    return faces;
}

struct Side {
    const char* name;
    size_t (*read)(const std::wstring&);
    std::vector<double> seconds;
    size_t faces = 0;
};

// The median over the rounds of the per-round ratio of two sides' times.
double MedianRatio(const Side& num, const Side& den)
{
    std::vector<double> r;
    for (size_t i = 0; i < num.seconds.size() && i < den.seconds.size(); ++i)
        r.push_back(num.seconds[i] / den.seconds[i]);
    std::sort(r.begin(), r.end());
    return r.empty() ? 0 : r[r.size() / 2];
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main()
{
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    MakeFile();
    const std::wstring path = PathOf();
    Side sides[] = {{"program", ReadOurs, {}}, {"drawing-side sets", ReadPgons, {}}, {"assimp", ReadAssimp, {}}};
    // Each round runs every side once, the order turned round every other
    // round, so that a change of the machine's load falls on all sides;
    // each ratio is the median of the rounds' own ratios.
    const int rounds = Repeats();
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 3; ++k) {
            Side& side = sides[round % 2 ? 2 - k : k];
            side.seconds.push_back(Seconds([&] { side.faces = side.read(path); }));
        }
    for (const Side& side : sides)
        std::printf("%-18s median %8.1f ms over %d rounds, %zu faces\n", side.name, 1000 * MedianOf(side.seconds),
                    rounds, side.faces);
    std::printf("3DS: assimp / program time = %.2f; file %.0f MB, peak heap program %.0f MB (%.2fx file), assimp %.0f MB"
                " (%.2fx file); model %.0f MB, peak above the model %.2fx file\n",
                MedianRatio(sides[2], sides[0]), g_fileMb, g_peakMb["ours"], g_peakMb["ours"] / g_fileMb,
                g_peakMb["assimp"], g_peakMb["assimp"] / g_fileMb, g_modelMb, (g_peakMb["ours"] - g_modelMb) / g_fileMb);
    std::printf("3DS drawing-side sets: assimp / program time = %.2f; peak heap %.0f MB (%.2fx file); sets %.0f MB,"
                " peak above the sets %.2fx file\n",
                MedianRatio(sides[2], sides[1]), g_peakMb["pgons"], g_peakMb["pgons"] / g_fileMb, g_setsMb,
                (g_peakMb["pgons"] - g_setsMb) / g_fileMb);
    DeleteTree(Top());
    RemovePrivateFolders(root);
    return 0;
}
