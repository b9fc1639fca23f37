/*
 * Opens files without waiting and judges them by the opened descriptor rather than the name, so a
 * name replaced meanwhile cannot change the answer.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ClaimRegularFile(int fd, struct stat* status)
{
    struct stat own;
    struct stat& st = status ? *status : own;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    // Clears just the one flag, so others such as O_APPEND survive.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

int OpenRegularFile(const char* sysPath, int flags, mode_t mode)
{
    const int fd = open(sysPath, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (const int err = ClaimRegularFile(fd)) {
        // close may set errno itself, so the error is put back after it.
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

uint64_t StreamFileSize(FILE* stream)
{
    struct stat st;
    const int fd = stream ? fileno(stream) : -1;
    return fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
}
