/*
 * Decides from the verb, the form of the text and the file's status how a start is carried out,
 * and turns the outcome into a shell result code. ShellExecuteW converts its raw strings and hands
 * over to ShellStart, which turns away other verbs and empty names, sends links to an opener and
 * only then looks for a path.
 */
#include "platform/ShellExecute.h"

#include <cerrno>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CommandLine.h"
#include "platform/PathResolve.h"
#include "platform/Process.h"
#include "platform/SysBytes.h"
#include "platform/SysPath.h"
#include "platform/SzView.h"
#include "platform/Utf8.h"

namespace {

std::wstring Lower(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool VerbOpens(const wchar_t* verb)
{
    const std::wstring v = Lower(std::wstring(ViewSz(verb)));
    return v.empty() || v == L"open" || v == L"explore";
}

bool VerbExplores(const wchar_t* verb)
{
    return Lower(std::wstring(ViewSz(verb))) == L"explore";
}

// An error not listed gives 0, which still lies in the failure range of 32 and below.
int StartErrorCode(int error)
{
    switch (error) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case E2BIG: return SE_ERR_OOM;
    case ENOEXEC: return SE_ERR_BADFORMAT;
    default: return 0;
    }
}

// Runs the desktop's opener on the target and waits briefly for its verdict.
int RunOpener(const wchar_t* opener, const std::wstring& target)
{
    ChildProcess child;
    if (!child.Start(opener, {target}))
        return SE_ERR_NOASSOC;
    int code = 0;
    if (!child.Wait(kOpenerWaitMs, &code))
        return SE_STARTED;
    if (code == 0)
        return SE_STARTED;
    return code == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;
}

// Tells a missing file from a missing folder by resolving what stands before the last separator:
// for "c:\a\b.txt" that is "c:\a". A name without a folder part counts as a missing file.
int MissingCode(const std::wstring& file)
{
    const size_t cut = file.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut == 0)
        return SE_ERR_FNF;
    std::string folder;
    return ResolveExistingPath(file.substr(0, cut), folder) ? SE_ERR_FNF : SE_ERR_PNF;
}

int StartProgram(const std::wstring& file, const std::vector<std::wstring>& args, const std::wstring& folder)
{
    ChildProcess child;
    child.SetFolder(folder);
    // The reason is read from errno after Start has failed, so no call that may change errno can
    // come between.
    if (!child.Start(file, args))
        return StartErrorCode(errno);
    return SE_STARTED;
}

} // namespace

bool IsShellLink(const std::wstring& text)
{
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon < 2 || !std::iswalpha(text[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        // iswalnum follows the locale and may accept letters beyond ASCII; the bound keeps them
        // out.
        const wchar_t c = text[i];
        if (!(c < 0x80 && (std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.')))
            return false;
    }
    return true;
}

int ShellStart(const wchar_t* verb, const std::wstring& file, const std::vector<std::wstring>& args,
               const std::wstring& folder)
{
    if (!VerbOpens(verb))
        return SE_ERR_NOASSOC;
    if (file.empty())
        return SE_ERR_FNF;
    // Links name no file, so they are sorted out before the path lookup. The first 7 characters
    // are compared in lower case, so "MailTo:x" goes to xdg-email too.
    if (IsShellLink(file))
        return RunOpener(Lower(file.substr(0, 7)) == L"mailto:" ? L"xdg-email" : L"xdg-open", file);
    std::string sysPath;
    struct stat st {};
    if (!ResolveExistingPath(file, sysPath) || stat(sysPath.c_str(), &st) != 0)
        return MissingCode(file);
    // "explore" shows a folder; it never starts what it is given.
    if (VerbExplores(verb) && !S_ISDIR(st.st_mode))
        return SE_ERR_PNF;
    // Folders usually carry the execute bit as well; without the regular-file test they would be
    // started as programs.
    if (!VerbExplores(verb) && S_ISREG(st.st_mode) && access(sysPath.c_str(), X_OK) == 0)
        return StartProgram(FromSysPath(sysPath), args, folder);
    return RunOpener(L"xdg-open", SysBytesToWide(sysPath));
}

int ShellExecuteW(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* folder, int)
{
    return ShellStart(verb, std::wstring(ViewSz(file)), SplitCommandArgs(std::wstring(ViewSz(params))),
                      std::wstring(ViewSz(folder)));
}
