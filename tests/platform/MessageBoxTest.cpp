/*
 * Checks when AfxMessageBox shows a box and what it answers when it does not. A box goes to the
 * installed presenter only if the calling thread has a main window; otherwise the default button
 * named by the type flags is the answer. Both settings outlive a test, so the test that changes
 * them puts them back. The language tests run the program again as a child and compare the texts
 * Qt gives its standard buttons.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Wnd.h"
#include "tests/common/Scratch.h"

TEST(MessageBox, HeadlessAnswersTheDefaultButton)
{
    // The MB_DEFBUTTON flag picks a button by position, and a position the box lacks falls back to
    // the first: MB_OKCANCEL has two buttons, so MB_DEFBUTTON3 answers IDOK. The unknown box types
    // 6 and 15 answer IDOK whatever the default flag.
    struct Case {
        UINT type;
        int answer;
    } const cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON3, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_RETRYCANCEL | 0xF00, IDRETRY},
        {6 | MB_DEFBUTTON2, IDOK},
        {15 | MB_DEFBUTTON3, IDOK},
    };
    // With a main window on this thread the answers could come from a presenter instead of the
    // default rule.
    ASSERT_EQ(nullptr, AfxGetMainWnd());
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, AfxMessageBox(L"text", c.type, 0)) << std::hex << c.type;
}

namespace {

struct RecordingPresenter : MessageBoxPresenter {
    int Show(CWnd* owner, const std::wstring& text, UINT type, UINT helpId) override
    {
        ++calls;
        lastOwner = owner;
        lastText = text;
        lastType = type;
        lastHelp = helpId;
        // None of the button answers expected in these tests, so seeing it proves that the
        // presenter's result was passed through.
        return 42;
    }
    int calls = 0;
    CWnd* lastOwner = nullptr;
    std::wstring lastText;
    UINT lastType = 0;
    UINT lastHelp = 0;
};

} // namespace

TEST(MessageBox, ShownOnlyOnAThreadWithAMainWindow)
{
    RecordingPresenter presenter;
    SetMessageBoxPresenter(&presenter);
    CWnd marker; // no window behind it
    CWnd* window = &marker;

    // The presenter is installed, but this thread has no main window yet, so the default button
    // answers and no call is counted.
    EXPECT_EQ(IDNO, AfxMessageBox(L"q", MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(0, presenter.calls);

    SetThreadMainWnd(window);
    EXPECT_EQ(42, AfxMessageBox(L"shown", MB_OKCANCEL | MB_ICONSTOP, 7));
    EXPECT_EQ(1, presenter.calls);
    EXPECT_EQ(window, presenter.lastOwner);
    EXPECT_EQ(L"shown", presenter.lastText);
    EXPECT_EQ(MB_OKCANCEL | MB_ICONSTOP, presenter.lastType);
    EXPECT_EQ(7u, presenter.lastHelp);

    // Another thread has no main window of its own.
    int workerAnswer = 0;
    // Joined at once, so the answer can be read without a race. The main window set above belongs
    // to the first thread, hence the default answer here.
    std::thread([&] { workerAnswer = AfxMessageBox(L"w", MB_RETRYCANCEL | MB_DEFBUTTON2); }).join();
    EXPECT_EQ(IDCANCEL, workerAnswer);
    EXPECT_EQ(1, presenter.calls);

    // The presenter is a local object, so it has to be taken out before the test returns. The main
    // window is still set here: without a presenter even that thread gets the default answer, and
    // a null text is accepted.
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(IDOK, AfxMessageBox(nullptr));
    SetThreadMainWnd(nullptr);
    EXPECT_EQ(nullptr, AfxGetMainWnd());
}

// The child half of the next test: run in a process of its own under a
// Japanese system language, it prints the texts of a box's standard buttons.
TEST(MessageBoxLanguage, ChildPrintsTheButtonTexts)
{
    if (!std::getenv("QUELT_TEST_LANGUAGE_CHILD"))
        return;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    GuiApplication app(argc, argv, L"Quelt");
    QMessageBox box(QMessageBox::Question, "Quelt", "text", QMessageBox::Yes | QMessageBox::No);
    // The box is never shown. The prefix lets the parent's grep pick this line out of the test
    // framework's own output.
    std::printf("buttons: %s|%s\n", box.button(QMessageBox::Yes)->text().toStdString().c_str(),
                box.button(QMessageBox::No)->text().toStdString().c_str());
}

// A program whose own texts are Japanese shows Japanese standard buttons on
// a Japanese system, and Qt's English ones on a system without a language.
TEST(MessageBoxLanguage, StandardButtonsSpeakTheSystemLanguage)
{
    const struct {
        const char* language;
        const char* buttons;
    } cases[] = {
        {"ja_JP.UTF-8", "buttons: はい(&Y)|いいえ(&N)"},
        {"C", "buttons: &Yes|&No"},
    };
    for (const auto& c : cases) {
        // In the script $0 is this program and $1 the language. LANGUAGE is emptied because it
        // could outrank LC_ALL, and the offscreen platform spares the child a display.
        const std::string out = RunShOutput(
            "LANGUAGE= LC_ALL=\"$1\" LANG=\"$1\" QT_QPA_PLATFORM=offscreen QUELT_TEST_LANGUAGE_CHILD=1 \"$0\" "
            "--gtest_filter=MessageBoxLanguage.ChildPrintsTheButtonTexts 2>/dev/null | grep '^buttons: '",
            {ToSysPath(GetModuleFileNameW()), c.language});
        // The newline is the one that ends the child's line. A child that prints nothing leaves an
        // empty text and fails here.
        EXPECT_EQ(std::string(c.buttons) + "\n", out) << c.language;
    }
}
