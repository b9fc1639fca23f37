/*
 * Sets the calling thread's OpenMP thread count to one while a small file is read, then puts it
 * back.
 */
#include "meshio/ReadThreads.h"

#include <omp.h>

#include <atomic>

#include "system/Files.h"

namespace {

std::atomic<uint64_t> g_threadsFrom{kThreadsFromBytes};

} // namespace

uint64_t ThreadsFromBytes() { return g_threadsFrom.load(std::memory_order_relaxed); }

void SetThreadsFromBytes(uint64_t bytes) { g_threadsFrom.store(bytes, std::memory_order_relaxed); }

FileReadThreads::FileReadThreads(const wchar_t* path)
{
    const F_Stat status(path ? path : L"");
    // A failed status counts as size 0, below every threshold except 0.
    const uint64_t size = status.IsError() ? 0 : status.GetSize();
    // Inside a guard that already lowered the count this finds 1, so only the outer one restores.
    if (size < ThreadsFromBytes() && omp_get_max_threads() > 1) {
        m_threadsBefore = omp_get_max_threads();
        omp_set_num_threads(1);
    }
}

FileReadThreads::~FileReadThreads()
{
    if (m_threadsBefore > 0)
        omp_set_num_threads(m_threadsBefore);
}
