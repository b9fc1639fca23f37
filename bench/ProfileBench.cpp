// 100,000 Profile::GetInt over 300 keys of the registry store with the read
// cache on and off, and 10,000 profile constructions, in a private scratch
// configuration folder. The cache-off run is the baseline of the reads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"

namespace {

constexpr int kKeys = 300;
constexpr int kReads = 100000;
constexpr int kConstructions = 10000;

// Points the registry store and the common documents into a scratch folder
// and fills the 300 keys once.
struct Scratch {
    Scratch()
    {
        std::random_device rd;
        const std::wstring root = GetTempPathW() + L"profilebench-" + std::to_wstring(rd());
        const std::string sys = ToSysPath(root);
        setenv("XDG_CONFIG_HOME", sys.c_str(), 1);
        setenv("QUELT_COMMON_DOCUMENTS", (sys + "/docs").c_str(), 1);
        SetAppContext(QueltAppContext());
        Profile app;
        for (int i = 0; i < kKeys; ++i)
            app.WriteInt(L"Bench", (L"Key" + std::to_wstring(i)).c_str(), i);
    }
};

void Reads(benchmark::State& state, int cacheOn)
{
    static Scratch scratch;
    for (auto _ : state) {
        ResetProfileCache();
        Profile app;
        SetProfileCacheSwitch(cacheOn);
        long sum = 0;
        for (int i = 0; i < kReads; ++i)
            sum += app.GetInt(L"Bench", (L"Key" + std::to_wstring(i % kKeys)).c_str(), -1);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_GetIntCacheOff(benchmark::State& state)
{
    Reads(state, 0);
}

void BM_GetIntCacheOn(benchmark::State& state)
{
    Reads(state, 1);
}

void BM_ProfileConstructions(benchmark::State& state)
{
    static Scratch scratch;
    for (auto _ : state) {
        for (int i = 0; i < kConstructions; ++i) {
            Profile p(L"KAVO");
            benchmark::DoNotOptimize(p.GetTrace());
        }
    }
}

} // namespace

BENCHMARK(BM_GetIntCacheOff)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetIntCacheOn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProfileConstructions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
