/*
 * Asks the kernel to populate whole pages and ignores the answer, so a refusal changes nothing for
 * the caller.
 */
#include "platform/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void PrefaultForWrite(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down: with 4096-byte pages, 0x3000 bytes at 0x1100 give
    // 0x2000 to 0x4000.
    const uintptr_t from = (uintptr_t(data) + page - 1) & ~(page - 1), to = (uintptr_t(data) + bytes) & ~(page - 1);
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
