// The built program end to end: started in a scratch home on the offscreen
// platform, a cube dropped on its dialog through the dialog's channel, the
// "&TVK に" button pressed twice and the window closed, as another program
// of the user may do. Checked are the pattern files under the single-use
// codes, their work copies, the hand-over file and the companion's command.
#include <gtest/gtest.h>

#include "app/CompanionWindow.h"
#include "app/QueltDlg.h"
#include "pattern/MaPat.h"
#include "platform/Messages.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "tests/app/ProgramFixture.h"

namespace {

class QueltProgramTest : public ProgramFixture {
protected:
    // Presses "&TVK に" and waits for the pattern of the code and for the
    // companion's command (exactly one, WM_COMMAND 480 with lParam 0).
    void PressToTVK(HWND dialog, const std::wstring& code)
    {
        ASSERT_TRUE(PostMessage(dialog, WM_COMMAND, IDC_QUELT_TO_TVK, 0));
        const std::vector<ChannelRequest> got = WaitForCompanionCommand(480);
        ASSERT_EQ(got.size(), 1u) << "code " << ToSysPath(code);
        EXPECT_EQ(got[0].message, UINT(WM_COMMAND));
        EXPECT_EQ(got[0].lParam, 0);
        EXPECT_TRUE(FileExistsW(UserFile(code)));
        EXPECT_TRUE(FileExistsW(WorkCopy(code)));
    }
    std::wstring UserFile(const std::wstring& code) const { return m_user + L"\\" + code + L".tvk"; }
    // The running program's process id, found as its test's child.
    static std::string ProgramPid()
    {
        const std::string out = RunShOutput("pgrep -x -P \"$PPID\" quelt");
        return out.substr(0, out.find('\n'));
    }
    // The work folder of the program's run.
    std::wstring RunFolder() const { return GetToolTempFolder() + FromSysPath(m_pid); }
    std::wstring WorkCopy(const std::wstring& code) const
    {
        return RunFolder() + L"\\" + NowToText(L"%Y%m%d") + L"\\" + code + L".tvk";
    }
    // Drops the cube and presses "&TVK に" once.
    void HandOverTheCube(HWND dialog)
    {
        m_pid = ProgramPid();
        ASSERT_FALSE(m_pid.empty());
        ASSERT_TRUE(SendDropToPeerWindow(dialog, {ToSysPath(m_cube)}));
        PressToTVK(dialog, L"-000");
    }
    // The regular files below the temporary folder, one "<bytes> <path>" a
    // line, paths relative to it.
    std::string FilesLeft() const
    {
        return RunShOutput("cd \"$0\" && find . -type f -printf '%s %p\\n' | sort", {m_env.Sys() + "/tmp"});
    }
    std::string m_pid;
};

double SizeValue(const MaPat& pattern, const wchar_t* name)
{
    const MaVarS* var = pattern.GetVarS(pattern.FindVarByName(name));
    return var ? var->GetValue() : -1;
}

TEST_F(QueltProgramTest, DroppedCubeIsHandedOverTwiceAndItsUserFilesGoAtClose)
{
    ASSERT_TRUE(m_companion.Start(L"墓石設計"));
    StartProgram(L"offscreen");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";
    // ps and top show it by its own name (the test's child process).
    EXPECT_EQ(RunSh("pgrep -x -P \"$PPID\" quelt >/dev/null"), 0) << "no child process named quelt";

    // The file reaches the dialog as a drop would; the press is read after
    // the drop has run.
    HandOverTheCube(dialog);
    MaPat pattern;
    ASSERT_TRUE(pattern.Load(UserFile(L"-000").c_str()));
    // The unit cube scaled so that its largest size is 80.
    for (const wchar_t* name : {L"A", L"B", L"H"})
        EXPECT_NEAR(SizeValue(pattern, name), 80, 1e-6) << ToSysPath(name);
    EXPECT_EQ(ReadSysFile(ToSysPath(GetHandOverFilePath())), std::string("\xFF\xFE-\0" "0\0" "0\0" "0\0", 10));

    PressToTVK(dialog, L"-001");
    EXPECT_EQ(ReadSysFile(ToSysPath(GetHandOverFilePath())), std::string("\xFF\xFE-\0" "0\0" "0\0" "1\0", 10));

    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    int code = -1;
    ASSERT_TRUE(m_program.Wait(kStepMs, &code)) << "the program did not end at WM_CLOSE";
    EXPECT_EQ(code, 0);
    // The handed-over patterns were the companion's to take; the run's
    // work folder goes with its work copies and nothing else of the run's
    // work stays in the temporary folder.
    for (const wchar_t* name : {L"-000", L"-001"})
        EXPECT_FALSE(FileExistsW(UserFile(name))) << ToSysPath(name);
    EXPECT_FALSE(FileExistsW(RunFolder()));
    const std::string left = FilesLeft();
    EXPECT_EQ(std::string::npos, left.find("/Wrenkit.tmp/")) << left;
    EXPECT_FALSE(IsWindow(dialog)) << "the record went with the window";
}

// A run that is killed leaves its work folder and, killed while writing,
// a temporary file in the output folder; the next start removes both, and
// keeps a running writer's temporary file.
TEST_F(QueltProgramTest, NextStartRemovesWhatAKilledRunLeft)
{
    ASSERT_TRUE(m_companion.Start(L"墓石設計"));
    StartProgram(L"offscreen");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";
    HandOverTheCube(dialog);
    const std::wstring killedRun = RunFolder();
    // Process 1 always runs.
    const std::string halfWritten = ToSysPath(m_user) + "/.-001.tvk.tmp" + m_pid + "_0";
    const std::string running = ToSysPath(m_user) + "/.-002.tvk.tmp1_0";
    WriteSysFile(halfWritten, "half");
    WriteSysFile(running, "half");
    m_program.Kill();
    ASSERT_TRUE(FileExistsW(WorkCopy(L"-000")));

    StartProgram(L"offscreen");
    EXPECT_TRUE(WaitUntil([&] { return !FileExistsW(killedRun); }, kStartMs)) << ToSysPath(killedRun);
    EXPECT_TRUE(WaitUntil([&] { return !SysFileExists(halfWritten); }, kStepMs));
    EXPECT_TRUE(SysFileExists(running));
    EXPECT_TRUE(FileExistsW(UserFile(L"-000"))) << "a pattern handed over stays the companion's";
}

} // namespace
