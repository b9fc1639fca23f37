// The reference check of a layout's placed parts at 10,000 parts, a tenth of
// them with a broken reference: the repair through the spatial index of the
// placed vertices against the plain walk over every part and vertex. The
// ratio is printed at the end of the run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

#include "bench/RatioReporter.h"
#include "blocklayout/BlockLay.h"
#include "tests/blocklayout/CheckWalk.h"
#include "pattern/DaverErf.h"

namespace {

constexpr int kParts = 10000;

// A block's eight corners at the grid place of part k.
std::array<P3, 8> Corners(int k)
{
    const double x = (k % 100) * 200.0, y = (k / 100) * 200.0;
    std::array<P3, 8> out{};
    int i = 0;
    for (double dz : {0.0, 50.0})
        for (double dy : {0.0, 60.0})
            for (double dx : {0.0, 100.0})
                out[size_t(i++)] = P3{x + dx, y + dy, dz};
    return out;
}

std::unique_ptr<DaverErf> BlockPart(const std::array<P3, 8>& corners)
{
    auto part = std::make_unique<DaverErf>();
    part->Color = 1;
    part->DimCount = 1;
    Parts geometry;
    for (const P3& p : corners)
        geometry.AddPoint(p);
    part->SetParts(geometry);
    return part;
}

struct Layout {
    BlockLay layout;
    std::vector<std::array<int, 6>> refs; // as built, restored before each run
};

// Part k stands on corner 4 of part k - 1 (the first on the site's corner)
// and meets its corner 7; every tenth part's first reference names the
// wrong corner.
Layout& Build()
{
    static Layout built = [] {
        Layout l;
        for (const P3& p : {P3{0, 0, 0}, P3{20000, 0, 0}, P3{20000, 20000, 0}, P3{0, 20000, 0}})
            l.layout.GetSiteParts().AddPoint(p);
        std::array<P3, 8> prev{};
        for (int k = 0; k < kParts; ++k) {
            const std::array<P3, 8> corners = Corners(k);
            auto part = BlockPart(corners);
            if (k == 0) {
                part->SetPlace1(-1, 0);
                part->SetPlacePoint1({0, 0, 0});
                part->SetPlace2(-1, 0);
                part->SetPlacePoint2({0, 0, 0});
            } else {
                part->SetPlace1(k - 1, k % 10 == 0 ? 2 : 4);
                part->SetPlacePoint1(prev[4]);
                part->SetPlace2(k - 1, 7);
                part->SetPlacePoint2(prev[7]);
            }
            part->SetPartVertices(0, 1);
            l.refs.push_back({part->GetPlace1Part(), part->GetPlace1Vertex(), part->GetPlace2Part(),
                              part->GetPlace2Vertex(), 0, 1});
            l.layout.AddPart(std::move(part));
            prev = corners;
        }
        return l;
    }();
    return built;
}

void Restore(Layout& l)
{
    for (int k = 0; k < kParts; ++k) {
        DaverErf* p = l.layout.GetPart(k);
        const auto& r = l.refs[size_t(k)];
        p->SetPlace1(r[0], r[1]);
        p->SetPlace2(r[2], r[3]);
        p->SetPartVertices(r[4], r[5]);
    }
}

template <typename Check> void Run(benchmark::State& state, Check check)
{
    Layout& l = Build();
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(l);
        state.ResumeTiming();
        result = check(l.layout);
        benchmark::DoNotOptimize(result);
    }
    // Every broken reference is repaired, the same way by both.
    if (result != 1 || l.layout.GetPart(10)->GetPlace1Vertex() != 4)
        state.SkipWithError("the check did not repair the layout");
}

void BM_CheckVertices(benchmark::State& s)
{
    Run(s, [](BlockLay& l) { return l.CheckVertices(); });
}
void BM_CheckVerticesWalk(benchmark::State& s) { Run(s, checkwalk::CheckVerticesWalk); }

} // namespace

BENCHMARK(BM_CheckVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckVerticesWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double t = reporter.Time("BM_CheckVertices"), walk = reporter.Time("BM_CheckVerticesWalk");
    if (t > 0 && walk > 0)
        std::printf("CheckVertices, 10%% broken: plain walk / index = %.2f\n", walk / t);
    benchmark::Shutdown();
    return 0;
}
