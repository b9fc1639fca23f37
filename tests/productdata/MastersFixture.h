// Shared by the master and texture tests: a scratch user master folder
// (two levels below the scratch root, so that the texture caches above it
// stay inside) and the hand-made fixtures of tests/data/masters.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "system/EnvKAVO.h"
#include "tests/common/Scratch.h"

class MastersFixture : public testing::Test {
protected:
    ScratchFolder m_scratch;
    std::string m_masterSys = m_scratch.Path() + "/root/KAVO/UserMaster";

    void SetUp() override
    {
        RunSh("mkdir -p \"$0\"", {m_masterSys});
        SetUser_Master(m_scratch.WidePath("/root/KAVO/UserMaster").c_str());
    }

    // Program path of a file in the user master folder, and its bytes.
    std::wstring M(const std::string& name) const { return m_scratch.WidePath("/root/KAVO/UserMaster/" + name); }
    std::string MSys(const std::string& name) const { return m_masterSys + "/" + name; }
    std::string GetM(const std::string& name) const { return ReadSysFile(MSys(name)); }
    void PutM(const std::string& name, const std::string& bytes) const { WriteSysFile(MSys(name), bytes); }
    // Program path of a scratch file and its system form.
    std::wstring P(const std::string& rel) const { return m_scratch.WidePath("/" + rel); }
    std::string Sys(const std::string& rel) const { return m_scratch.Path() + "/" + rel; }

    static std::string Fixture(const std::string& name)
    {
        return ReadSysFile(std::string(QUELT_TEST_DATA) + "/masters/" + name);
    }
};
