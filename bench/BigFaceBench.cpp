// One face of many corners read as a drop reads it (Convert3D::ReadToParts):
// a triangle wound round again and again (every corner on one of three
// points) and a convex circle (every corner a point of its own). Prints the
// seconds per size and the growth exponent of each kind, which stays near 1
// when the normals and the ear cutting cost what the corners cost.
//   bench_BigFaceBench [corner counts, default 10000 100000 1000000]
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Convert3D.h"
#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "platform/GuiApp.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"

namespace {

// An OBJ of one face: wound, on three points; else a circle of corners points.
void WriteFace(const std::string& path, int corners, bool wound)
{
    std::ofstream out(path);
    if (wound) {
        out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
        for (int i = 0; i < corners; ++i)
            out << ' ' << i % 3 + 1;
    } else {
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * i / corners;
            out << "v " << std::cos(a) << ' ' << std::sin(a) << " 0\n";
        }
        out << 'f';
        for (int i = 0; i < corners; ++i)
            out << ' ' << i + 1;
    }
    out << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = SizesFromArgs(argc, argv, {10000, 100000, 1000000});
    const std::string root = UsePrivateFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    SetAppContext(QueltAppContext());
    for (const bool wound : {true, false}) {
        std::vector<std::pair<double, double>> points;
        for (const int n : sizes) {
            const std::string path = root + "/face-" + std::to_string(n) + (wound ? "-wound" : "-circle") + ".obj";
            WriteFace(path, n, wound);
            Convert3D convert;
            bool read = false;
            const double seconds = Seconds([&] { read = convert.ReadToParts(FromSysPath(path)); });
            std::printf("%-7s %8d corners: %7.3f s%s\n", wound ? "wound" : "circle", n, seconds, read ? "" : " (not read)");
            std::fflush(stdout);
            points.push_back({double(n), seconds});
        }
        std::printf("%-7s growth exponent %.2f\n", wound ? "wound" : "circle", GrowthExponent(points));
    }
    RemovePrivateFolders(root);
    return 0;
}
