// Painting through the device context (a painter per call, GDI's pixel
// rules) against one Qt painter drawing the same figures on the same kind
// of picture: what a figure costs the layer. And the inverted wireframe of
// an eye drag (14 lines drawn and drawn again, 1,000 moves on 1920 x 1080):
// written straight into the pixels against through a painter per line (a
// clip over the whole picture sends the lines there).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "draw2d/MemoryDC.h"

namespace {

// Times two kinds of drawing and prints their ratios. Quads() gives the same 20,000 figures to the
// Qt painter and to the device context. XorWireframe is one body for both wireframe benchmarks,
// which differ only in whether a clip region is selected, so a change to the figure reaches both.
// main runs them all and reads the times back by benchmark name, so a renamed benchmark must be
// renamed there too.
constexpr int kSide = 1000;
constexpr int kFigures = 20000;

// Small quadrilaterals spread over the picture.
std::vector<std::vector<POINT>> Quads()
{
    std::vector<std::vector<POINT>> quads;
    for (int i = 0; i < kFigures; ++i) {
        // Steps of 37 and 91 wrapped at 980 scatter the corners: figure 100 starts at (760, 280).
        // A figure reaches 14 to the right and 15 down, so the margin of 20 keeps it inside the
        // picture.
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
        // One painter serves all the figures of an iteration, so its set-up cost is spread over
        // 20,000 polygons.
        QPainter p(&image);
        // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the transform.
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
    // Selected once before the loop, so the timed part holds nothing but the Polygon calls.
    dc.SelectObject(&gray);
    for (auto _ : state) {
        for (const auto& q : quads)
            dc.Polygon(q.data(), 4);
        benchmark::DoNotOptimize(mem.GetBits());
    }
}

void XorWireframe(benchmark::State& state, bool throughPainter)
{
    MemoryDC mem;
    mem.Create(1920, 1080, 32);
    CDC& dc = *mem.GetCDC();
    CRgn all;
    // The region is exactly the picture, so it cuts no pixel off and both variants draw the same
    // lines.
    all.CreateRectRgn(0, 0, 1920, 1080);
    if (throughPainter)
        dc.SelectClipRgn(&all);
    // R2_NOT inverts what is already there and ignores the pen's colour, so drawing a line a
    // second time restores the picture.
    dc.SetROP2(R2_NOT);
    const auto wireframe = [&dc](int i) {
        // x runs from 200 to 1099 and y from 150 to 649. The far corner therefore stays at or
        // below 1719 across, and the rows lie between 30 and 999, so no line leaves the 1920 x
        // 1080 picture. Move 30 gives x = 410 and y = 240.
        const int x = 200 + (i * 37) % 900, y = 150 + (i * 53) % 500, w = 500, h = 350, d = 120;
        // Four front edges, four back edges, the four that join them and two diagonals through the
        // box make the 14 lines.
        const POINT box[][2] = {{{x, y}, {x + w, y}},         {{x + w, y}, {x + w, y + h}},
                                {{x + w, y + h}, {x, y + h}}, {{x, y + h}, {x, y}},
                                {{x + d, y - d}, {x + w + d, y - d}}, {{x + w + d, y - d}, {x + w + d, y + h - d}},
                                {{x + w + d, y + h - d}, {x + d, y + h - d}}, {{x + d, y + h - d}, {x + d, y - d}},
                                {{x, y}, {x + d, y - d}},     {{x + w, y}, {x + w + d, y - d}},
                                {{x + w, y + h}, {x + w + d, y + h - d}}, {{x, y + h}, {x + d, y + h - d}},
                                {{x, y}, {x + w + d, y + h - d}}, {{x + w, y}, {x + d, y + h - d}}};
        for (const auto& line : box) {
            dc.MoveTo(line[0].x, line[0].y);
            dc.LineTo(line[1].x, line[1].y);
        }
    };
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            // The first call shows the box and the second takes it away, so a move costs 28 lines
            // and the next one starts from an untouched picture.
            wireframe(i);
            wireframe(i);
        }
    benchmark::DoNotOptimize(mem.GetBits());
}

void BM_XorWireframeThroughPainter(benchmark::State& state) { XorWireframe(state, true); }
void BM_XorWireframeDirect(benchmark::State& state) { XorWireframe(state, false); }

} // namespace

BENCHMARK(BM_XorWireframeThroughPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XorWireframeDirect)->Unit(benchmark::kMillisecond);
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
    reporter.PrintRatio("Inverted eye-drag wireframe, 1000 moves", "BM_XorWireframeThroughPainter",
                        "BM_XorWireframeDirect");
    // The time is in milliseconds for 1,000 moves, so the factor to microseconds and the division
    // by the moves cancel out: 3 ms a run is 3 us a move.
    const double direct = reporter.Time("BM_XorWireframeDirect");
    if (direct > 0)
        std::printf("Inverted eye-drag wireframe: %.1f us a move\n", direct * 1000 / 1000);
    return 0;
}
