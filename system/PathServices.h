// Path shortening for display and file names, path roots, and the target of
// a dropped shortcut.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The path when it has at most maxLength characters; else the root and first
// folder, "\...\" and as many trailing components as fit; else the file name.
std::wstring AbbreviatePath(const std::wstring& path, unsigned maxLength);
// "C:" of a drive path, "\\server" of a network path, else empty.
std::wstring GetPathRoot(const std::wstring& path);
// The path without one leading backslash or slash.
std::wstring StripLeadingSlash(const std::wstring& path);
// The long path of a shortcut's target; empty when the shortcut file does not
// exist or cannot be read.
std::wstring ResolveShortcutPath(HWND owner, const std::wstring& path);
