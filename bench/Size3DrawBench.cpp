// Building and drawing 5,000 3D dimensions on a 1000 x 1000 memory DC seen
// obliquely. "First draw" builds every display geometry and draws it;
// "redraw" draws the kept geometry; the straightforward form builds each
// geometry afresh on every draw and keeps none.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "blocklayout/Size3D.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/CDC.h"
#include "platform/GdiObjects.h"

namespace {

constexpr int kCount = 5000;
constexpr int kSize = 1000;

// Parallel, line and mark dimensions on a 100 x 50 grid of 10 mm steps.
std::vector<std::unique_ptr<Size3D>> Dimensions()
{
    std::vector<std::unique_ptr<Size3D>> out;
    for (int i = 0; i < kCount; ++i) {
        // The integer division comes before the scaling, so x runs 0 to 990 and y runs 0 to 490: i
        // = 4999 gives column 99, row 49, the point (990, 490).
        const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        // Cycles through kinds 1, 2 and 4, passing over 3: i = 0 gives 1, i = 1 gives 2, i = 2
        // gives 4, i = 3 gives 1 again.
        std::unique_ptr<Size3D> d(NewSize3DOfKind(i % 3 == 2 ? 4 : 1 + i % 3));
        d->SetColour(i % 16);
        d->SetViews(1, 1, 1, 1);
        d->SetPoint1({x, y, 0});
        d->SetPoint2({x + 8, y, 0});
        d->SetTextPos({x + 4, y - 3, 2});
        d->SetText(L"80");
        out.push_back(std::move(d));
    }
    return out;
}

// The drawing target shared by the three benchmarks. dc comes from memory, so it is usable only
// while this Picture lives.
struct Picture {
    MemoryDC memory;
    CDC* dc;
    EyeM eye = EyeM::EyeM_Pos(P3{600, -800, 700}, 'P', P3{500, 250, 0});
    Map2D map;
    Picture()
    {
        memory.Create(kSize, kSize, 32);
        dc = memory.GetCDC();
        dc->SetAttribDC(dc->m_hDC);
        map = Map2D::Map2D_SizeWorld(kSize, kSize, -600, -500, 600, 500);
    }
    int Painted()
    {
        int painted = 0;
        for (int y = 0; y < kSize; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(memory.GetRow(y));
            // The mask drops the top byte of the 32-bit pixel, so only its colour bits count; a
            // pixel drawn in black is not counted.
            for (int x = 0; x < kSize; ++x)
                painted += (row[x] & 0xFFFFFF) != 0;
        }
        return painted;
    }
};

void BM_FirstDraw(benchmark::State& state)
{
    Picture picture;
    for (auto _ : state) {
        // Each iteration needs new dimensions, since one drawn before would already hold its
        // geometry. Making them is kept off the clock; destroying them at the end of the body is
        // on it.
        state.PauseTiming();
        auto dimensions = Dimensions();
        state.ResumeTiming();
        for (auto& d : dimensions)
            d->Draw(picture.dc, picture.eye, picture.map, 1, 1, 1);
    }
    // Read after the timed loop. The picture is not cleared between iterations, so this counts the
    // pixels left by all the draws together.
    state.counters["painted"] = picture.Painted();
}

void BM_Redraw(benchmark::State& state)
{
    Picture picture;
    auto dimensions = Dimensions();
    // This untimed pass makes every dimension build its geometry, so the loop below measures
    // drawing alone.
    for (auto& d : dimensions)
        d->Draw(picture.dc, picture.eye, picture.map, 1, 1, 1);
    for (auto _ : state)
        for (auto& d : dimensions)
            d->Draw(picture.dc, picture.eye, picture.map, 1, 1, 1);
    state.counters["painted"] = picture.Painted();
}

// Every draw builds its geometry and throws it away.
void BM_RedrawUncached(benchmark::State& state)
{
    Picture picture;
    auto dimensions = Dimensions();
    for (auto _ : state)
        for (auto& d : dimensions) {
            Parts geometry = d->MakeDisplayGeometry();
            const COLORREF colour = d->GetRGB();
            const COLORREF previousText = picture.dc->SetTextColor(colour);
            CPen pen(PS_SOLID, 1, colour);
            CPen* previous = picture.dc->SelectObject(&pen);
            geometry.DrawDC(picture.dc, picture.eye, picture.map, -1);
            // The pen is destroyed at the end of this loop body, so the previous one must be
            // selected back first.
            picture.dc->SelectObject(previous);
            picture.dc->SetTextColor(previousText);
        }
    state.counters["painted"] = picture.Painted();
}

BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedrawUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter receives the timings during this run, so the ratios can be printed only
    // afterwards.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("5,000 3D dimensions, first draw against redraw", "BM_FirstDraw", "BM_Redraw");
    reporter.PrintRatio("5,000 3D dimensions, redraw", "BM_RedrawUncached", "BM_Redraw");
    benchmark::Shutdown();
    return 0;
}
