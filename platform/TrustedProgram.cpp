/*
 * Judges a program file by its type, owner and permission bits, all taken from one stat call; an
 * empty path or a failed stat gives false.
 */
#include "platform/TrustedProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/SysPath.h"

bool IsTrustedProgramFile(const std::wstring& path)
{
    struct stat st {};
    if (path.empty() || stat(ToSysPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const bool owned = st.st_uid == geteuid() || st.st_uid == 0;
    const bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool executable = (st.st_mode & S_IXUSR) != 0;
    return owned && !shared && executable;
}
