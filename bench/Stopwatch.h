// Wall-clock seconds of one call, for the benchmarks that print their own
// tables.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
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
