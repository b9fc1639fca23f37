// An exclusive lock on a lock file, held by other processes of this layer
// and by other threads alike while the object lives (flock on a descriptor
// of its own). The lock file is made when missing and left in place.
#pragma once

#include <string>

class FileLockHold {
public:
    // Waits for the lock on the file at path (a program path).
    explicit FileLockHold(const std::wstring& path);
    ~FileLockHold();
    FileLockHold(const FileLockHold&) = delete;
    FileLockHold& operator=(const FileLockHold&) = delete;
    // False when the lock file could not be opened (nothing is held).
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
