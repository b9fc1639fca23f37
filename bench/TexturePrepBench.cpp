// The texture step of the drawing-side exports, in one run:
// - an export of 20 sets with 20 JPEG textures of 1024 x 1024: converted to
//   PNG beside the output with the image class, against the plain copy of
//   the same files (the time the conversion adds), and the amf step (BMP
//   files fitted into 256 x 256 in a new work folder);
// - the texture file list of 20,000 sets over 2,000 files, the hashed
//   "not yet in the list" against the linear search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "geometry/d3D_Polygons.h"
#include "image/Image.h"
#include "meshio/TextureFiles.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "xmlformats/TexturePrep.h"

namespace {

std::wstring g_top;

d3D_Pgons1 TexturedTriangle(const std::wstring& texture)
{
    d3D_Pgons1 set;
    P3A corners;
    corners.Add({0, 0, 0});
    corners.Add({1, 0, 0});
    corners.Add({0, 1, 0});
    set.AddFacePoints(corners);
    set.SetTexture(texture);
    return set;
}

// 20 sets, each with a JPEG of its own (a gradient, so it does not compress
// to nothing).
const d3D_PgonsA& TwentyTextures()
{
    static const d3D_PgonsA model = [] {
        d3D_PgonsA sets;
        const std::wstring folder = g_top + L"\\src";
        CreateFolders(folder);
        for (int t = 0; t < 20; ++t) {
            const std::wstring path = folder + L"\\tex" + std::to_wstring(t) + L".jpg";
            Image image;
            image.Create(1024, 1024);
            for (int y = 0; y < 1024; ++y)
                for (int x = 0; x < 1024; ++x)
                    image.SetPixelXY(x, y, 0xFF000000u | uint32_t((x * 7 + t) & 255) << 16 | uint32_t((y * 3) & 255) << 8 |
                                               uint32_t((x ^ y) & 255));
            image.Save(path.c_str());
            sets.Add(TexturedTriangle(path));
        }
        return sets;
    }();
    return model;
}

void ExportBeside(benchmark::State& state, const std::wstring& type)
{
    const d3D_PgonsA& model = TwentyTextures();
    const std::wstring out = g_top + L"\\out" + type;
    CreateFolders(out);
    for (auto _ : state) {
        d3D_PgonsA copy = model;
        benchmark::DoNotOptimize(PgonsA_CopyTexture(copy, out + L"\\model.obj", type));
    }
}

void BM_Export20_PlainCopy(benchmark::State& state) { ExportBeside(state, L""); }
void BM_Export20_ConvertPng(benchmark::State& state) { ExportBeside(state, L"png"); }

void BM_Export20_Amf(benchmark::State& state)
{
    const d3D_PgonsA& model = TwentyTextures();
    for (auto _ : state) {
        d3D_PgonsA copy = model;
        benchmark::DoNotOptimize(PgonsA_PrepareTextures(copy, g_top + L"\\model.amf"));
    }
}

// 20,000 sets over 2,000 existing files, each used ten times.
const d3D_PgonsA& ManySets()
{
    static const d3D_PgonsA model = [] {
        const std::wstring folder = g_top + L"\\many";
        CreateFolders(folder);
        std::vector<std::wstring> files;
        for (int f = 0; f < 2000; ++f) {
            files.push_back(folder + L"\\t" + std::to_wstring(f) + L".bmp");
            CreateEmptyFile(files.back());
        }
        d3D_PgonsA sets;
        for (int s = 0; s < 20000; ++s)
            sets.Add(TexturedTriangle(files[(s * 7919) % files.size()]));
        return sets;
    }();
    return model;
}

// The straightforward form: a linear search of the list for every set.
int LinearTextureFiles(const d3D_PgonsA& model, std::vector<std::wstring>& files)
{
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        if (set.GetCount() == 0 || set.GetTexture().empty())
            continue;
        std::wstring file = set.GetTexture();
        if (!FileExistsW(file))
            file = CopyTextureCached(file);
        if (IsCopyableTexture(file) && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return 1;
}

void BM_FileList_Hashed(benchmark::State& state)
{
    const d3D_PgonsA& model = ManySets();
    for (auto _ : state) {
        std::vector<std::wstring> files;
        PgonsA_GetTextureFiles(model, files);
        benchmark::DoNotOptimize(files.data());
    }
}

void BM_FileList_Linear(benchmark::State& state)
{
    const d3D_PgonsA& model = ManySets();
    for (auto _ : state) {
        std::vector<std::wstring> files;
        LinearTextureFiles(model, files);
        benchmark::DoNotOptimize(files.data());
    }
}

} // namespace

BENCHMARK(BM_Export20_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Export20_ConvertPng)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Export20_Amf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FileList_Hashed)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FileList_Linear)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/texprep");
    CreateFolders(g_top);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.Time("BM_Export20_PlainCopy"), png = reporter.Time("BM_Export20_ConvertPng"),
                 amf = reporter.Time("BM_Export20_Amf");
    if (copy > 0 && png > 0 && amf > 0)
        std::printf("20 textures of 1024 x 1024: PNG conversion / plain copy = %.1f, amf step / plain copy = %.1f\n",
                    png / copy, amf / copy);
    reporter.PrintRatio("texture file list, 20k sets over 2k files", "BM_FileList_Linear", "BM_FileList_Hashed");
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
