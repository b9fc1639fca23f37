/*
 * Turns answers of the platform layer about the running program and the machine into paths and
 * display texts. DriveRootOf builds on GetDriveText and takes its "?:" as the sign that no drive
 * was found. FindProgramPath tries its places in order through InFolder and PathExists, where an
 * empty candidate counts as not found. ElapseTick holds just its start tick, and both readings
 * derive from it.
 */
#include "system/SysInfo.h"

#include <atomic>
#include <omp.h>

#include "platform/FileApi.h"
#include "platform/ShellExecute.h"
#include "platform/SpecialFolders.h"
#include "platform/SysInfo.h"
#include "platform/SysTime.h"
#include "system/DiskInfo.h"
#include "system/FVersion.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/StrTools.h"

std::wstring GetModulePathW(HMODULE)
{
    std::wstring path = GetModuleFileNameW();
    const std::vector<std::wstring> args = get_arv();
    if (args.empty()) {
        static std::atomic<bool> reported{false};
        // The exchange lets a single thread write the line, even when several get here at once.
        if (!reported.exchange(true))
            WriteErrorLine(L"::get_arv() ... empty");
    } else if (path.empty()) {
        path = args[0];
    } else if (path != args[0]) {
        // A mismatch is only logged, both paths in turn; the platform's path is still the one
        // returned.
        WriteErrorLine(path);
        WriteErrorLine(args[0]);
    }
    return path;
}

std::wstring UserName()
{
    std::wstring name = GetUserNameW();
    if (name.empty())
        name = GetEnvW(L"USER");
    if (name.empty())
        name = GetEnvW(L"USERNAME");
    return name;
}

CString GetUserNameCS()
{
    return CString(GetUserNameW());
}

CString GetComputerNameCS()
{
    return CString(GetComputerNameW());
}

CString OpenMpThreadsText(int processors, int maxThreads, bool nested)
{
    CString text = IntToCStrR(processors, 10);
    // With 8 processors, 4 threads and nesting on, the text grows from "8" to "4,8" to "4,8,N".
    if (maxThreads != processors)
        text = IntToCStrR(maxThreads, 10) + L"," + text;
    if (nested)
        text += L",N";
    return text;
}

CString BuildInfoText()
{
    // A 64-bit build on a 64-bit system: never WOW64.
    CString text = L" OpenMP(";
    text += OpenMpThreadsText(omp_get_num_procs(), omp_get_max_threads(), omp_get_max_active_levels() > 1);
    text += L") ";
    text += L" UNICODE  AFXDLL ";
    text += L" Win " + IntToCStrR(0x603, 16) + L" ";
    return text;
}

CString MfcVersionText()
{
    return L" MFC " + IntToCStrR(0xe00, 16) + L" ";
}

CString GetOriginalFilename(const wchar_t* path)
{
    FVersion version(path);
    return version.GetOriginalFilename();
}

CString GetDriveText(const wchar_t* path)
{
    // The test of path[0] must come before path[1], which lies past the terminator of an empty
    // text. The first character is not checked to be a letter.
    if (path && path[0] && path[1] == L':')
        return CString(std::wstring(path, 2));
    return L"?:";
}

CString DriveRootOf(const wchar_t* path)
{
    CString drive = GetDriveText(path);
    if (drive != L"?:" || !path || path[0] != L'\\' || path[1] != L'\\')
        return drive;
    const std::wstring p(path);
    // The search starts at 2, behind the leading backslashes. For \\srv\share\dir the two finds
    // give 5 and 11, so the first 11 characters, \\srv\share, are returned.
    const size_t afterServer = p.find(L'\\', 2);
    if (afterServer == std::wstring::npos)
        return drive;
    const size_t afterShare = p.find(L'\\', afterServer + 1);
    if (afterShare == std::wstring::npos)
        return drive;
    return CString(p.substr(0, afterShare));
}

bool ListDrives(CStringArray& list)
{
    list.RemoveAll();
    for (const auto& root : ListMountRoots()) {
        DiskInfo disk(root.c_str());
        CString line;
        line.Format(L"%2s  %8sB %8sB ", CString(root), disk.FreeSpaceText(), disk.TotalSpaceText());
        CString names;
        names.Format(L"%-8s %-20s ", disk.GetFileSystem(), disk.GetVolumeName());
        list.Add(line + names + disk.DriveTypeText());
    }
    return true;
}

namespace {

bool PathExists(const std::wstring& path)
{
    // Mode 0 asks for existence alone, so a folder passes as well as a file.
    return !path.empty() && _waccess(path.c_str(), 0) == 0;
}

std::wstring InFolder(int csidl, const std::wstring& name)
{
    const std::wstring folder = GetSpecialFolder(csidl);
    // An unknown folder gives an empty text, not the bare name, which would be looked up relative
    // to the current folder.
    return folder.empty() ? std::wstring() : AddLastSep(folder, L'\\') + name;
}

} // namespace

std::wstring FindProgramPath(const std::wstring& name)
{
    // An address names no program, whatever its last segment.
    if (name.empty() || IsShellLink(name))
        return name;
    std::wstring candidate = PathExists(name) ? name : InFolder(CSIDL_PROGRAM_FILES, name);
    if (PathExists(candidate))
        return candidate;
    // Only a program file name is looked for in the system's folders: a bare
    // word would turn into whatever program of that name lies there.
    if (GetExtLower(name) != L"exe")
        return name;
    // The Windows and system folders are searched by file name alone, while the program files
    // lookup above keeps any subfolders in name.
    const std::wstring file = GetFileName(name);
    for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM}) {
        candidate = InFolder(csidl, file);
        if (PathExists(candidate))
            return candidate;
    }
    return name;
}

ElapseTick::ElapseTick() : m_start(GetTickCount()) {}

DWORD ElapseTick::ElapsedMs() const
{
    // Unsigned subtraction gives the right span across a wrap: from 0xFFFFFF00 to 0x100 is 0x200,
    // or 512 ms.
    return GetTickCount() - m_start;
}

DWORD ElapseTick::ElapsedSec() const
{
    return ElapsedMs() / 1000;
}

int ElapseTick::Restart()
{
    m_start = GetTickCount();
    return 1;
}
