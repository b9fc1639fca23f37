#pragma once
// The OpenMP team size for a scope: the size at construction comes back at
// its end, also when a failed assertion leaves the test early.
#include <omp.h>

class ScopedThreadCount {
public:
    ScopedThreadCount() : m_saved(omp_get_max_threads()) {}
    explicit ScopedThreadCount(int threads) : ScopedThreadCount() { omp_set_num_threads(threads); }
    ~ScopedThreadCount() { omp_set_num_threads(m_saved); }
    ScopedThreadCount(const ScopedThreadCount&) = delete;
    ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;

private:
    int m_saved;
};
