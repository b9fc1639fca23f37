#include "platform/FileApi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/FileShare.h"
#include "platform/PathResolve.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"

// The record of FileApi.h names its times plainly; the system record is read
// through st_atim and its kin.
#undef st_atime
#undef st_mtime
#undef st_ctime

namespace {

constexpr const char* kAttrName = "user.quelt.attributes";
constexpr DWORD kXattrBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// The system path of an existing entry; false with the last error set.
bool Existing(LPCWSTR path, std::string& sys)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (ResolveExistingPath(path, sys))
        return true;
    SetLastError(MissingPathError(sys));
    return false;
}

// The status of the exact path (links followed) and its system path, at one
// stat; false when the exact path does not answer, for Existing to resolve.
bool StatExact(LPCWSTR path, std::string& sys, struct stat& st)
{
    if (!path || !*path)
        return false;
    sys = ToSysPath(path);
    return stat(sys.c_str(), &st) == 0;
}

// The status of an existing entry, links followed: the exact path first, else
// the entry Existing resolves; false, the last error set as Existing sets it
// (or as the stat failed), when neither answers.
bool StatExisting(LPCWSTR path, std::string& sys, struct stat& st)
{
    if (StatExact(path, sys, st))
        return true;
    if (!Existing(path, sys))
        return false;
    if (stat(sys.c_str(), &st) == 0)
        return true;
    SetLastErrorFromErrno();
    return false;
}

DWORD StoredBits(const std::string& sys)
{
    char buf[32] = {};
    const ssize_t n = getxattr(sys.c_str(), kAttrName, buf, sizeof(buf) - 1);
    if (n <= 0)
        return 0;
    return static_cast<DWORD>(std::strtoul(buf, nullptr, 10)) & kXattrBits;
}

// Keeps the bits where the file system allows; silently nothing elsewhere.
void StoreBits(const std::string& sys, DWORD bits)
{
    if (bits) {
        const std::string text = std::to_string(bits);
        setxattr(sys.c_str(), kAttrName, text.data(), text.size(), 0);
    } else {
        removexattr(sys.c_str(), kAttrName);
    }
}

DWORD AttributesOf(const std::string& sys, const struct stat& st)
{
    DWORD a = StoredBits(sys);
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool CopyContents(int from, int to)
{
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = read(from, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

// Mode bits, stored attribute bits and the modification time follow the
// source; the access time is the time of the copy, as Windows leaves it.
bool CopyMetadata(int to, const std::string& toSys, const std::string& fromSys, const struct stat& st)
{
    if (fchmod(to, st.st_mode & 07777) != 0)
        return false;
    const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
    if (futimens(to, times) != 0)
        return false;
    StoreBits(toSys, StoredBits(fromSys));
    return true;
}

// The copy itself; the target is removed again when it fails.
BOOL CopyOpened(int src, const std::string& srcSys, const struct stat& srcSt, const std::string& dstSys,
                bool failIfExists)
{
    OpenRequest req;
    req.share = {false, true, true, true};
    req.create = true;
    req.exclusive = failIfExists;
    req.truncate = true;
    const int dst = OpenShared(dstSys, req);
    if (dst < 0)
        return FALSE;
    bool ok = CopyContents(src, dst) && CopyMetadata(dst, dstSys, srcSys, srcSt);
    const DWORD err = ok ? 0 : ErrnoToWinError(errno);
    ok = (close(dst) == 0) && ok;
    if (!ok) {
        unlink(dstSys.c_str());
        return Fail(err ? err : ERROR_GEN_FAILURE);
    }
    return TRUE;
}

// The target system path of a rename that only changes case: the resolved
// folder with the new name as given.
std::string WithGivenName(const std::string& resolved, LPCWSTR given)
{
    const std::string exact = ToSysPath(given);
    const size_t a = resolved.rfind('/');
    const size_t b = exact.rfind('/');
    return resolved.substr(0, a + 1) + exact.substr(b == std::string::npos ? 0 : b + 1);
}

BOOL RenameNoReplace(const std::string& from, const std::string& to)
{
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        struct stat st;
        if (lstat(to.c_str(), &st) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        rc = rename(from.c_str(), to.c_str());
    }
    if (rc == 0)
        return TRUE;
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrnoToWinError(errno));
}

BOOL MoveAcrossDevices(LPCWSTR source, LPCWSTR target, const std::string& srcSys, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyFileW(source, target, TRUE))
        return FALSE;
    if (unlink(srcSys.c_str()) != 0)
        return Fail(ErrnoToWinError(errno));
    return TRUE;
}

int ErrnoOfWinError(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EINVAL;
    }
}

} // namespace

