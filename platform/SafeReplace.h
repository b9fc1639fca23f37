// The one writer that replaces a file whole. The new bytes go to a temporary
// file in the target's folder, are flushed to disk and renamed over the
// target, so a failed or interrupted save leaves the old file as it was.
// A target that is a symbolic link is resolved first (the link stays, its
// target is replaced); an existing file's permission bits are kept; a
// read-only or non-regular target is refused. Paths are program paths
// (backslashes, case-insensitive lookup); failures set the last error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class SafeReplaceFile {
public:
    SafeReplaceFile() = default;
    // Abandons a file that was opened and not committed.
    ~SafeReplaceFile();
    SafeReplaceFile(const SafeReplaceFile&) = delete;
    SafeReplaceFile& operator=(const SafeReplaceFile&) = delete;

    // Starts the replacement of the file at path (created when missing).
    // False when the target is read-only, not a regular file, or its folder
    // does not take a new file.
    bool Open(const std::wstring& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Buffers the bytes; false once a write failed (the file stays failed
    // and Commit refuses it).
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes out, syncs, closes and renames over the target. False, with the
    // old file untouched and the temporary file removed, on any failure.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();
    // The system path that Commit replaces (the link's target for a link).
    const std::string& TargetPath() const { return m_target; }

private:
    bool FlushBuffer();

    int m_fd = -1;
    bool m_failed = false;
    std::string m_target;
    std::string m_temp;
    std::string m_buffer;
};

// Replaces the file at path with the bytes in one call.
bool SafeReplace(const std::wstring& path, std::string_view bytes);

// Removes the temporary files that writers of ended processes left in the
// folder (".<name>.tmp<process id>_<n>", a process killed mid-write): to be
// run at a program's start (LeftByEndedProcess). Links and other kinds of
// entry stay. The count removed.
int RemoveEndedWritersTemps(const std::wstring& folder);
