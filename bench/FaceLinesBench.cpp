// Line registration of the filled outline faces on 10k parts (each two
// 24-gons): one thread against two and eight in the same run, the ratios.
//   bench_FaceLinesBench [parts]
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "outline/FaceLines.h"
#include "parts/PartsA.h"

namespace {

// The two 24-gons of a part are unit circles in the plane z = i with centres 3 apart in x, so they
// never touch, and no two parts share a plane. For k = 6 the angle is a quarter turn, which gives
// the point (3f, 1, i).
PartsA MakeModel(int parts)
{
    PartsA model;
    for (int i = 0; i < parts; ++i) {
        Parts1 part;
        for (int f = 0; f < 2; ++f) {
            P3A polygon;
            for (int k = 0; k < 24; ++k) {
                const double a = 2 * 3.141592653589793 * k / 24;
                polygon.Add({std::cos(a) + 3 * f, std::sin(a), double(i)});
            }
            part.AddFace0(polygon, 0);
        }
        model.Add(part);
    }
    return model;
}

// Builds its own model on every call, so each thread count starts from identical input without
// lines left by an earlier run.
double Seconds(int threads, int parts, int& lines)
{
    PartsA model = MakeModel(parts);
    // The setting holds for later parallel regions too, so it is made anew on every call.
    omp_set_num_threads(threads);
    const auto start = std::chrono::steady_clock::now();
    RegisterFaceLines(model);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lines = model.GetLineCount();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    const int parts = argc > 1 ? std::atoi(argv[1]) : 10000;
    int lines1 = 0, lines = 0;
    const double one = Seconds(1, parts, lines1);
    std::printf("RegisterFaceLines %d parts: 1 thread %.4f s (%d lines)\n", parts, one, lines1);
    bool same = true;
    for (int threads : {2, 8}) {
        const double t = Seconds(threads, parts, lines);
        std::printf("  %d threads %.4f s, ratio to 1 thread %.2f\n", threads, t, one / t);
        // A speed-up counts only with an unchanged result: one differing line count makes the exit
        // code 1.
        same = same && lines == lines1;
    }
    return same ? 0 : 1;
}
