// Folder tests and folder listings that ask the file system: the folder test
// and relative names of the CString set, and the deep and subfolder
// listings. Listed entries are full paths; a folder entry ends with a
// backslash. A walk never follows a symbolic link: a link is listed as a
// plain entry (no backslash) and nothing behind it is visited; a folder met
// twice (by device and inode) is walked once.
#pragma once

#include <string>

#include "platform/CString.h"
#include "system/StrTools.h"

// One trailing separator dropped; a UNC path (two leading backslashes) is a
// folder when anything of that name exists, any other path when its status
// has the folder bit.
bool IsFolderCS(const CString& path);

// The name relative to the folder of basePath: what follows that folder and
// its backslash, so a name below a subfolder keeps the subfolder
// ("sub\tex.bmp"). The comparison is exact and case-sensitive; a name
// outside the folder comes back unchanged, an empty name gives empty.
CString MakeRelativeName(const wchar_t* basePath, const wchar_t* name);

// The folder's own entries in the finder's order, then, for each of its
// folders in that order, every entry below that folder breadth first.
// Empty when the folder cannot be listed.
WStrVec ListFolderDeep(const std::wstring& folder);
// The files (no folders) of ListFolderDeep whose name matches the pattern
// (MatchWildcard).
WStrVec ListFilesMatchDeep(const std::wstring& folder, const std::wstring& pattern);
// list := ListFilesMatchDeep (a null pattern is empty); returns list.
WStrVec& ListFilesMatchDeepSz(WStrVec& list, const std::wstring& folder, const wchar_t* pattern);

// The files of the folder and of its subfolders down to maxDepth levels
// below it whose name matches the pattern, breadth first; the walk stops
// after maxEntries listed entries.
WStrVec ListFilesMatchBounded(const std::wstring& folder, const std::wstring& pattern, int maxDepth,
                              int maxEntries);

// The folder's direct subfolders, each ending with a backslash.
WStrVec ListSubfolders(const std::wstring& folder);
// Every folder below the folder, breadth first, without a depth limit.
WStrVec ListSubfoldersDeep(const std::wstring& folder);

// Whether the path itself is a folder, not a link to one (a trailing
// separator changes nothing): where a walk that deletes may start.
bool IsRealFolder(const std::wstring& path);

// The file of ListFilesMatchDeep(folder, pattern) whose path comes first in
// name order (code point by code point), so that "the first file found" of
// an unpacked archive does not hang on the order of the listing; empty when
// no file matches.
std::wstring FirstFileMatchDeep(const std::wstring& folder, const std::wstring& pattern);
// The same of the folder's ListFolderDeep taken by the caller.
std::wstring FirstFileMatchIn(const WStrVec& entries, const std::wstring& pattern);
