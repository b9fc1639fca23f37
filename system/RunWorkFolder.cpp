/*
 * Builds a run's work folder path from its process id, and clears such folders by reading the id
 * back from the folder name and asking whether that process has ended.
 */
#include "system/RunWorkFolder.h"

#include "platform/EndedProcesses.h"
#include "platform/Process.h"
#include "system/DelFiles.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

namespace {

// The process id a folder name of digits gives; 0 for any other name.
int ProcessIdOfName(const std::wstring& name)
{
    // The limit of nine digits keeps std::stoi in range: 999999999 fits a 32-bit int, while a
    // tenth digit could make it throw.
    if (name.empty() || name.size() > 9 || name.find_first_not_of(L"0123456789") != std::wstring::npos)
        return 0;
    return std::stoi(name);
}

} // namespace

std::wstring GetRunWorkFolder() { return GetToolTempFolder() + std::to_wstring(CurrentProcessId()) + L"\\"; }

bool RemoveRunWorkFolder() { return DeleteTreeNow(DelLastSep(GetRunWorkFolder())); }

int RemoveEndedRunsWorkFolders() { return RemoveEndedProcessFolders(GetToolTempFolder()); }

int RemoveEndedProcessFolders(const std::wstring& parent)
{
    int removed = 0;
    for (const std::wstring& sub : ListSubfolders(parent)) {
        const std::wstring folder = DelLastSep(sub);
        if (LeftByEndedProcess(ProcessIdOfName(GetFileName(folder))) && DeleteTreeNow(folder))
            ++removed;
    }
    return removed;
}
