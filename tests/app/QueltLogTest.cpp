// The built program's log after an ordinary drop and hand-over: what went
// right leaves no fault line behind (no Windows error taken over from a file
// looked for, no missing previous pattern).
#include <gtest/gtest.h>

#include "app/QueltDlg.h"
#include "platform/Messages.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "tests/app/ProgramFixture.h"

namespace {

class QueltLogTest : public ProgramFixture {
protected:
    // Every log file of the run, as text.
    std::string LogText() const
    {
        return RunShOutput("cat \"$0\"/docs/Temp/Temp/DbgDump/WC/*.txt 2>/dev/null | iconv -f UTF-16 -t UTF-8",
                           {m_env.Sys()});
    }
};

TEST_F(QueltLogTest, AnOrdinaryDropAndHandOverLogNoFault)
{
    ASSERT_TRUE(m_companion.Start(L"墓石設計"));
    StartProgram(L"offscreen");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";
    ASSERT_TRUE(SendDropToPeerWindow(dialog, {ToSysPath(m_cube)}));
    ASSERT_TRUE(PostMessage(dialog, WM_COMMAND, IDC_QUELT_TO_TVK, 0));
    const std::vector<ChannelRequest> got = WaitForCompanionCommand(480);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    ASSERT_TRUE(m_program.Wait(kStepMs)) << "the program did not end at WM_CLOSE";

    const std::string log = LogText();
    EXPECT_EQ(log.find("WinError"), std::string::npos) << log;
    EXPECT_EQ(log.find("ファイルが存在しません"), std::string::npos) << log;
}

} // namespace
