#include "web/LocalServer.h"

#include <cstdio>

#include "platform/SysPath.h"
#include "platform/FileTrust.h"
#include "platform/PathResolve.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/ShellExec.h"
#include "system/SysInfo.h"
#include "system/ToolPreferences.h"

namespace {

const wchar_t kServerExe[] = L"q_hub_6.exe";
const wchar_t kServerProgram[] = L"q_hub_6";

// The first of the program's two names that is a regular file in the folder.
std::wstring ServerIn(const std::wstring& folder)
{
    for (const wchar_t* name : {kServerExe, kServerProgram}) {
        const std::wstring candidate = AddLastSep(folder, L'\\') + name;
        const F_Stat status(candidate);
        if (!status.IsError() && status.IsFile())
            return candidate;
    }
    return L"";
}

void ToErrorStream(const std::wstring& line)
{
    std::fputs((WideToUtf8(line) + "\n").c_str(), stderr);
}

} // namespace

std::wstring FindLocalServerExe()
{
    const std::wstring system = GetPreference(L"path_system", L"");
    if (system.empty()) {
        const std::wstring found = ServerIn(GetFolder(GetModulePathW()));
        if (!found.empty())
            return found;
    } else {
        // The setting lives in a folder other users may write: its program must be the user's or root's own.
        const std::wstring found = ServerIn(system);
        if (!found.empty()) {
            if (IsTrustedProgramFile(found))
                return found;
            ToErrorStream(L"not trusted ... " + found);
        }
    }
    ToErrorStream(std::wstring(L"not found ... ") + kServerExe);
    return L"";
}

bool OpenWithLocalServer(const std::wstring& path)
{
    std::wstring target = path;
    if (!target.empty() && (target.back() == L'\\' || target.back() == L'/'))
        target.pop_back();
    if (target.empty() || !FileExistsW(target))
        return false;
    const std::wstring server = FindLocalServerExe();
    if (server.empty() || !FileExistsW(server))
        return false;
    S_Exec start;
    start.SetFile(server.c_str());
    // The program reads a system path.
    start.SetArgument(SysPathArgument(target).c_str());
    start.SetShow(6);
    return start.Execute();
}
