// The file-system layer: a path's status and attribute bits, existence and
// emptiness tests, recursive folder creation, listings and wildcard
// matching, copying and moving, free numbered names, and opening a file
// that another program may still hold. Paths are program paths (either
// separator). Nothing here throws unless a platform file exception is named.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/FileApi.h"
#include "platform/WinTypes.h"

// The status of one path, read once at construction.
class F_Stat {
public:
    // On the run time's invalid-argument error the framework's status fills
    // size, times and the folder or file bit instead.
    explicit F_Stat(const wchar_t* path);
    explicit F_Stat(const std::wstring& path) : F_Stat(path.c_str()) {}
    virtual ~F_Stat() = default;

    virtual bool IsError() const { return m_error != 0; }
    virtual uint64_t GetSize() const;
    virtual int64_t GetATime() const;
    virtual int64_t GetMTime() const;
    virtual int64_t GetCTime() const;
    virtual uint16_t GetMode() const;
    virtual bool IsFile() const { return (GetMode() & _S_IFMT) == _S_IFREG; }
    virtual bool IsFolder() const { return (GetMode() & _S_IFMT) == _S_IFDIR; }
    int GetError() const { return m_error; }

private:
    struct _stat64 m_stat {};
    int m_error = 0;
};

// The attribute bits of one path, read once at construction. The set and
// clear operations change the file, not the stored bits.
class F_Attribute {
public:
    // The path is unified to backslashes without a trailing separator; it
    // stays empty, and the bits are INVALID_FILE_ATTRIBUTES, when the path
    // does not exist.
    explicit F_Attribute(const wchar_t* path);
    explicit F_Attribute(const std::wstring& path) : F_Attribute(path.c_str()) {}
    virtual ~F_Attribute() = default;

    virtual bool IsError() const { return m_attributes == INVALID_FILE_ATTRIBUTES; }
    virtual DWORD GetAttributes() const { return m_attributes; }
    virtual std::wstring GetPath() const { return m_path; }
    virtual DWORD Has(DWORD mask) const { return m_attributes & mask; }
    // Sets the file's bits to the stored ones without mask; the platform's
    // success.
    virtual bool ClearBits(DWORD mask);
    virtual bool SetBits(DWORD mask);
    // Read-only, hidden and system.
    virtual bool ClearRHS() { return ClearIfSet(7); }
    virtual bool ClearIfSet(DWORD mask) { return Has(mask) ? ClearBits(mask) : true; }

protected:
    std::wstring m_path;
    DWORD m_attributes = INVALID_FILE_ATTRIBUTES;
};

// Clears attribute bits of a file about to be written for the length of a
// scope: the destructor sets the stored bits back when they changed.
class UndoAttribute : public F_Attribute {
public:
    using F_Attribute::F_Attribute;
    ~UndoAttribute() override;
    UndoAttribute(const UndoAttribute&) = delete;
    UndoAttribute& operator=(const UndoAttribute&) = delete;

    virtual bool ClearReadOnly() { return ClearIfSet(FILE_ATTRIBUTE_READONLY); }
    virtual bool ClearHidden() { return ClearIfSet(FILE_ATTRIBUTE_HIDDEN); }
    virtual bool ClearSystem() { return ClearIfSet(FILE_ATTRIBUTE_SYSTEM); }
};

// --- Existence and emptiness ---------------------------------------------------
// A UNC path starts with two backslashes; it is tested with the access test
// alone, which does not tell files from folders.

// With nonEmpty a regular file of size 0 counts as missing (a folder never).
bool FileExistsW(const std::wstring& path, bool nonEmpty = false);
bool FolderExistsW(const std::wstring& path);
// The framework set: with nonEmpty a UNC path is tested through the
// framework's status too.
bool FileExists(const wchar_t* path, bool nonEmpty = false);
// False for a missing path.
bool IsFolderW(const std::wstring& path);
// The framework status's attribute bits (CFile::Attribute); 0 when missing.
BYTE GetFileAttrCS(const wchar_t* path);
// No entry but "." and ".."; also true when the folder cannot be listed.
bool IsFolderEmpty(const std::wstring& folder);
// IsFolderEmpty of the path when it is a folder, else of its folder part.
bool IsFolderEmptyOf(const std::wstring& path);
bool IsFolderEmptyCS(const wchar_t* folder);
std::wstring GetCurrentFolder();

// --- Folders and listings ------------------------------------------------------

