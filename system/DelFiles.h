// Deletion lists: paths collected during a run and deleted when the list is
// destroyed (a process-wide list at program exit), each optionally copied to
// a target first. Folders go only when empty; a symbolic link is removed
// itself, never followed. Failures are not reported.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/CString.h"
#include "platform/TreeRemoval.h"

using WStrList = std::vector<std::wstring>;

// The wide-string list. Deletes deepest first (descending order), so a
// folder's entries go before the folder.
class DelFF_E {
public:
    DelFF_E() = default;
    DelFF_E(const DelFF_E&) = delete;
    DelFF_E& operator=(const DelFF_E&) = delete;
    // CopyPairs, then DeleteAll.
    virtual ~DelFF_E();

    virtual bool AddPath(const std::wstring& path) { return Add(path); }
    virtual bool Add(const std::wstring& path);
    virtual bool AddList(const WStrList& paths);
    // Entries a walk of the folder listed now. Each is removed relative to
    // a handle on the folder taken now and to handles on the folders below
    // it, never through a link that took a folder's place after the listing
    // (TreeRemoval.h). Entries not below the folder are added as paths.
    // False, nothing added, when the folder is no folder.
    virtual bool AddListedBelow(const std::wstring& folder, const WStrList& entries);
    // The path, and the copy made of it before deletion.
    virtual bool AddWithCopy(const std::wstring& path, const std::wstring& target);
    // Copies each existing path onto its target (its folder made); a path
    // whose copy fails is dropped from the list so that it stays.
    virtual void CopyPairs();
    // Removes the files and the empty folders of the list, then empties it.
    virtual void DeleteAll();
    // Drops the entries at or below the folder, and the walks of folders
    // there, without touching the disk: for a folder already removed.
    void ForgetBelow(const std::wstring& folder);

    const WStrList& Paths() const { return m_paths; }

private:
    // Removes the path; an entry a walk listed relative to its folder's
    // handle in roots (opened when first needed).
    bool RemoveListed(const std::wstring& path, std::vector<std::unique_ptr<RemovalRoot>>& roots) const;

    WStrList m_paths;
    WStrList m_targets;
    // The walked folders, and for each listed entry (without a trailing
    // separator) its folder's index.
    std::vector<RemovalAnchor> m_anchors;
    std::map<std::wstring, size_t> m_anchorOf;
};

// The framework list; its adding operations may run in parallel loops.
class DelFileE {
public:
    DelFileE() = default;
    DelFileE(const DelFileE&) = delete;
    DelFileE& operator=(const DelFileE&) = delete;
    // CopyPairs, then DeleteAll.
    virtual ~DelFileE();

    // The path without a trailing separator.
    virtual bool Add(const CString& path);
    virtual bool AddArray(const CStringArray& paths);
    virtual bool AddWithCopy(const CString& path, const CString& target);
    // Copies each existing file onto its target; a file whose copy fails
    // stays.
    virtual void CopyPairs();
    // Removes files; empty folders go, the others are tried twice more after
    // the files (in order, then in reverse).
    virtual void DeleteAll();

    INT_PTR GetSize() const { return m_files.GetSize(); }

private:
    CStringArray m_files;
    CStringArray m_copies;
};

// Appends the path to the process-wide list deleted at exit; parallel loops
// may call it.
bool DelFF_E_DeleteShared(const std::wstring& path);
// DelFF_E_DeleteShared for each path; true.
bool DeleteAllShared(const WStrList& paths);

// Hands every entry below the folder (a walk that never follows a link;
// nothing when the folder is a link) and the folder itself to the deletion
// at exit; true. The entries are removed relative to folder handles
// (DelFF_E::AddListedBelow).
bool DeleteTree(const std::wstring& folder);
// The same with the folder's ListFolderDeep taken by the caller, who reads
// it too.
bool DeleteTreeListed(const std::wstring& folder, const WStrList& entries);
// Removes the same entries and the folder now instead of at exit; true when
// the folder is gone. Then the deletion at exit forgets what it held at or
// below the folder, so that a folder unpacked and removed again and again
// does not grow it.
bool DeleteTreeNow(const std::wstring& folder);
// The number of paths the deletion at exit holds.
size_t SharedDeletionCount();
// When the path is a real folder, hands every folder below it and then the
// folder itself to the deletion at exit, so that those empty by then go;
// false (nothing queued) otherwise.
bool DeleteFoldersShared(const std::wstring& folder);

// Queues at exit the files of the path's folder that match
// <base name>*.<ext>, are not read-only and were modified at least days
// days ago. True when none was queued.
bool DeleteOldFiles(const std::wstring& pathPattern, int days);
// Queues at exit the empty files of that pattern older than ten days less
// one second, read-only or not. True when none was queued.
bool DeleteEmptyOldFiles(const std::wstring& pathPattern);
// Whether an empty work file can be made next to the path: the path, else
// path.tmp, else path.<program>.tmp, else with ".<HHMMSS>.<n>.tmp" appended
// (up to 100 times). The file is deleted on the next call or at exit.
bool TryCreateWorkFile(const std::wstring& path);

// Sorted in UTF-16 code-unit order with repeats removed.
WStrList SortUnique(const WStrList& items);
WStrList ReverseList(const WStrList& items);
