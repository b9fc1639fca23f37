// The mesh readers' replaced searches against their straightforward forms,
// in one run: STL corner merging (hashed against the windowed linear
// search) with unique and with shared vertices; Gons1_Pack (hashed against
// linear searches); OBJ parts built from what they use against the whole
// lists per part (10,000 groups of two faces over 200k vertices; the whole
// list form is timed on 100 groups and compared per group); texture lookup
// of 1,000 missing names in a 10,000-file tree with one listing against a
// listing per name; and CalcNormal on disc fans, whose centre's valence
// makes its cost grow with the square of the triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "bench/RatioReporter.h"
#include "meshio/OBJ.h"
#include "meshio/TextureFiles.h"
#include "platform/MsvcFormat.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "tests/meshio/MeshOracles.h"

namespace {

// Builds n facets whose corners either all differ or repeat heavily. Unshared facets put their
// corners at (i, 0), (i, 1) and (i + 1, 2), so no two of the 3n corners are equal. Shared facets
// repeat after 300, and the third corner of one is the first of the next: 60,000 facets then have
// 180,000 corners but only 601 different ones, 301 at y = 0 and 300 at y = 1.
STL_solid Facets(int n, bool shared)
{
    STL_solid solid;
    for (int i = 0; i < n; ++i) {
        STL_face f;
        const double x = shared ? i % 300 : i;
        f.SetVertex0({x, 0, 0});
        f.SetVertex1({x, 1, 0});
        f.SetVertex2({x + 1, shared ? 0.0 : 2.0, 0});
        f.SetNormal({0, 0, 1});
        solid.push_back(f);
    }
    return solid;
}

template <bool kShared, bool kPlain> void BM_STL(benchmark::State& state)
{
    // Built before the loop, so only the conversion is timed.
    const STL_solid solid = Facets(60000, kShared);
    for (auto _ : state)
        benchmark::DoNotOptimize(kPlain ? oracle::PlainToGonsA(solid) : STL_ToGonsA(solid));
}

Gons1 PackInput()
{
    Vector3List points;
    GonsFaceList faces;
    for (int i = 0; i < 60000; ++i)
        points.push_back({double(i % 6000), double(i % 7), 0});
    // Takes the points three at a time, so each of the 60,000 is named by exactly one corner of
    // the 20,000 triangles. The other two indices of a corner stay -1.
    for (int i = 0; i + 2 < 60000; i += 3)
        faces.push_back({{i, -1, -1}, {i + 1, -1, -1}, {i + 2, -1, -1}});
    return meshtest::Set(points, faces);
}

template <bool kPlain> void BM_Pack(benchmark::State& state)
{
    const Gons1 input = PackInput();
    for (auto _ : state) {
        // Packing changes its argument, so each iteration needs a fresh copy; a second pass over
        // the same set would time one already packed. The copy is inside the timing of both forms.
        Gons1 s = input;
        if (kPlain)
            oracle::PlainPack(s);
        else
            Gons1_Pack(s);
        benchmark::DoNotOptimize(s);
    }
}

// A fixed folder under the temporary one: main creates it before the benchmarks and deletes it
// with all its content after them.
std::wstring Top() { return GetTempFolder() + L"MeshSearchBench"; }
std::wstring ObjPath() { return Top() + L"\\groups.obj"; }

constexpr int kGroups = 10000;
constexpr int kPoints = 200000;

// Group g's two faces.
GonsFaceList GroupFaces(int g)
{
    GonsFaceList faces;
    for (int f = 0; f < 2; ++f) {
        // The remainders keep every index inside the point list. Group 0 gets the faces (0, 1,
        // 7919) and (11, 12, 7930): six points of 200,000, some far apart, so a part needs very
        // little of the whole list.
        const int a = (g * 37 + f * 11) % kPoints;
        faces.push_back({{a, -1, -1}, {(a + 1) % kPoints, -1, -1}, {(a + 7919) % kPoints, -1, -1}});
    }
    return faces;
}

// The second coordinate is an integer division, so the points fill rows of 1000 and no two are
// equal: point 12345 is (345, 12, 8).
Vector3<double> PointAt(int i) { return {double(i % 1000), double(i / 1000), double(i % 13)}; }

void MakeObj()
{
    std::ostringstream text;
    for (int i = 0; i < kPoints; ++i) {
        const Vector3<double> p = PointAt(i);
        text << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    // The groups follow the complete vertex list, so all 200,000 points have been read before the
    // first group starts.
    for (int g = 0; g < kGroups; ++g) {
        text << "g G" << g << '\n';
        // OBJ counts vertices from 1, hence the + 1: the first face of group 0 is written as "f 1
        // 2 7920".
        for (const GonsFace& f : GroupFaces(g))
            text << "f " << f[0].x + 1 << ' ' << f[1].x + 1 << ' ' << f[2].x + 1 << '\n';
    }
    const std::string s = text.str();
    WriteFileBytes(ObjPath(), ByteVec(s.begin(), s.end()));
}

// Times reading the file that MakeObj wrote, parsing included, so main must have written it first.
void BM_OBJ_Groups_Used(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GonsA_FromOBJ(ObjPath().c_str()));
    state.counters["groups"] = kGroups;
}

// The whole-list form of closing, on 100 of the groups (parsing left out).
void BM_OBJ_Groups_WholeLists100(benchmark::State& state)
{
    Vector3List points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back(PointAt(i));
    // The bound of 100 groups is repeated in the counter below and in main's division; the three
    // must change together.
    for (auto _ : state)
        for (int g = 0; g < 100; ++g)
            benchmark::DoNotOptimize(oracle::PlainPart(points, {}, GroupFaces(g), L"G", 0));
    state.counters["groups"] = 100;
}

std::wstring TreeModel() { return Top() + L"\\tree\\model.obj"; }

// Makes 100 folders of 100 empty files. The names run from f0.png to f99.png in each folder, so no
// "missing" name that BM_Textures asks for can match.
void MakeTree()
{
    for (int d = 0; d < 100; ++d) {
        const std::wstring folder = Top() + FormatText(L"\\tree\\d%d", d);
        CreateFolders(folder);
        for (int f = 0; f < 100; ++f)
            CreateEmptyFile(folder + FormatText(L"\\f%d.png", f));
    }
}

template <bool kPerName> void BM_Textures(benchmark::State& state)
{
    const std::wstring model = TreeModel();
    for (auto _ : state) {
        // Made anew in each iteration, so that every iteration pays for its own listing, while the
        // 1,000 names within it share one finder.
        TextureFinder finder;
        for (int i = 0; i < 1000; ++i) {
            const std::wstring name = FormatText(L"missing%d.png", i);
            benchmark::DoNotOptimize(kPerName ? FindTextureFile(model.c_str(), name.c_str())
                                              : finder.Find(model.c_str(), name.c_str()));
        }
    }
}

// Builds a closed fan of n triangles around point 0, which all of them share, with n points on the
// unit circle.
void BM_CalcNormal_Fan(benchmark::State& state)
{
    const int n = int(state.range(0));
    Vector3List points{{0, 0, 0}};
    GonsFaceList faces;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        points.push_back({std::cos(a), std::sin(a), 0});
        // The remainder closes the fan: with n = 2000 the last triangle joins point 2000 back to
        // point 1.
        faces.push_back({{0, -1, -1}, {1 + i, -1, -1}, {1 + (i + 1) % n, -1, -1}});
    }
    const Gons1 fan = meshtest::Set(points, faces);
    for (auto _ : state) {
        Gons1 s = fan;
        CalcNormal(s, 30);
        benchmark::DoNotOptimize(s);
    }
}

} // namespace

