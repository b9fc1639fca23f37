#include "system/MutexS.h"

#include <exception>

_MutexS_::_MutexS_(const std::wstring& name) : m_mutex(name) {}

bool _MutexS_::Lock(DWORD timeoutMs)
{
    const bool locked = m_mutex.Lock(timeoutMs) != FALSE;
    if (locked)
        ++m_locked;
    return locked;
}

bool _MutexS_::Unlock()
{
    // Releasing a lock this object never got would give up a hold of the
    // same thread elsewhere, since the mutex is re-entrant.
    if (m_locked == 0)
        return false;
    --m_locked;
    return m_mutex.Unlock() != FALSE;
}

ReleaseLock::ReleaseLock(_MutexS_* mutex) : m_mutex(mutex), m_exceptions(std::uncaught_exceptions()) {}

ReleaseLock::~ReleaseLock()
{
    if (m_mutex && std::uncaught_exceptions() > m_exceptions)
        m_mutex->Unlock();
}
