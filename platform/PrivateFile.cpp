#include "platform/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"
#include "platform/SysPath.h"

namespace {

bool Fail(int err)
{
    SetLastError(err == ELOOP ? ERROR_CANT_RESOLVE_FILENAME : ErrnoToWinError(err));
    return false;
}

bool IsFolder(const std::string& sysPath)
{
    struct stat st;
    return stat(sysPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool CreatePrivateFolders(const std::wstring& folder)
{
    std::string sys = ToSysPath(folder);
    while (sys.size() > 1 && sys.back() == '/')
        sys.pop_back();
    if (sys.empty())
        return Fail(ENOENT);
    // Each missing component in turn, from the top.
    for (size_t cut = sys.find('/', 1);; cut = sys.find('/', cut + 1)) {
        const std::string part = sys.substr(0, cut);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(errno);
        if (cut == std::string::npos)
            break;
    }
    return IsFolder(sys) || Fail(ENOTDIR);
}

PrivateAppendFile::~PrivateAppendFile()
{
    Close();
}

bool PrivateAppendFile::Open(const std::wstring& path)
{
    Close();
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const int fd = open(ToSysPath(path).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return Fail(errno);
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EACCES;
    while (!err && flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            err = errno;
    // The size only counts once no other writer can change it.
    if (!err && fstat(fd, &st) != 0)
        err = errno;
    if (err) {
        close(fd);
        return Fail(err);
    }
    m_fd = fd;
    m_size = st.st_size;
    return true;
}

bool PrivateAppendFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool PrivateAppendFile::Close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // Closing drops the lock.
    return close(fd) == 0 || Fail(errno);
}