// True when the folder exists or was made with every missing folder above
// it. Drives ("C:") and a UNC server and share are never created. The first
// failure is reported ("Can't create " and the folder) and ends the walk.
bool CreateFolders(const std::wstring& path);
// Full paths of a folder's entries (of the path's folder when it names an
// existing non-folder), folders with a trailing backslash, in the finder's
// order; "." and ".." only when skipDots is false.
std::vector<std::wstring> ListFolder(const std::wstring& path, bool skipDots);
std::vector<std::wstring> ListFilesMatch(const std::wstring& folder, const std::wstring& pattern);
// The entries without a trailing separator whose file name matches.
std::vector<std::wstring> FilterFilesMatch(const std::vector<std::wstring>& entries, const std::wstring& pattern);
// The file-name part against the pattern, ignoring the case of A to Z. "" and
// "*" match every name, "*.*" every name with a ".". Otherwise the pieces
// between "*" must appear in order, anchored at a pattern end without "*";
// a pattern without "*" matches the whole name only. "?" is an ordinary
// character.
bool MatchWildcard(const std::wstring& path, const std::wstring& pattern);
// The platform's pattern search in the folder, full paths (folders that match
// included) appended to list when given; the count. A pattern whose title is
// only "?" (as "????.txt") keeps titles of exactly that length.
int GetFileList(const wchar_t* folder, CStringArray* list, const wchar_t* pattern, bool skipDots);
// CreateFolders in the framework set: the chain of enclosing folders walked
// from the top; the first failure is reported ("フォルダが作成できません" and
// the path).
bool CreateFoldersCS(const wchar_t* path);
// The folder and every folder below it, breadth first, without trailing
// separators, appended to list; the count (0 for a missing folder).
int ListFolderTreeCS(const wchar_t* folder, CStringArray& list);
// GetFileList (dots skipped) of each folder, appended to list; the count.
int GetFilesOfFolders(const CStringArray& folders, CStringArray& list, const wchar_t* pattern);

// --- Copy, move, create and remove -------------------------------------------------

// False unless the source exists and (failIfExists clear or the target
// missing); the target's folder is made, then the platform's copy.
bool CopyFileMkDir(const std::wstring& source, const std::wstring& target, bool failIfExists);
// As CopyFileMkDir with the platform's move; a failed move is a copy and a
// removal of the source, whose success is the result.
bool MoveFileMkDir(const std::wstring& source, const std::wstring& target, bool failIfExists);
// Nothing (FALSE) when the source is empty or missing or equals the target;
// else the target's folder is made and the source copied over a target that
// is missing or older than it. A target as new or newer stays (FALSE).
BOOL CopyFileCS(const wchar_t* source, const wchar_t* target);
// The files of the source folder (or those matching the source's file name
// when the source is not a folder), not below it, copied into the
// destination folder (made when missing) under their names; in move mode a
// copied file is removed (CFile::Remove: its exception reaches the caller).
// False for an empty source, a missing source folder, equal folders or a
// destination that cannot be made; else true.
bool CopyOrMoveFilesCS(const wchar_t* source, const wchar_t* destination, bool move, bool failIfExists);
// The files of the source folder (or those matching the source's file
// name), and with recursive those below it, copied (overwriting) or moved to
// the same relative paths below the destination, folders made as needed.
// False for an empty argument, equal folders or a missing source folder,
// and when any file could not be copied or moved; folders are never removed.
bool CopyOrMoveFiles(const std::wstring& source, const std::wstring& destination, bool move, bool recursive);
// The message telling the user that a file could not be saved:
// "ファイルに保存できません\n" and the path.
std::wstring CannotSaveText(const std::wstring& path);
// Makes the folder and creates or empties the file through
// FileWait::OpenWrite (exclusive); on failure tells the user
// (CannotSaveText) and gives false.
bool CreateEmptyFileCS(const wchar_t* path);
// Creates or truncates the file (its folder made first); whether it worked.
bool CreateEmptyFile(const std::wstring& path);
// False when either file has no status; else true, after removing the
// derived file when its modification time differs from the source's by more
// than 3 seconds. A failed removal throws CFileException.
bool RemoveUnlessSameTime(const wchar_t* derived, const wchar_t* source);
// The path itself when force is clear and it does not exist; else the first
// free "<path without extension>.NNN[.ext]" for NNN from 000 to 999; empty
// when all 1000 exist.
std::wstring FreeNumberedName(const std::wstring& path, bool force);

// --- Opening ---------------------------------------------------------------------

// The run time's secure open with the mode ("rb", "wb", "ab"...), tried
// seconds x 10 times (at least once) 100 ms apart while it fails with a
// sharing violation (another program holds the file); any other failure (a
// missing file or folder, a denied permission, an entry that is no regular
// file) ends the attempts at once. Null when the open failed or the path is
// empty. The caller closes the stream.
FILE* OpenFileRetry(const std::wstring& path, const wchar_t* mode, int seconds);
