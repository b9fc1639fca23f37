// Setting a path's times, and looking at an entry without following a
// symbolic link.
#pragma once

#include <cstdint>
#include <string>

// The run time's 64-bit time record: access and modification, seconds since
// 1970-01-01 UTC.
struct __utimbuf64 {
    int64_t actime;
    int64_t modtime;
};

// Sets both times of the path (an existing entry is found ignoring case);
// null times set both to now. 0, or -1 with errno set (ENOENT for a missing
// path).
int _wutime64(const wchar_t* path, const __utimbuf64* times);

// What the path itself is, a final symbolic link not followed.
enum class EntryKind { Missing, File, Folder, Link, Other };

struct EntryInfo {
    EntryKind kind = EntryKind::Missing;
    int64_t size = 0;
    int64_t mtime = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The entry's kind, size, modification time and identity; the exact path
// first, else the entry that matches ignoring case. Missing when neither
// exists. A final link (with or without a trailing separator) is followed
// only with followLink set.
EntryInfo GetEntryInfo(const std::wstring& path, bool followLink = false);
