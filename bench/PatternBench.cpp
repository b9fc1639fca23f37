// The pattern road's hot spots: the cached folder getters under 8 OpenMP
// threads (against uncached profile reads), FindPatFile for 1000 codes over a
// tree of 10,000 files, AddVarS with its cached maximum against the scan of
// the whole table at every add (same names checked), and ExportText of a
// pattern of 1,000,000 faces (time and peak heap).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "pattern/MaPat.h"
#include "pattern/PatFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/SettingsLocations.h"

namespace {

// Under the static schedule with eight threads, each thread makes 100,000 / 8 = 12,500 of these
// calls per iteration.
constexpr int kFolderCalls = 100000;
constexpr int kThreads = 8;
constexpr int kCodes = 1000;
constexpr int kTreeFiles = 10000;
// The scan is quadratic: its run (and the cached run it is compared with)
// takes QUELT_BENCH_SCAN_ADDS adds, 20,000 unless set.
const int kScanAdds = [] {
    // Read during static initialization, before main runs. A value below 100, or text atoi cannot
    // read (which gives 0), is raised to 100 adds.
    const char* n = std::getenv("QUELT_BENCH_SCAN_ADDS");
    return n ? std::max(100, std::atoi(n)) : 20000;
}();
constexpr int kCachedAdds = 200000;
constexpr int kFaces = 1000000;

// A private settings and data folder with the product and user pattern
// folders set.
struct Scratch {
    // Kept for MakeTree, which builds its files under the same folder. The random suffix keeps one
    // run from meeting another run's files.
    std::wstring root;
    // The environment variables come first, replacing inherited values, so that the context and
    // the folder setters after them already run with the scratch locations in place.
    Scratch()
    {
        std::random_device rd;
        root = GetTempPathW() + L"patternbench-" + std::to_wstring(rd());
        const std::string sys = ToSysPath(root);
        setenv("XDG_CONFIG_HOME", (sys + "/config").c_str(), 1);
        setenv("QUELT_COMMON_DOCUMENTS", (sys + "/docs").c_str(), 1);
        SetAppContext(QueltAppContext());
        CreateFolders(root + L"\\kavo");
        CreateFolders(root + L"\\user");
        SetKAVO_PatData((root + L"\\kavo").c_str());
        SetUser_PatData((root + L"\\user").c_str());
        SetKAVO_List((root + L"\\list").c_str());
        SetKAVO_Master((root + L"\\master").c_str());
    }
};

// The folders are set up at the first call and kept until exit. The folder benchmarks call this
// before their parallel loops, so the setup finishes on one thread before the workers start.
Scratch& Env()
{
    static Scratch scratch;
    return scratch;
}

void BM_FolderGettersCached(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        // The difference counts this iteration's reads alone. The counter is assigned, not summed,
        // so of the three iterations the last one's figure is reported.
        const int before = FolderCacheReads();
        long long length = 0;
#pragma omp parallel for num_threads(kThreads) reduction(+ : length) schedule(static)
        // Each thread adds to its own copy of length and the copies are summed at the end, so the
        // loop itself needs no lock. The sum is then handed to DoNotOptimize so that the calls'
        // results count as used.
        for (int i = 0; i < kFolderCalls; ++i)
            length += (i % 2 ? GetKAVO_List() : GetKAVO_Master()).GetLength();
        benchmark::DoNotOptimize(length);
        state.counters["store_reads"] = FolderCacheReads() - before;
    }
}

// Builds a new EnvKAVO for every call, but asks for the two folders in the same order, thread
// count and number as the cached run. The two must stay alike for the printed ratio to mean
// anything.
void BM_FolderReadsUncached(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        long long length = 0;
#pragma omp parallel for num_threads(kThreads) reduction(+ : length) schedule(static)
        for (int i = 0; i < kFolderCalls; ++i)
            length += EnvKAVO(KAVO_ProfileName()).GetKAVOPath(i % 2 ? L"KAVO_List" : L"KAVO_Master").GetLength();
        benchmark::DoNotOptimize(length);
    }
}

// 10,000 files in the product folder's sub-folders: codes 10000..19999.
void MakeTree()
{
    // Later calls return at once, so the files are made once per process. The flag is a plain
    // bool, so call this from one thread only.
    static bool made = false;
    if (made)
        return;
    made = true;
    const std::wstring kavo = Env().root + L"\\kavo\\";
    for (int sub = 1; sub <= 9; ++sub)
        CreateFolders(kavo + std::to_wstring(sub));
    // The codes run from 10000 (i = 0) to 19999 (i = 9999), so their first digit is 1 throughout
    // and the files all go into kavo\1. Sub-folders 2 to 9 stay empty.
    for (int i = 0; i < kTreeFiles; ++i) {
        const std::wstring code = std::to_wstring(10000 + i);
        CreateFolders(kavo + code.substr(0, 1));
        CreateEmptyFile(kavo + code.substr(0, 1) + L"\\" + code + L".tvk");
    }
}

