// Painting through the device context (a painter per call, GDI's pixel
// rules) against one Qt painter drawing the same figures on the same kind
// of picture: what a figure costs the layer.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "draw2d/MemoryDC.h"

namespace {

constexpr int kSide = 1000;
constexpr int kFigures = 20000;

// Small quadrilaterals spread over the picture.
std::vector<std::vector<POINT>> Quads()
{
    std::vector<std::vector<POINT>> quads;
    for (int i = 0; i < kFigures; ++i) {
        const int x = (i * 37) % (kSide - 20), y = (i * 91) % (kSide - 20);
        quads.push_back({{x, y}, {x + 12, y + 2}, {x + 14, y + 15}, {x + 1, y + 11}});
    }
    return quads;
}

void BM_QtPainterQuads(benchmark::State& state)
{
    const auto quads = Quads();
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::gray);
        for (const auto& q : quads) {
            const QPoint pts[4] = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
            p.drawPolygon(pts, 4);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DeviceContextQuads(benchmark::State& state)
{
    const auto quads = Quads();
    MemoryDC mem;
    mem.Create(kSide, kSide, 32);
    CDC& dc = *mem.GetCDC();
    CBrush gray(RGB(128, 128, 128));
    dc.SelectObject(&gray);
    for (auto _ : state) {
        for (const auto& q : quads)
            dc.Polygon(q.data(), 4);
        benchmark::DoNotOptimize(mem.GetBits());
    }
}

} // namespace

BENCHMARK(BM_QtPainterQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceContextQuads)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double qt = reporter.Time("BM_QtPainterQuads"), dc = reporter.Time("BM_DeviceContextQuads");
    if (qt > 0 && dc > 0)
        std::printf("20k quadrilaterals: device context / one Qt painter = %.1f\n", dc / qt);
    return 0;
}
