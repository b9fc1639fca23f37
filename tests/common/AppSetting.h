// One integer of the application's profile for the scope of a test; the
// value is removed again at the end, so the reader's default returns.
#pragma once

#include "system/Profile.h"
#include "system/ProfileCache.h"

class AppSetting {
public:
    AppSetting(const wchar_t* section, const wchar_t* key, int value) : m_section(section), m_key(key)
    {
        Profile(L"").WriteInt(section, key, value);
        ResetProfileCache();
    }
    ~AppSetting()
    {
        Profile(L"").WriteString(m_section, m_key, nullptr);
        ResetProfileCache();
    }
    AppSetting(const AppSetting&) = delete;
    AppSetting& operator=(const AppSetting&) = delete;

private:
    const wchar_t* m_section;
    const wchar_t* m_key;
};
