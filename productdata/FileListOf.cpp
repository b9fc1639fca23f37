/*
 * Splits the path into folder and wildcard name, lists the folder into a CStringArray and copies
 * the entries into a standard vector.
 */
#include "productdata/FileListOf.h"

#include "system/Files.h"
#include "system/Paths.h"

std::vector<std::wstring> GetFileListOf(const std::wstring& path)
{
    CStringArray found;
    GetFileList(GetFolder(path).c_str(), &found, GetFileName(path).c_str(), true);
    std::vector<std::wstring> files;
    files.reserve(found.GetSize());
    for (int i = 0; i < found.GetSize(); ++i)
        files.push_back(found.GetAt(i).Std());
    return files;
}
