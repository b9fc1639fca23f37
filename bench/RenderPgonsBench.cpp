// Polygon-set pictures through OSMesa: RenderPgonsGL's drawing step batched
// (one vertex array per set) against the per-face glBegin/glEnd form, for
// 100k and 1M triangles at 256 x 256 and 1500 x 1500 (the two give the same
// pixels, which the tests check); and window-mode frames at 1280 x 800 with
// the eye turning by 3 degrees a frame. Prints the ratios and frames per
// second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/PgonsSheet.h"
#include "bench/RatioReporter.h"
#include "platform/GL.h"
#include "platform/GuiApp.h"
#include "platform/Wnd.h"
#include "view3d/OpGL.h"
#include "view3d/RenderPgonsGL.h"

namespace {

void Render(benchmark::State& state, bool batched)
{
    const d3D_PgonsA& sets = Sheet(int(state.range(0)));
    const int side = int(state.range(1));
    const Box3 box = sets.GetExtent();
    const EyeV eye = EyeM::EyeM_PresetCenter('I', (box.min + box.max) * 0.5);
    for (auto _ : state) {
        OpGL gl;
        if (!gl.InitMemDC(side, side)) {
            state.SkipWithError("no picture");
            return;
        }
        const BYTE grey[3] = {128, 128, 128};
        gl.ClearBack(grey);
        gl.SetView(eye, box, CRect(0, 0, side, side), 1.0);
        gl.SetEye(eye, box);
        gl.SetLight(&eye.m_pos);
        glEnable(GL_CULL_FACE);
        batched ? PgonsA_Draw(sets, gl, eye, 0) : PgonsA_DrawImmediate(sets, gl, eye, 0);
        glFinish();
        gl.TermMemDC();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderImmediate(benchmark::State& state) { Render(state, false); }
void BM_RenderBatched(benchmark::State& state) { Render(state, true); }

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {100000, 1000000})
        for (int side : {256, 1500})
            b->Args({n, side});
    b->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_RenderImmediate)->Apply(Sizes);
BENCHMARK(BM_RenderBatched)->Apply(Sizes);

// Window-mode frames: the eye turns 3 degrees a frame about the model.
void BM_WindowFrames(benchmark::State& state)
{
    static CWnd* wnd = [] {
        auto* w = new CWnd;
        w->Create(L"frames", CRect(0, 0, 1280, 800));
        w->ShowWindow(SW_SHOW);
        return w;
    }();
    const d3D_PgonsA& sets = Sheet(int(state.range(0)));
    const Box3 box = sets.GetExtent();
    OpGL gl;
    gl.SetWnd(wnd);
    if (!gl.OnCreate(nullptr)) {
        state.SkipWithError("no window context");
        return;
    }
    gl.OnSize(0, 1280, 800);
    EyeV eye = EyeM::EyeM_PresetCenter('I', (box.min + box.max) * 0.5);
    int tag = 0;
    for (auto _ : state) {
        gl.MakeCurrent(&tag);
        const BYTE grey[3] = {128, 128, 128};
        gl.ClearBack(grey);
        gl.SetView(eye, box, CRect(0, 0, 1280, 800), 1.0);
        gl.SetEye(eye, box);
        gl.SetLight(&eye.m_pos);
        glEnable(GL_CULL_FACE);
        PgonsA_Draw(sets, gl, eye, 0);
        gl.MakeCurrent(nullptr);
        eye = eye.RotateH(3 * 3.14159265358979 / 180);
    }
    gl.OnDestroy();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WindowFrames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuiApplication app(argc, argv, L"Quelt");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"100000/256", "100000/1500", "1000000/256", "1000000/1500"}) {
        const std::string what = std::string("RenderPgonsGL drawing, triangles/side ") + size;
        reporter.PrintRatio(what.c_str(), std::string("BM_RenderImmediate/") + size,
                            std::string("BM_RenderBatched/") + size);
    }
    for (const char* n : {"100000", "1000000"}) {
        const double ms = reporter.Time(std::string("BM_WindowFrames/") + n);
        if (ms > 0)
            std::printf("window frames 1280 x 800, %s triangles: %.1f frames per second\n", n, 1000.0 / ms);
    }
    benchmark::Shutdown();
    return 0;
}
