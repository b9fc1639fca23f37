// Files private to the user that several threads and processes append to
// (the log): folders made with mode 0700, files created with mode 0600 and
// never opened through a symbolic link, each writer holding an exclusive
// lock on the file while it has it open, so that writers take turns.
// Paths are program paths (backslashes). Failures set the last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder and every missing folder above it (mode 0700). True when
// the folder exists afterwards.
bool CreatePrivateFolders(const std::wstring& folder);

// Writes the bytes to a new file of its own (mode 0600, made with a fresh
// random name, never an existing one) in the user's private temporary
// folder, the name beginning with the prefix. The file's path, or empty
// with the last error set when no file could be written (none is left).
std::wstring WritePrivateTempFile(const std::wstring& prefix, const std::string& bytes);

class PrivateAppendFile {
public:
    PrivateAppendFile() = default;
    // Closes an open file (the result is lost; call Close to see it).
    ~PrivateAppendFile();
    PrivateAppendFile(const PrivateAppendFile&) = delete;
    PrivateAppendFile& operator=(const PrivateAppendFile&) = delete;

    // Opens the file for appending, creating it (0600) when missing, and
    // waits for the exclusive lock. Refuses a symbolic link as the last
    // component (ERROR_CANT_RESOLVE_FILENAME) and anything that is not a
    // regular file (ERROR_ACCESS_DENIED).
    bool Open(const std::wstring& path);
    // The file's size once the lock was taken.
    int64_t SizeAtOpen() const { return m_size; }
    // Appends every byte; false on an error or when the disk is full.
    bool Write(const void* data, size_t size);
    // Releases the lock and closes; false when the close reports an error.
    bool Close();

private:
    int m_fd = -1;
    int64_t m_size = 0;
};
