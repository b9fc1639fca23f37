// The identity of a directory entry itself, read without following a
// symbolic link: what a folder walk needs to stay inside its tree and to
// notice a folder it has already visited.
#pragma once

#include <cstdint>
#include <string_view>

struct EntryIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool isLink = false;   // a symbolic link (dangling or not)
    bool isFolder = false; // a real folder, never a link to one

    bool SameEntry(const EntryIdentity& o) const { return device == o.device && inode == o.inode; }
};

// False when the entry does not exist. The last component of the path is
// followed only with followLink set (then isLink is always false); a
// missing exact name is looked up ignoring case.
bool GetEntryIdentity(std::wstring_view path, EntryIdentity& identity, bool followLink = false);
