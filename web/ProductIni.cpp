/*
 * Reads strings from the KAVO_ProfileName profile and tells where it is stored.
 */
#include "web/ProductIni.h"

#include "system/ProfileINI.h"
#include "system/SettingsLocations.h"

CString ReadKAVOIniString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    ProfileINI ini(KAVO_ProfileName());
    return ini.GetString(section, key, def);
}

CString KAVOIniPath()
{
    // Looked up once, on the first call.
    static const CString path = ProfileINI(KAVO_ProfileName()).GetStoreName();
    return path;
}
