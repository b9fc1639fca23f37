// Clipboard text and long message boxes under the application object.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "platform/Wnd.h"
#include "system/ShellExec.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/Widgets.h"

QUELT_TESTS_USE_WIDGETS();

TEST(ShellText, CopyTextToClipboard)
{
    EXPECT_TRUE(CopyTextToClipboard(L"a\r\nb 日本"));
    EXPECT_EQ(L"a\r\nb 日本", GetClipboardText());
}

// A main window and the fake helper behind the long-text box, with a
// private temporary folder.
class ShellTextBox : public testing::Test {
protected:
    FakePrograms m_fakes;
    ScratchFolder m_temp;
    EnvOverride m_tmpdir{"TMPDIR", m_temp.Path()};
    CWnd m_main;

    void SetUp() override
    {
        m_fakes.Add("msgbox");
        ShellExec& shell = LessMsgBoxShell();
        shell.SetFile(m_fakes.Dir().WidePath("/msgbox").c_str());
        shell.SetRawParams(1);
        ASSERT_TRUE(m_main.Create(L"Quelt main", CRect(0, 0, 200, 100)));
        SetThreadMainWnd(&m_main);
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetThreadMainWnd(nullptr);
    }
    // The helper's one argument: the file it was given.
    std::string HelperFile() const
    {
        const std::string args = m_fakes.Args("msgbox", 10);
        return args.size() > 1 && args.find('\n') == args.size() - 1 ? args.substr(0, args.size() - 1)
                                                                      : "(not one argument)";
    }
};

TEST_F(ShellTextBox, LongTextIsCutAndCopied)
{
    // A character beyond the BMP at the cut stays whole.
    const std::wstring text = std::wstring(9999, L'a') + L"\U0001F600" + L"tail";
    EXPECT_EQ(1, ShowLessMsgBox(text.c_str()));
    const std::wstring shown = std::wstring(9999, L'a') + L"\U0001F600" + L"\r\n\r\n" + std::wstring(42, L'.') +
                               L"\r\n" + L"\r\n全ての情報はクリップボードにコピーしました\r\n";
    // The text reaches the helper in a file of the user's private folder,
    // never on its command line.
    const std::string file = HelperFile();
    EXPECT_EQ(0u, file.find(m_temp.Path() + "/quelt-")) << file;
    EXPECT_EQ(WideToUtf8(shown), ReadSysFile(file));
    struct stat st {};
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(text, GetClipboardText());
}

TEST_F(ShellTextBox, ReportTextNeverOnTheHelpersCommandLine)
{
    // Texts a command line would split, expand or cut.
    for (const std::wstring text : {L"-x --help", L"a \"b\" $(c) `d` ; e", L"line 1\nline 2"}) {
        RunSh("rm -f \"$0/msgbox.args\"", {m_fakes.Dir().Path()});
        EXPECT_EQ(1, LessMsgBox(text.c_str()).Show(L""));
        EXPECT_EQ(WideToUtf8(text.c_str()), ReadSysFile(HelperFile()));
        EXPECT_EQ(std::string::npos, m_fakes.Args("msgbox").find(WideToUtf8(text.c_str())));
    }
}

TEST_F(ShellTextBox, FileRemovedWhenTheHelperCannotStart)
{
    LessMsgBoxShell().SetFile(m_fakes.Dir().WidePath("/no-such-helper").c_str());
    std::vector<std::wstring> boxes;
    SetMessageBoxResponder([&](const MessageBoxView& v) {
        boxes.push_back(v.text);
        return v.defaultAnswer;
    });
    EXPECT_EQ(1, ShowLessMsgBox(L"private report"));
    // The text is shown in the program's own box instead, and no file stays.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(L"private report", boxes.back());
    EXPECT_EQ("", RunShOutput("ls -A \"$0\"/quelt-*/ | grep msgbox-", {m_temp.Path()}));
}
