#include <gtest/gtest.h>

#include <thread>

#include "platform/MessageBox.h"
#include "platform/Wnd.h"

TEST(MessageBox, HeadlessAnswersTheDefaultButton)
{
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
    std::thread([&] { workerAnswer = AfxMessageBox(L"w", MB_RETRYCANCEL | MB_DEFBUTTON2); }).join();
    EXPECT_EQ(IDCANCEL, workerAnswer);
    EXPECT_EQ(1, presenter.calls);

    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(IDOK, AfxMessageBox(nullptr));
    SetThreadMainWnd(nullptr);
    EXPECT_EQ(nullptr, AfxGetMainWnd());
}
