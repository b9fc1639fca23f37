// What tells one version of a file from another: its identity, size and
// modification time to the nanosecond. Readers that cache a file's contents
// compare stamps to notice a change at once.
#pragma once

#include <cstdint>
#include <string_view>

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file (links followed); a missing file gives the stamp
// with size -1 and zeros.
FileStamp GetFileStamp(std::wstring_view path);
