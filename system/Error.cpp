#include "system/Error.h"

#include <atomic>
#include <cstdint>

#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/LastError.h"
#include "platform/MsvcFormat.h"
#include "system/LogMessage.h"
#include "system/Profile.h"

namespace {

std::atomic<uint16_t> g_checkCount{0};

} // namespace

Error::Error(int autoShow) : m_autoShow(autoShow) {}

Error::~Error()
{
    if (!IsEmpty())
        Show();
}

int Error::Add(const wchar_t* text)
{
    const std::wstring added = text ? text : L"";
    m_text += added.c_str();
    if (added.empty() || added.back() != L'\n')
        m_text += L'\n';
    if (m_autoShow)
        Show();
    return 1;
}

int Error::Show()
{
    if (IsEmpty())
        return 1;
    const CString text = m_text;
    m_text.Empty();
    // Errors the user does not want to see still reach the log.
    if (m_show)
        LogMessageBox(text, MB_OK);
    else
        LogMessage(text);
    return 1;
}

int Error::Clear()
{
    m_text.Empty();
    return 1;
}

int Error::Check(const wchar_t* context)
{
    // Taken before the settings read, which may set the last error itself.
    const DWORD code = GetLastError();
    if (g_checkCount.fetch_add(1) == 0)
        m_show = Profile().GetInt(L"Error", L"ShowMessageBox", m_show);
    if (code != 0) {
        Add(FormatText(L"WinError(%08x) %s %s", code, context ? context : L"", FormatSystemMessage(code)).c_str());
        SetLastError(0);
        return 0;
    }
    return CheckGL(context);
}

int Error::CheckGL(const wchar_t* context)
{
    if (!GLContext::Current())
        return 1;
    for (int i = 0; i < kMaxGLErrors; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            return 1;
        const char* text = reinterpret_cast<const char*>(gluErrorString(code));
        Add(FormatText(L"GL Error(%08x) %s %S", unsigned(code), context ? context : L"", text ? text : "").c_str());
    }
    return 0;
}

Error& TheError()
{
    // Never destroyed, so that destructors of other static objects may still
    // add to it; what is pending when the statics of its first use end is
    // shown then.
    static Error& error = *new Error(0);
    static struct ShowAtExit {
        ~ShowAtExit() { TheError().Show(); }
    } showAtExit;
    return error;
}

void ResetErrorCheckCount()
{
    g_checkCount.store(0);
}
