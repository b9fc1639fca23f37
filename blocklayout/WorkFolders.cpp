/*
 * Derives a work folder path from a name, creates that folder on request and clears it. Creating
 * and clearing both take their path from MakeKAVOTmpPath and leave the disk alone when it returns
 * an empty one.
 */
#include "blocklayout/WorkFolders.h"

#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"

std::wstring MakeKAVOTmpPath(const std::wstring& name)
{
    if (GetTempFolderCS().IsEmpty())
        return {};
    const std::wstring product = GetProductTempFolderCS().GetString();
    // No separator is put before the name, so the product folder has to end in one. Name "Dump"
    // run from Lay.exe ends in Dump\Lay.
    return product + name + L"\\" + GetBaseName(GetModulePathW());
}

std::wstring MakeKAVOTmpFolder(const std::wstring& name)
{
    const std::wstring folder = MakeKAVOTmpPath(name);
    if (!folder.empty())
        CreateFolders(folder);
    return folder;
}

namespace {

// Every folder below the folder handed to the deletion at program end.
void DeleteFoldersBelow(const std::wstring& folder)
{
    for (const std::wstring& sub : ListSubfoldersDeep(folder))
        DelFF_E_DeleteShared(DelLastSep(sub));
}

} // namespace

bool ClearKAVOTmpFolder(const std::wstring& name)
{
    const std::wstring folder = MakeKAVOTmpPath(name);
    if (folder.empty())
        return true;
    DeleteTree(folder);
    // Decides what else is cleared: a folder still present gets its subfolders handed over and the
    // three work folders below are skipped.
    if (FolderExistsW(folder)) {
        DeleteFoldersBelow(folder);
        return true;
    }
    // The program's own work folders are cleared as well, on purpose.
    for (const wchar_t* work : {L"Dump", L"Debug", L"Work"}) {
        const std::wstring other = MakeKAVOTmpPath(work);
        // The work folder itself stays; just its subfolders go.
        if (FolderExistsW(other))
            DeleteFoldersBelow(other);
    }
    return true;
}
