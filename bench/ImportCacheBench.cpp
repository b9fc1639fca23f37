// The efw cache on import and the metafile export of large models, in one
// run: importing a 100k- and a 1M-triangle parts text model with the cache
// switched off (no face clean-up, nothing written) and on (first import
// cleans and writes the entry once, the second reads the entry), against
// the always-written cache (a clean-up of a copy and a write after every
// import, twice for the product converter's general formats). Then
// ExportEMF of the largest model: time and file size, against writing its
// parts text.
//   bench_ImportCacheBench [largest triangle count]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "bench/Stopwatch.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_To.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "tests/common/FaceMeshes.h"

namespace {

void SetCache(int on)
{
    Profile(L"").WriteInt(L"PartsAry\\Convert3D", L"UseCacheEFW", on);
}

// The always-written cache after an import: a cleaned copy written to the
// entry, as every import did whatever the switch said.
void AlwaysStore(const PartsA_C3D& model, const std::wstring& entry)
{
    PartsA_C3D copy;
    copy = model;
    copy.CleanFaces(false);
    copy.WriteEfw(entry.c_str());
}

void ImportRow(int triangles, const std::wstring& folder)
{
    std::mt19937 rng(7);
    PartsA_C3D model;
    model.Add(meshes::TriangleSoup(triangles, rng));
    const std::wstring source = folder + L"soup" + std::to_wstring(triangles) + L".efw";
    const std::wstring entry = folder + L"entry" + std::to_wstring(triangles) + L".efw";
    model.WriteEfw(source.c_str());

    SetCache(0);
    PartsA_C3D a;
    const double off = Seconds([&] { a.Import(source.c_str()); });
    PartsA_C3D b;
    const double always = Seconds([&] {
        b.Import(source.c_str());
        AlwaysStore(b, entry);
    });
    PartsA_C3M c;
    const double alwaysC3M = Seconds([&] {
        c.Import(source.c_str());
        AlwaysStore(c, entry);
        AlwaysStore(c, entry);
    });
    PartsA_C3D cleaned;
    const double readEntry = Seconds([&] { cleaned.Import(entry.c_str()); });
    std::printf("%8d triangles: cache off %.3f s (0 clean-ups) | always written %.3f s (1 clean-up), "
                "ratio %.1f | product converter always written %.3f s (2 clean-ups), ratio %.1f | "
                "second import from the entry %.3f s, ratio to always written %.1f\n",
                triangles, off, always, always / off, alwaysC3M, alwaysC3M / off, readEntry, always / readEntry);
    std::fflush(stdout);
}

void EmfRow(int triangles, const std::wstring& folder)
{
    std::mt19937 rng(11);
    PartsA_To model;
    model.Add(meshes::TriangleSoup(triangles, rng));
    const std::wstring emf = folder + L"model.emf";
    const std::wstring text = folder + L"model.efw";
    EyeM eye;
    eye.SetPresetCode('R');
    const double tEmf = Seconds([&] { model.ExportEMF(emf.c_str(), eye, 0, 0); });
    const double tText = Seconds([&] {
        PartsA_C3D copy;
        copy = model;
        copy.WriteEfw(text.c_str());
    });
    std::printf("%8d triangles: ExportEMF %.3f s, %.1f MB | parts text %.3f s, %.1f MB | time ratio %.2f\n",
                triangles, tEmf, F_Stat(emf).GetSize() / 1e6, tText, F_Stat(text).GetSize() / 1e6, tEmf / tText);
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::wstring folder = GetTempFolder() + L"ImportCacheBench\\";
    CreateFolders(folder);
    for (int n : {largest / 10, largest})
        ImportRow(n, folder);
    EmfRow(largest, folder);
    SetCache(0);
    return 0;
}