// The names given here are the ones main asks the reporter for, so a rename has to be made in both
// places. The slow forms have a fixed, small number of iterations.
BENCHMARK(BM_STL<false, true>)->Name("BM_STL_Unique_Plain")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_STL<false, false>)->Name("BM_STL_Unique_Hashed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_STL<true, true>)->Name("BM_STL_Shared_Plain")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_STL<true, false>)->Name("BM_STL_Shared_Hashed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack<true>)->Name("BM_Pack_Plain")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pack<false>)->Name("BM_Pack_Hashed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OBJ_Groups_Used)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OBJ_Groups_WholeLists100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Textures<true>)->Name("BM_Textures_ListingPerName")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Textures<false>)->Name("BM_Textures_OneListing")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CalcNormal_Fan)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The folder, the OBJ file and the tree must exist before the benchmarks run, as the OBJ and
    // texture benchmarks read them. Making them here keeps that work out of the timings.
    CreateFolders(Top());
    MakeObj();
    MakeTree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("STL corner merge, unique vertices", "BM_STL_Unique_Plain", "BM_STL_Unique_Hashed");
    reporter.PrintRatio("STL corner merge, shared vertices", "BM_STL_Shared_Plain", "BM_STL_Shared_Hashed");
    reporter.PrintRatio("Gons1_Pack, 60k corners over 6k values", "BM_Pack_Plain", "BM_Pack_Hashed");
    // Brings both times to one group, as the first run closes 100 groups and the second reads
    // 10,000.
    const double whole = reporter.Time("BM_OBJ_Groups_WholeLists100") / 100, used = reporter.Time("BM_OBJ_Groups_Used") / kGroups;
    if (whole > 0 && used > 0)
        std::printf("OBJ part closing per group, 200k vertices: whole lists / used items (reading included) = %.1f\n", whole / used);
    reporter.PrintRatio("1,000 missing textures in a 10,000-file tree", "BM_Textures_ListingPerName", "BM_Textures_OneListing");
    // The centre has valence n and each rim point 2, so the squares sum to n * n + 4n. Ten times
    // the triangles therefore gives about 100 times the sum, the figure printed beside the
    // measured ratios.
    const double fan2k = reporter.Time("BM_CalcNormal_Fan/2000"), fan20k = reporter.Time("BM_CalcNormal_Fan/20000"),
                 fan200k = reporter.Time("BM_CalcNormal_Fan/200000");
    if (fan2k > 0 && fan20k > 0 && fan200k > 0)
        std::printf("CalcNormal disc fan: 20k / 2k = %.0f, 200k / 20k = %.0f (sum of squared valences: 100 each)\n",
                    fan20k / fan2k, fan200k / fan20k);
    DeleteTree(Top());
    benchmark::Shutdown();
    return 0;
}
