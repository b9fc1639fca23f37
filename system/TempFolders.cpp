/*
 * Composes the temporary, work and conversion paths in layers, from a base folder down to program,
 * date and time. The std::wstring functions below TEMP start from GetTempFolder, which rejects a
 * base inside the Windows folder; the CString product folders start from GetTempFolderCS, which
 * has no such check. Some functions only build a path and others also create it, so check which
 * before writing there. The program name and the purge flag are the state kept for the run, and
 * both are guarded against concurrent first calls.
 */
#include "system/TempFolders.h"

#include <atomic>
#include <mutex>

#include "platform/SpecialFolders.h"
#include "system/FVersion.h"
#include "system/Paths.h"
#include "system/RunWorkFolder.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/TimeText.h"

namespace {

std::wstring CommonDocsTempTemp()
{
    const std::wstring docs = GetSpecialFolder(CSIDL_COMMON_DOCUMENTS);
    // Without this exit the result would be a relative Temp\Temp below the current folder.
    if (docs.empty())
        return {};
    return AddLastSep(AddLastSep(docs, L'\\') + L"Temp", L'\\') + L"Temp";
}

// Whether the path is the Windows folder or lies below it.
bool IsInWindowsFolder(const std::wstring& path)
{
    const std::wstring windows = DelLastSep(GetSpecialFolder(CSIDL_WINDOWS));
    if (windows.empty() || path.size() < windows.size())
        return false;
    if (!EqualNoCase(path.substr(0, windows.size()), windows))
        return false;
    // An equal prefix is not enough: "C:\Windows2" begins with "C:\Windows", but the character at
    // index 10 is no separator, so it lies outside.
    return path.size() == windows.size() || path[windows.size()] == L'\\' || path[windows.size()] == L'/';
}

std::wstring Today()
{
    return NowToText(L"%Y%m%d");
}

// Common documents\Temp\Temp, created. Never a shared folder such as
// /tmp/<user>: others could make it in advance, and work files and exit-time
// deletions happen below it.
std::wstring PrivateFallback()
{
    const std::wstring fallback = CommonDocsTempTemp();
    if (!fallback.empty())
        CreateFolders(fallback);
    return fallback;
}

} // namespace

std::wstring GetTempFolder()
{
    const std::wstring path = GetLongPath(GetTempPathW());
    if (!path.empty() && !IsInWindowsFolder(path))
        return path;
    // This path comes without a trailing separator, unlike the one above, so callers here pass the
    // result through AddLastSep before appending.
    return PrivateFallback();
}

CString GetTempFolderCS()
{
    const std::wstring path = GetLongPath(GetTempPathW());
    if (!path.empty())
        return CString(path);
    const std::wstring fallback = PrivateFallback();
    // The backslash is added because the product folder functions append their names directly.
    return CString(fallback.empty() ? fallback : fallback + L"\\");
}

std::wstring GetProgramName()
{
    static std::wstring name;
    static std::once_flag once;
    // Threads that arrive during the first lookup wait for it, and later calls read name without
    // changing it.
    std::call_once(once, [] {
        std::wstring found = GetOriginalFilename(GetModulePathW().c_str()).Std();
        name = found.empty() ? GetFileName(GetModulePathW()) : found;
    });
    return name;
}

std::wstring GetToolTempFolder()
{
    std::wstring name = GetFileName(GetModulePathW());
    const std::wstring program = GetProgramName();
    // Names that differ only in case keep the spelling of the module's file.
    if (!program.empty() && !EqualNoCase(program, name))
        name = program;
    // With no name at all, the day's date stands in, so the path still gets a folder of its own.
    const std::wstring sub = name.empty() ? Today() : GetBaseName(name);
    return AddLastSep(AddLastSep(GetTempFolder(), L'\\') + L"Wrenkit.tmp", L'\\') + sub + L"\\";
}

std::wstring GetWorkFolder()
{
    const std::wstring folder = GetRunWorkFolder();
    if (CreateFolders(folder))
        return AddLastSep(folder, L'\\');
    const std::wstring fallback =
        CommonDocsTempTemp() + L"\\Wrenkit.tmp\\" + GetBaseName(GetFileName(GetModulePathW()));
    // The fallback is logged but not created, so a caller that writes there has to make it first.
    WriteLogLine(fallback);
    return AddLastSep(fallback, L'\\');
}

std::wstring GetDatedWorkFolder()
{
    const std::wstring work = GetWorkFolder();
    const std::wstring dated = work + Today();
    // When the dated folder cannot be made, files go straight into the work folder; AddLastSep
    // leaves its existing separator alone.
    return AddLastSep(CreateFolders(dated) ? dated : work, L'\\');
}

std::wstring GetToolTempSub(const std::wstring& name)
{
    const std::wstring folder = AddLastSep(GetTempFolder(), L'\\') + L"Wrenkit.tmp\\" + name;
    CreateFolders(folder);
    return folder;
}

std::wstring GetToolTempSubDated(const std::wstring& name)
{
    const std::wstring folder = GetToolTempSub(name) + L"\\" + Today();
    CreateFolders(folder);
    return folder;
}

namespace {

// Hands TEMP\Wrenkit.tmp and the folders below it to the deletion at exit,
// once a run; only the folders that are empty by then go.
void PurgeToolFoldersOnce()
{
    static std::atomic<bool> first{true};
    // This first test spares later calls the lock. The second one, inside the critical section,
    // stops a thread that waited there from handing the folders over again.
    if (!first.load())
        return;
#pragma omp critical(GetConvertFolder_First)
    if (first.load()) {
        DeleteFoldersShared(GetFolder(DelLastSep(GetToolTempFolder())));
        // Cleared only after the hand-over, so a thread that arrives meanwhile waits at the lock
        // instead of running ahead.
        first.store(false);
    }
}

} // namespace

std::wstring GetConvertFolder(const std::wstring& fileName)
{
    PurgeToolFoldersOnce();
    // For "part.STL" this gives convert\stl\, then a date folder and a time folder; the slashes,
    // also the one inside the time format, become backslashes in the next step.
    std::wstring folder =
        GetWorkFolder() + L"convert/" + GetExtLower(fileName) + L"\\" + NowToText(L"%y%m%d/%H%M%S");
    // Two conversions within the same second would share a path, so a free numbered name is taken.
    // An empty result creates nothing, and callers must check for it.
    folder = FreeNumberedName(UnifyPathSep(folder, L'\\'), false);
    if (!folder.empty())
        CreateFolders(folder);
    return folder;
}

bool CleanToolTempFolder()
{
    DeleteFoldersShared(GetToolTempFolder());
    return true;
}

std::wstring GetToolFolder()
{
    // DelLastSep prevents a doubled separator, whether or not the platform's folder ends with one.
    return UnifyPathSep(DelLastSep(GetSpecialFolder(CSIDL_COMMON_DOCUMENTS)) + L"/Temp/Wrenkit/", L'\\');
}

CString GetProductTempFolderCS()
{
    return GetTempFolderCS() + L"KAVO.tmp\\";
}

CString GetProductCacheFolderCS()
{
    return GetProductTempFolderCS() + L"CachKAVO\\";
}

CString GetRecentFolderCS()
{
    return GetProductTempFolderCS() + L"RecentFM\\";
}

CString GetMetaFileTempFolderCS()
{
    return GetProductTempFolderCS() + L"_MetaFSE.tmp\\";
}
