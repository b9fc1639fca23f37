// Removing, later, the entries that a walk listed below a folder. Each entry
// is reached from a handle on the walked folder, one folder handle per name,
// never following a link, so that a folder swapped for a link between the
// listing and the removal cannot lead the removal out of the tree.
#pragma once

#include <string>
#include <string_view>

#include "platform/EntryIdentity.h"

// The walked folder as it was when listed.
struct RemovalAnchor {
    std::wstring folder; // program path
    EntryIdentity identity;
};

// The anchor of an existing folder (a link to a folder is followed); false
// when the path names no folder.
bool TakeRemovalAnchor(const std::wstring& folder, RemovalAnchor& anchor);

// A handle on an anchor's folder, held while the object lives.
class RemovalRoot {
public:
    // Opens the folder when the anchor's path still names the same folder.
    explicit RemovalRoot(const RemovalAnchor& anchor);
    ~RemovalRoot();
    RemovalRoot(const RemovalRoot&) = delete;
    RemovalRoot& operator=(const RemovalRoot&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Removes the entry at relative (names joined by backslashes, a trailing
    // one ignored; "." and ".." refused) below the folder, as DeleteFileW and
    // RemoveDirectoryW would: a folder only when empty; a link itself; a
    // read-only file or one an open of ours holds stays. Nothing is removed
    // when the root is not open or a folder on the way is no longer a real
    // folder. True when the entry was removed.
    bool Remove(std::wstring_view relative) const;

private:
    int m_fd = -1;
};
