#include "system/CriticalS.h"

int _CriticalS_::Lock()
{
    m_section.lock();
    ++m_levels;
    m_locked = 1;
    return 1;
}

int _CriticalS_::Unlock()
{
    // try_lock succeeds for the holder only (re-entrant), so a stray Unlock
    // from another thread is refused instead of corrupting the section.
    if (!m_section.try_lock())
        return 0;
    const bool held = m_levels > 0;
    if (held) {
        --m_levels;
        m_locked = m_levels > 0 ? 1 : 0;
        m_section.unlock();
    }
    m_section.unlock();
    return held ? 1 : 0;
}

_CriticalS_& SettingsLock()
{
    // Never destroyed: exit-time deletion lists may still read settings.
    static _CriticalS_& lock = *new _CriticalS_;
    return lock;
}
