/*
 * Reads single strings from the product's INI file and keeps that file's resolved path for reuse
 * between calls.
 */
#include "system/ProductIni.h"

#include <mutex>

#include "system/ProfileINI.h"
#include "system/SettingsLocations.h"

CString ReadKAVOIniString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    ProfileINI ini(KAVO_ProfileName());
    return ini.GetString(section, key, def);
}

CString KAVOIniPath()
{
    // Resolved again only when the INI base folder moved.
    static std::mutex lock;
    // base is the folder that path was resolved for; both change together under the lock.
    static CString base, path;
    const CString now = GetIniBaseFolder();
    std::lock_guard<std::mutex> hold(lock);
    if (path.IsEmpty() || now != base) {
        path = ProfileINI(KAVO_ProfileName()).GetStoreName();
        base = now;
    }
    return path;
}
