// The renderer's triangles into a 1500 x 1500 picture (the default size of a
// file picture), 2,000 per run: with a flush after every primitive, the
// straightforward form, against the operations as built, which leave the
// flush to the end of the picture. On this platform a flush copies the whole
// picture into its pixel buffer. Prints the time ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/RatioReporter.h"
#include "gl/OpGL.h"
#include "platform/GL.h"
#include "platform/GLContext.h"

namespace {

constexpr int kSide = 1500;
constexpr int kTriangles = 2000;

void DrawTriangles(benchmark::State& state, bool flushEach)
{
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    auto context = GLContext::Create();
    if (!context || !context->MakeCurrent(pixels.data(), kSide, kSide, kSide * 4)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSide, 0, kSide, -1, 1);
    OpGL gl;
    gl.SetMaterial(0.2f, 0.6f, 0.9f, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kTriangles; ++i) {
            const double x = (i * 37) % (kSide - 20), y = (i * 53) % (kSide - 20);
            gl.Triangle(P3(x, y, 0), P3(x + 20, y, 0), P3(x, y + 20, 0));
            if (flushEach)
                glFlush();
        }
        glFinish();
        benchmark::DoNotOptimize(pixels.data());
    }
    GLContext::ReleaseCurrent();
}

void BM_TrianglesFlushEach(benchmark::State& state)
{
    DrawTriangles(state, true);
}

void BM_TrianglesFlushOnce(benchmark::State& state)
{
    DrawTriangles(state, false);
}

BENCHMARK(BM_TrianglesFlushEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrianglesFlushOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("OpGL::Triangle, 2,000 into 1500 x 1500", "BM_TrianglesFlushEach", "BM_TrianglesFlushOnce");
    benchmark::Shutdown();
    return 0;
}
