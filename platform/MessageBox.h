// Message boxes: the MB_ type bits, the ID answers, the main window of each
// thread and AfxMessageBox. A thread without a main window (tests, batch runs,
// worker threads) shows nothing and gets the default button of the type. The
// GUI registers a presenter that shows the boxes of threads that have one.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CWnd;

// Buttons (type bits 0x0F).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons (type bits 0xF0).
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button (type bits 0xF00).
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality and placement.
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer of the default button of a type: its button bits and default-
// button bits; buttons 6..15 and unknown default bits answer as the first.
int DefaultMessageBoxAnswer(UINT type);

// The calling thread's main window, or nullptr (every thread starts without).
CWnd* AfxGetMainWnd();
// Sets (nullptr: clears) the calling thread's main window.
void SetThreadMainWnd(CWnd* window);

// Shows boxes for the GUI; called on the thread that asks.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows a modal box owned by the window; returns the button chosen.
    virtual int Show(CWnd* owner, const std::wstring& text, UINT type, UINT helpId) = 0;
};

// Registers the presenter (nullptr: none). It must outlive its registration.
void SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// Shows the box through the presenter when the calling thread has a main
// window and a presenter is registered; otherwise shows nothing and answers
// DefaultMessageBoxAnswer(type). A null text counts as empty.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
