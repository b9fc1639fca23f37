// A counter of ids for documents that number their elements: "1", "2"...
// in the order drawn. Threads may draw from one counter at once (a relaxed
// atomic: each id once, no order between threads). A copy goes on from
// where the original stood.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class IdCounter {
public:
    IdCounter() = default;
    IdCounter(const IdCounter& other) : m_last(other.m_last.load(std::memory_order_relaxed)) {}
    IdCounter& operator=(const IdCounter&) = delete;

    // The next id as unsigned decimal text.
    std::wstring Next() { return std::to_wstring(m_last.fetch_add(1, std::memory_order_relaxed) + 1); }

private:
    std::atomic<uint32_t> m_last{0};
};
