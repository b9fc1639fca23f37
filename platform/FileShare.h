// Opening files with Windows share modes. The modes are emulated with
// open-file-description locks on four marker bytes past any real data:
// "has read access", "has write access", "denies read", "denies write". An
// open fails with a sharing violation when its access is denied by an
// earlier open or its denial hits an earlier open's access, between
// processes and inside one process alike. The check runs under flock on the
// file so that two openers cannot pass it at once.
#pragma once

#include <string>

struct ShareMode {
    bool read = true;
    bool write = false;
    bool denyRead = false;
    bool denyWrite = false;
};

struct OpenRequest {
    ShareMode share;
    bool create = false;   // create when missing
    bool exclusive = false; // fail when it exists (with create)
    bool truncate = false;  // cut to length 0, after the share check
    bool append = false;
};

// Opens a system path. The descriptor, or -1 with the last error set:
// ERROR_SHARING_VIOLATION on a share conflict, ERROR_ACCESS_DENIED for write
// access to a read-only file (owner write bit clear) or for anything that is
// not a regular file (a folder, a FIFO, a device), which is refused without
// blocking.
int OpenShared(const std::string& sysPath, const OpenRequest& request);

// True when an open of ours holds the file (Windows refuses to delete or
// rename such a file, since none of its opens shares deletion).
bool IsFileInUse(const std::string& sysPath);
// The same for the entry name in the open folder, never through a link.
bool IsFileInUseAt(int folderFd, const char* name);
