// The program's own line styles and hatches on a 1920 x 1080 picture, each
// against a yardstick of the same run:
// - a wave-styled (14) polyline of 10,000 segments against the same
//   polyline with a solid pen (the cost of laying out the cells);
// - the same band walked through a counting sink, with the cells far off
//   the device left out against every cell walked (a polyline that runs
//   50 screens wide);
// - hatch code 2 at spacing 1 over the whole picture against Qt filling
//   the same area with its own diagonal pattern brush.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "bench/RatioReporter.h"
#include "draw2d/Hatch.h"
#include "draw2d/LOG_PBH.h"
#include "draw2d/LineLayout.h"
#include "draw2d/StyledLines.h"
#include "platform/CDC.h"
#include "platform/CDCTarget.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// 10,000 segments zigzagging across a band span wide centred on the
// picture, x advancing by step.
std::vector<POINT> Polyline(int span, int step)
{
    std::vector<POINT> pts;
    for (int i = 0; i <= 10000; ++i)
        pts.push_back(POINT{LONG(int64_t(i) * step % span - (span - kWidth) / 2), LONG(100 + (i * 53) % (kHeight - 200))});
    return pts;
}

struct Picture {
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    CDC dc;
    Picture()
    {
        image.fill(Qt::white);
        dc.CreateCompatibleDC(nullptr);
        AttachPaintDevice(dc, &image);
    }
};

void DrawPolyline(benchmark::State& state, int style)
{
    Picture pic;
    const std::vector<POINT> pts = Polyline(kWidth, 37);
    LOGPEN pen;
    LOGBRUSH brush;
    for (auto _ : state) {
        SetCurrentPBH(style, 1, 0, 6, 8, 1, 0, 0, 1, 0, 1, &pen, &brush);
        DrawPolylineStyled(&pic.dc, pts.data(), int(pts.size()));
        EndCurrentPBH();
    }
}

void BM_SolidPolyline(benchmark::State& state) { DrawPolyline(state, 0); }
void BM_WavePolyline(benchmark::State& state) { DrawPolyline(state, 14); }

struct CountingSink : BandSink {
    int64_t pieces = 0;
    void Line(POINT, POINT) override { ++pieces; }
    void Arc(POINT, POINT, POINT) override { ++pieces; }
};

void WalkWideBand(benchmark::State& state, bool clip)
{
    const std::vector<POINT> pts = Polyline(50 * kWidth, 9973);
    const DeviceArea area = Inflate(EnlargedDeviceArea(kWidth, kHeight), 20);
    CountingSink sink;
    for (auto _ : state)
        for (size_t i = 1; i < pts.size(); ++i) {
            const BandCells band = MakeBandCells(pts[i - 1], pts[i], 6, 3);
            const IndexRange all{0, band.n - 1};
            const IndexRange near = CellsNear(band, area);
            WalkBandCells(14, band, all, clip ? &near : nullptr, sink, nullptr);
        }
    benchmark::DoNotOptimize(sink.pieces);
}

void BM_WideBandWhole(benchmark::State& state) { WalkWideBand(state, false); }
void BM_WideBandClipped(benchmark::State& state) { WalkWideBand(state, true); }

void BM_QtPatternFill(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(0, 0, kWidth, kHeight, QBrush(Qt::black, Qt::FDiagPattern));
    }
}

void BM_HatchCode2(benchmark::State& state)
{
    Picture pic;
    LOGPEN pen;
    LOGBRUSH brush;
    brush.lbStyle = BS_HATCHED;
    brush.lbHatch = 2;
    const RECT area{0, 0, kWidth, kHeight};
    for (auto _ : state)
        DrawHatchLines(&pic.dc, area, pen, brush, 0, 1);
}

BENCHMARK(BM_SolidPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WavePolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideBandWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideBandClipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPatternFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchCode2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* what, const char* a, const char* b) {
        const double ta = reporter.Time(a), tb = reporter.Time(b);
        if (ta > 0 && tb > 0)
            std::printf("%s: %.1f\n", what, ta / tb);
    };
    ratio("wave polyline / solid polyline", "BM_WavePolyline", "BM_SolidPolyline");
    ratio("wide band, every cell / near cells only", "BM_WideBandWhole", "BM_WideBandClipped");
    ratio("hatch code 2 at spacing 1 / Qt pattern brush", "BM_HatchCode2", "BM_QtPatternFill");
    return 0;
}
