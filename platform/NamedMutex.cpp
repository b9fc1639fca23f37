#include "platform/NamedMutex.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"

using Clock = std::chrono::steady_clock;

struct CMutex::State {
    std::wstring name; // empty: private to one object
    std::mutex guard;
    std::condition_variable released;
    std::thread::id owner;
    unsigned depth = 0;
    bool abandoned = false; // the last owner thread ended owning it
    int lockFd = -1; // flock LOCK_EX while a thread of this process owns the mutex
    int openFd = -1; // flock LOCK_SH while the name is open in this process
    int objects = 0;
};

namespace {

struct Registry {
    std::mutex guard;
    std::map<std::wstring, std::shared_ptr<CMutex::State>> names;
};

// Never destroyed: mutexes held in statics may close after other statics.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool IsPlainByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

uint64_t Fnv1a(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Percent-encoded UTF-8: injective, and free of '.', '/' and '~'. A long
// stem keeps its head and gets '~' and a hash of the whole name.
std::string FileStem(const std::wstring& name)
{
    const std::string utf8 = WideToUtf8(name);
    std::string stem;
    for (unsigned char c : utf8) {
        if (IsPlainByte(c)) {
            stem += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            stem += hex;
        }
    }
    constexpr size_t kMax = 200;
    if (stem.size() <= kMax)
        return stem;
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(utf8)));
    return stem.substr(0, kMax - 17) + hash;
}

int OpenLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int FlockRetry(int fd, int op)
{
    int rc;
    do
        rc = flock(fd, op);
    while (rc != 0 && errno == EINTR);
    return rc;
}

DWORD ErrorOfErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_INVALID_HANDLE;
    }
}

// Whether another process has the name open, decided under the guard lock so
// that the test and the shared lock that follows are one step.
bool OpenedElsewhere(int guardFd, int openFd)
{
    FlockRetry(guardFd, LOCK_EX);
    const bool exists = FlockRetry(openFd, LOCK_EX | LOCK_NB) != 0;
    FlockRetry(openFd, LOCK_SH);
    FlockRetry(guardFd, LOCK_UN);
    return exists;
}

void CloseFds(CMutex::State& s)
{
    if (s.lockFd >= 0)
        close(s.lockFd);
    if (s.openFd >= 0)
        close(s.openFd);
    s.lockFd = s.openFd = -1;
}

// Opens the lock files of a new name; NO_ERROR, ERROR_ALREADY_EXISTS or the
// failure.
DWORD OpenNameFiles(CMutex::State& s)
{
    const std::wstring temp = GetTempPathW();
    if (temp.empty())
        return ErrorOfErrno(errno);
    const std::string dir = ToSysPath(temp) + "mutex";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return ErrorOfErrno(errno);
    const std::string stem = dir + "/" + FileStem(s.name);
    s.lockFd = OpenLockFile(stem + ".lock");
    s.openFd = OpenLockFile(stem + ".open");
    const int guardFd = OpenLockFile(dir + "/guard.lock");
    const int err = errno;
    if (s.lockFd < 0 || s.openFd < 0 || guardFd < 0) {
        if (guardFd >= 0)
            close(guardFd);
        CloseFds(s);
        return ErrorOfErrno(err);
    }
    const bool exists = OpenedElsewhere(guardFd, s.openFd);
    close(guardFd);
    return exists ? ERROR_ALREADY_EXISTS : NO_ERROR;
}

// Takes the file lock by the deadline (forever: without limit).
DWORD LockFile(int fd, bool forever, Clock::time_point deadline)
{
    if (forever)
        return FlockRetry(fd, LOCK_EX) == 0 ? WAIT_OBJECT_0 : WAIT_FAILED;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (FlockRetry(fd, LOCK_EX | LOCK_NB) == 0)
            return WAIT_OBJECT_0;
        if (errno != EWOULDBLOCK)
            return WAIT_FAILED;
        const auto now = Clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        if (pause < std::chrono::milliseconds(16))
            pause *= 2;
    }
}

