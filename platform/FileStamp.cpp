#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <string>

#include "platform/PathResolve.h"
#include "platform/SysPath.h"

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
