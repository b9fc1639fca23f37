// Paths taken apart and put together as text: folder, file name, extension,
// base name, trailing separators, extension changes and separator
// unification. Both the backslash and the slash separate; the folder and the
// file name are cut at the last backslash, or at the last slash only when
// there is no backslash. Nothing here touches the disk.
//
// The wide set works on std::wstring (Sz: the same on a wide C string, null
// read as empty); the framework set on CString (suffix CS). A bare name (no
// separator) has an empty folder part in both sets, so results built from a
// bare name stay relative.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/WinTypes.h"

// ---- wide set ----

// The path with the separator appended, unless it is empty or already ends
// with a backslash or a slash.
std::wstring AddLastSep(const std::wstring& path, wchar_t sep);
// Without one trailing backslash or slash.
std::wstring DelLastSep(const std::wstring& path);
std::wstring DelLastSepSz(const wchar_t* path);
// The text before the cut; empty for a bare name.
std::wstring GetFolder(const std::wstring& path);
std::wstring GetFolderSz(const wchar_t* path);
// The text after the cut; the whole text for a bare name.
std::wstring GetFileName(const std::wstring& path);
std::wstring GetFileNameSz(const wchar_t* path);
// After the last "." of the file name, without the dot. Empty (and an empty
// base name) when the file name is empty, one blank, or holds a "?".
std::wstring GetExt(const std::wstring& path);
std::wstring GetExtSz(const wchar_t* path);
// GetExt with the letters A to Z lower-cased.
std::wstring GetExtLower(const std::wstring& path);
std::wstring GetExtLowerSz(const wchar_t* path);
// The file name without its last "." and what follows.
std::wstring GetBaseName(const std::wstring& path);
std::wstring GetBaseNameSz(const wchar_t* path);
// The folder with a backslash (kept as it is for a file directly below the
// root), then the base name.
std::wstring DelExt(const std::wstring& path);
// DelExt, then the extension: nothing when it is empty, as it is when it
// begins with ".", else "." and the extension.
std::wstring ChangeExt(const std::wstring& path, const std::wstring& ext);
std::wstring ChangeExtSz(const wchar_t* path, const wchar_t* ext);
// Every backslash and slash made sep, empty components dropped except the
// first two (a UNC or rooted start stays) and a trailing separator dropped.
// A component that starts with a quote runs to the matching quote, its
// separators unchanged. C:/a//b/ gives C:\a\b; "\" and "" give "".
std::wstring UnifyPathSep(const std::wstring& path, wchar_t sep);
std::wstring UnifyPathSeparators(const wchar_t* path, wchar_t sep);
// The long form of a path; there are no short names here, so the path itself.
std::wstring GetLongPath(const std::wstring& path);
// The shell's special folder (CSIDL number) without a trailing separator;
// empty for a number the platform does not know. The long form's window,
// token and flags change nothing here.
std::wstring GetSpecialFolder(int csidl);
std::wstring GetSpecialFolder(HWND owner, int csidl, HANDLE token, DWORD flags);

// ---- framework set ----

// The text before the cut; empty for a bare name.
CString GetFolderCS(const wchar_t* path);
// The text after the cut; "????????.???" for a bare name.
CString GetFileNameCS(const wchar_t* path);
// The extension; an empty, one-blank or masked file name comes back itself.
CString GetExtCS(const wchar_t* path);
// GetExtCS with the ASCII letters lower-cased.
CString GetExtLowerCS(const wchar_t* path);
// The base name; "????????" for an empty, one-blank or masked file name.
CString GetBaseNameCS(const wchar_t* path);
// The folder, a backslash and the base name; for a bare name the base name
// alone.
CString PathWithoutExt(const wchar_t* path);
// The long form of a path: the path itself.
CString GetLongPathCS(const wchar_t* path);
// The full path of the program (every module handle, null included, is the
// program's); empty when the platform does not know it.
CString GetModulePath(HMODULE module);
// As GetSpecialFolder.
CString GetShellFolder(int csidl);
CString GetShellFolder(HWND owner, int csidl, HANDLE token, DWORD flags);
