// A view window as the main window, the program's settings in a scratch
// registry store, and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "system/AppContext.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "tests/common/Scratch.h"
#include "tests/view3d/ViewWindow.h"
#include "view3d/EyeChange.h"

class ViewFixture : public testing::Test {
protected:
    ScratchFolder m_scratch;
    EnvOverride m_config{"XDG_CONFIG_HOME", m_scratch.Path() + "/cfg"};
    ViewWindow m_view{400, 300};
    std::vector<std::wstring> m_boxes;

    // Before the members of a test, which may read settings as they are made.
    ViewFixture()
    {
        SetAppContext(QueltAppContext());
        ResetProfileCache();
        ResetRegKeyBase();
    }
    void SetUp() override
    {
        SetThreadMainWnd(m_view.Wnd());
        SetMessageBoxResponder([this](const MessageBoxView& v) {
            m_boxes.push_back(v.text);
            return v.defaultAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetThreadMainWnd(nullptr);
        SetAppContext(AppContext{});
        ResetProfileCache();
        ResetRegKeyBase();
    }

    // The lines of the registry section (application store "Quelt" or
    // product store "KAVO"), each ending in a line feed.
    std::string SectionText(const std::string& store, const std::string& section) const
    {
        const std::string text = ReadSysFile(m_scratch.Path() + "/cfg/GorvaIT/registry.reg");
        const std::string header = "[HKEY_CURRENT_USER\\Software\\GorvaIT\\KAVO\\" + store + "\\" + section + "]";
        const size_t at = text.find(header);
        if (at == std::string::npos)
            return {};
        size_t start = text.find('\n', at) + 1;
        std::string out;
        while (start < text.size() && text[start] != '[' && text[start] != '\n' && text[start] != '\r') {
            const size_t end = text.find('\n', start);
            out += text.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return out;
    }
    static std::string DataText(const std::string& name)
    {
        return ReadSysFile(std::string(QUELT_TEST_DATA) + "/view3d/" + name);
    }
};
