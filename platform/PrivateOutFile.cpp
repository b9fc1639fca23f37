/*
 * Gathers written bytes in m_buffer and hands them to the descriptor once 64 KiB have collected,
 * or on Flush or Close. A failed write sets m_failed, and further writes are refused until Open
 * succeeds again.
 */
#include "platform/PrivateOutFile.h"

#include <cerrno>
#include <unistd.h>

#include "platform/PrivateFileIo.h"

namespace {

using private_file::Fail;

constexpr size_t kFlushSize = 64 * 1024;

} // namespace

PrivateOutFile::~PrivateOutFile()
{
    Close();
}

bool PrivateOutFile::Open(const std::wstring& path)
{
    Close();
    // Set before the attempt, so that after a failed Open, Close returns false too.
    m_failed = true;
    const int fd = private_file::OpenRegular(path, 0);
    if (fd < 0)
        return false;
    // Emptied only once known to be a regular file.
    if (ftruncate(fd, 0) != 0)
        return private_file::CloseAndFail(fd, errno);
    m_failed = false;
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
    const bool written = private_file::WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    // Dropped after a failure as well: part may already be in the file, and a retry would write it
    // twice.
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
