// The error collector: texts of Windows (and OpenGL) errors gathered around
// named steps and shown in one message box when the application profile's
// "Error"/"ShowMessageBox" asks for it; otherwise they go to the log.
#pragma once

#include "platform/CString.h"

class Error {
public:
    // autoShow set: every added text is shown at once.
    explicit Error(int autoShow = 0);
    // Shows what is still pending.
    virtual ~Error();
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    virtual bool IsEmpty() const { return m_text.IsEmpty(); }
    virtual CString GetText() const { return m_text; }
    // Appends the text and an LF unless it ends with one; 1.
    virtual int Add(const wchar_t* text);
    // Takes the pending text: with the show flag set into a logged message
    // box (MB_OK, no icon), else into the log. Nothing when empty; 1.
    virtual int Show();
    virtual int Clear();
    // Collects the thread's last Windows error as "WinError(%08x) <context>
    // <system text>" and resets it: 0. Without one, while an OpenGL context is
    // current on the thread, collects the pending OpenGL errors as "GL
    // Error(%08x) <context> <GLU text>": 0 after 100 of them (the rest stay
    // pending), else 1. On the first call and after every 65,536 calls of the
    // process, the show flag is read again ("Error"/"ShowMessageBox", the
    // current flag as default).
    virtual int Check(const wchar_t* context);

    int GetShowFlag() const { return m_show; }

    // Pending OpenGL errors taken by one Check at most.
    static constexpr int kMaxGLErrors = 100;

private:
    int CheckGL(const wchar_t* context);

    int m_show = 0;
    int m_autoShow = 0;
    CString m_text;
};

// The process-wide collector (auto-show off), made on first use; what it
// holds at exit is shown then.
Error& TheError();
// Restarts the count of Check calls, so that the next Check reads the show
// flag (tests).
void ResetErrorCheckCount();
