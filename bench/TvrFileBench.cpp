// Save and Open of a layout with 10,000 placed parts, 10,000 3D dimensions
// and 2,000 join points; prints the Open/Save time ratio and each one's peak
// heap against the file size, and the heap the opened layout keeps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "blocklayout/BlockLay.h"
#include "platform/SysPath.h"
#include "tests/blocklayout/LayoutBuilders.h"

namespace {

constexpr int kParts = 10000;
constexpr int kDims = 10000;
constexpr int kPoints = 2000;

// Each pass of the benchmark loops overwrites the save and open figures, so main prints those of
// the last pass; main itself sets g_fileMb after the run.
double g_saveMb = 0, g_openMb = 0, g_fileMb = 0;
// Heap the opened layout keeps, in MB.
double g_residentMb = 0;
std::wstring g_path;

// Part numbers wrap at kParts: the last dimension, i = 9999, refers to parts 9999 and 0, so each
// reference names a part that was added.
void Fill(BlockLay& layout)
{
    for (int i = 0; i < kParts; ++i)
        layout.AddPart(layouttest::Part({{double(i), 0, 0}, {double(i), 1, 0}}, i > 0 ? i - 1 : -1, 1));
    // The kinds cycle through 1, 2 and 3, so i = 4 gives kind 2.
    for (int i = 0; i < kDims; ++i) {
        std::unique_ptr<Size3D> d(NewSize3DOfKind(1 + i % 3));
        d->SetColour(2);
        d->SetRef1(i % kParts, 0);
        d->SetRef2((i + 1) % kParts, 1);
        layout.GetSize3BL().Add(std::move(d));
    }
    for (int i = 0; i < kPoints; ++i) {
        auto v = std::make_unique<VertS1>();
        v->SetEnd11(i % kParts, 0);
        v->SetEnd21((i + 1) % kParts, 1);
        layout.GetVertBL().Add(std::move(v));
    }
}

void BM_Save(benchmark::State& state)
{
    BlockLay layout;
    // Filled before the loop, so building the layout is not part of the save time.
    Fill(layout);
    for (auto _ : state) {
        PeakScope peak;
        if (!layout.Save(g_path.c_str()))
            state.SkipWithError("not written");
        g_saveMb = peak.Mb();
    }
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        // Taken before the layout exists and compared while it is still alive, so the difference
        // is what the layout holds. The layout is also destroyed within the pass, so the open time
        // includes freeing it.
        const size_t before = heap_counter::g_inUse.load();
        PeakScope peak;
        BlockLay layout;
        if (!layout.Open(g_path.c_str()) || layout.GetPartCount() != kParts)
            state.SkipWithError("not read back");
        g_openMb = peak.Mb();
        g_residentMb = double(heap_counter::g_inUse.load() - before) / (1024.0 * 1024.0);
    }
}

} // namespace

// Save is registered first because Open reads the file it leaves at g_path.
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    g_path = FromSysPath(root + "/tmp/bench.tvr");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double save = reporter.Time("BM_Save"), open = reporter.Time("BM_Open");
    // A file that can't be opened leaves g_fileMb at 0, and the heap ratios below are then skipped
    // instead of dividing by zero.
    if (FILE* f = std::fopen((root + "/tmp/bench.tvr").c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        g_fileMb = double(std::ftell(f)) / (1024.0 * 1024.0);
        std::fclose(f);
    }
    if (save > 0 && open > 0)
        std::printf("open / save time = %.2f\n", open / save);
    if (g_fileMb > 0)
        std::printf("file %.1f MB; peak heap / file: save %.1f, open %.1f; opened layout / file %.1f\n", g_fileMb,
                    g_saveMb / g_fileMb, g_openMb / g_fileMb, g_residentMb / g_fileMb);
    benchmark::Shutdown();
    RemovePrivateFolders(root);
    return 0;
}
