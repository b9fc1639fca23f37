// Playing a 10 MB EMF of 200k records into a 1000 x 1000 memory picture,
// against making the same 200k drawing calls on it directly, and against
// walking the records alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "RatioReporter.h"
#include "platform/CDC.h"
#include "platform/MetaFileDC.h"
#include "tests/common/MemoryPicture.h"

namespace {

constexpr int kRecords = 200000;

// Five calls per round: move, line, an 8-point polyline, a 10-point polygon
// and a rectangle (about 51 bytes a record).
void DrawCalls(CDC& dc)
{
    POINT pts[10];
    for (int i = 0; i < kRecords / 5; ++i) {
        // Both starts stay below 900 and no shape reaches 60 further, so everything falls inside
        // the 1000 x 1000 picture. Round 10 starts at (370, 10).
        const int x = (i * 37) % 900, y = (i * 91) % 900;
        dc.MoveTo(x, y);
        dc.LineTo(x + 50, y + 30);
        for (int k = 0; k < 10; ++k)
            pts[k] = POINT{x + (k * 13) % 60, y + (k * 29) % 60};
        // Uses the first 8 of the 10 points that the polygon takes in full.
        dc.Polyline(pts, 8);
        dc.Polygon(pts, 10);
        dc.Rectangle(x, y, x + 40, y + 25);
    }
}

const std::vector<uint8_t>& Emf()
{
    // Recorded once, on the first call, and then shared by the playing and the walking benchmark,
    // so both read the same bytes.
    static const std::vector<uint8_t> bytes = [] {
        CMetaFileDC mf;
        const RECT frame{0, 0, 26458, 26458};
        mf.CreateEnhanced(nullptr, nullptr, &frame, nullptr);
        // The same function draws into the picture in BM_DrawDirect, which keeps the two sides of
        // the comparison to identical calls.
        DrawCalls(mf);
        HENHMETAFILE h = mf.CloseEnhanced();
        // The bytes are copied out first, as the handle is deleted on the next line.
        std::vector<uint8_t> b = h->bytes;
        DeleteEnhMetaFile(h);
        return b;
    }();
    return bytes;
}

void BM_DrawDirect(benchmark::State& state)
{
    MemoryPicture pic(1000, 1000);
    for (auto _ : state)
        DrawCalls(pic.dc);
}

void BM_PlayEmf(benchmark::State& state)
{
    // Fetched before the loop, so that recording the metafile is not timed.
    const auto& bytes = Emf();
    state.counters["MB"] = double(bytes.size()) / 1e6;
    MemoryPicture pic(1000, 1000);
    const RECT rect{0, 0, 1000, 1000};
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayEnhMetaFileBytes(pic.dc, ByteView(bytes.data(), bytes.size()), rect));
}

void BM_WalkRecords(benchmark::State& state)
{
    const auto& bytes = Emf();
    for (auto _ : state) {
        // A new reader for each iteration, since the loop below runs the previous one to its end.
        EmfReader reader;
        reader.Open(ByteView(bytes.data(), bytes.size()));
        EmfRecord rec;
        size_t n = 0;
        while (reader.Next(rec))
            ++n;
        // Using the count keeps the compiler from dropping the walk.
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_DrawDirect)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayEmf)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRecords)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Drawing 200k calls directly vs playing them from a 10 MB EMF", "BM_DrawDirect",
                        "BM_PlayEmf");
    // Walking is given as a share of playing: 2 ms against 80 ms prints 2.5%. Both times must be
    // above zero, which also guards the division.
    const double play = reporter.Time("BM_PlayEmf"), walk = reporter.Time("BM_WalkRecords");
    if (play > 0 && walk > 0)
        std::printf("Reading the records is %.1f%% of playing them\n", 100 * walk / play);
    return 0;
}
