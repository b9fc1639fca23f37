// What tells one version of a file from another: its identity, size and
// modification time to the nanosecond. Readers that cache a file's contents
// compare stamps to notice a change at once.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file (links followed); a missing file gives the stamp
// with size -1 and zeros.
FileStamp GetFileStamp(std::wstring_view path);

// What a cache keeps beside what it read from a system path: identity,
// kind, size and both times to the nanosecond. A rewrite that puts the
// modification time back still moves the change time; adding, removing or
// renaming an entry of a folder moves the folder's times.
struct SysStamp {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t kind = 0; // the S_IFMT bits
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool IsFile() const { return S_ISREG(kind); }
    bool IsFolder() const { return S_ISDIR(kind); }
    bool operator==(const SysStamp& o) const
    {
        return device == o.device && inode == o.inode && kind == o.kind && size == o.size &&
            mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
            ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// The stamp of what the system path names (links followed); none when
// nothing does.
std::optional<SysStamp> SysStampOf(const std::string& sysPath);
// Both times lie more than a second before now (Time64Now), so a
// change within the file system's time granularity cannot hide behind an
// equal stamp: only such a stamp may stand for the contents.
bool IsSettled(const SysStamp& stamp);

// Values by key, each kept with the stamp of what it was found from: a value
// is answered only while the stamp the caller reads now is the kept one.
// A full cache starts again empty. Shared between threads.
template <typename Key, typename Value> class StampedCache {
public:
    explicit StampedCache(size_t maxEntries) : m_max(maxEntries) {}

    std::optional<Value> Find(const Key& key, const std::optional<SysStamp>& now)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        if (now && *now == it->second.stamp)
            return it->second.value;
        m_entries.erase(it);
        return std::nullopt;
    }
    void Keep(const Key& key, const SysStamp& stamp, Value value)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_entries.size() >= m_max)
            m_entries.clear();
        m_entries[key] = Entry{stamp, std::move(value)};
    }

private:
    struct Entry {
        SysStamp stamp;
        Value value;
    };
    const size_t m_max;
    std::mutex m_mutex;
    std::unordered_map<Key, Entry> m_entries;
};
