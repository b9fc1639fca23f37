/*
 * Takes an exclusive flock in the constructor and gives it up by closing the descriptor in the
 * destructor.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SysPath.h"

FileLockHold::FileLockHold(const std::wstring& path)
{
    m_fd = ::open(ToSysPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    // A signal can interrupt the wait, which then starts again; other errors give up.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FileLockHold::~FileLockHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
