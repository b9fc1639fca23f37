/*
 * Reduces what GetEntryInfo reports to device, inode and two kind flags.
 */
#include "platform/EntryIdentity.h"

#include <string>

#include "platform/FileTimes.h"

bool GetEntryIdentity(std::wstring_view path, EntryIdentity& identity, bool followLink)
{
    const EntryInfo info = GetEntryInfo(std::wstring(path), followLink);
    // The caller's old values are overwritten even when the entry is missing and false is
    // returned.
    identity = EntryIdentity();
    identity.device = info.device;
    identity.inode = info.inode;
    identity.isLink = info.kind == EntryKind::Link;
    identity.isFolder = info.kind == EntryKind::Folder;
    return info.kind != EntryKind::Missing;
}
