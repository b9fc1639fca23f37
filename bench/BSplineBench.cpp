// B-spline sampling against the straightforward forms, in the same run:
// the level-by-level basis against the plain Cox-de Boor recursion at orders
// 3, 6 and 12, and on a long curve the span's control points against every
// control point at every sample. Prints the time ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/RatioReporter.h"
#include "geometry/CurveSampling.h"
#include "tests/geometry/BSplineReference.h"

namespace {

constexpr int kPoints = 16;
constexpr int kSteps = 90;
constexpr int kLongPoints = 2000;
constexpr int kLongOrder = 4;

Double4List ControlPoints(int n)
{
    Double4List points;
    for (int i = 0; i < n; ++i)
        points.push_back({double(i), std::sin(i * 0.7), std::cos(i * 0.3), 1 + 0.1 * (i % 3)});
    return points;
}

// The same samples as KnotCurveToPolyline, every control point weighed at
// every sample with the basis value from basis(t, u, k, i).
template <typename Basis>
Double4List EveryPointPolyline(const Double4List& points, const std::vector<double>& u, int k, int steps, Basis basis)
{
    Double4List out;
    const double first = u.front(), last = u.back();
    const double h = (last - first) / steps;
    for (int s = 0; s <= steps; ++s)
        out.push_back(EveryPointCurvePoint(points, u, k, s == steps ? last : first + s * h, basis));
    return out;
}

void BM_Recursion(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const Double4List points = ControlPoints(kPoints);
    const std::vector<double> u = ClampedKnots(points, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(EveryPointPolyline(points, u, k, kSteps, ReferenceBasis));
}

void BM_Sampling(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const Double4List points = ControlPoints(kPoints);
    const std::vector<double> u = ClampedKnots(points, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(KnotCurveToPolyline(points, u, k, kSteps));
}

void BM_LongCurveEveryPoint(benchmark::State& state)
{
    const Double4List points = ControlPoints(kLongPoints);
    const std::vector<double> u = ClampedKnots(points, kLongOrder);
    for (auto _ : state)
        benchmark::DoNotOptimize(EveryPointPolyline(points, u, kLongOrder, kLongPoints - 1, BSplineBasis));
}

void BM_LongCurve(benchmark::State& state)
{
    const Double4List points = ControlPoints(kLongPoints);
    const std::vector<double> u = ClampedKnots(points, kLongOrder);
    for (auto _ : state)
        benchmark::DoNotOptimize(KnotCurveToPolyline(points, u, kLongOrder, -1));
}

} // namespace

BENCHMARK(BM_Recursion)->Arg(3)->Arg(6)->Arg(12);
BENCHMARK(BM_Sampling)->Arg(3)->Arg(6)->Arg(12);
BENCHMARK(BM_LongCurveEveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCurve)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* k : {"3", "6", "12"}) {
        const std::string order(k);
        const std::string what = "order " + order + " (recursion against level by level)";
        reporter.PrintRatio(what.c_str(), "BM_Recursion/" + order, "BM_Sampling/" + order);
    }
    reporter.PrintRatio("2000 control points, order 4 (every point against the span's points)",
                        "BM_LongCurveEveryPoint", "BM_LongCurve");
    benchmark::Shutdown();
    return 0;
}
