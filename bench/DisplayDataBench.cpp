// The parallel build of a layout's display data over 1,000 placed parts
// (patterns loaded from their files, every fifth part a linked copy) with
// 1 to N threads, against the serial build of the same layout. The ratios
// are printed at the end of the run.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/PrivateFolders.h"
#include "app/QueltApp.h"
#include "bench/RatioReporter.h"
#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrLayoutBuilder.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "pattern/DaverErf.h"
#include "platform/SpecialFolders.h"
#include "system/AppContext.h"
#include "system/SettingsLocations.h"
#include "tests/common/FaceMeshes.h"

namespace {

// Times the making of display data for one layout, serially and with rising thread counts.
// BaseLayout() builds the layout once. Run copies it for each iteration and hands the copy to the
// build under test, so no build sees the results of another. ThreadCounts picks the counts to run,
// and main steps through the same series to find the times again by name, so the two must be
// changed together.
constexpr int kParts = 1000;

Parts1 Box(const P3& at, const P3& size, const wchar_t* name)
{
    Parts1 part = meshes::CubeTriangles();
    part.Scale3(size);
    part.Move(at);
    part.SetName(name);
    return part;
}

// The layout of 1,000 parts, built once: two placed patterns written by the
// converter's export, copied, every fifth copy linked to the first part.
const BlockLay& BaseLayout()
{
    static std::unique_ptr<BlockLay> layout;
    if (layout)
        return *layout;
    // The application context and services are set up before the first model is exported and
    // opened.
    SetAppContext(QueltAppContext());
    InstallQueltServices();
    PartsA_C3M model;
    model.Add(Box(P3(0, 0, 0), P3(1, 1, 1), L"cube"));
    model.Add(Box(P3(3, 0, 0), P3(2, 1, 0.5), L"slab"));
    model.SetUnit(2);
    // The model is written out and read back, so the layout holds patterns loaded from a file.
    // main switches to private folders before this path is asked for.
    const std::wstring path = GetTempPathW() + L"displaybench.tvr";
    model.Export(path.c_str());
    layout = std::make_unique<BlockLay>();
    layout->Open(path.c_str());
    // The copies below are made from parts 0 and 1, so fewer than two parts cannot be worked with.
    if (layout->GetPartCount() < 2) {
        std::fprintf(stderr, "the layout of the benchmark could not be made\n");
        return *layout;
    }
    // Both originals are copied before part 0 gets its compound id, so the copies made from them
    // do not carry it.
    const DaverErf first(*layout->GetPart(0));
    const DaverErf second(*layout->GetPart(1));
    layout->GetPart(0)->SetCompoundId(1);
    // Even places copy the first pattern and odd ones the second. Parts 5, 10 and so on up to 995
    // are linked, 199 in all, and they come from both patterns.
    for (int i = 2; i < kParts; ++i) {
        auto part = std::make_unique<DaverErf>(i % 2 ? second : first);
        if (i % 5 == 0)
            part->SetCompoundNo(1);
        layout->AddPart(std::move(part));
    }
    return *layout;
}

template <typename Build> void Run(benchmark::State& state, Build build)
{
    // Fetched before the loop, so building the layout on the first call is not timed.
    const BlockLay& base = BaseLayout();
    for (auto _ : state) {
        // The build changes its layout, so each iteration starts from an unbuilt copy, made while
        // the clock is stopped.
        state.PauseTiming();
        BlockLay layout(base);
        state.ResumeTiming();
        build(layout);
        benchmark::DoNotOptimize(layout.GetPart(kParts - 1));
    }
}

void BM_Serial(benchmark::State& state)
{
    Run(state, [](BlockLay& layout) { layout.MakeDisplayData(); });
}

void BM_Parallel(benchmark::State& state)
{
    omp_set_num_threads(int(state.range(0)));
    Run(state, [](BlockLay& layout) { layout.MakeDisplayDataParallel(0); });
}

void ThreadCounts(benchmark::internal::Benchmark* b)
{
    const int most = omp_get_num_procs();
    // Powers of two below the processor count, then the count itself: 12 processors give 1, 2, 4,
    // 8, 12, and 8 give 1, 2, 4, 8 with no count twice.
    for (int n = 1; n < most; n *= 2)
        b->Arg(n);
    b->Arg(most);
}

} // namespace

// Wall-clock time is what threads shorten; the CPU time of the main thread would not show the work
// of the others.
BENCHMARK(BM_Serial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parallel)->Apply(ThreadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The slash at the end keeps the lookup for 1 thread from matching 16 threads.
    const double one = reporter.Time("BM_Parallel/1/");
    const double serial = reporter.Time("BM_Serial");
    const int most = omp_get_num_procs();
    // Doubles n but stops at the processor count: with 12 processors, 8 is followed by 12 and not
    // 16.
    for (int n = 1; n <= most; n = n < most && n * 2 > most ? most : n * 2) {
        const double t = reporter.Time("BM_Parallel/" + std::to_string(n) + "/");
        if (t > 0 && one > 0)
            std::printf("%d threads: 1 thread / %d threads = %.2f, serial build / %d threads = %.2f\n", n, n,
                        one / t, n, serial / t);
        if (n == most)
            break;
    }
    benchmark::Shutdown();
    RemovePrivateFolders(root);
    return 0;
}
