// The program re-opening large files: an efk file it wrote (one face record
// a triangle, every record appended to one set) and a VRML file of a merging
// generator (a Shape of 100 triangles each, every Shape appended to the
// first), read as the model and as the drawing side's sets ("wrl-d"), at
// 100k, 300k and 1M triangles. Prints the seconds of each read and
// the growth exponent over the sizes, which stays near 1 when an append
// costs what it appends.
//   bench_ReopenWrittenBench [triangle counts...]
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "meshio/EFK.h"
#include "meshio/EFKWrite.h"
#include "meshio/WRL.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"

namespace {

constexpr int kShapeTriangles = 100;

// A strip of n triangles in one set: the efk writer's model.
GonsA Strip(int n)
{
    Vector3List points;
    GonsFaceList faces;
    const int columns = n / 2 + 1;
    for (int i = 0; i <= columns; ++i) {
        points.push_back({double(i), 0, 0});
        points.push_back({double(i), 1, double(i % 3)});
    }
    for (int t = 0; t < n; ++t) {
        const int a = t / 2 * 2;
        faces.StartFace();
        for (int c : t % 2 ? std::vector<int>{a + 1, a + 2, a + 3} : std::vector<int>{a, a + 2, a + 1})
            faces.AddCorner({c, -1, -1});
    }
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetFaces(std::move(faces));
    set.SetName(L"strip");
    GonsA model;
    model.push_back(std::move(set));
    return model;
}

// n triangles as Shapes of kShapeTriangles under a generator line that makes
// the reader merge them.
void WriteMergingWrl(const std::wstring& path, int n)
{
    std::ofstream out(ToSysPath(path), std::ios::binary);
    out << "#VRML V2.0 utf8\n# Rockhelm\n";
    for (int first = 0; first < n; first += kShapeTriangles) {
        const int count = std::min(kShapeTriangles, n - first);
        out << "Shape {\n appearance Appearance { material Material { diffuseColor 0.8 0.8 0.8 } }\n"
            << " geometry IndexedFaceSet {\n  coord Coordinate { point [\n";
        for (int t = 0; t < count; ++t) {
            const double x = first + t;
            out << x << " 0 0, " << x + 1 << " 0 0, " << x << " 1 " << t % 3 << ",\n";
        }
        out << "  ] }\n  coordIndex [\n";
        for (int t = 0; t < count; ++t)
            out << 3 * t << ' ' << 3 * t + 1 << ' ' << 3 * t + 2 << " -1\n";
        out << "  ]\n }\n}\n";
    }
}

size_t Faces(const GonsA& model)
{
    size_t faces = 0;
    for (const Gons1& set : model)
        faces += set.Faces().size();
    return faces;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = SizesFromArgs(argc, argv, {100000, 300000, 1000000});
    const std::string root = UsePrivateFolders();
    const std::wstring top = FromSysPath(root + "/tmp/reopen");
    CreateFolders(top);
    std::map<std::string, std::vector<std::pair<double, double>>> series;
    std::printf("%-6s %10s %10s %10s\n", "file", "triangles", "faces read", "seconds");
    for (const int n : sizes) {
        const std::wstring efk = top + L"\\m.efk", wrl = top + L"\\m.wrl";
        GonsA_ToEFK(Strip(n), efk);
        WriteMergingWrl(wrl, n);
        GonsA model;
        const double efkSeconds = Seconds([&] { model = GonsA_FromEFK(efk.c_str(), true); });
        std::printf("%-6s %10d %10zu %10.3f\n", "efk", n, Faces(model), efkSeconds);
        const double wrlSeconds = Seconds([&] { model = GonsA_FromWRL(wrl.c_str()); });
        std::printf("%-6s %10d %10zu %10.3f\n", "wrl", n, Faces(model), wrlSeconds);
        d3D_PgonsA sets;
        const double setsSeconds = Seconds([&] { sets = PgonsA_FromWRL(wrl.c_str()); });
        size_t setFaces = 0;
        for (int i = 0; i < sets.GetCount(); ++i)
            setFaces += size_t(sets.ElementAt(i).GetCount());
        std::printf("%-6s %10d %10zu %10.3f\n", "wrl-d", n, setFaces, setsSeconds);
        series["efk"].push_back({double(n), efkSeconds});
        series["wrl"].push_back({double(n), wrlSeconds});
        series["wrl-d"].push_back({double(n), setsSeconds});
    }
    std::printf("\nGrowth exponents (time ~ n^k over %zu sizes):\n", sizes.size());
    for (const auto& [file, points] : series)
        std::printf("%-6s k = %.2f\n", file.c_str(), GrowthExponent(points));
    DeleteTree(top);
    RemovePrivateFolders(root);
    return 0;
}
