// Heap in use and its peak, counted by replacing the global allocation
// operators. Include in exactly one file of a benchmark program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_counter {

inline std::atomic<size_t> g_inUse{0};
inline std::atomic<size_t> g_peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

inline void* CountedAlloc(size_t n)
{
    char* p = static_cast<char*>(std::malloc(n + kHeader));
    if (!p)
        throw std::bad_alloc();
    *reinterpret_cast<size_t*>(p) = n;
    const size_t now = g_inUse.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p + kHeader;
}

inline void CountedFree(void* q)
{
    if (!q)
        return;
    char* p = static_cast<char*>(q) - kHeader;
    g_inUse.fetch_sub(*reinterpret_cast<size_t*>(p));
    std::free(p);
}

} // namespace heap_counter

// Peak heap above what was in use when the phase began, in MB.
class PeakScope {
public:
    PeakScope() : m_base(heap_counter::g_inUse.load()) { heap_counter::g_peak.store(m_base); }
    double Mb() const { return double(heap_counter::g_peak.load() - m_base) / (1024.0 * 1024.0); }

private:
    size_t m_base;
};

void* operator new(size_t n) { return heap_counter::CountedAlloc(n); }
void* operator new[](size_t n) { return heap_counter::CountedAlloc(n); }
// The library's no-throw allocations (temporary buffers of stable_sort) are
// freed through the sized delete below, so they are counted alike.
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    try {
        return heap_counter::CountedAlloc(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap_counter::CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap_counter::CountedFree(p); }
void operator delete(void* p) noexcept { heap_counter::CountedFree(p); }
void operator delete[](void* p) noexcept { heap_counter::CountedFree(p); }
void operator delete(void* p, size_t) noexcept { heap_counter::CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { heap_counter::CountedFree(p); }
