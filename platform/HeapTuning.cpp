#include "platform/HeapTuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELT_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUELT_OWN_ALLOCATOR 1
#endif
#endif

namespace {

const char* const kHugePages = "glibc.malloc.hugetlb=1";

// Starts the program again with huge pages asked for, once.
void RestartWithHugePages(char** argv)
{
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = old && *old ? std::string(old) : std::string();
    if (tunables.find("glibc.malloc.hugetlb") != std::string::npos)
        return;
    const std::string asked = tunables.empty() ? std::string(kHugePages) : tunables + ":" + kHugePages;
    if (setenv("GLIBC_TUNABLES", asked.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: the environment as it was.
    if (old)
        setenv("GLIBC_TUNABLES", old, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

} // namespace

bool TuneProcessHeap(char** argv)
{
#ifdef QUELT_OWN_ALLOCATOR
    (void)argv;
    return false;
#else
    if (std::getenv("QUELT_PLAIN_HEAP"))
        return false;
    if (argv && argv[0])
        RestartWithHugePages(argv);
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

void PrefaultForWrite(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(data) + page - 1) & ~(page - 1), to = (uintptr_t(data) + bytes) & ~(page - 1);
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
