// Wall-clock seconds of one call, for the benchmarks that print their own
// tables.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The model sizes named on the command line, else the defaults.
inline std::vector<int> SizesFromArgs(int argc, char** argv, std::vector<int> defaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? defaults : sizes;
}

inline double Seconds(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Least-squares slope of log time over log size: the growth exponent of
// (size, seconds) points; 0 for fewer than two.
inline double GrowthExponent(const std::vector<std::pair<double, double>>& points)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double k = double(points.size());
    for (const auto& [n, t] : points) {
        const double x = std::log(n), y = std::log(std::max(t, 1e-6));
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return k > 1 ? (k * sxy - sx * sy) / (k * sxx - sx * sx) : 0;
}

// The seconds of the stages a long conversion tells through its stage
// sink: a stage runs from the previous end told (or Start) to its own;
// stages of one name are summed, listed in the order they first ended.
class StageLaps {
public:
    // Forgets the stages so far; the first stage begins now.
    void Start()
    {
        m_stages.clear();
        m_last = std::chrono::steady_clock::now();
    }

    // The sink to hand to the conversion (valid while this lives).
    std::function<void(const char*)> Sink()
    {
        return [this](const char* stage) { End(stage); };
    }

    void End(const char* stage)
    {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        const auto same = std::find_if(m_stages.begin(), m_stages.end(), [&](const auto& s) { return s.first == stage; });
        if (same != m_stages.end())
            same->second += seconds;
        else
            m_stages.push_back({stage, seconds});
    }

    const std::vector<std::pair<std::string, double>>& Stages() const { return m_stages; }

private:
    std::vector<std::pair<std::string, double>> m_stages;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};
