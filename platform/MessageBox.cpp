/*
 * Answers message boxes from a table or hands them to the registered presenter, depending on two
 * settings: a window pointer held per thread and a presenter shared by all threads.
 */
#include "platform/MessageBox.h"

#include <atomic>

namespace {

thread_local CWnd* t_mainWnd = nullptr;
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

// Answers by default-button position (1, 2, 3) for each button set 0..5.
constexpr int kAnswers[6][3] = {
    {IDOK, IDOK, IDOK},
    {IDOK, IDCANCEL, IDOK},
    {IDABORT, IDRETRY, IDIGNORE},
    {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO, IDYES},
    {IDRETRY, IDCANCEL, IDRETRY},
};

} // namespace

int DefaultMessageBoxAnswer(UINT type)
{
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons >= 6)
        return IDOK;
    // MB_YESNO with MB_DEFBUTTON2 is 0x104: row 4, position 1, so IDNO.
    const UINT position = (type & MB_DEFMASK) >> 8;
    return kAnswers[buttons][position <= 2 ? position : 0];
}

CWnd* AfxGetMainWnd()
{
    return t_mainWnd;
}

void SetThreadMainWnd(CWnd* window)
{
    t_mainWnd = window;
}

void SetMessageBoxPresenter(MessageBoxPresenter* presenter)
{
    // Pairs with the acquire load in AfxMessageBox, so a thread that sees the pointer also sees
    // the presenter fully built.
    g_presenter.store(presenter, std::memory_order_release);
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT helpId)
{
    CWnd* owner = AfxGetMainWnd();
    MessageBoxPresenter* presenter = g_presenter.load(std::memory_order_acquire);
    if (!owner || !presenter)
        return DefaultMessageBoxAnswer(type);
    return presenter->Show(owner, text ? text : L"", type, helpId);
}
