// A console reporter that keeps each benchmark's time so that a program can
// print ratios between runs of the same session; of a benchmark repeated,
// its best run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const auto [it, first] = m_times.emplace(r.benchmark_name(), r.GetAdjustedRealTime());
            if (!first)
                it->second = std::min(it->second, r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the first benchmark whose name starts with prefix; 0 when none ran.
    double Time(const std::string& prefix) const
    {
        const auto it = m_times.lower_bound(prefix);
        return it != m_times.end() && it->first.compare(0, prefix.size(), prefix) == 0 ? it->second : 0;
    }

    void PrintRatio(const char* what, const std::string& baseline, const std::string& candidate) const
    {
        const double b = Time(baseline), c = Time(candidate);
        if (b > 0 && c > 0)
            std::printf("%s: straightforward / new = %.1f\n", what, b / c);
    }

private:
    std::map<std::string, double> m_times;
};
