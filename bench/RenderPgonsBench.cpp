// Polygon-set pictures through OSMesa: RenderPgonsGL's drawing step batched
// (each set laid out, then one run of triangles) against the per-face
// glBegin/glEnd form, for
// 100k and 1M triangles at 256 x 256 and 1500 x 1500 (the two give the same
// pixels, which the tests check); and window-mode frames at 1280 x 800 with
// the eye turning by 3 degrees a frame, the sets laid out once against
// laid out in every frame. Prints the ratios and frames per second.
// "--title [triangles]" instead: the title image's rendering
// (RenderPgonsGLReached, 500 x 500), medians of seven, wall time and the
// calling thread's processor time (the renderer's vertex work runs on it;
// steadier on a loaded machine): run two builds alternately to compare.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PgonsSheet.h"
#include "bench/RatioReporter.h"
#include "bench/Stopwatch.h"
#include "draw2d/MemoryDC.h"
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

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void TimeTitleRendering(int triangles)
{
    const d3D_PgonsA& sets = Sheet(triangles);
    const Box3 box = sets.GetExtent();
    const EyeV eye = EyeM::EyeM_PresetCenter('I', (box.min + box.max) * 0.5);
    MemoryDC target;
    target.Create(500, 500, 32);
    std::vector<uint8_t> reached;
    std::vector<double> wall, cpu;
    for (int r = 0; r < 7; ++r) {
        const double before = ThreadSeconds();
        wall.push_back(Seconds([&] {
            RenderPgonsGLReached(sets, target.GetCDC(), CRect(0, 0, 500, 500), eye, 0x808080, reached);
        }));
        cpu.push_back(ThreadSeconds() - before);
    }
    std::printf("title rendering (RenderPgonsGLReached), %d triangles, 500 x 500: %.3f s, thread %.3f s\n",
                triangles, Median(wall), Median(cpu));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuiApplication app(argc, argv, L"Quelt");
    if (argc > 1 && std::string(argv[1]) == "--title") {
        TimeTitleRendering(argc > 2 ? std::atoi(argv[2]) : 1000000);
        return 0;
    }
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
