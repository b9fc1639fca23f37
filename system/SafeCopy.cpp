/*
 * Copies whole files through memory: the source is read completely into a byte array and then
 * handed to SafeReplace, and the two conditional copies test the target before they call
 * CopyFileSafe.
 */
#include "system/SafeCopy.h"

#include <string_view>

#include "platform/SafeReplace.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Paths.h"

bool CopyFileSafe(const std::wstring& source, const std::wstring& target)
{
    if (source.empty() || target.empty() || !FileExistsW(source))
        return false;
    CByteArray bytes;
    // An empty source reads as no bytes and is copied as an empty file.
    if (!ReadFileBytesCS(source.c_str(), &bytes) && F_Stat(source).GetSize() != 0)
        return false;
    const std::wstring folder = GetFolder(target);
    // Made only after the read succeeded, so an unreadable source leaves no new folder behind. A
    // bare file name gives an empty folder and skips this.
    if (!folder.empty() && !CreateFolders(folder))
        return false;
    const std::string_view view(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
    return SafeReplace(target, view);
}

bool CopyFileNewerSafe(const std::wstring& source, const std::wstring& target)
{
    if (source.empty() || !FileExistsW(source) || CString(source.c_str()).CompareNoCase(target.c_str()) == 0)
        return false;
    // Equal times count as up to date.
    if (FileExistsW(target) && F_Stat(target).GetMTime() >= F_Stat(source).GetMTime())
        return false;
    return CopyFileSafe(source, target);
}

bool CopyFileKeepExisting(const std::wstring& source, const std::wstring& target)
{
    return FileExistsW(target) || CopyFileSafe(source, target);
}
