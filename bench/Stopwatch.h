// Wall-clock seconds of one call, for the benchmarks that print their own
// tables.
#pragma once

#include <chrono>
#include <functional>

inline double Seconds(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
