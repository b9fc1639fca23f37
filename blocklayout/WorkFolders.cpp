#include "blocklayout/WorkFolders.h"

#include "system/Files.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"

std::wstring MakeKAVOTmpPath(const std::wstring& name)
{
    if (GetTempFolderCS().IsEmpty())
        return {};
    const std::wstring product = GetProductTempFolderCS().GetString();
    return product + name + L"\\" + GetBaseName(GetModulePathW());
}

std::wstring MakeKAVOTmpFolder(const std::wstring& name)
{
    const std::wstring folder = MakeKAVOTmpPath(name);
    if (!folder.empty())
        CreateFolders(folder);
    return folder;
}
