#include "platform/EntryIdentity.h"

#include <string>
#include <sys/stat.h>

#include "platform/PathResolve.h"

bool GetEntryIdentity(std::wstring_view path, EntryIdentity& identity, bool followLink)
{
    identity = EntryIdentity();
    std::string sys;
    if (path.empty() || !ResolveExistingPath(path, sys))
        return false;
    while (sys.size() > 1 && sys.back() == '/')
        sys.pop_back();
    struct stat st;
    if ((followLink ? stat(sys.c_str(), &st) : lstat(sys.c_str(), &st)) != 0)
        return false;
    identity.device = uint64_t(st.st_dev);
    identity.inode = uint64_t(st.st_ino);
    identity.isLink = S_ISLNK(st.st_mode);
    identity.isFolder = S_ISDIR(st.st_mode);
    return true;
}
