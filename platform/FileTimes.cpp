#include "platform/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/PathResolve.h"
#include "platform/SysPath.h"

int _wutime64(const wchar_t* path, const __utimbuf64* times)
{
    std::string sys;
    if (!path || !*path || !ResolveExistingPath(path, sys)) {
        errno = ENOENT;
        return -1;
    }
    struct timespec ts[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    if (times) {
        ts[0] = {static_cast<time_t>(times->actime), 0};
        ts[1] = {static_cast<time_t>(times->modtime), 0};
    }
    return utimensat(AT_FDCWD, sys.c_str(), ts, 0) == 0 ? 0 : -1;
}

namespace {

// The status of what the system path names, trailing slashes trimmed (one
// would make lstat follow a final link); false when it cannot be read.
bool StatTrimmed(std::string sys, bool followLink, struct stat& st)
{
    while (sys.size() > 1 && sys.back() == '/')
        sys.pop_back();
    return (followLink ? stat(sys.c_str(), &st) : lstat(sys.c_str(), &st)) == 0;
}

} // namespace

EntryInfo GetEntryInfo(const std::wstring& path, bool followLink)
{
    EntryInfo info;
    struct stat st {};
    // The exact path first: the name is resolved only when that reads nothing.
    if (!StatTrimmed(ToSysPath(path), followLink, st)) {
        std::string sys;
        if (path.empty() || !ResolveExistingPath(path, sys) || !StatTrimmed(sys, followLink, st))
            return info;
    }
    if (S_ISLNK(st.st_mode))
        info.kind = EntryKind::Link;
    else if (S_ISDIR(st.st_mode))
        info.kind = EntryKind::Folder;
    else if (S_ISREG(st.st_mode))
        info.kind = EntryKind::File;
    else
        info.kind = EntryKind::Other;
    info.size = st.st_size;
    info.mtime = st.st_mtim.tv_sec;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}
