// Polygon-set pictures through OSMesa: RenderPgonsGL's drawing step batched
// (each set laid out, then one run of triangles) against the per-face
// glBegin/glEnd form, for
// 100k and 1M triangles at 256 x 256 and 1500 x 1500 (the two give the same
// pixels, which the tests check); and window-mode frames at 1280 x 800 with
// the eye turning by 3 degrees a frame, the sets laid out once against
// laid out in every frame. Prints the ratios and frames per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/PgonsSheet.h"
#include "bench/RatioReporter.h"
#include "gl/OpGL.h"
#include "gl/RenderPgonsGL.h"
#include "platform/GL.h"
#include "platform/GuiApp.h"
#include "platform/Wnd.h"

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

// Window-mode frames: the eye turns 3 degrees a frame about the model. The
// sets are laid out once (PgonsBatch, buffer objects), against laying them
// out again in every frame (PgonsA_Draw).
CWnd* FramesWindow()
{
    static CWnd* wnd = [] {
        auto* w = new CWnd;
        w->Create(L"frames", CRect(0, 0, 1280, 800));
        w->ShowWindow(SW_SHOW);
        return w;
    }();
    return wnd;
}

void WindowFrames(benchmark::State& state, bool laidOutOnce)
{
    const d3D_PgonsA& sets = Sheet(int(state.range(0)));
    const Box3 box = sets.GetExtent();
    OpGL gl;
    gl.SetWnd(FramesWindow());
    if (!gl.OnCreate(nullptr)) {
        state.SkipWithError("no window context");
        return;
    }
    gl.OnSize(0, 1280, 800);
    std::unique_ptr<PgonsBatch> batch;
    if (laidOutOnce)
        batch = std::make_unique<PgonsBatch>(sets);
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
        laidOutOnce ? batch->Draw(gl) : PgonsA_Draw(sets, gl, eye, 0);
        gl.MakeCurrent(nullptr);
        eye = eye.RotateH(3 * 3.14159265358979 / 180);
    }
    gl.OnDestroy();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WindowFrames(benchmark::State& state) { WindowFrames(state, true); }
void BM_WindowFramesLaidOutEachFrame(benchmark::State& state) { WindowFrames(state, false); }

BENCHMARK(BM_WindowFrames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowFramesLaidOutEachFrame)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Laying the sets out, once per model change.
void BM_LayOut(benchmark::State& state)
{
    const d3D_PgonsA& sets = Sheet(int(state.range(0)));
    for (auto _ : state) {
        PgonsBatch batch(sets);
        benchmark::DoNotOptimize(batch.Triangles());
    }
}

BENCHMARK(BM_LayOut)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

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
        const std::string what = std::string("window frames 1280 x 800, laid out each frame / once, triangles ") + n;
        reporter.PrintRatio(what.c_str(), std::string("BM_WindowFramesLaidOutEachFrame/") + n,
                            std::string("BM_WindowFrames/") + n);
        for (const char* kind : {"BM_WindowFramesLaidOutEachFrame/", "BM_WindowFrames/"}) {
            const double ms = reporter.Time(std::string(kind) + n);
            if (ms > 0)
                std::printf("%s%s: %.1f frames per second\n", kind, n, 1000.0 / ms);
        }
    }
    benchmark::Shutdown();
    return 0;
}
