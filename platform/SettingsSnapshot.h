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

class SettingsSnapshot {
public:
    SettingsSnapshot();
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;
};

// The number of the open snapshot, new for every first opening; 0 while
// none is open. A cache that checked its file under this number may answer
// without checking again while the number stays.
uint64_t OpenSettingsSnapshot();
