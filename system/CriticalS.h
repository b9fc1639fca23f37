// The process-wide settings lock: one re-entrant critical section that
// guards every settings store access, the read cache and the INI path
// builder. The holding thread may take it again (nested profile calls, the
// trace and the cache dump run under it).
#pragma once

#include <mutex>

class _CriticalS_ {
public:
    _CriticalS_() = default;
    virtual ~_CriticalS_() = default;
    _CriticalS_(const _CriticalS_&) = delete;
    _CriticalS_& operator=(const _CriticalS_&) = delete;

    // Waits for the section; 1.
    virtual int Lock();
    // Releases one level; 0 when this thread holds no level.
    virtual int Unlock();
    // 1 while some thread holds a level.
    int IsLocked() const { return m_locked; }

private:
    std::recursive_mutex m_section;
    int m_levels = 0; // changed only by the holder
    int m_locked = 0;
};

// The settings lock of the process.
_CriticalS_& SettingsLock();

// Holds the settings lock for a scope.
class SettingsLockHold {
public:
    SettingsLockHold() { SettingsLock().Lock(); }
    ~SettingsLockHold() { SettingsLock().Unlock(); }
    SettingsLockHold(const SettingsLockHold&) = delete;
    SettingsLockHold& operator=(const SettingsLockHold&) = delete;
};
