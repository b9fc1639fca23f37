/*
 * Keeps the registry tree in one text file in the user's configuration folder, with a parsed copy
 * in memory for the whole process. A read first brings the copy up to date with the file and then
 * runs the caller's function on it. A change does the same under a lock file that holds off other
 * writing processes, then writes a new file and renames it over the old one. A file that does not
 * parse is moved aside and the store starts empty. The process mutex is taken before the lock file
 * and held while the caller's function runs, so that function must not enter the store again.
 */
#include "platform/RegistryStore.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"
#include "platform/SettingsSnapshot.h"
#include "platform/Utf8.h"
#include "platform/WinError.h"

namespace {

// 64 * 1048576 = 67108864 bytes. A larger file is handled as corrupt without being read into
// memory.
constexpr off_t kMaxStoreBytes = off_t{64} << 20;
// File times may lag real changes by a clock tick; a file younger than this
// is verified by its bytes.
constexpr time_t kSettleSeconds = 2;

// What stat tells of one state of the file. A replacing rename shows as another inode and a write
// in place as other times or size, so an equal id lets CheckFile skip reading, provided that the
// id is settled.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileId Of(const struct stat& st)
    {
        return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileId& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
            && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec
            && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // Both times must lie more than two whole seconds back: a file changed at second 100 is
    // settled from second 103 on. Before that, a second change could carry the same times as the
    // first and go unseen. A time in the future does not settle until the clock has passed it, and
    // until then the file is read on each check.
    bool Settled() const
    {
        const time_t now = std::time(nullptr);
        return mtime.tv_sec + kSettleSeconds < now && ctime.tv_sec + kSettleSeconds < now;
    }
};

std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are ignored here and below, since the store would otherwise depend on the
    // current folder.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config";
    // Empty means that no folder was found: changes then fail and reads see an empty tree.
    return {};
}

// The path must contain a slash; without one, rfind gives npos and the whole path comes back.
std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Serves the writing side, so an errno not listed here is reported as a failed write.
LONG ErrorFromErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_CANTWRITE;
    }
}

