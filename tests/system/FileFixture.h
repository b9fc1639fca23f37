// A scratch folder for file tests, with the log and the settings store
// pointed into it, and raw byte helpers that bypass the code under test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/common/Scratch.h"

class FileFixture : public testing::Test {
public:
    ScratchFolder m_scratch;
    EnvOverride m_docs{"QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/docs"};
    EnvOverride m_config{"XDG_CONFIG_HOME", m_scratch.Path() + "/config"};

    // A path below the scratch folder in program form.
    std::wstring P(const std::wstring& rel) const { return m_scratch.WidePath() + L"\\" + rel; }

    static void Put(const std::wstring& path, const std::string& bytes) { WriteSysFile(ToSysPath(path), bytes); }
    static std::string Get(const std::wstring& path)
    {
        const std::string sys = ToSysPath(path);
        return SysFileExists(sys) ? ReadSysFile(sys) : "<missing>";
    }
};
