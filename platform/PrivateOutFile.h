// A file private to the user that one writer rewrites from the start (the
// debug dump): created with mode 0600, never opened through a symbolic link,
// emptied when opened, written through a buffer and shared with readers.
// The path is a program path (backslashes). Failures set the last error.
#pragma once

#include <cstddef>
#include <string>

class PrivateOutFile {
public:
    PrivateOutFile() = default;
    // Closes an open file.
    ~PrivateOutFile();
    PrivateOutFile(const PrivateOutFile&) = delete;
    PrivateOutFile& operator=(const PrivateOutFile&) = delete;

    // Opens the file for writing, creating it (0600) or emptying it. Refuses
    // a symbolic link as the last component (ERROR_CANT_RESOLVE_FILENAME) and
    // anything that is not a regular file (ERROR_ACCESS_DENIED).
    bool Open(const std::wstring& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends the bytes to the buffer, writing it out when it grows large;
    // false once a write failed (the stream stays failed).
    bool Write(const std::string& bytes);
    // Writes what the buffer holds; false on an error.
    bool Flush();
    // Flushes and closes; false when either failed.
    bool Close();

private:
    int m_fd = -1;
    bool m_failed = false;
    std::string m_buffer;
};
