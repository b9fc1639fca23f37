// What a benchmark that runs itself again in child processes needs, with or
// without the heap counter: its own path and the median of the runs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// This program's own path, for the children's command lines.
inline std::string SelfPath(const char* argv0)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, size_t(n)) : std::string(argv0);
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
