// Point lists built point by point and the sorted distinct values of a part,
// each against its straightforward form in the same run: AddUniqueVector3
// with the search from both ends against the hashed index (25k, 50k and 100k
// points, a tenth of them repeats), and DoubleArray::SortUnique against the
// exchange sort on 50k values. Prints the time ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <string>

#include "bench/RatioReporter.h"
#include "geometry/P3A.h"
#include "geometry/PointList.h"

namespace {

// n points on a grid, every tenth one a repeat of an earlier point.
Vector3List Points(int n)
{
    std::mt19937 rng(9);
    Vector3List points;
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 9) {
            points.push_back(points[std::uniform_int_distribution<int>(0, i - 1)(rng)]);
            continue;
        }
        points.push_back({double(i % 97), double(i / 97), double(i % 13) * 0.5});
    }
    return points;
}

void BM_AddUniqueSearch(benchmark::State& state)
{
    const Vector3List points = Points(int(state.range(0)));
    for (auto _ : state) {
        Vector3List list;
        for (const auto& p : points)
            AddUniqueVector3(list, p);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_AddUniqueHashed(benchmark::State& state)
{
    const Vector3List points = Points(int(state.range(0)));
    for (auto _ : state) {
        Vector3List list;
        EndsIndex<Vector3<double>> index;
        for (const auto& p : points)
            AddUniqueVector3(list, p, -1, index);
        benchmark::DoNotOptimize(list.data());
    }
}

constexpr int kValues = 50000;

// Coordinates of a part: a few hundred distinct values with near repeats.
std::vector<double> Values()
{
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> pick(0, 400);
    std::vector<double> values;
    for (int i = 0; i < kValues; ++i)
        values.push_back(pick(rng) * 2.5 + (i % 3) * 3e-8);
    return values;
}

void ExchangeSortUnique(std::vector<double>& a)
{
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = i; j < a.size(); ++j)
            if (a[j] < a[i])
                std::swap(a[i], a[j]);
    for (size_t j = 1; j < a.size();) {
        if (std::fabs(a[j] - a[j - 1]) < 1e-7)
            a.erase(a.begin() + long(j));
        else
            ++j;
    }
}

void BM_SortUniqueExchange(benchmark::State& state)
{
    const std::vector<double> values = Values();
    for (auto _ : state) {
        std::vector<double> a = values;
        ExchangeSortUnique(a);
        benchmark::DoNotOptimize(a.data());
    }
}

void BM_SortUnique(benchmark::State& state)
{
    const std::vector<double> values = Values();
    for (auto _ : state) {
        DoubleArray a;
        a.Vector() = values;
        a.SortUnique(1);
        benchmark::DoNotOptimize(a.GetData());
    }
}

} // namespace

BENCHMARK(BM_AddUniqueSearch)->Arg(25000)->Arg(50000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddUniqueHashed)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortUniqueExchange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortUnique)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"25000", "50000", "100000"}) {
        const std::string what = std::string("AddUniqueVector3, ") + n + " points (search against hashed)";
        reporter.PrintRatio(what.c_str(), std::string("BM_AddUniqueSearch/") + n,
                            std::string("BM_AddUniqueHashed/") + n);
    }
    const double t25 = reporter.Time("BM_AddUniqueSearch/25000/"), t100 = reporter.Time("BM_AddUniqueSearch/100000/");
    if (t25 > 0 && t100 > 0)
        std::printf("AddUniqueVector3 search: 100k points take %.1f times as long as 25k\n", t100 / t25);
    reporter.PrintRatio("SortUnique, 50k values (exchange sort against n log n)", "BM_SortUniqueExchange",
                        "BM_SortUnique");
    benchmark::Shutdown();
    return 0;
}
