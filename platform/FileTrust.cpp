#include "platform/FileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/SysPath.h"

namespace {

// The file's status when it is a regular file no other user could write.
bool TrustedStatus(const std::wstring& path, struct stat& st)
{
    if (path.empty() || stat(ToSysPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool IsTrustedFile(const std::wstring& path)
{
    struct stat st {};
    return TrustedStatus(path, st);
}

bool IsTrustedProgramFile(const std::wstring& path)
{
    struct stat st {};
    return TrustedStatus(path, st) && (st.st_mode & S_IXUSR) != 0;
}
