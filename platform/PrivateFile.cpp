/*
 * Creates private folders and files through POSIX calls and hands errno values to Fail when one
 * goes wrong. An append file lives in one descriptor: Open stores it only after the lock and the
 * size are obtained, Write needs it, and Close gives up descriptor and lock together.
 */
#include "platform/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PrivateFileIo.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"

namespace {

using private_file::Fail;
using private_file::IsFolder;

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
        // For /a/b the cuts give /a and then, with npos, the whole path, after which the loop
        // ends.
        const std::string part = sys.substr(0, cut);
        // EEXIST also stands for a plain file of that name, so the IsFolder call at the end
        // decides.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(errno);
        if (cut == std::string::npos)
            break;
    }
    return IsFolder(sys) || Fail(ENOTDIR);
}

std::wstring WritePrivateTempFile(const std::wstring& prefix, const std::string& bytes)
{
    const std::wstring folder = GetTempPathW();
    if (folder.empty())
        return Fail(EACCES), std::wstring();
    std::string name = ToSysPath(folder + prefix) + "XXXXXX";
    // mkstemp makes the file 0600 with O_EXCL.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return Fail(errno), std::wstring();
    const bool written = private_file::WriteAll(fd, bytes.data(), bytes.size());
    // close and unlink may change errno, so the write's error is saved first. close is the left
    // operand below so that it also runs after a failed write.
    const int err = errno;
    if (close(fd) != 0 || !written) {
        unlink(name.c_str());
        return Fail(written ? EIO : err), std::wstring();
    }
    return FromSysPath(name);
}

PrivateAppendFile::~PrivateAppendFile()
{
    Close();
}

bool PrivateAppendFile::Open(const std::wstring& path)
{
    Close();
    const int fd = private_file::OpenRegular(path, O_APPEND);
    if (fd < 0)
        return false;
    int err = 0;
    // A signal can interrupt the wait: EINTR leaves err at 0 and the loop asks again.
    while (!err && flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            err = errno;
    // The size only counts once no other writer can change it.
    struct stat st;
    if (!err && fstat(fd, &st) != 0)
        err = errno;
    if (err)
        return private_file::CloseAndFail(fd, err);
    m_fd = fd;
    m_size = st.st_size;
    return true;
}

bool PrivateAppendFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    return private_file::WriteAll(m_fd, static_cast<const char*>(data), size);
}

bool PrivateAppendFile::Close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Cleared before closing, so a second Close, such as the destructor's, cannot hit a descriptor
    // number that is in use again.
    m_fd = -1;
    // Closing drops the lock.
    return close(fd) == 0 || Fail(errno);
}
