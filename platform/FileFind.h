// The framework's file finder: entries of one folder that match a name
// pattern with the wildcards * and ?, "." and ".." included, as Windows
// lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/CTime.h"
#include "platform/WinTypes.h"

class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind() = default;

    // Starts a search for name (a folder path and a pattern; null means
    // "*.*" in the current folder). The folder is found ignoring case, the
    // pattern matches ignoring case. FALSE, with the last error set, when
    // nothing matches. Call FindNextFile before reading the first entry.
    virtual BOOL FindFile(LPCTSTR name = nullptr, DWORD unused = 0);
    // Moves to the next entry; FALSE when the entry it moved to is the last.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    // The root followed by the file name.
    CString GetFilePath() const;
    // The file name without its extension.
    CString GetFileTitle() const;
    // The searched folder as a full path ending with a backslash.
    CString GetRoot() const { return m_root; }

    BOOL IsDirectory() const { return MatchesMask(0x10); }
    BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(0x01); }
    BOOL IsHidden() const { return MatchesMask(0x02); }
    BOOL IsSystem() const { return MatchesMask(0x04); }
    BOOL MatchesMask(DWORD mask) const;
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& time) const;

private:
    struct Entry {
        std::wstring name;
        DWORD attributes = 0;
        ULONGLONG size = 0;
        int64_t mtime = 0;
    };
    const Entry* Current() const;
    bool ListFolder(const std::wstring& folder, std::wstring_view pattern);
    bool FindOne(const std::wstring& path);

    std::vector<Entry> m_entries;
    size_t m_next = 0;
    std::wstring m_root;
};

// Windows' name matching of a pattern: * any run, ? one character (or none
// before a dot or at the end), a dot also matches the end of the name (so
// "*.*" matches every name and "a.*" matches "a"); case is ignored.
bool MatchFileName(std::wstring_view name, std::wstring_view pattern);

// An entry of a folder as a walk sees it: its name, and whether it is a real
// folder (never a link to one).
struct FolderEntry {
    std::wstring name;
    bool isFolder = false;
};
// The folder's entries (the folder found ignoring case) in CFileFind's
// order, "." and ".." left out, told apart by the listing alone: no entry's
// status or attributes are read. Empty when the folder cannot be listed.
std::vector<FolderEntry> ListFolderEntries(const std::wstring& folder);
