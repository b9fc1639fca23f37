// NextOutputName drawing a single-use code on a fresh counter against
// drawing it past 999 taken codes (-000 to -998 lie in the user pattern
// folder), the counter set back before each draw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/OutputNames.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

constexpr int kTaken = 999;
std::string g_root;

void MakePrivateFolders()
{
    g_root = UsePrivateFolders();
    // The first folder stays empty; only the second is filled below.
    for (const char* sub : {"/free", "/taken"})
        std::filesystem::create_directories(g_root + sub);
    // The number is padded to three digits, so i = 7 gives -007.tvk and the last file, i = 998, is
    // -998.tvk.
    for (int i = 0; i < kTaken; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/taken/-%03d.tvk", i);
        std::fclose(std::fopen((g_root + name).c_str(), "w"));
    }
    SetAppContext(QueltAppContext());
}

// folder is a suffix of g_root, so MakePrivateFolders has to run first. Each benchmark points the
// user pattern folder at its own directory before its loop and thus does not depend on which one
// ran earlier.
void DrawFrom(benchmark::State& state, const char* folder)
{
    SetUser_PatData(FromSysPath(g_root + folder).c_str());
    Env kavo(KAVO_ProfileName());
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset a later draw could start beyond the taken codes and miss the walk
        // being measured. The write is done with the clock stopped, so only the draw is timed.
        kavo.WriteString(L"PartsCnvTV\\2005_11_30", L"PostNo_Once___", L"0000");
        state.ResumeTiming();
        benchmark::DoNotOptimize(NextOutputName(kCounterOnce, true));
    }
}

void BM_NextOutputNameFree(benchmark::State& state) { DrawFrom(state, "/free"); }
void BM_NextOutputNameTaken999(benchmark::State& state) { DrawFrom(state, "/taken"); }

} // namespace

BENCHMARK(BM_NextOutputNameFree)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NextOutputNameTaken999)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    MakePrivateFolders();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double free = reporter.Time("BM_NextOutputNameFree"), taken = reporter.Time("BM_NextOutputNameTaken999");
    // The second figure spreads the ratio over the 999 taken codes: 50 ms against 0.5 ms prints
    // 100.0 and 0.1 per taken code. Both times must be above zero, as free is a divisor.
    if (free > 0 && taken > 0)
        std::printf("NextOutputName past 999 taken codes / first code free = %.1f (%.1f per taken code)\n",
                    taken / free, taken / free / kTaken);
    benchmark::Shutdown();
    RemovePrivateFolders(g_root);
    return 0;
}
