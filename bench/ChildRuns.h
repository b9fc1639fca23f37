// Imports measured in fresh child processes of a benchmark program, so that
// the heap state one side leaves (the C library's adaptive thresholds, freed
// pages) never falls on the other side's times. The parent starts the child
// with a command line of its own choosing; the child runs the import once
// cold and then warm, and prints one line the parent reads back.
// Include after bench/HeapCounter.h, in the file that holds main.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/ChildBasics.h"

struct ChildSample {
    double cold = 0, warm = 0, peakMb = 0, modelMb = 0;
    size_t faces = 0;
    bool ok = false;
};

// In the child: the first import (its time is the cold time, its peak heap
// the one reported), then warm more, the best of them the warm time.
// import() gives the faces read and the model's own bytes (0 where unknown).
// Prints "cold_s warm_s peak_bytes model_bytes faces".
template <typename Import>
int MeasureImports(int warm, Import import)
{
    const auto timed = [&](size_t* peak) {
        PeakScope scope;
        const auto start = std::chrono::steady_clock::now();
        const std::pair<size_t, size_t> read = import();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (peak)
            *peak = size_t(scope.Mb() * 1024 * 1024);
        return std::make_pair(s, read);
    };
    size_t peak = 0;
    const auto [cold, read] = timed(&peak);
    double best = cold;
    for (int i = 0; i < warm; ++i)
        best = std::min(best, timed(nullptr).first);
    std::printf("%.6f %.6f %zu %zu %zu\n", cold, best, peak, read.second, read.first);
    return 0;
}

// In the parent: runs the child's command and reads its line.
inline ChildSample RunChild(const std::string& command)
{
    ChildSample s;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return s;
    size_t peak = 0, model = 0;
    s.ok = std::fscanf(pipe, "%lf %lf %zu %zu %zu", &s.cold, &s.warm, &peak, &model, &s.faces) == 5;
    s.ok = pclose(pipe) == 0 && s.ok;
    s.peakMb = double(peak) / (1024.0 * 1024.0);
    s.modelMb = double(model) / (1024.0 * 1024.0);
    return s;
}

// One side's samples over the runs, by median.
struct SideResult {
    std::vector<double> cold, warm, peak, model;
    size_t faces = 0;
    bool failed = false;
    void Add(const ChildSample& s)
    {
        failed = failed || !s.ok;
        cold.push_back(s.cold);
        warm.push_back(s.warm);
        peak.push_back(s.peakMb);
        model.push_back(s.modelMb);
        faces = s.faces;
    }
    double Cold() const { return Median(cold); }
    double Warm() const { return Median(warm); }
    double Peak() const { return Median(peak); }
    double Model() const { return Median(model); }
};
