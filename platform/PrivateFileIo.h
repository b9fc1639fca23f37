// The pieces the private file classes share: the safe open, the failure
// report and the write loop. Paths are program paths (backslashes).
#pragma once

#include <cstddef>
#include <string>

namespace private_file {

// Sets the last error for a C library error number; always false.
bool Fail(int err);

// Closes fd and reports err; always false.
bool CloseAndFail(int fd, int err);

// Opens the file for writing with `flags` added, creating it (0600) when
// missing. Refuses a symbolic link as the last component
// (ERROR_CANT_RESOLVE_FILENAME) and anything that is not a regular file
// (ERROR_ACCESS_DENIED). The descriptor, or -1 with the last error set.
int OpenRegular(const std::wstring& path, int flags);

// Whether the system path names a folder (through links).
bool IsFolder(const std::string& sysPath);

// Writes every byte; false on an error or when the disk is full.
bool WriteAll(int fd, const char* data, size_t size);

} // namespace private_file
