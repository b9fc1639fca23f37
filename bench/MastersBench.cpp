// Masters::Sort of 10,000 rows against the insertion sort it replaces; a
// 10,000-row goods table with 2,000 parts x 3 lookups on 8 threads against
// the linear lookups; 500 distinct textures through CopyTextureOnce with a
// 5,000-row "Tex_Path.csv" against reading the table at every use (total
// time, table reads counted). Ratios in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/SafeReplace.h"
#include "productdata/Masters.h"
#include "productdata/TextureCopy.h"
#include "productdata/TextureToPath.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/SafeCopy.h"
#include "system/TempFolders.h"

namespace {

// Three pairs of benchmarks, each a slow way against the one in use, run in one process and are
// compared by name once all have finished. The sort and lookup pairs build their tables in memory
// through FillGoods; the texture pair works on real files that PrepareTextures writes below
// Root(). CopyAll also leaves the number of table reads in g_reads, which main prints after the
// ratios. main has to set the environment and the user master folder before the benchmarks start,
// because the texture table is written to that folder.
constexpr int kRows = 10000;
constexpr int kParts = 2000;
constexpr int kThreads = 8;
constexpr int kTextures = 500;
constexpr int kTableRows = 5000;

std::wstring Root() { return GetTempFolder() + L"\\MastersBench"; }

void FillGoods(MastersG& goods)
{
    // The fixed seed gives the same 10,000 rows on every call, so both sides of a pair work on
    // equal data.
    std::mt19937 random(3);
    for (int i = 0; i < kRows; ++i) {
        auto* row = new MasterG;
        // Type codes run from 1000 to 9999. That is 9,000 values for 10,000 rows, so some rows are
        // bound to share one.
        row->SetTypeCode(std::to_wstring(1000 + random() % 9000).c_str());
        row->SetMaterialCode(std::to_wstring(random() % 300).c_str());
        row->SetGoodsCode(std::to_wstring(random() % 50).c_str());
        row->SetGoodsName(std::to_wstring(i).c_str());
        goods.AppendRow(row);
    }
}

void BM_Sort_Insertion(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MastersG goods;
        FillGoods(goods);
        // Filling is left out of the time, but the timer then runs to the end of the loop body, so
        // destroying the table counts, here and in BM_Sort_Stable alike.
        state.ResumeTiming();
        std::vector<Master*> sorted;
        for (int n = 0; n < goods.GetRowCount(); ++n) {
            Master* row = goods.GetRowByNumber(n);
            // A negative position means that the row goes at the end; otherwise it goes in front
            // of the row now at that index. Only the pointers in sorted move, and the table keeps
            // its order.
            const int at = goods.FindInsertPos(sorted, row);
            sorted.insert(at < 0 ? sorted.end() : sorted.begin() + at, row);
        }
        benchmark::DoNotOptimize(sorted.data());
    }
}

void BM_Sort_Stable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MastersG goods;
        FillGoods(goods);
        state.ResumeTiming();
        // The table itself is sorted, so each iteration needs a freshly filled one; a second pass
        // over the same table would start from sorted rows.
        goods.Sort();
    }
}

// The three codes each part asks for.
std::vector<CString> PartCodes()
{
    // Another seed than FillGoods uses, but the same range of 1000 to 9999, so the 6,000 codes are
    // drawn independently of the rows.
    std::mt19937 random(9);
    std::vector<CString> codes;
    for (int i = 0; i < kParts * 3; ++i)
        codes.push_back(std::to_wstring(1000 + random() % 9000).c_str());
    return codes;
}

CString LinearLookup(const MastersG& goods, const CString& code)
{
    // The first row with the code wins. A code without a row costs a walk over the whole table
    // before the fallback text is returned.
    for (Master* row : goods.Rows())
        if (row->GetCode() == code)
            return row->GetName();
    return L"未登録";
}

template <class Lookup> void RunParts(const std::vector<CString>& codes, Lookup lookup)
{
    std::vector<std::thread> threads;
    // Thread t takes codes t, t + 8, t + 16 and so on, 750 of the 6,000 each. t is captured by
    // value because the loop changes it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = static_cast<size_t>(t); i < codes.size(); i += kThreads)
                benchmark::DoNotOptimize(lookup(codes[i]));
        });
    // The threads hold references to codes and lookup, so they must all end before this function
    // returns.
    for (auto& thread : threads)
        thread.join();
}

void BM_Lookup_Linear(benchmark::State& state)
{
    MastersG goods;
    FillGoods(goods);
    const std::vector<CString> codes = PartCodes();
    for (auto _ : state)
        RunParts(codes, [&](const CString& code) { return LinearLookup(goods, code); });
}

