// A console reporter that keeps each run's time per iteration, so that a
// benchmark program can print the ratio of two runs of the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "what: slow / fast = ratio" when both runs took place.
    void PrintRatio(const std::string& what, const std::string& slowName, const std::string& fastName) const
    {
        const auto slow = m_times.find(slowName), fast = m_times.find(fastName);
        if (slow != m_times.end() && fast != m_times.end() && fast->second > 0)
            std::printf("%s = %.1f\n", what.c_str(), slow->second / fast->second);
    }

private:
    std::map<std::string, double> m_times;
};
