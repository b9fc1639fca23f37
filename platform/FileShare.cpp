#include "platform/FileShare.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"
#include "platform/RegularFile.h"

namespace {

constexpr off_t kMarkerBase = INT64_MAX - 15;
// The markers' places are what every running copy of the program reads
// (an older one beside a newer one too), so they stay. One lock call
// covers each run of adjacent markers: a reader's checks (another's
// write, another's denied read) are one call.
enum Marker { kHasRead, kHasWrite, kDeniesRead, kDeniesWrite };
using Markers = unsigned; // a bit for each marker

constexpr Markers Bit(Marker m) { return Markers(1) << m; }

struct flock MarkerLock(int first, int count, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + first;
    fl.l_len = count;
    return fl;
}

// Whether f(first, count) answers true for a run of adjacent markers of the
// set, tried in order until one does.
template <typename F> bool AnyRun(Markers set, F f)
{
    for (int m = 0; m < 4;) {
        if (!(set & (Markers(1) << m))) {
            ++m;
            continue;
        }
        int end = m + 1;
        while (end < 4 && (set & (Markers(1) << end)))
            ++end;
        if (f(m, end - m))
            return true;
        m = end;
    }
    return false;
}

// Whether another open holds any marker of the set.
bool AnyHeld(int fd, Markers set)
{
    return AnyRun(set, [fd](int first, int count) {
        struct flock fl = MarkerLock(first, count, F_WRLCK);
        return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    });
}

void Take(int fd, Markers set)
{
    AnyRun(set, [fd](int first, int count) {
        struct flock fl = MarkerLock(first, count, F_RDLCK);
        fcntl(fd, F_OFD_SETLK, &fl);
        return false;
    });
}

bool Conflicts(int fd, const ShareMode& s)
{
    return AnyHeld(fd, (s.read ? Bit(kDeniesRead) : 0) | (s.write ? Bit(kDeniesWrite) : 0) |
                           (s.denyRead ? Bit(kHasRead) : 0) | (s.denyWrite ? Bit(kHasWrite) : 0));
}

void TakeMarkers(int fd, const ShareMode& s)
{
    Take(fd, (s.read ? Bit(kHasRead) : 0) | (s.write ? Bit(kHasWrite) : 0) | (s.denyRead ? Bit(kDeniesRead) : 0) |
                 (s.denyWrite ? Bit(kDeniesWrite) : 0));
}

int FailWith(int fd, DWORD code)
{
    if (fd >= 0)
        close(fd);
    SetLastError(code);
    return -1;
}

int OpenDescriptor(const std::string& sysPath, const OpenRequest& r)
{
    // Non-blocking until the file is known to be regular: a FIFO in its place
    // would block the open.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (r.create)
        flags |= O_CREAT | (r.exclusive ? O_EXCL : 0);
    if (r.append)
        flags |= O_APPEND;
    // A write descriptor is opened for reading too, so that it can carry the
    // shared marker locks.
    int fd = open(sysPath.c_str(), flags | (r.share.write ? O_RDWR : O_RDONLY), 0666);
    if (fd < 0 && r.share.write && errno == EACCES)
        fd = open(sysPath.c_str(), flags | O_WRONLY, 0666);
    return fd;
}

// Writing to a read-only file or opening a folder is refused as Windows
// refuses it, also for a user the system would let through; so is anything
// else that is not a regular file (a FIFO, a device), which Windows never
// opens through a file path. A regular file is left blocking.
DWORD RefusalOf(int fd, const ShareMode& s)
{
    struct stat st;
    if (const int err = ClaimRegularFile(fd, &st))
        return ErrnoToWinError(err);
    if (s.write && !(st.st_mode & S_IWUSR))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// The check's own lock. Someone else's long flock on the file (even one of
// this thread's) must not hang the open: after about a second the check runs
// without it.
bool LockBriefly(int fd)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

int OpenShared(const std::string& sysPath, const OpenRequest& request)
{
    const int fd = OpenDescriptor(sysPath, request);
    if (fd < 0)
        return FailWith(-1, request.exclusive && errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWinError(errno));
    if (const DWORD refusal = RefusalOf(fd, request.share))
        return FailWith(fd, refusal);
    const bool locked = LockBriefly(fd);
    if (Conflicts(fd, request.share))
        return FailWith(fd, ERROR_SHARING_VIOLATION); // closing drops the check's lock
    TakeMarkers(fd, request.share);
    if (locked)
        flock(fd, LOCK_UN);
    if (request.truncate && ftruncate(fd, 0) != 0)
        return FailWith(fd, ErrnoToWinError(errno));
    return fd;
}

namespace {

bool IsInUseAt(int folderFd, const char* name, int flags)
{
    const int fd = openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0)
        return false;
    const bool held = AnyHeld(fd, Bit(kHasRead) | Bit(kHasWrite) | Bit(kDeniesRead) | Bit(kDeniesWrite));
    close(fd);
    return held;
}

} // namespace

bool IsFileInUse(const std::string& sysPath)
{
    return IsInUseAt(AT_FDCWD, sysPath.c_str(), 0);
}

bool IsFileInUseAt(int folderFd, const char* name)
{
    return IsInUseAt(folderFd, name, O_NOFOLLOW);
}
