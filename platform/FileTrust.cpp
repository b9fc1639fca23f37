#include "platform/FileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/SysPath.h"

bool IsTrustedFile(const std::wstring& path)
{
    struct stat st {};
    if (stat(ToSysPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_uid != getuid() && st.st_uid != 0)
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
