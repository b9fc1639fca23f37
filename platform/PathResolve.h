// Case-insensitive resolution of program paths at the system boundary.
// Files from Windows installations name files in another case, so when an
// exact path does not exist each component is matched ignoring case before
// the entry counts as missing.
#pragma once

#include <string>
#include <string_view>

// Program path -> system path of an existing entry: the exact path when it
// exists, else the first match (in byte order) of each component ignoring
// case. False, with sysPath the plain conversion, when nothing matches.
bool ResolveExistingPath(std::wstring_view path, std::string& sysPath);

// True when the path names a folder (links followed): the exact path, else
// the match ignoring case. One stat where the exact path exists.
bool IsExistingFolder(std::wstring_view path);

// The path as an argument for an outside program: the system path of the
// existing entry, else the plain conversion, held as SysBytesToWide holds
// it, so that ChildProcess passes the system's bytes of a name that is not
// UTF-8.
std::wstring SysPathArgument(std::wstring_view path);

// The system path for opening or creating: the existing entry when one
// matches; else the resolved folder joined with the last name as given.
std::string ResolvePathForCreate(std::wstring_view path);

// The name folded for comparison ignoring case (simple Unicode lower-case
// mapping, independent of the process locale).
std::wstring FoldCase(std::wstring_view name);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// The Windows code for a path that does not exist: ERROR_PATH_NOT_FOUND when
// its folder is missing too, else ERROR_FILE_NOT_FOUND.
unsigned MissingPathError(const std::string& sysPath);
