// A scratch folder for file tests, with the log and the settings store
// pointed into it, and raw byte helpers that bypass the code under test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/File.h"
#include "tests/platform/Scratch.h"

class FileFixture : public testing::Test {
public:
    ScratchFolder m_scratch;
    EnvOverride m_docs{"QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/docs"};
    EnvOverride m_config{"XDG_CONFIG_HOME", m_scratch.Path() + "/config"};

    // A path below the scratch folder in program form.
    std::wstring P(const std::wstring& rel) const { return m_scratch.WidePath() + L"\\" + rel; }

    static void Put(const std::wstring& path, const std::string& bytes)
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        f.Close();
    }
    static std::string Get(const std::wstring& path)
    {
        CFile f;
        if (!f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone))
            return "<missing>";
        std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
        bytes.resize(f.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        return bytes;
    }
};
