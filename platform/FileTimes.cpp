#include "platform/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/PathResolve.h"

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

EntryInfo GetEntryInfo(const std::wstring& path, bool followLink)
{
    EntryInfo info;
    std::string sys;
    if (path.empty() || !ResolveExistingPath(path, sys))
        return info;
    // A trailing slash would make lstat follow a final link.
    while (sys.size() > 1 && sys.back() == '/')
        sys.pop_back();
    struct stat st {};
    if ((followLink ? stat(sys.c_str(), &st) : lstat(sys.c_str(), &st)) != 0)
        return info;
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
