/*
 * Answers what a path names through GetEntryInfo and creates folder chains from the top down.
 */
#include "system/TempFileOps.h"

#include "platform/FileApi.h"
#include "platform/FileTimes.h"
#include "platform/SysInfo.h"

bool TempEntryExists(const std::wstring& path)
{
    return GetEntryInfo(path).kind != EntryKind::Missing;
}

bool TempIsFolder(const std::wstring& path)
{
    return GetEntryInfo(path).kind == EntryKind::Folder;
}

bool TempMakeFolders(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    for (size_t i = 1; i <= folder.size(); ++i) {
        // A part ends at a separator or at the end of the text: "C:\a\b" gives "C:" (skipped
        // below), "C:\a" and "C:\a\b".
        if (i < folder.size() && folder[i] != L'\\' && folder[i] != L'/')
            continue;
        const std::wstring part = folder.substr(0, i);
        if (!part.empty() && part.back() != L':' && !TempIsFolder(part))
            CreateDirectoryW(part.c_str());
    }
    // Results of the single creations are ignored; this last check alone decides.
    return TempIsFolder(folder);
}

void TempLogLine(const std::wstring& text)
{
    WriteErrorLine(text);
}
