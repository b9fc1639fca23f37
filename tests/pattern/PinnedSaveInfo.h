// Pins time zone, clock, the machine's names and the save origin of the
// pattern writer for one scope, and reads the pattern fixtures.
#pragma once

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "pattern/MaPat.h"
#include "platform/SysInfo.h"
#include "platform/SysTime.h"

inline int64_t PinnedClock() { return 1767323045; } // 2026-01-02 03:04:05 UTC

// Pins time zone, clock, names and the save origin for one test.
class PinnedSaveInfo {
public:
    PinnedSaveInfo()
    {
        const char* tz = std::getenv("TZ");
        m_tz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        SetWallClockSource(PinnedClock);
        SetComputerNameOverride(L"STONEPC");
        SetUserNameOverride(L"taro");
        SetTvkSaveOrigin(L"Mon Sep 25 14:34:24 2023", L"\\opt\\quelt\\bin\\quelt");
    }
    ~PinnedSaveInfo()
    {
        SetTvkSaveOrigin(nullptr, nullptr);
        SetUserNameOverride(nullptr);
        SetComputerNameOverride(nullptr);
        SetWallClockSource(nullptr);
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_tz;
    bool m_hadTz = false;
};

inline std::string Fixture(const char* name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/pattern/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