void BM_Lookup_Indexed(benchmark::State& state)
{
    MastersG goods;
    FillGoods(goods);
    const std::vector<CString> codes = PartCodes();
    // All eight threads call Lookup on the one shared table at the same time. Starting and joining
    // them is part of the time on both sides.
    for (auto _ : state)
        RunParts(codes, [&](const CString& code) { return goods.Lookup(code); });
}

// A 5,000-row table and 500 new source textures of the run's own folder.
std::vector<std::wstring> PrepareTextures(const std::wstring& run)
{
    std::string table = "\xe5\x90\x8d\xe7\xa7\xb0,\xe3\x83\x86\xe3\x82\xaf\xe3\x82\xb9\xe3\x83\x81\xe3\x83\xa3"
                        "\xe3\x83\x91\xe3\x82\xb9,PNG\xe3\x83\x91\xe3\x82\xb9,TGA\xe3\x83\x91\xe3\x82\xb9\r\n";
    // Each row has four fields like the header, the last two empty. The names old0 to old4999
    // differ from the source textures t0 to t499.
    for (int i = 0; i < kTableRows; ++i)
        table += "old" + std::to_string(i) + ",\\gone\\old" + std::to_string(i) + ".bmp,,\r\n";
    SafeReplace(GetUser_Master().Std() + L"Tex_Path.csv", "\xef\xbb\xbf" + table);
    std::vector<std::wstring> sources;
    for (int i = 0; i < kTextures; ++i) {
        // The run name keeps the sources of the two benchmarks in separate folders, so the second
        // does not start with paths that the first has already copied.
        const std::wstring path = Root() + L"\\src\\" + run + L"\\Lib\\t" + std::to_wstring(i) + L".png";
        CreateFolders(Root() + L"\\src\\" + run + L"\\Lib");
        SafeReplace(path, "png");
        sources.push_back(path);
    }
    return sources;
}

// Index 0 holds the reads with the table read at every use, index 1 those with reading on change.
unsigned g_reads[2];

void CopyAll(benchmark::State& state, bool everyUse, const wchar_t* run)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::wstring> sources = PrepareTextures(run);
        MTextureCopy copier;
        // Taken after the files are prepared and subtracted below, so that only reads from this
        // point on are counted.
        const unsigned before = copier.GetTable().ReadCount();
        TextureCopy::SetReadTableEveryUse(everyUse);
        state.ResumeTiming();
        for (const auto& source : sources)
            benchmark::DoNotOptimize(CopyTextureOnce(source));
        state.PauseTiming();
        TextureCopy::SetReadTableEveryUse(false);
        g_reads[everyUse ? 0 : 1] = copier.GetTable().ReadCount() - before;
        // The library stops the timer itself when the loop ends, so it must be running again by
        // then.
        state.ResumeTiming();
    }
}

void BM_Copy_ReadEveryUse(benchmark::State& state) { CopyAll(state, true, L"every"); }
void BM_Copy_ReadOnChange(benchmark::State& state) { CopyAll(state, false, L"change"); }

} // namespace

BENCHMARK(BM_Sort_Insertion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sort_Stable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Lookup_Linear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Lookup_Indexed)->Unit(benchmark::kMillisecond)->Iterations(5);
// One iteration only: a second would pass the same 500 paths again, no longer new, and overwrite
// the count in g_reads.
BENCHMARK(BM_Copy_ReadEveryUse)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Copy_ReadOnChange)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Settings and caches of a private home, removed at the end.
    const std::string home = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quelt-masters-bench";
    // Set before the first call of Root(), since a folder worked out from the old HOME would lie
    // outside the private one.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    CreateFolders(Root() + L"\\KAVO\\UserMaster");
    SetUser_Master((Root() + L"\\KAVO\\UserMaster").c_str());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions, the slow side first.
    reporter.PrintRatio("Masters::Sort of 10k rows", "BM_Sort_Insertion", "BM_Sort_Stable");
    reporter.PrintRatio("2000 parts x 3 lookups on 8 threads", "BM_Lookup_Linear", "BM_Lookup_Indexed");
    reporter.PrintRatio("500 textures through CopyTextureOnce", "BM_Copy_ReadEveryUse", "BM_Copy_ReadOnChange");
    // A count stays 0 if a command-line filter leaves its benchmark out.
    std::printf("table reads: every use %u, on change %u\n", g_reads[0], g_reads[1]);
    benchmark::Shutdown();
    return 0;
}
