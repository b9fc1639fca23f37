// A named mutex with a locked flag, made on the stack around one operation
// or kept as a process-wide static, and its scope guard for exceptions.
#pragma once

#include <string>

#include "platform/NamedMutex.h"
#include "platform/WinTypes.h"

class _MutexS_ {
public:
    // Creates or opens the named mutex, not owned; the flag is 0.
    explicit _MutexS_(const std::wstring& name);
    // Closes the mutex without unlocking it.
    virtual ~_MutexS_() = default;
    _MutexS_(const _MutexS_&) = delete;
    _MutexS_& operator=(const _MutexS_&) = delete;

    // Waits up to timeoutMs (0xFFFFFFFF: no limit). True, with the flag set,
    // only when the calling thread got the mutex (again: each Lock that
    // succeeded needs its Unlock).
    virtual bool Lock(DWORD timeoutMs);
    // Releases one level taken by Lock (the flag clears with the last);
    // false when this object holds no lock.
    virtual bool Unlock();
    // The locked flag.
    bool IsLocked() const { return m_locked != 0; }

private:
    CMutex m_mutex;
    int m_locked = 0; // levels held through this object
};

// Unlocks the mutex when its scope is left by an exception.
class ReleaseLock {
public:
    explicit ReleaseLock(_MutexS_* mutex);
    ~ReleaseLock();
    ReleaseLock(const ReleaseLock&) = delete;
    ReleaseLock& operator=(const ReleaseLock&) = delete;

private:
    _MutexS_* m_mutex;
    int m_exceptions;
};
