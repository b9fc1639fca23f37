// The shell's standard folders, the private temporary folder, the program's
// own path and the current folder. Every result is in program path form
// (backslashes). Environment overrides (system paths with slashes) let tests
// run in a temporary HOME:
//   CSIDL_COMMON_DOCUMENTS  QUELT_COMMON_DOCUMENTS, else
//                           ${XDG_DATA_HOME:-~/.local/share}/KAVO/Public
//   CSIDL_COMMON_APPDATA    QUELT_COMMON_APPDATA, else ${XDG_DATA_HOME:-~/.local/share}
//   CSIDL_PERSONAL          QUELT_PERSONAL, else ~/Documents
//   CSIDL_PROGRAM_FILES     QUELT_PROGRAM_FILES, else the installation prefix
//                           (the folder above the executable's folder)
//   CSIDL_WINDOWS           QUELT_WINDOWS_FOLDER, else /usr
//   CSIDL_SYSTEM            QUELT_SYSTEM_FOLDER, else /usr/bin
// HOME comes from the environment, else from the password database.
#pragma once

#include <string>

#include "platform/WinTypes.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
// Flag bits a caller may add to the number (ignored).
constexpr int CSIDL_FLAG_MASK = 0xFF00;

// The special folder's path without a trailing separator (the root stays
// "\"); the folder is not created. Empty for a number not listed above, or
// when its location cannot be found or cannot be held as a program path.
std::wstring GetSpecialFolderPath(int csidl);

// The user's private temporary folder <TMP, TMPDIR, TEMP or /tmp>/quelt-<uid>,
// created with mode 0700 when missing, its mode reset to 0700 when it is ours;
// the result ends with a backslash. Empty (errno set) when it cannot be made,
// or when the name is taken by a symbolic link, by something that is not a
// folder, or by a folder of another user.
std::wstring GetTempPathW();

// The running program's full path (/proc/self/exe); empty when unknown.
std::wstring GetModuleFileNameW();

// The current folder; empty when unknown.
std::wstring GetCurrentDirectoryW();

// Makes path the current folder; false (errno set) when it cannot.
bool SetCurrentDirectoryW(const std::wstring& path);

// Linux has no short names: the path itself.
std::wstring GetLongPathNameW(const std::wstring& path);
