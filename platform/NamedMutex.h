// Named mutexes with Windows' behaviour: a mutex excludes every other thread,
// of this process and of other processes of the same user, and is re-entrant
// for the thread that owns it (each Lock needs its Unlock).
//
// Inside the process all objects of one name share one recursive lock state;
// across processes the owner holds an flock on a lock file per name in the
// private temporary folder (GetTempPathW), so a holder that dies releases the
// mutex. A name "exists" while any object of that name is alive, in this
// process or in another process using this layer: every process that has the
// name open holds a shared flock on a second file of the name, tested under
// a short exclusive guard lock so that two processes cannot both create it.
// Names are case-sensitive; any character is allowed (the file names are
// percent-encoded, long names shortened with a hash).
#pragma once

#include <memory>
#include <string>

#include "platform/Process.h"
#include "platform/WinError.h"
#include "platform/WinTypes.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD ERROR_NOT_OWNER = 288;

class CMutex {
public:
    // Creates or opens the mutex of that name, not owned. An empty name makes
    // a mutex private to this object (threads of this process only).
    explicit CMutex(const std::wstring& name = std::wstring());
    // Closes this object without unlocking, as closing a Windows handle does:
    // the owner keeps the mutex while other objects of the name are alive.
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // NO_ERROR when the mutex was made by this object, ERROR_ALREADY_EXISTS
    // (183) when the name was open already, or the error that kept the lock
    // files from being opened (then the object cannot be locked).
    DWORD CreateResult() const { return m_createResult; }

    // Waits up to timeoutMs (INFINITE: no limit; 0: a try). WAIT_OBJECT_0
    // when the calling thread owns the mutex (again); WAIT_ABANDONED when it
    // owns it after the previous owner thread ended without unlocking;
    // WAIT_TIMEOUT; WAIT_FAILED for an object whose lock files could not be
    // opened. (A holder process that dies leaves the mutex free, seen as
    // WAIT_OBJECT_0.)
    DWORD Wait(DWORD timeoutMs);

    // Wait as a BOOL: TRUE when owned.
    BOOL Lock(DWORD timeoutMs = INFINITE)
    {
        const DWORD result = Wait(timeoutMs);
        return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }

    // Gives up one level of ownership; FALSE (ERROR_NOT_OWNER in *error when
    // given) when the calling thread does not own the mutex.
    BOOL Unlock(DWORD* error = nullptr);

    struct State;

private:
    std::shared_ptr<State> m_state;
    DWORD m_createResult = NO_ERROR;
};
