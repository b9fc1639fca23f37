/*
 * Reads file status through stat into the two kinds of stamp that callers compare, and judges when
 * a stamp is old enough to vouch for contents.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <string>

#include "platform/PathResolve.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"

FileStamp GetFileStamp(std::wstring_view path)
{
    FileStamp stamp;
    struct stat st {};
    // The exact name first; a name in another case is looked up as files
    // from Windows installations need.
    std::string sys = ToSysPath(path);
    if (::stat(sys.c_str(), &st) != 0 && (!ResolveExistingPath(path, sys) || ::stat(sys.c_str(), &st) != 0))
        return stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::optional<SysStamp> SysStampOf(const std::string& sysPath)
{
    struct stat st {};
    if (sysPath.empty() || ::stat(sysPath.c_str(), &st) != 0)
        return std::nullopt;
    return SysStamp{st.st_dev, st.st_ino, mode_t(st.st_mode & S_IFMT), st.st_size, st.st_mtim, st.st_ctim};
}

bool IsSettled(const SysStamp& stamp)
{
    const int64_t now = Time64Now();
    // Whole seconds are compared, strictly: with now at 100, a time of 98.9 passes (98 + 1 < 100),
    // while 99.0 fails, as does a time in the future.
    return stamp.mtime.tv_sec + 1 < now && stamp.ctime.tv_sec + 1 < now;
}
