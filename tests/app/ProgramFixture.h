// The built program run as a user would run it, in a scratch home: its own
// HOME, XDG folders and temporary folder, a settings store whose user
// pattern folders lie in the scratch folder, a cube model to drop and a
// fake companion program. The program is found through its registered
// window and driven through that window's channel; a program still running
// when a test ends is killed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/WindowChannel.h"
#include "system/EnvKAVO.h"
#include "tests/common/CubeObj.h"
#include "tests/common/FakeCompanion.h"
#include "tests/system/SettingsFixture.h"

// Polls every few milliseconds until ready answers true or the time is out.
inline bool WaitUntil(const std::function<bool()>& ready, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ProgramFixture : public SettingsFixture {
protected:
    // Long enough for a sanitized debug build on a loaded machine.
    static constexpr int kStartMs = 90000;
    static constexpr int kStepMs = 60000;

    std::wstring m_user, m_make, m_cube;
    FakeCompanion m_companion;
    ChildProcess m_program;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        RunSh("mkdir -p \"$0/user\" \"$0/make\" \"$0/home\" \"$0/data\" \"$0/cache\" && mkdir -m 700 \"$0/run\"",
              {m_env.Sys()});
        m_user = m_env.Wide("/user");
        m_make = m_env.Wide("/make");
        ASSERT_TRUE(SetUser_PatData(m_user.c_str()));
        ASSERT_TRUE(SetUser_PatMake(m_make.c_str()));
        WriteSysFile(m_env.Sys() + "/cube.obj", kCubeObj);
        m_cube = m_env.Wide("/cube.obj");
    }
    void TearDown() override
    {
        if (m_program.IsStarted() && !m_program.Wait(0))
            m_program.Kill();
        SettingsFixture::TearDown();
    }

    // Starts the program with the platform plugin and extra variables; the
    // temporary and settings folders are those of this test.
    void StartProgram(const std::wstring& platform, std::vector<std::wstring> extraEnv = {})
    {
        // Under the leak checker the program ends as the test programs do:
        // the system libraries' leaks are not the program's.
        for (const std::wstring& entry :
             {L"QT_QPA_PLATFORM=" + platform, L"HOME=" + Sys("/home"), L"XDG_DATA_HOME=" + Sys("/data"),
              L"XDG_CACHE_HOME=" + Sys("/cache"), L"XDG_RUNTIME_DIR=" + Sys("/run"), L"TMPDIR=" + Sys("/tmp"),
              L"LSAN_OPTIONS=suppressions=" + Utf8ToWide(QUELT_LEAK_SUPPRESSIONS_FILE), SanitizerOptions()})
            extraEnv.push_back(entry);
        ASSERT_TRUE(m_program.Start(FromSysPath(std::string(QUELT_TEST_BIN_DIR) + "/quelt"), {}, extraEnv));
    }
    // The test processes' address checker options, added to the inherited ones.
    static std::wstring SanitizerOptions()
    {
        const char* inherited = std::getenv("ASAN_OPTIONS");
        return L"ASAN_OPTIONS=" + Utf8ToWide(inherited && *inherited ? std::string(inherited) + ":" : std::string()) +
               Utf8ToWide(QUELT_SANITIZER_OPTIONS);
    }
    // A folder of the scratch home in system form, as a value of a variable.
    std::wstring Sys(const std::string& rel) const { return Utf8ToWide(m_env.Sys() + rel); }

    // The program's main dialog, once it has registered it; null when it
    // did not within the time.
    HWND FindProgramDialog()
    {
        HWND found = nullptr;
        WaitUntil([&] { return (found = FindWindowW(L"CQueltDlg", nullptr)) != nullptr; }, kStartMs);
        return found;
    }
    // The posted messages that reached the companion until one of the
    // command id arrived (or the time ran out).
    std::vector<ChannelRequest> WaitForCompanionCommand(WPARAM id)
    {
        std::vector<ChannelRequest> got;
        WaitUntil(
            [&] {
                for (const ChannelRequest& r : FakeCompanion::Messages(m_companion.Received()))
                    got.push_back(r);
                return !got.empty() && got.back().wParam == id;
            },
            kStepMs);
        return got;
    }
};
