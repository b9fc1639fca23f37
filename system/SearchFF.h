// Searches of files or folders below a start folder, and the lookup of a file
// near a path in the folders around and above it.
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/Collections.h"

// The search base: the found paths and what was searched last.
class SearchFF {
public:
    SearchFF() = default;
    virtual ~SearchFF() = default;

    // Results, pattern path, start folder and mask emptied, depth 0.
    virtual void Clear();
    virtual int GetCount() const { return static_cast<int>(m_results.GetSize()); }
    // With filesOnly the results that are not folders (a result that no
    // longer exists counts as a file), else all; unless keepOrder, repeats
    // removed and sorted. True.
    virtual bool GetResult(CStringArray& output, bool filesOnly, bool keepOrder) const;
    // The result at the index; empty outside the results.
    virtual CString GetAt(int index) const;
    virtual CString GetStartFolder() const { return m_startFolder; }
    // SetStart(path).
    virtual bool Search(const wchar_t* path, int depth);
    virtual bool SetStart(const wchar_t* path) = 0;

protected:
    CStringArray m_results;
    CString m_patternPath;
    int32_t m_depth = 0;
    CString m_startFolder;
    CString m_mask;
};

// Files (and folders) matching a mask in a start folder and in the folders
// around and below it. The folders listed from the start folder include its
// "." and ".." entries, so the start folder (as start\.) and the folder above
// it (as start\..) are searched too.
class SearchFile : public SearchFF {
public:
    // Also empties the folder list.
    void Clear() override;
    // Searches the mask of the path in the start folder alone (depth -1).
    bool SetStart(const wchar_t* path) override;
    // When the depth differs from the last one: appends every folder entry
    // of the path's folder ("." and ".." included) to the folder list and,
    // for a depth above 1, the folders depth - 1 levels further down
    // (SearchStep). Then every folder of the list is searched for the mask
    // in order, the finder's order within a folder. Whether anything was
    // found.
    bool Search(const wchar_t* path, int depth) override;
    // Appends the subfolders (without "." and "..") of the folders of the
    // list from index from on, then of those appended, levels + 1 rounds.
    virtual void SearchStep(int levels, int from);

    const CStringArray& GetFolders() const { return m_folders; }

protected:
    CStringArray m_folders;
};

// Folders below a start folder, depth first.
class SearchFolder : public SearchFF {
public:
    // The folders (not "." or "..") that the pattern path finds, each with a
    // trailing backslash. True.
    bool SetStart(const wchar_t* path) override;
    // Appends the folder (with a trailing backslash) to the results, then,
    // when recursive, its subfolders with their trees, each folder before
    // its subfolders. A subfolder that is a symbolic link is listed but not
    // walked. With first, the results are emptied before and the folder
    // becomes the start folder with the mask "*".
    virtual bool SearchStep(const wchar_t* folder, bool recursive, bool first);
};

// Every file SearchFile::SetStart finds, each as "\"path\" ", concatenated;
// empty when nothing is found.
CString SearchFilesQuoted(const wchar_t* path);
// The first file found near the path, levels (1 to 4) widening the search:
// SearchFile::Search of folder\.\name at depth 1, then of folder\..\name at
// depth 2, folder\..\..\name at 3 and folder\..\..\..\name at 4, each only
// while nothing was found. The path itself when nothing is found.
CString FindFileNearby(const wchar_t* path, int levels);
