// Settings of the pattern writer for one scope: the base save version is
// read again on entry and on exit.
#pragma once

#include "pattern/MaPat.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

class PatSaveSettings {
public:
    // 0 deletes nothing but stores 0, which every reader takes as unset.
    PatSaveSettings(int saveVersion, int saveVer2015 = 0, int saveVer2007 = 0)
    {
        Set(saveVersion, saveVer2015, saveVer2007);
    }
    ~PatSaveSettings() { Set(0, 0, 0); }
    PatSaveSettings(const PatSaveSettings&) = delete;
    PatSaveSettings& operator=(const PatSaveSettings&) = delete;

private:
    static void Set(int saveVersion, int saveVer2015, int saveVer2007)
    {
        Env env(KAVO_ProfileName());
        env.WriteInt(L"MaPat", L"SaveVersion", saveVersion);
        env.WriteInt(L"MaPat", L"SaveVer2015", saveVer2015);
        env.WriteInt(L"MaPat", L"SaveVer2007", saveVer2007);
        ResetPatSaveVersion();
    }
};
