// The 50-byte records of a binary STL file, read where they lie instead of
// copied whole: each thread that asks for a record reads a window of whole
// records around it into memory of its own (held by the records). A thread
// reads fastest in index order; any order gives the same bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "geometry/Gons.h"
#include "platform/MappedFile.h"

class STL_Records {
public:
    static constexpr size_t kRecord = 50;
    // About 1 MiB of records.
    static constexpr size_t kWindowRecords = (size_t(1) << 20) / kRecord;

    // windowRecords: the most records a thread holds at once (at least 2).
    explicit STL_Records(size_t windowRecords = kWindowRecords);
    STL_Records(const STL_Records&) = delete;
    STL_Records& operator=(const STL_Records&) = delete;

    // The whole records after the header, at most its stored count. False
    // (as STL_Read_Binary is empty) for a file below 134 bytes, one that
    // cannot be opened or is not a regular file, or one that reads shorter
    // than its size.
    bool Open(const wchar_t* path);
    size_t Count() const { return m_count; }
    // The 50 bytes of record i (below Count()), valid until this thread
    // asks for a record outside its window. Zeros where the file ended
    // early (it shrank since it was opened): Short() then tells.
    const BYTE* Record(size_t i) const
    {
        const Window& w = t_window;
        if (w.owner == m_serial && i - w.first < w.count)
            return w.bytes + (i - w.first) * kRecord;
        return Refill(i);
    }
    // A read came short: the records' bytes are not the file's.
    bool Short() const { return m_short.load(std::memory_order_relaxed); }

private:
    // A thread's window: count records from first on, of the records
    // whose serial is owner (0: none).
    struct Window {
        uint64_t owner;
        BYTE* bytes;
        size_t first, count;
    };
    static inline thread_local Window t_window{};

    const BYTE* Refill(size_t i) const;

    FileAt m_file;
    size_t m_windowRecords;
    uint64_t m_serial = 0;
    size_t m_count = 0;
    mutable std::mutex m_lock;
    // Each thread's window memory.
    mutable std::vector<std::pair<std::thread::id, std::unique_ptr<BYTE[]>>> m_buffers;
    mutable std::atomic<bool> m_short{false};
};

// The model of the records, as GonsA_FromSTL gives it for their file (not
// named); empty when a read came short.
GonsA STL_RecordsModel(const STL_Records& records);
