// A scratch home for settings tests: its own registry store, common
// documents and temporary folders, the program's application context, an
// empty read cache, a fresh registry base and a tick clock the test turns.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/AppContext.h"
#include "system/LogMessage.h"
#include "system/ProfileCache.h"
#include "system/RegAccess.h"
#include "system/SettingsLocations.h"
#include "tests/system/TempEnv.h"

inline DWORD g_settingsTick = 0;
inline DWORD SettingsTick()
{
    return g_settingsTick;
}

inline int64_t SettingsLogClock()
{
    return 1710407107; // 2024-03-14 09:05:07 UTC
}

class SettingsFixture : public testing::Test {
protected:
    TempEnv m_env;
    EnvOverride m_config{"XDG_CONFIG_HOME", m_env.Sys() + "/cfg"};
    EnvOverride m_tz{"TZ", "UTC"};
    RegAccess m_reg;

    void SetUp() override
    {
        tzset();
        g_settingsTick = 1000000; // 1,000 s
        SetTickSource(SettingsTick);
        SetLogClock(SettingsLogClock);
        SetAppContext(QueltAppContext());
        ResetProfileCache();
        ResetRegKeyBase();
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        SetLogClock(nullptr);
        SetAppContext(AppContext{});
        ResetProfileCache();
        ResetRegKeyBase();
    }

    static void AdvanceSeconds(DWORD seconds) { g_settingsTick += seconds * 1000; }

    // Runs one test of this executable ("Suite.Name") in a child process with
    // the variable ("NAME=1") set; true when the child ended with 0.
    static bool RunChildTest(const std::wstring& test, const std::wstring& variable)
    {
        ChildProcess child;
        int code = -1;
        return child.Start(GetModuleFileNameW(), {L"--gtest_filter=" + test}, {variable})
            && child.Wait(60000, &code) && code == 0;
    }

    // The registry key of a section of the application's profile.
    static std::wstring AppKey(const std::wstring& section) { return L"Software\\GorvaIT\\KAVO\\Quelt\\" + section; }

    static std::string ReadBytes(const std::wstring& programPath) { return ReadSysFile(ToSysPath(programPath)); }
    static void WriteBytes(const std::wstring& programPath, const std::string& bytes)
    {
        WriteSysFile(ToSysPath(programPath), bytes);
    }
    // The log text of the fixed clock's hour, after the mark.
    std::wstring ReadLog() const
    {
        const std::string bytes = ReadBytes(m_env.Wide("/docs/Temp/Temp/DbgDump/WC/0314_09.txt"));
        return bytes.size() < 2 ? std::wstring() : Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    }
};
