// The shell's folder objects, in process: a folder object opens an archive
// or a plain folder, its items are its top-level entries, and CopyHere packs
// into an archive or unpacks an archive's items into a folder at once (over
// the archive engine), so a wait for its item count ends at the first poll.
#pragma once

#include <memory>
#include <string>

#include "platform/ZipEngine.h"

// The top-level items of an archive or a folder, as CopyHere takes them.
class FolderItems {
public:
    FolderItems(std::wstring path, bool isArchive, int count)
        : m_path(std::move(path)), m_isArchive(isArchive), m_count(count)
    {
    }
    virtual ~FolderItems() = default;

    virtual int Count() const { return m_count; }
    const std::wstring& Path() const { return m_path; }
    bool IsArchive() const { return m_isArchive; }

private:
    std::wstring m_path;
    bool m_isArchive;
    int m_count;
};

// A folder object over an archive (a file) or a plain folder.
class Folder {
public:
    virtual ~Folder();
    // The top-level items; null when they cannot be had.
    virtual std::unique_ptr<FolderItems> Items();
    // Into an archive: adds the file or folder (with everything below it,
    // links left out and logged) under its name. False for a plain folder, a
    // missing item or a name the archive holds already.
    virtual bool CopyHere(const std::wstring& item, int options);
    // Into a plain folder: unpacks the items of an archive (below a fresh
    // private folder first, then moved in, overwriting). False for any other
    // pairing and when the engine refuses the archive (logged with the entry).
    virtual bool CopyHere(const FolderItems& items, int options);
    // Writes an archive's pending entries (under a temporary name, renamed
    // into place only when complete); true for a plain folder. Pending
    // entries not released are discarded with the object.
    virtual bool Release();

private:
    friend class IShellDispatch;
    Folder(std::wstring path, bool isArchive) : m_path(std::move(path)), m_isArchive(isArchive) {}

    std::wstring m_path;
    bool m_isArchive;
    std::unique_ptr<ZipWriter> m_writer;
};

// The shell automation object.
class IShellDispatch {
public:
    virtual ~IShellDispatch() = default;
    // The folder object of an existing folder, or of an archive file (opened
    // for adding); null for a missing path or a file that is no archive.
    virtual std::unique_ptr<Folder> NameSpace(const std::wstring& path);
};

// The in-process shell object; never null.
std::unique_ptr<IShellDispatch> CreateShellDispatch();

// The count of the folder's item list; -1 when the list cannot be had.
int ShellFolderItemCount(Folder* folder);

// Moves every file below source to the same relative path below
// destination (folders made, an existing target replaced, never written
// through), and makes the folders that hold no file; true when all moved.
bool MoveTreeInto(const std::wstring& source, const std::wstring& destination);
