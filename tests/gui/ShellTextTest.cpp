// Clipboard text and long message boxes under the application object.
#include <gtest/gtest.h>

#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "platform/Wnd.h"
#include "system/ShellExec.h"
#include "tests/common/FakePrograms.h"

// Checks that text put on the clipboard reads back unchanged, line breaks and non-ASCII characters
// included, and that a message box given over-long text shows a shortened version while the
// clipboard receives all of it.
TEST(ShellText, CopyTextToClipboard)
{
    EXPECT_TRUE(CopyTextToClipboard(L"a\r\nb 日本"));
    EXPECT_EQ(L"a\r\nb 日本", GetClipboardText());
}

TEST(ShellText, LongTextIsCutAndCopied)
{
    FakePrograms fakes;
    fakes.Add("msgbox");
    ShellExec& shell = LessMsgBoxShell();
    shell.SetFile(fakes.Dir().WidePath("/msgbox").c_str());
    shell.SetRawParams(1);
    CWnd main;
    ASSERT_TRUE(main.Create(L"Quelt main", CRect(0, 0, 200, 100)));
    SetThreadMainWnd(&main);
    // A character beyond the BMP at the cut stays whole.
    const std::wstring text = std::wstring(9999, L'a') + L"\U0001F600" + L"tail";
    EXPECT_EQ(1, ShowLessMsgBox(text.c_str()));
    // The box keeps 9999 letters and the whole emoji; "tail" gives way to the dots and the notice.
    const std::wstring shown = std::wstring(9999, L'a') + L"\U0001F600" + L"\r\n\r\n" + std::wstring(42, L'.') +
                               L"\r\n" + L"\r\n全ての情報はクリップボードにコピーしました\r\n";
    EXPECT_EQ(WideToUtf8(shown) + "\n", fakes.Args("msgbox", 10));
    EXPECT_EQ(text, GetClipboardText());
    // main is a local, so the thread must drop its pointer before main is destroyed.
    SetThreadMainWnd(nullptr);
}
