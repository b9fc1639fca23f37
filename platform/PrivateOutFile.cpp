#include "platform/PrivateOutFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"
#include "platform/SysPath.h"

namespace {

constexpr size_t kFlushSize = 64 * 1024;

bool Fail(int err)
{
    SetLastError(err == ELOOP ? ERROR_CANT_RESOLVE_FILENAME : ErrnoToWinError(err));
    return false;
}

bool WriteAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

PrivateOutFile::~PrivateOutFile()
{
    Close();
}

bool PrivateOutFile::Open(const std::wstring& path)
{
    Close();
    m_failed = false;
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open; the
    // file is emptied only once it is known to be a regular file.
    const int fd = open(ToSysPath(path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        m_failed = true;
        return Fail(errno);
    }
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EACCES;
    else if (ftruncate(fd, 0) != 0)
        err = errno;
    if (err) {
        close(fd);
        m_failed = true;
        return Fail(err);
    }
    m_fd = fd;
    return true;
}

bool PrivateOutFile::Write(const std::string& bytes)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_failed)
        return false;
    m_buffer += bytes;
    return m_buffer.size() < kFlushSize || Flush();
}

bool PrivateOutFile::Flush()
{
    if (m_fd < 0 || m_failed)
        return !m_failed;
    const bool written = WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    m_failed = !written;
    return written;
}

bool PrivateOutFile::Close()
{
    if (m_fd < 0)
        return !m_failed;
    const bool flushed = Flush();
    const int fd = m_fd;
    m_fd = -1;
    m_buffer.clear();
    const bool closed = close(fd) == 0 || Fail(errno);
    return flushed && closed;
}
