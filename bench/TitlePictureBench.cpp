// Title pictures and panels: DocIB::GetBitmap over 1,000 mixed files with a
// cold cache (pictures drawn) and a warm one (pictures found); IsCsvExt
// with the lists cached by the INI file's stamp against a fresh INI read
// per call; Grid::DrawList of 100 x 100 cells with GDI+ on and off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "draw2d/DocIB.h"
#include "draw2d/FileKinds.h"
#include "draw2d/Grid.h"
#include "draw2d/MetaFile.h"
#include "draw2d/UseGdiPlus.h"
#include "platform/CDC.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

// Divided evenly among the four kinds MakeFiles writes, 250 of each.
constexpr int kFiles = 1000;

// A private home and temporary folder, so that no run touches the user's.
std::string g_root;

// Must run before anything that uses g_root or the temporary folder; main calls it first.
void MakePrivateFolders()
{
    g_root = UsePrivateFolders();
    std::filesystem::create_directories(g_root + "/files");
}

// The extension is appended as it stands, so it can carry more of the name: for i = 3, L"D001.emf"
// gives f3D001.emf beside f3.tpg.
std::wstring FilePath(int i, const wchar_t* ext)
{
    return FromSysPath(g_root + "/files/f" + std::to_string(i)) + ext;
}

// Texts, tables, metafiles and item files with a picture beside them.
std::vector<std::wstring> MakeFiles()
{
    // Filled by the first caller and kept, so the cold and the warm benchmark draw the same files
    // and neither writes them twice.
    static std::vector<std::wstring> files;
    if (!files.empty())
        return files;
    const std::wstring emf = FromSysPath(g_root + "/files/shared.emf");
    {
        MetaFile mf;
        const CRect rect(0, 0, 100, 100);
        mf.Create(nullptr, &rect, emf.c_str());
        mf.GetDC()->Rectangle(10, 10, 90, 90);
        // Closed before the loop, which copies this file for every metafile and every item
        // picture.
        mf.Close();
    }
    for (int i = 0; i < kFiles; ++i) {
        switch (i % 4) {
        case 0: SaveTextUTF8(FilePath(i, L".txt"), L"line one\r\nline two\r\n", true), files.push_back(FilePath(i, L".txt")); break;
        case 1: SaveTextUTF8(FilePath(i, L".csv"), L"a,b,c\r\n1,2,3\r\n", false), files.push_back(FilePath(i, L".csv")); break;
        case 2: CopyFileCS(emf.c_str(), FilePath(i, L".emf").c_str()), files.push_back(FilePath(i, L".emf")); break;
        // Only the .tpg goes into the list. Its picture is written beside it but not listed, so
        // the list stays at 1,000 paths.
        default:
            SaveTextUTF8(FilePath(i, L".tpg"), L"item", false);
            CopyFileCS(emf.c_str(), FilePath(i, L"D001.emf").c_str());
            files.push_back(FilePath(i, L".tpg"));
        }
    }
    return files;
}

// Deletes the cache folders outright, wherever the temporary folder points, so the private folders
// must be in place before it is called. The names are joined straight onto the path, which
// therefore has to end with a separator.
void ClearTitleCaches()
{
    const std::string temp = ToSysPath(GetTempFolderCS().Std());
    std::system(("rm -rf '" + temp + "KAVO.tmp' '" + temp + "Cache.tmp'").c_str());
}

void DrawAll(const std::vector<std::wstring>& files)
{
    for (const std::wstring& f : files) {
        HBITMAP bitmap = DocIBFile(f.c_str()).GetBitmap(96, 96);
        // The caller owns the returned bitmap. Without this, every pass would leave 1,000 handles
        // behind.
        DeleteObject(bitmap);
    }
}

void BM_GetBitmapColdCache(benchmark::State& state)
{
    const std::vector<std::wstring> files = MakeFiles();
    for (auto _ : state) {
        // The cache is emptied before every iteration, off the clock; otherwise the second
        // iteration would find the pictures drawn by the first.
        state.PauseTiming();
        ClearTitleCaches();
        state.ResumeTiming();
        DrawAll(files);
    }
}

void BM_GetBitmapWarmCache(benchmark::State& state)
{
    const std::vector<std::wstring> files = MakeFiles();
    // An untimed pass fills the cache, so this benchmark does not depend on the cold one having
    // run before it.
    DrawAll(files);
    for (auto _ : state)
        DrawAll(files);
}

// One call each; the ratio compares calls.
void BM_IsCsvExtFreshIniRead(benchmark::State& state)
{
    // Fetches and splits the list anew in each iteration, then searches it for the same extension,
    // dat, that the cached benchmark asks about.
    for (auto _ : state) {
        CStringArray lines;
        SplitByTextCS(GetCsvExtList(), lines, L"\r\n");
        bool found = false;
        for (INT_PTR i = 0; i < lines.GetSize() && !found; ++i)
            found = lines[i] == L"dat";
        benchmark::DoNotOptimize(found);
    }
}

void BM_IsCsvExtCachedList(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(IsCsvExt(L"\\d\\table.dat"));
}

// Writes the switch to both settings places, then drops the remembered value so that the next
// drawing reads the new one.
void SetGdiPlus(int on)
{
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", on);
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", on);
    ForgetGdiPlusSettings();
}

void DrawCells(benchmark::State& state, int gdiPlus)
{
    SetGdiPlus(gdiPlus);
    // 1,000 units at a step of 10 make 100 cells each way. The bitmap below is 1,001 pixels wide
    // and high, so that lines at both 0 and 1,000 fit.
    Grid grid(P3(0, 0, 0), P3(1000, 1000, 0), P3(10, 10, 0), 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 1001, 1001);
    // A fresh memory DC holds only a 1 x 1 bitmap, so the cells would have nowhere to go without
    // this selection.
    dc.SelectObject(&bitmap);
    for (auto _ : state)
        grid.DrawList(&dc);
    // Leaves GDI+ switched on for whatever runs next, whichever setting was measured.
    SetGdiPlus(1);
}

void BM_DrawListGdiPlusOff(benchmark::State& state) { DrawCells(state, 0); }
void BM_DrawListGdiPlusOn(benchmark::State& state) { DrawCells(state, 1); }

} // namespace

// The iteration count is fixed because one iteration already handles all 1,000 files. The
// benchmarks without a count leave it to the library.
BENCHMARK(BM_GetBitmapColdCache)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GetBitmapWarmCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IsCsvExtFreshIniRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsCsvExtCachedList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawListGdiPlusOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawListGdiPlusOn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    MakePrivateFolders();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing unless both times are positive, so a filtered run shows only the ratios it
    // has measured. Times of 50 and 5 print 10.0.
    const auto ratio = [&](const char* what, const char* top, const char* bottom) {
        const double a = reporter.Time(top), b = reporter.Time(bottom);
        if (a > 0 && b > 0)
            std::printf("%s = %.1f\n", what, a / b);
    };
    ratio("DocIB::GetBitmap 1,000 files: cold / warm cache", "BM_GetBitmapColdCache", "BM_GetBitmapWarmCache");
    ratio("IsCsvExt per call: fresh INI read / cached list", "BM_IsCsvExtFreshIniRead", "BM_IsCsvExtCachedList");
    ratio("Grid::DrawList 100 x 100 cells: GDI+ on / off", "BM_DrawListGdiPlusOn", "BM_DrawListGdiPlusOff");
    benchmark::Shutdown();
    // Comes last, since g_root holds the test files and the caches used by the benchmarks.
    RemovePrivateFolders(g_root);
    return 0;
}
