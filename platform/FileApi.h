// The Windows file functions and C run-time shims the program calls, over
// POSIX. Paths are program paths (backslashes); an existing entry is found
// ignoring case. Failures set the thread's last error (LastError.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/LastError.h"
#include "platform/WinTypes.h"

struct stat;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Read-only is the owner write bit being clear; hidden, system and archive
// live in the extended attribute "user.quelt.attributes" and read as clear
// where the file system keeps none. A file without any bit answers
// FILE_ATTRIBUTE_NORMAL. INVALID_FILE_ATTRIBUTES when the path is missing.
DWORD GetFileAttributesW(LPCWSTR path);
// The attributes of an entry already found at the system path with its stat
// (GetFileAttributesW without looking the entry up again).
DWORD FileAttributesOf(const std::string& sysPath, const struct stat& st);
// Read-only clears every write bit, clearing it gives the owner write back.
// Hidden and system are dropped silently where the file system keeps no
// extended attributes.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);

// Copies contents, permission bits, hidden/system bits and the access and
// modification times. With failIfExists an existing target gives
// ERROR_FILE_EXISTS; a read-only target gives ERROR_ACCESS_DENIED. A failed
// copy leaves no partial target.
BOOL CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists);
// Renames; an existing target gives ERROR_ALREADY_EXISTS. Across file
// systems a file is copied and the source deleted.
BOOL MoveFileW(LPCWSTR source, LPCWSTR target);
// A read-only file or a folder gives ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);
// An existing entry gives ERROR_ALREADY_EXISTS, a missing parent
// ERROR_PATH_NOT_FOUND.
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes = nullptr);
// A folder with entries gives ERROR_DIR_NOT_EMPTY.
BOOL RemoveDirectoryW(LPCWSTR path);

// The absolute program path of a path (relative paths start at the current
// folder); separators become backslashes.
std::wstring FullProgramPath(std::wstring_view path);

// The run time's 64-bit status record. Mode type bits: _S_IFDIR 0x4000,
// _S_IFREG 0x8000; times are seconds since 1970-01-01 UTC.
#pragma push_macro("st_atime")
#pragma push_macro("st_mtime")
#pragma push_macro("st_ctime")
#undef st_atime
#undef st_mtime
#undef st_ctime
struct _stat64 {
    uint32_t st_dev;
    uint16_t st_ino;
    uint16_t st_mode;
    int16_t st_nlink;
    int16_t st_uid;
    int16_t st_gid;
    uint32_t st_rdev;
    int64_t st_size;
    int64_t st_atime;
    int64_t st_mtime;
    int64_t st_ctime;
};
#pragma pop_macro("st_ctime")
#pragma pop_macro("st_mtime")
#pragma pop_macro("st_atime")

constexpr uint16_t _S_IFMT = 0xF000;
constexpr uint16_t _S_IFDIR = 0x4000;
constexpr uint16_t _S_IFREG = 0x8000;
constexpr uint16_t _S_IREAD = 0x0100;
constexpr uint16_t _S_IWRITE = 0x0080;

using errno_t = int;

// 0, or -1 with errno set (ENOENT for a missing path). The record is zeroed
// on failure. The thread's last Windows error stays as it was.
int _wstat64(const wchar_t* path, struct _stat64* buffer);
// mode 0 exists, 2 writable (not read-only), 4 readable (as the process may
// read it), 6 both: 0, or -1 with errno ENOENT or EACCES. Like _wstat64 it
// leaves the thread's last Windows error as it was.
int _waccess(const wchar_t* path, int mode);
// Deletes a file: 0, or -1 with errno (EACCES for a read-only file or a folder).
int _wremove(const wchar_t* path);
// Opens a stream with the modes "r", "w", "a", each with "+" and "b"
// ("t" and binary are the same here). The stream is not sharable, as the
// secure open's: reading denies others writing, writing denies others
// everything. 0 or the errno value (EACCES for a sharing violation or a
// read-only file); *file is null on failure, and every failure leaves its
// Windows code as the last error (ERROR_SHARING_VIOLATION tells the one
// failure that can pass by waiting).
errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode);