void BM_FindPatFile(benchmark::State& state)
{
    MakeTree();
    // The fixed seed gives the same codes in every run. The generator lives outside the timed
    // loop, so the three iterations look up different draws.
    std::mt19937 rng(7);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kCodes; ++i) {
            // Nine in ten codes exist.
            const int code = i % 10 ? 10000 + int(rng() % kTreeFiles) : 30000 + i;
            // Expect 900 per iteration: i = 0, 10, ... 990 ask for 30000 to 30990, which MakeTree
            // never creates, and the other 900 draws fall within 10000 to 19999. A repeated draw
            // counts again.
            found += !FindPatFile(std::to_wstring(code).c_str()).IsEmpty();
        }
        state.counters["found"] = found;
    }
}

// Both ways of adding start from this one parsed line, so their texts can be compared one to one.
const MaVarS& AutoSource()
{
    static const MaVarS source(L"1 $0 1 1 1");
    return source;
}

// The plain add: a scan of the whole table before every automatic name.
void AddVarSByScan(MaPat& p, int adds)
{
    // With n entries present an add scans n, so 20,000 adds visit about 200 million entries. The
    // scan's result decides the name: none found gives $0, a maximum of 4 gives $5.
    for (int i = 0; i < adds; ++i) {
        long long max = 0;
        const bool any = p.ScanAutoVarMax(max);
        auto r = std::make_unique<MaVarS>(AutoSource().GetText());
        // The number is taken before the append, so it equals the entry's zero-based position. The
        // text is remade once number and name are both set, and only then does the pattern take
        // ownership.
        r->SetNo(p.GetVarCount());
        r->SetName(CString(L"$" + std::to_wstring(any ? max + 1 : 0)));
        r->MakeText();
        p.AppendVarS(std::move(r));
    }
}

void BM_AddVarSScan(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        MaPat p;
        AddVarSByScan(p, kScanAdds);
        benchmark::DoNotOptimize(p.GetVarCount());
    }
}

void BM_AddVarSCachedSameCount(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        MaPat p;
        for (int i = 0; i < kScanAdds; ++i)
            p.AddVarS(AutoSource());
        benchmark::DoNotOptimize(p.GetVarCount());
    }
    // Same names as the scan.
    MaPat a, b;
    // Runs after the timed loop, so it adds nothing to the measurement. 2,000 adds keep the
    // quadratic side short, and a single differing text marks the benchmark as failed.
    AddVarSByScan(a, 2000);
    for (int i = 0; i < 2000; ++i)
        b.AddVarS(AutoSource());
    for (int i = 0; i < 2000; ++i)
        if (a.GetVarText(i) != b.GetVarText(i))
            state.SkipWithError("names differ from the scan");
}

// Ten times the default count of the comparison run, so linear growth shows as about ten times its
// time.
void BM_AddVarSCached200k(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        MaPat p;
        for (int i = 0; i < kCachedAdds; ++i)
            p.AddVarS(AutoSource());
        benchmark::DoNotOptimize(p.GetVarCount());
    }
}

void BM_ExportText1M(benchmark::State& state)
{
    Env();
    MaPat p;
    p.SetBox({P3(0, 0, 0), P3(100, 100, 100)});
    for (int i = 0; i < 1000; ++i)
        p.AppendVert(std::make_unique<MaVert>(CString(std::to_wstring(i + 1) + L" 1 2 3 1 0")));
    // The varying number runs from 1 to 997 (i = 996 gives 997, i = 997 gives 1 again), which
    // stays within the 1000 vertices numbered above.
    for (int i = 0; i < kFaces; ++i)
        p.AppendFace(std::make_unique<MaFace>(
            CString(std::to_wstring(i + 1) + L" 0 0 \"" + std::to_wstring(i % 997 + 1) + L" 2 3 4\",1")));
    for (auto _ : state) {
        // Created before the list so that the list's growth falls inside the measured span, and
        // read while the list is still alive.
        const PeakScope peak;
        CStringArray lines;
        p.ExportText(lines);
        state.counters["lines"] = double(lines.GetSize());
        state.counters["peak_MB"] = peak.Mb();
    }
}

} // namespace

// Wall time is used for the two folder benchmarks because the main thread's CPU time would leave
// out the work of the other threads.
BENCHMARK(BM_FolderReadsUncached)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FolderGettersCached)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FindPatFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddVarSScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddVarSCachedSameCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddVarSCached200k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportText1M)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Folder getters, 8 threads", "BM_FolderReadsUncached", "BM_FolderGettersCached");
    // The label takes the count from kScanAdds, so it stays right when the environment variable
    // changes it.
    reporter.PrintRatio(("AddVarS, " + std::to_string(kScanAdds) + " adds").c_str(), "BM_AddVarSScan",
                        "BM_AddVarSCachedSameCount");
    benchmark::Shutdown();
    return 0;
}