// Set once the thread's list is gone: the main thread's thread-locals end
// before the static objects, whose destructors may still lock (and then
// are not abandoned).
thread_local bool t_ownedGone = false;

// Gives up the mutexes a thread still owns when it ends, as Windows
// abandons them.
struct OwnedByThread {
    std::vector<std::weak_ptr<CMutex::State>> states;

    // Also drops mutexes closed while owned, so that the list cannot grow.
    void Add(const std::shared_ptr<CMutex::State>& state)
    {
        std::erase_if(states, [](const auto& weak) { return weak.expired(); });
        states.push_back(state);
    }

    void Remove(const CMutex::State* state)
    {
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].lock().get() == state) {
                states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    ~OwnedByThread()
    {
        t_ownedGone = true;
        const auto me = std::this_thread::get_id();
        for (const auto& weak : states) {
            const auto state = weak.lock();
            if (!state)
                continue;
            std::lock_guard<std::mutex> lock(state->guard);
            if (state->owner != me)
                continue;
            if (state->lockFd >= 0)
                FlockRetry(state->lockFd, LOCK_UN);
            state->depth = 0;
            state->owner = std::thread::id();
            state->abandoned = true;
            state->released.notify_one();
        }
    }
};

thread_local OwnedByThread t_owned;

} // namespace

CMutex::CMutex(const std::wstring& name)
{
    if (name.empty()) {
        m_state = std::make_shared<State>();
        return;
    }
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.guard);
    auto found = reg.names.find(name);
    if (found != reg.names.end()) {
        m_state = found->second;
        ++m_state->objects;
        m_createResult = ERROR_ALREADY_EXISTS;
        return;
    }
    m_state = std::make_shared<State>();
    m_state->name = name;
    m_createResult = OpenNameFiles(*m_state);
    if (m_state->lockFd < 0)
        return;
    m_state->objects = 1;
    reg.names.emplace(name, m_state);
}

CMutex::~CMutex()
{
    if (m_state->name.empty() || m_state->lockFd < 0)
        return;
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.guard);
    if (--m_state->objects == 0) {
        reg.names.erase(m_state->name);
        std::lock_guard<std::mutex> stateLock(m_state->guard);
        CloseFds(*m_state);
    }
}

DWORD CMutex::Wait(DWORD timeoutMs)
{
    State& s = *m_state;
    const bool named = !s.name.empty();
    if (named && s.lockFd < 0)
        return WAIT_FAILED;
    const bool forever = timeoutMs == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(s.guard);
    if (s.owner == me) {
        ++s.depth;
        return WAIT_OBJECT_0;
    }
    const auto isFree = [&s] { return s.owner == std::thread::id(); };
    if (forever)
        s.released.wait(lock, isFree);
    else if (!s.released.wait_until(lock, deadline, isFree))
        return WAIT_TIMEOUT;
    // Claimed inside the process; the other processes are asked without the
    // guard held, so that Unlock calls of other objects are not delayed.
    s.owner = me;
    lock.unlock();
    const DWORD result = named ? LockFile(s.lockFd, forever, deadline) : WAIT_OBJECT_0;
    lock.lock();
    if (result != WAIT_OBJECT_0) {
        s.owner = std::thread::id();
        s.released.notify_one();
        return result;
    }
    s.depth = 1;
    if (!t_ownedGone)
        t_owned.Add(m_state);
    const bool abandoned = std::exchange(s.abandoned, false);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

BOOL CMutex::Unlock(DWORD* error)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> lock(s.guard);
    if (s.owner != std::this_thread::get_id() || s.depth == 0) {
        if (error)
            *error = ERROR_NOT_OWNER;
        return FALSE;
    }
    if (--s.depth == 0) {
        if (!s.name.empty())
            FlockRetry(s.lockFd, LOCK_UN);
        s.owner = std::thread::id();
        s.released.notify_one();
        if (!t_ownedGone)
            t_owned.Remove(&s);
    }
    return TRUE;
}