DWORD FileAttributesOf(const std::string& sysPath, const struct stat& st)
{
    return AttributesOf(sysPath, st);
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string sys;
    struct stat st;
    if (!StatExisting(path, sys, st))
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(sys, st);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    std::string sys;
    if (!Existing(path, sys))
        return FALSE;
    struct stat st;
    if (stat(sys.c_str(), &st) != 0)
        return Fail(ErrnoToWinError(errno));
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t(0222))
                                                               : (st.st_mode | S_IWUSR);
    if ((mode & 07777) != (st.st_mode & 07777) && chmod(sys.c_str(), mode & 07777) != 0)
        return Fail(ErrnoToWinError(errno));
    StoreBits(sys, attributes & kXattrBits);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists)
{
    const OwnWriteNote note;
    if (!target || !*target)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string srcSys;
    if (!Existing(source, srcSys))
        return FALSE;
    OpenRequest req;
    req.share = {true, false, false, false};
    const int src = OpenShared(srcSys, req);
    if (src < 0)
        return FALSE;
    struct stat srcSt, dstSt;
    fstat(src, &srcSt);
    const std::string dstSys = ResolvePathForCreate(target);
    const bool exists = stat(dstSys.c_str(), &dstSt) == 0;
    BOOL ok = FALSE;
    if (exists && failIfExists)
        SetLastError(ERROR_FILE_EXISTS);
    else if (exists && SameEntry(srcSt, dstSt))
        SetLastError(ERROR_SHARING_VIOLATION);
    else
        ok = CopyOpened(src, srcSys, srcSt, dstSys, failIfExists);
    close(src);
    return ok;
}

BOOL MoveFileW(LPCWSTR source, LPCWSTR target)
{
    const OwnWriteNote note;
    std::string srcSys;
    if (!Existing(source, srcSys))
        return FALSE;
    if (!target || !*target)
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat srcSt, dstSt;
    if (lstat(srcSys.c_str(), &srcSt) != 0)
        return Fail(ErrnoToWinError(errno));
    if (!S_ISDIR(srcSt.st_mode) && IsFileInUse(srcSys))
        return Fail(ERROR_SHARING_VIOLATION);
    std::string dstSys = ResolvePathForCreate(target);
    if (lstat(dstSys.c_str(), &dstSt) == 0) {
        if (!SameEntry(srcSt, dstSt))
            return Fail(ERROR_ALREADY_EXISTS);
        dstSys = WithGivenName(dstSys, target);
        return rename(srcSys.c_str(), dstSys.c_str()) == 0 ? TRUE : Fail(ErrnoToWinError(errno));
    }
    if (RenameNoReplace(srcSys, dstSys))
        return TRUE;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE)
        return FALSE;
    return MoveAcrossDevices(source, target, srcSys, srcSt);
}

BOOL DeleteFileW(LPCWSTR path)
{
    const OwnWriteNote note;
    std::string sys;
    if (!Existing(path, sys))
        return FALSE;
    struct stat st;
    if (lstat(sys.c_str(), &st) != 0)
        return Fail(ErrnoToWinError(errno));
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st)))
        return Fail(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode) && IsFileInUse(sys))
        return Fail(ERROR_SHARING_VIOLATION);
    return unlink(sys.c_str()) == 0 ? TRUE : Fail(ErrnoToWinError(errno));
}

BOOL CreateDirectoryW(LPCWSTR path, void*)
{
    const OwnWriteNote note;
    if (!path || !*path)
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string sys = ResolvePathForCreate(path);
    if (mkdir(sys.c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWinError(errno));
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    const OwnWriteNote note;
    std::string sys;
    if (!Existing(path, sys))
        return FALSE;
    if (rmdir(sys.c_str()) == 0)
        return TRUE;
    if (errno == ENOTEMPTY || errno == EEXIST)
        return Fail(ERROR_DIR_NOT_EMPTY);
    return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : ErrnoToWinError(errno));
}

std::wstring FullProgramPath(std::wstring_view path)
{
    std::wstring p(path);
    for (wchar_t& c : p)
        if (c == L'/')
            c = L'\\';
    const bool rooted = !p.empty() && p[0] == L'\\';
    const bool drive = p.size() >= 2 && p[1] == L':';
    if (rooted || drive)
        return p;
    std::wstring cwd = GetCurrentDirectoryW();
    if (cwd.empty())
        return p;
    if (cwd.empty() || cwd.back() != L'\\')
        cwd += L'\\';
    return cwd + p;
}

