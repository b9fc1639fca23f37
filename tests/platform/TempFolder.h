// A fresh folder below the build tree for one test, removed with its
// contents afterwards.
#pragma once

#include <random>
#include <string>

#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/SysPath.h"

// Owns a folder on disk for as long as the object lives; the destructor deletes the whole tree.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        // Random numbers keep tests that run at the same time out of each other's folder.
        m_path = FromSysPath(QUELT_TEST_BIN_DIR) + L"\\tmp-files-" + std::to_wstring(rd()) + std::to_wstring(rd());
        CreateDirectoryW(m_path.c_str());
    }
    ~TempFolder() { RemoveTree(m_path); }

    // The path of a name inside the folder.
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }
    const std::wstring& Path() const { return m_path; }

private:
    static void RemoveTree(const std::wstring& folder)
    {
        CFileFind find;
        BOOL more = find.FindFile((folder + L"\\*").c_str());
        while (more) {
            // Steps before reading: the getters describe the entry just loaded, while the result
            // only says whether another follows. The last entry is thus handled with more already
            // false.
            more = find.FindNextFile();
            const std::wstring path = find.GetFilePath().Std();
            // Going into . or .. would recurse without end or leave the folder.
            if (find.IsDots())
                continue;
            // A read-only attribute would block the deletion.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (find.IsDirectory())
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        }
        // The search ends first, and RemoveDirectoryW takes only an empty folder.
        find.Close();
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring m_path;
};
