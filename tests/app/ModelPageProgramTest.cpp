// The built program end to end without the companion, started as
// scripts/run starts it (no setting names the page server's folder): a cube
// dropped on its dialog and "&TVK に" pressed twice. Each press opens its
// own page in the browser (a fake opener notes the address), and the local
// page server beside the program answers with that page, its model file and
// every viewer script it loads.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/QueltDlg.h"
#include "platform/Messages.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "tests/app/ProgramFixture.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/HttpFetch.h"

namespace {

class ModelPageProgramTest : public ProgramFixture {
protected:
    void TearDown() override
    {
        // The servers the program started, should they outlive it.
        for (const int pid : m_servers)
            kill(pid, SIGTERM);
        ProgramFixture::TearDown();
    }
    // Presses "&TVK に" and returns the address the browser was given
    // (empty when none within the time); the servers the program runs are
    // noted for the end.
    std::string PressAndTakeOpenedAddress(HWND dialog)
    {
        const std::string noted = m_fakes.Dir().Path() + "/xdg-open.args";
        std::remove(noted.c_str());
        if (!PostMessage(dialog, WM_COMMAND, IDC_QUELT_TO_TVK, 0))
            return {};
        std::string address = m_fakes.Args("xdg-open", kStepMs / 1000);
        if (address == "(none)")
            return {};
        if (!address.empty() && address.back() == '\n')
            address.pop_back();
        const std::string pids =
            RunShOutput("pgrep -x -P \"$(pgrep -x -P \"$PPID\" quelt)\" q_hub_6 | tr '\\n' ' '");
        for (const char* p = pids.c_str(); *p;) {
            char* end = nullptr;
            const long pid = std::strtol(p, &end, 10);
            if (end == p)
                break;
            m_servers.push_back(int(pid));
            p = end;
        }
        return address;
    }

    FakePrograms m_fakes;
    std::vector<int> m_servers;
};

TEST_F(ModelPageProgramTest, EachPressShowsItsOwnPageWithItsViewer)
{
    m_fakes.Add("xdg-open");
    StartProgram(L"offscreen");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";
    ASSERT_TRUE(SendDropToPeerWindow(dialog, {ToSysPath(m_cube)}));

    std::vector<std::string> opened;
    for (const std::string code : {"-000", "-001"}) {
        SCOPED_TRACE(code);
        const std::string address = PressAndTakeOpenedAddress(dialog);
        ASSERT_FALSE(address.empty()) << "no page was opened";
        // The page itself, below the server's token: not its folder's list.
        EXPECT_EQ(0u, address.rfind("http://127.0.0.1:", 0)) << address;
        ASSERT_GE(address.size(), code.size() + 5);
        EXPECT_EQ("/" + code + ".htm", address.substr(address.rfind('/'))) << address;
        opened.push_back(address);

        const Fetched page = HttpFetch(address);
        ASSERT_EQ(200, page.status) << address;
        const std::string folder = address.substr(0, address.rfind('/') + 1);
        EXPECT_NE(std::string::npos, page.body.find("\"" + code + ".eqa\"")) << page.body;
        const Fetched model = HttpFetch(folder + code + ".eqa");
        EXPECT_EQ(200, model.status);
        EXPECT_NE(std::string::npos, model.body.find("\nf ")) << "the model's faces";
        const std::vector<std::string> scripts = ScriptSources(page.body);
        EXPECT_EQ(6u, scripts.size()) << page.body;
        for (const std::string& script : scripts) {
            const Fetched file = HttpFetch(folder + script);
            EXPECT_EQ(200, file.status) << script;
            EXPECT_GT(file.body.size(), 100u) << script;
        }
        if (!scripts.empty()) {
            EXPECT_NE(std::string::npos, HttpFetch(folder + scripts.front()).body.find("THREE")) << "three.js itself";
        }
    }
    ASSERT_EQ(2u, opened.size());
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_EQ(200, HttpFetch(opened[0]).status) << "the first page is still served";

    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    int code = -1;
    ASSERT_TRUE(m_program.Wait(kStepMs, &code)) << "the program did not end at WM_CLOSE";
    EXPECT_EQ(code, 0);
}

} // namespace