namespace {

// The C library's status functions answer through errno: a question about
// a missing file leaves no Windows error behind for a later check to take
// as its own.
class LastErrorKept {
public:
    LastErrorKept() : m_code(GetLastError()) {}
    ~LastErrorKept() { SetLastError(m_code); }
    LastErrorKept(const LastErrorKept&) = delete;
    LastErrorKept& operator=(const LastErrorKept&) = delete;

private:
    DWORD m_code;
};

} // namespace

int _wstat64(const wchar_t* path, struct _stat64* buffer)
{
    const LastErrorKept kept;
    if (buffer)
        *buffer = {};
    if (!path || !buffer) {
        errno = EINVAL;
        return -1;
    }
    std::string sys;
    struct stat st;
    if (!StatExisting(path, sys, st)) {
        errno = ENOENT;
        return -1;
    }
    buffer->st_dev = static_cast<uint32_t>(st.st_dev);
    buffer->st_ino = static_cast<uint16_t>(st.st_ino);
    buffer->st_mode = static_cast<uint16_t>(st.st_mode);
    buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
    buffer->st_uid = static_cast<int16_t>(st.st_uid);
    buffer->st_gid = static_cast<int16_t>(st.st_gid);
    buffer->st_rdev = static_cast<uint32_t>(st.st_rdev);
    buffer->st_size = st.st_size;
    buffer->st_atime = st.st_atim.tv_sec;
    buffer->st_mtime = st.st_mtim.tv_sec;
    buffer->st_ctime = st.st_ctim.tv_sec;
    return 0;
}

int _waccess(const wchar_t* path, int mode)
{
    const LastErrorKept kept;
    std::string sys;
    struct stat st;
    if (!path || !StatExisting(path, sys, st)) {
        errno = ENOENT;
        return -1;
    }
    if ((mode & 2) && IsReadOnly(st)) {
        errno = EACCES;
        return -1;
    }
    // Read permission as the system grants it to this process.
    if ((mode & 4) && access(sys.c_str(), R_OK) != 0) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _wremove(const wchar_t* path)
{
    if (DeleteFileW(path))
        return 0;
    errno = ErrnoOfWinError(GetLastError());
    return -1;
}

namespace {

// The open request of a stream mode; false for a mode the run time refuses.
bool ParseStreamMode(std::wstring_view mode, OpenRequest& req, std::string& fdMode)
{
    if (mode.empty())
        return false;
    const bool plus = mode.find(L'+') != std::wstring_view::npos;
    for (wchar_t c : mode.substr(1))
        if (c != L'+' && c != L'b' && c != L't')
            return false;
    switch (mode[0]) {
    case L'r': req.share.read = true; req.share.write = plus; break;
    case L'w': req.share.read = plus; req.share.write = true; req.create = req.truncate = true; break;
    case L'a': req.share.read = plus; req.share.write = true; req.create = req.append = true; break;
    default: return false;
    }
    // Reading denies others writing, writing denies them everything.
    req.share.denyWrite = true;
    req.share.denyRead = req.share.write;
    fdMode = std::string(1, char(mode[0])) + (plus ? "+" : "");
    return true;
}

// The descriptor of an open of path, -1 with the last error set. Without
// create the exact path is opened first: the name is resolved (and the open
// made again, as it always was) only when that fails, which spares an
// existing file's look-up. A sharing violation is the exact file's own
// answer, which a second open would only wait for again.
int OpenStream(const wchar_t* path, const OpenRequest& req)
{
    if (req.create)
        return OpenShared(ResolvePathForCreate(path), req);
    const int fd = OpenShared(ToSysPath(path), req);
    if (fd >= 0 || GetLastError() == ERROR_SHARING_VIOLATION)
        return fd;
    std::string sys;
    return Existing(path, sys) ? OpenShared(sys, req) : -1;
}

} // namespace

errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return EINVAL;
    }
    *file = nullptr;
    OpenRequest req;
    std::string fdMode;
    if (!path || !*path || !mode || !ParseStreamMode(mode, req, fdMode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return EINVAL;
    }
    const int fd = OpenStream(path, req);
    if (fd < 0)
        return ErrnoOfWinError(GetLastError());
    FILE* f = fdopen(fd, fdMode.c_str());
    if (!f) {
        const int err = errno;
        SetLastErrorFromErrno();
        close(fd);
        return err;
    }
    *file = f;
    return 0;
}
