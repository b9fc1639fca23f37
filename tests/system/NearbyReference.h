// FindFileNearby as its steps read: SearchFile::Search called level after
// level on one object, every folder of the growing list searched. The
// reference for the search that skips the list's repeats.
#pragma once

#include "system/Paths.h"
#include "system/SearchFF.h"

inline CString FindFileNearbyBySearch(const wchar_t* path, int levels)
{
    CString name = GetFileNameCS(path);
    CString folder = GetFolderCS(path) + L"\\";
    if (name.Left(1) == L"?") {
        name = path;
        folder.Empty();
    }
    static const wchar_t* const kUp[] = {L".\\", L"..\\", L"..\\..\\", L"..\\..\\..\\"};
    SearchFile search;
    bool found = false;
    for (int level = 1; level <= 4 && !found && (level == 1 || level <= levels); ++level)
        found = search.Search(folder + kUp[level - 1] + name, level);
    return found ? search.GetAt(0) : CString(path);
}
