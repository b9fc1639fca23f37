// Line registration of the filled outline faces on 10k parts (each two
// 24-gons): one thread against eight in the same run, and the ratio.
//   bench_FaceLinesBench [parts]
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/FaceLines.h"
#include "parts/PartsA.h"

namespace {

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

double Seconds(int threads, int parts, int& lines)
{
    PartsA model = MakeModel(parts);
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
    int lines1 = 0, lines8 = 0;
    const double one = Seconds(1, parts, lines1);
    const double eight = Seconds(8, parts, lines8);
    std::printf("RegisterFaceLines %d parts: 1 thread %.4f s, 8 threads %.4f s, ratio %.2f (%d / %d lines)\n", parts,
                one, eight, one / eight, lines1, lines8);
    return lines1 == lines8 ? 0 : 1;
}
