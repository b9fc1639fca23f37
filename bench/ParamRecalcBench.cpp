// Recalculation of a layout's common dimensions in the worst order: every
// formula names the next entry, so each pass moves a change by one entry
// and every call runs all eleven passes. 1k and 10k entries in one run; the
// time of one call and the ratio 10k / 1k (linear growth gives about 10).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "blocklayout/ParamBL.h"

namespace {

// Keeps the best CPU time of each benchmark too: on a shared machine the
// wall clock of a long run counts other processes' time.
class CpuRatioReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                const auto [it, first] = m_cpu.emplace(r.benchmark_name(), r.GetAdjustedCPUTime());
                if (!first)
                    it->second = std::min(it->second, r.GetAdjustedCPUTime());
            }
        RatioReporter::ReportRuns(runs);
    }
    double Cpu(const std::string& name) const
    {
        const auto it = m_cpu.find(name);
        return it == m_cpu.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_cpu;
};

ParamBL Chain(int n)
{
    ParamBL set;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<Param1>();
        p->SetName((L"P" + std::to_wstring(i)).c_str());
        p->SetFormula(i + 1 < n ? (L"P" + std::to_wstring(i + 1) + L"+1").c_str() : L"1");
        set.Add(std::move(p));
    }
    return set;
}

void BM_Recalc(benchmark::State& state)
{
    const ParamBL chain = Chain(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ParamBL set(chain); // every call starts from the stored values
        state.ResumeTiming();
        benchmark::DoNotOptimize(set.Recalc());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Recalc)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string root = UsePrivateFolders();
    benchmark::Initialize(&argc, argv);
    CpuRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Time("BM_Recalc/1000"), large = reporter.Time("BM_Recalc/10000");
    const double smallCpu = reporter.Cpu("BM_Recalc/1000"), largeCpu = reporter.Cpu("BM_Recalc/10000");
    if (small > 0 && large > 0 && smallCpu > 0 && largeCpu > 0)
        std::printf("Recalc: 10k / 1k entries = %.1f wall clock, %.1f CPU (linear: 10)\n", large / small,
                    largeCpu / smallCpu);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
