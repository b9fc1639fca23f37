/*
 * Opens and writes files with plain system calls and passes the errno of a failed step to Fail,
 * whose constant false lets a caller report and return in one statement.
 */
#include "platform/PrivateFileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"
#include "platform/RegularFile.h"
#include "platform/SysPath.h"

namespace private_file {

bool Fail(int err)
{
    // ELOOP (a symbolic link under O_NOFOLLOW) maps to ERROR_CANT_RESOLVE_FILENAME.
    SetLastError(ErrnoToWinError(err));
    return false;
}

bool CloseAndFail(int fd, int err)
{
    // err was passed by value, so an errno set by close cannot replace it.
    close(fd);
    return Fail(err);
}

int OpenRegular(const std::wstring& path, int flags)
{
    const int fd = OpenRegularFile(ToSysPath(path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | flags, 0600);
    if (fd < 0)
        Fail(errno);
    return fd;
}

bool IsFolder(const std::string& sysPath)
{
    struct stat st {};
    return stat(sysPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        // write may take only part: of 100 bytes with 60 taken, the next call offers 40.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace private_file
