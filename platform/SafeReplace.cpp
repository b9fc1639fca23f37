/*
 * Writes a file's new content beside it and swaps it in by a rename. Open settles the target and
 * creates the temporary file, Write gathers bytes in memory and spills them to it, and Commit
 * brings the rest to disk before the swap. m_fd at 0 or above marks a replacement in progress, and
 * m_failed carries a write error forward to Commit. Temporary names contain the writer's process
 * id, which the sweep of leftovers reads back.
 */
#include "platform/SafeReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EndedProcesses.h"
#include "platform/LastError.h"
#include "platform/PathResolve.h"
#include "platform/SettingsSnapshot.h"

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

bool Fail(int err)
{
    SetLastError(ErrnoToWinError(err));
    return false;
}

std::string FolderOf(const std::string& sysPath)
{
    const size_t slash = sysPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : sysPath.substr(0, slash);
}

// Follows a chain of links to the path that is finally written; a dangling
// link gives the missing path it names, so the file is created there.
bool FollowLinks(std::string& path)
{
    // The bound ends a cycle of links: after 40 steps the result is ELOOP. A path that lstat
    // cannot read ends the chain as well, which is how a missing target gets through.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char buf[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return Fail(errno);
        std::string next(buf, static_cast<size_t>(n));
        // A relative link counts from the folder that holds it, not from the current folder:
        // "/a/b" linking to "c" gives "/a/c".
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return Fail(ELOOP);
}

constexpr std::string_view kTempMark = ".tmp";

int CreateTemp(const std::string& target, std::string& temp)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "/d/x.ini" process 812 may get "/d/.x.ini.tmp812_0". The target's own folder keeps
        // the later rename within one directory, and the counter separates writers in one process.
        // O_EXCL refuses a name that exists, and the next number is tried.
        temp = folder + "/." + target.substr(target.find_last_of('/') + 1) + std::string(kTempMark) +
            std::to_string(getpid()) + "_" + std::to_string(counter++);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id of a temporary file's name (CreateTemp), else 0.
int WriterOfTemp(std::string_view name)
{
    // The last mark counts, since the target's own name may contain ".tmp". In ".x.ini.tmp812_0"
    // it stands at 6, the tail is "812_0" and the result 812.
    const size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return 0;
    const std::string_view tail = name.substr(mark + kTempMark.size());
    const size_t cut = tail.find('_');
    // Nine digits at most keep the number within int, so stoi cannot overflow.
    if (cut == std::string_view::npos || cut > 9 || !AllDigits(tail.substr(0, cut)) || !AllDigits(tail.substr(cut + 1)))
        return 0;
    return std::stoi(std::string(tail.substr(0, cut)));
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing is reported as a full disk; going round again could loop
        // forever.
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        // write may take only part of the bytes, so the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SafeReplaceFile::~SafeReplaceFile()
{
    Abandon();
}

bool SafeReplaceFile::Open(const std::wstring& path)
{
    Abandon();
    m_target = ResolvePathForCreate(path);
    if (!FollowLinks(m_target))
        return false;
    struct stat st {};
    const bool exists = stat(m_target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return Fail(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    // Read-only as the file attribute shows it (no owner write bit), also
    // for root, or not writable by this user.
    if (exists && (!(st.st_mode & S_IWUSR) || access(m_target.c_str(), W_OK) != 0))
        return Fail(EACCES);
    m_fd = CreateTemp(m_target, m_temp);
    if (m_fd < 0)
        return Fail(errno);
    // The mode given at creation was cut by the umask, so the old file's bits are set explicitly.
    if (exists)
        fchmod(m_fd, st.st_mode & 07777);
    m_failed = false;
    m_buffer.clear();
    return true;
}

bool SafeReplaceFile::FlushBuffer()
{
    if (!m_buffer.empty() && !WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool SafeReplaceFile::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    const char* bytes = static_cast<const char*>(data);
    // With 1,000,000 bytes held, 100,000 more would pass the limit of 1,048,576, so the held bytes
    // go out first and the new ones start the next fill.
    if (m_buffer.size() + size <= kBufferBytes) {
        m_buffer.append(bytes, size);
        return true;
    }
    if (!FlushBuffer())
        return false;
    // A block at least as large as the buffer skips it. This must follow the flush, or the bytes
    // would reach the file out of order.
    if (size >= kBufferBytes) {
        m_failed = !WriteAll(m_fd, bytes, size);
        return !m_failed;
    }
    m_buffer.append(bytes, size);
    return true;
}

bool SafeReplaceFile::Commit()
{
    // Declared first so that its destructor runs at the very end, after the rename; a note given
    // earlier would let caches take in the old file under the new number.
    const OwnWriteNote note;
    if (m_fd < 0)
        return Fail(EBADF);
    bool ok = !m_failed && FlushBuffer();
    // The data must be on disk before the rename, or a system crash could leave the target's name
    // on incomplete content.
    if (ok && fsync(m_fd) != 0)
        ok = Fail(errno);
    const int closed = close(m_fd);
    // Cleared whatever close returned, so that the destructor cannot close a descriptor number
    // that has since been given to another file.
    m_fd = -1;
    if (ok && closed != 0)
        ok = Fail(errno);
    if (ok && rename(m_temp.c_str(), m_target.c_str()) != 0)
        ok = Fail(errno);
    if (!ok)
        unlink(m_temp.c_str());
    m_temp.clear();
    m_buffer.clear();
    return ok;
}

void SafeReplaceFile::Abandon()
{
    if (m_fd < 0)
        return;
    close(m_fd);
    m_fd = -1;
    unlink(m_temp.c_str());
    m_temp.clear();
    m_buffer.clear();
}

bool SafeReplace(const std::wstring& path, std::string_view bytes)
{
    SafeReplaceFile file;
    // The chain stops at the first failure; if that is Write, the destructor of file removes the
    // temporary file.
    return file.Open(path) && file.Write(bytes) && file.Commit();
}

int RemoveEndedWritersTemps(const std::wstring& folder)
{
    std::string sysFolder;
    if (!ResolveExistingPath(folder, sysFolder))
        return 0;
    DIR* dir = opendir(sysFolder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!LeftByEndedProcess(WriterOfTemp(entry->d_name)))
            continue;
        struct stat st {};
        // Both calls go through the open directory, so they concern the folder being listed even
        // if its path changes meanwhile.
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            unlinkat(dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}
