// A stretch of work that reads the same settings many times (a layout's
// positions, its display data, the redraw of its 3D dimensions) takes them
// as they stood when it began. While a snapshot is open anywhere in the
// process, the settings store and the INI read cache check each file once
// instead of at every read; writes made by this process still read back at
// once. A change made by another process is seen by the first read after
// the last open snapshot has closed (nested and overlapping snapshots count
// as one). Writes always check the file first, under its lock, so no
// snapshot makes a writer lose another process's value.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

class SettingsSnapshot {
public:
    SettingsSnapshot();
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;
};

// The number of the open snapshot, new for every first opening and after
// every write of this process (NoteOwnWrite) while one is open; 0 while none is
// open. A cache that checked its file, or kept what it derived from the
// settings, under this number may answer without checking again while the
// number stays.
uint64_t OpenSettingsSnapshot();

// Told after a write of this process by the settings writers (registry
// store, INI files) and by the file layer (safe replace, copy, move,
// delete, folders made or removed): an open snapshot takes a new number,
// so that caches kept under the old one see the write at once.
void NoteOwnWrite();

// Calls NoteOwnWrite as the scope ends, whichever way the write went.
struct OwnWriteNote {
    OwnWriteNote() = default;
    OwnWriteNote(const OwnWriteNote&) = delete;
    OwnWriteNote& operator=(const OwnWriteNote&) = delete;
    ~OwnWriteNote() { NoteOwnWrite(); }
};

// Answers derived from the settings or from the files they name, by key,
// kept for the open snapshot: inside one each key is worked out once (until
// a write of this process gives the snapshot a new number),
// outside one every question is worked out anew. Safe across threads.
template <typename Key, typename Value, typename Hash = std::hash<Key>> class SnapshotMemo {
public:
    template <typename Make> Value Get(const Key& key, Make make)
    {
        const uint64_t snapshot = OpenSettingsSnapshot();
        if (!snapshot)
            return make();
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            if (m_snapshot == snapshot)
                if (const auto it = m_values.find(key); it != m_values.end())
                    return it->second;
        }
        Value value = make();
        std::lock_guard<std::mutex> hold(m_mutex);
        // Kept under the number it was worked out in: a write meanwhile
        // leaves it unused.
        if (m_snapshot != snapshot || m_values.size() >= kMaxValues) {
            m_values.clear();
            m_snapshot = snapshot;
        }
        m_values.emplace(key, value);
        return value;
    }

private:
    static constexpr size_t kMaxValues = 4096;
    std::mutex m_mutex;
    uint64_t m_snapshot = 0;
    std::unordered_map<Key, Value, Hash> m_values;
};
