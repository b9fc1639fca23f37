// B-spline sampling: the level-by-level basis against the plain Cox-de Boor
// recursion, at orders 3, 6 and 12, in the same run. Prints the time ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "geometry/CurveSampling.h"

namespace {

constexpr int kPoints = 16;
constexpr int kSteps = 90;

Double4List ControlPoints()
{
    Double4List points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back({double(i), std::sin(i * 0.7), std::cos(i * 0.3), 1 + 0.1 * (i % 3)});
    return points;
}

double RecursiveBasis(double t, const std::vector<double>& u, int k, int i)
{
    if (k == 1) {
        if (t == u.back())
            return u[i] <= t && t <= u[i + 1] ? 1 : 0;
        return u[i] <= t && t < u[i + 1] ? 1 : 0;
    }
    const double d1 = u[i + k - 1] - u[i];
    const double d2 = u[i + k] - u[i + 1];
    double r = 0;
    if (!NearlyEqual(d1, 0))
        r = (t - u[i]) * RecursiveBasis(t, u, k - 1, i) / d1;
    if (!NearlyEqual(d2, 0))
        r += (u[i + k] - t) * RecursiveBasis(t, u, k - 1, i + 1) / d2;
    return r;
}

// The same sampling as KnotCurveToPolyline with the recursion per control point.
Double4List RecursivePolyline(const Double4List& points, const std::vector<double>& u, int k)
{
    Double4List out;
    const double first = u.front(), last = u.back();
    const double h = (last - first) / kSteps;
    for (int s = 0; s <= kSteps; ++s) {
        const double t = s == kSteps ? last : first + s * h;
        double x = 0, y = 0, z = 0, w = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double b = RecursiveBasis(t, u, k, static_cast<int>(i));
            w += points[i].w * b;
            x += points[i].x * b * points[i].w;
            y += points[i].y * b * points[i].w;
            z += points[i].z * b * points[i].w;
        }
        out.push_back({x / w, y / w, z / w, w});
    }
    return out;
}

void BM_Recursion(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const Double4List points = ControlPoints();
    const std::vector<double> u = ClampedKnots(points, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecursivePolyline(points, u, k));
}

void BM_Sampling(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const Double4List points = ControlPoints();
    const std::vector<double> u = ClampedKnots(points, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(KnotCurveToPolyline(points, u, k, kSteps));
}

BENCHMARK(BM_Recursion)->Arg(3)->Arg(6)->Arg(12);
BENCHMARK(BM_Sampling)->Arg(3)->Arg(6)->Arg(12);

// Keeps each run's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int k : {3, 6, 12}) {
        char recName[32], levName[32];
        std::snprintf(recName, sizeof recName, "BM_Recursion/%d", k);
        std::snprintf(levName, sizeof levName, "BM_Sampling/%d", k);
        const auto rec = reporter.times.find(recName);
        const auto lev = reporter.times.find(levName);
        if (rec != reporter.times.end() && lev != reporter.times.end() && lev->second > 0)
            std::printf("order %2d: recursion / level-by-level = %.1f\n", k, rec->second / lev->second);
    }
    return 0;
}
