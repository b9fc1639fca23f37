// The C library's heap settings of a benchmark that builds and drops large
// models, set once at its start; the program runs on the defaults.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELT_BENCH_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUELT_BENCH_OWN_ALLOCATOR 1
#endif
#endif

namespace heap_tuning {

// Starts the benchmark again with transparent huge pages asked of the C
// library, once (it reads GLIBC_TUNABLES only at start); when that start
// fails, the environment is put back and the run goes on as it is.
inline void RestartWithHugePages(char** argv)
{
    const char* const kHugePages = "glibc.malloc.hugetlb=1";
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = old && *old ? std::string(old) : std::string();
    if (tunables.find("glibc.malloc.hugetlb") != std::string::npos)
        return;
    const std::string asked = tunables.empty() ? std::string(kHugePages) : tunables + ":" + kHugePages;
    if (setenv("GLIBC_TUNABLES", asked.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    if (old)
        setenv("GLIBC_TUNABLES", old, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

} // namespace heap_tuning

// Freed memory stays with the process for the next large array instead of
// going back to the system and being faulted in afresh: large blocks come
// from the heap rather than from mappings of their own, the heap grows in
// large steps and is not trimmed after each free. With argv (main's, ending
// in a null), the benchmark first starts itself again with huge pages asked
// for. Does nothing under a sanitizer (which brings its own allocator) or
// when the environment variable QUELT_PLAIN_HEAP is set (to compare against
// the defaults). true when the settings were applied.
inline bool TuneProcessHeap(char** argv = nullptr)
{
#ifdef QUELT_BENCH_OWN_ALLOCATOR
    (void)argv;
    return false;
#else
    if (std::getenv("QUELT_PLAIN_HEAP"))
        return false;
    if (argv && argv[0])
        heap_tuning::RestartWithHugePages(argv);
    constexpr int kMiB = 1 << 20;
    // No block gets a mapping of its own: a freed large array is reused.
    bool ok = mallopt(M_MMAP_MAX, 0) == 1;
    // Freed memory at the heap's top is kept (up to 1 GiB)...
    ok = mallopt(M_TRIM_THRESHOLD, 1024 * kMiB) == 1 && ok;
    // ... and the heap grows in steps of 64 MiB.
    ok = mallopt(M_TOP_PAD, 64 * kMiB) == 1 && ok;
    return ok;
#endif
}