// mkdir -p, new folders 0700.
bool MakeFolders(const std::string& folder)
{
    // Starts at 1 to step over the leading slash. For "/a/b" the folders made are "/a" at pos 2
    // and "/a/b" at pos 4, the end of the text.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        // EEXIST also comes when a plain file has the name, which is why the last part is checked
        // with stat below.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        // Set by hand because stat succeeded and the caller turns errno into its result.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// A write may take fewer bytes than offered, so it goes on from where the last one ended.
bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno. Without this, Save could pick up 0 as its error
            // and take the failure for success.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Missing and Failed must stay apart: a missing file is an empty store, while one that cannot be
// read blocks changes so that its content is not overwritten.
enum class ReadResult { Ok, Missing, TooLarge, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& text, FileId& id)
{
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (fstat(fd, &st) != 0) {
        result = ReadResult::Failed;
    } else if (st.st_size > kMaxStoreBytes) {
        id = FileId::Of(st);
        result = ReadResult::TooLarge;
    } else {
        // Taken from the open descriptor before reading, so it belongs to the file being read even
        // if another process renames a new one into place meanwhile.
        id = FileId::Of(st);
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                result = ReadResult::Failed;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // Drops the unread tail when the file became shorter after fstat.
        text.resize(done);
    }
    close(fd);
    return result;
}

// Where a corrupt store goes: registry.reg.corrupt-<local time>, with a
// counter when that name is taken.
std::string SetAsideName(const std::string& path)
{
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    // The first clash adds "-1", the next "-2", and so on.
    for (int n = 1; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Atomic because it may be set on one thread while another reports. The release store pairs with
// the acquire load in ReportCorruptStore.
std::atomic<CorruptStoreReporter> g_corruptStoreReporter{nullptr};

// The one place that tells of a corrupt store: the reporter (the log) when
// one is set, else standard error.
void ReportCorruptStore(const std::string& path, const std::string& reason, const std::string& asideName,
                        bool setAside)
{
    std::string msg = "registry store " + path + " is corrupt (" + reason + "); ";
    msg += setAside ? "set aside as " + asideName : "could not be set aside (" + asideName + ")";
    msg += "; starting empty";
    const CorruptStoreReporter reporter = g_corruptStoreReporter.load(std::memory_order_acquire);
    // A reporter that returns false has not dealt with the message, which then goes to standard
    // error. It runs while the store's mutex is held, so it must not use the registry.
    if (reporter && reporter(Utf8ToWide(msg)))
        return;
    msg += '\n';
    (void)!write(STDERR_FILENO, msg.data(), msg.size());
}

// Holds an exclusive flock for as long as the object lives. The lock sits on a file of its own
// because Save replaces the store file, and a lock on that one would stay with the old inode. A
// second StoreLock in the same process would wait for the first, so code that already holds one
// passes locked = true.
class StoreLock {
public:
    explicit StoreLock(const std::string& storePath)
    {
        const std::string lockPath = storePath + ".lock";
        // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started meanwhile.
        m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // A signal may interrupt the wait, which then starts again. Other errors leave the object
        // without the lock, and callers must ask Held().
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the lock; the lock file itself stays in place.
        if (m_fd >= 0)
            close(m_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class Store {
public:
    static Store& Instance()
    {
        // Never destroyed: settings may be touched by objects that die at exit.
        static Store* store = new Store;
        return *store;
    }

    LONG Read(const std::function<LONG(const RegNode&)>& read)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const std::string path = RegStoreFilePath();
        // A store that cannot be located or read looks empty to readers, who get no error from
        // here. Change refuses in the same cases.
        if (path.empty() || !Refresh(path, false)) {
            const RegNode empty;
            return read(empty);
        }
        return read(m_root);
    }

    LONG Change(const std::function<LONG(RegNode&, bool&)>& change)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const std::string path = RegStoreFilePath();
        if (path.empty())
            return ERROR_PATH_NOT_FOUND;
        // Comes before the lock, because the lock file lives in this folder.
        if (!MakeFolders(FolderOf(path)))
            return ErrorFromErrno(errno);
        StoreLock lock(path);
        if (!lock.Held())
            return ErrorFromErrno(errno);
        // Checked again under the lock so that the edit lands on what other processes saved last;
        // otherwise Save would undo their changes.
        if (!Refresh(path, true))
            return ERROR_ACCESS_DENIED;
        bool changed = false;
        const LONG rc = change(m_root, changed);
        // The flag alone decides about saving, not rc. A function that fails should therefore
        // leave the tree and the flag as they were.
        if (!changed)
            return rc;
        const LONG saved = Save(path);
        NoteOwnWrite();
        if (saved != ERROR_SUCCESS) {
            // The tree already holds an edit that the file lacks. Marking it as not loaded makes
            // the next call parse the file again.
            m_loaded = false;
            return saved;
        }
        return rc;
    }

private:
    void Reset(const std::string& path)
    {
        m_root = RegNode();
        m_text.clear();
        m_id = FileId();
        m_path = path;
        m_loaded = true;
    }

    // Brings the tree up to the file, once per open settings snapshot for
    // reads and always under the lock. False when the file exists but cannot
    // be read. A corrupt file is set aside, under the lock.
    bool Refresh(const std::string& path, bool locked)
    {
        // Under the lock the number is 0, which forces a check of the file. The same holds when no
        // snapshot is open.
        const uint64_t snapshot = locked ? 0 : OpenSettingsSnapshot();
        if (snapshot && snapshot == m_checkedIn && m_loaded && path == m_path)
            return true;
        const bool ok = CheckFile(path, locked);
        // A failed check is not remembered, so the next read tries again.
        m_checkedIn = ok ? snapshot : 0;
        return ok;
    }

    // Goes from cheap to costly: compare the stat data, then the bytes, and parse only if both
    // differ from what is held.
    bool CheckFile(const std::string& path, bool locked)
    {
        if (m_loaded && path == m_path && m_id.exists && m_id.Settled()) {
            struct stat st {};
            if (stat(path.c_str(), &st) == 0 && FileId::Of(st) == m_id)
                return true;
        }
        std::string text;
        FileId id;
        const ReadResult r = ReadWholeFile(path, text, id);
        if (r == ReadResult::Missing) {
            Reset(path);
            return true;
        }
        if (r == ReadResult::Failed)
            return false;
        // A file over the limit has no text to compare, so its id must do. That id matches when
        // the file could not be moved aside earlier.
        const bool known = r == ReadResult::Ok ? text == m_text : id == m_id;
        if (m_loaded && path == m_path && known) {
            // Same bytes under new times: taking over the id lets the stat test alone suffice once
            // the file has settled.
            m_id = id;
            return true;
        }
        // Parsed into a tree of its own, so a syntax error leaves m_root as it was.
        RegNode fresh;
        RegParseError error;
        if (r == ReadResult::TooLarge)
            error.reason = "larger than 64 MiB";
        if (r == ReadResult::Ok && ParseRegText(text, fresh, error)) {
            m_root = std::move(fresh);
            m_text = std::move(text);
            m_id = id;
            m_path = path;
            m_loaded = true;
            return true;
        }
        // Another process may have moved or replaced the file by now, so it is read again under
        // the lock before being judged. This goes one level deep, as the inner call is locked.
        // Without the lock nothing is moved and the read sees an empty tree.
        if (!locked) {
            StoreLock lock(path);
            return lock.Held() ? Refresh(path, true) : false;
        }
        SetAside(path, error, std::move(text), id);
        return true;
    }

    // Renames the corrupt file away and starts empty. When it cannot be
    // moved, its bytes are remembered, so that it is reported once.
    void SetAside(const std::string& path, const RegParseError& error, std::string text, const FileId& id)
    {
        const std::string reason = error.line ? "line " + std::to_string(error.line) + ": " + error.reason
                                              : error.reason;
        const std::string aside = SetAsideName(path);
        const bool moved = rename(path.c_str(), aside.c_str()) == 0;
        ReportCorruptStore(path, reason, aside, moved);
        // Must come before the lines below, since it clears the text and the id that they set.
        Reset(path);
        if (!moved) {
            m_text = std::move(text);
            m_id = id;
        }
    }

    // Writes a temporary file and renames it over the store. Readers take no lock, and this way
    // they find either the whole old file or the whole new one. A fixed temporary name is enough
    // because writers hold the lock.
    LONG Save(const std::string& path)
    {
        const std::string tmp = path + ".tmp";
        std::string text = SerializeRegText(m_root);
        const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return ErrorFromErrno(errno);
        struct stat st {};
        int err = 0;
        // The data must be on disk before the rename, or a crash could leave the store's name on
        // an incomplete file.
        if (!WriteAll(fd, text) || fsync(fd) != 0 || fstat(fd, &st) != 0)
            err = errno;
        // Closing can report a late write error, but an earlier one is kept as the cause.
        if (close(fd) != 0 && !err)
            err = errno;
        if (!err && rename(tmp.c_str(), path.c_str()) != 0)
            err = errno;
        if (err) {
            // The old store file has not been touched at this point.
            unlink(tmp.c_str());
            return ErrorFromErrno(err);
        }
        // Makes the rename itself last through a crash. Its failure is ignored, as the new file is
        // already in place.
        SyncFolder(FolderOf(path));
        // With text and id noted, the next check recognises this process's own write and does not
        // parse it.
        m_text = std::move(text);
        m_id = FileId::Of(st);
        // The rename changes the inode's change time.
        if (stat(path.c_str(), &st) == 0 && st.st_ino == m_id.ino)
            m_id = FileId::Of(st);
        return ERROR_SUCCESS;
    }

    static void SyncFolder(const std::string& folder)
    {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    // Guards all the fields below.
    std::mutex m_mutex;
    std::string m_path;
    bool m_loaded = false;
    FileId m_id;
    // The settings snapshot the file was last checked in.
    uint64_t m_checkedIn = 0;
    // The bytes that m_root was parsed from or saved as. After a corrupt file could not be moved,
    // they are that file's bytes while m_root is empty.
    std::string m_text;
    RegNode m_root;
};

} // namespace

std::string RegStoreFilePath()
{
    const std::string home = ConfigHome();
    return home.empty() ? std::string() : home + "/GorvaIT/registry.reg";
}

LONG RegStoreRead(const std::function<LONG(const RegNode&)>& read)
{
    return Store::Instance().Read(read);
}

LONG RegStoreChange(const std::function<LONG(RegNode&, bool&)>& change)
{
    return Store::Instance().Change(change);
}

void SetCorruptStoreReporter(CorruptStoreReporter reporter)
{
    g_corruptStoreReporter.store(reporter, std::memory_order_release);
}
