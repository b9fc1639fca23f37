/*
 * Starts child programs, waits for them and signals them, and finds programs and checks process
 * ids. A ChildProcess follows one pid: Start sets it, and Wait reaps the child and stores its exit
 * code. From then on m_ended keeps the signalling methods away from a pid that the system may have
 * given to another process. Kill and Terminate finish through Wait, so that the child is reaped
 * too.
 */
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/ConsoleCtrl.h"
#include "platform/EndedProcesses.h"
#include "platform/SysBytes.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"

extern char** environ;

namespace {

// Death by a signal becomes 128 plus its number, as shells report it: SIGKILL (9) gives 137.
int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The pointers lead into items, which must outlive the result and stay unchanged; the closing null
// marks the end of the list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& items)
{
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (auto& s : items)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The inherited environment with the extra "NAME=value" entries; an extra
// entry replaces an inherited one of the same name (the C library's getenv
// would find the first).
std::vector<std::string> MergedEnvironment(const std::vector<std::wstring>& extraEnv)
{
    std::vector<std::string> extra;
    for (const auto& e : extraEnv)
        extra.push_back(WideToUtf8(e));
    // An entry without '=' counts as a name in full, since find then gives npos.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::set<std::string> replaced;
    for (const auto& e : extra)
        replaced.insert(nameOf(e));
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!replaced.count(nameOf(*e)))
            env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    // Folders usually carry execute permission as well, so access alone would accept them.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HasSeparator(const std::wstring& name)
{
    return name.find(L'\\') != std::wstring::npos || name.find(L'/') != std::wstring::npos;
}

} // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_exitCode(other.m_exitCode), m_ended(other.m_ended), m_folder(std::move(other.m_folder))
{
    // The source gives up the pid, so that two objects never wait for or signal the same child.
    other.m_pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        m_pid = other.m_pid;
        m_exitCode = other.m_exitCode;
        m_ended = other.m_ended;
        m_folder = std::move(other.m_folder);
        other.m_pid = -1;
    }
    return *this;
}

bool ChildProcess::Start(const std::wstring& program, const std::vector<std::wstring>& args,
                         const std::vector<std::wstring>& extraEnv)
{
    // Overwriting the pid of a running child would leave nobody to reap it; a child that has ended
    // may be followed by a new one.
    if (m_pid > 0 && !m_ended) {
        errno = EBUSY;
        return false;
    }
    // A bare name stays bare, so that posix_spawnp searches PATH for it.
    const std::string file = HasSeparator(program) ? ToSysPath(program) : WideToUtf8(program);
    std::vector<std::string> argv{file};
    for (const auto& a : args)
        argv.push_back(WideToSysBytes(a));
    std::vector<std::string> env = MergedEnvironment(extraEnv);
    auto argp = Pointers(argv);
    auto envp = Pointers(env);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string folder = m_folder.empty() ? std::string() : ToSysPath(m_folder);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int rc = posix_spawnp(&pid, file.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns its error number, so it is copied to errno for the caller.
        errno = rc;
        return false;
    }
    m_pid = pid;
    m_ended = false;
    m_exitCode = -1;
    return true;
}

// Blocks in waitpid for INFINITE, else polls; a timeout of 0 checks once. After the child is
// reaped, later calls return the stored code, because a second waitpid would find no such child.
bool ChildProcess::Wait(DWORD timeoutMs, int* exitCode)
{
    if (m_pid <= 0 && !m_ended)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    while (!m_ended) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, timeoutMs == INFINITE ? 0 : WNOHANG);
        if (r == m_pid) {
            m_ended = true;
            m_exitCode = ExitCodeOf(status);
            break;
        }
        if (r < 0 && errno != EINTR)
            return false;
        if (timeoutMs != INFINITE) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(pause);
            // The pauses run 1, 2, 4, 8, 16 and then stay at 32 ms, so a short-lived child is
            // noticed early and a long wait makes few calls.
            if (pause < std::chrono::milliseconds(20))
                pause *= 2;
        }
    }
    if (exitCode)
        *exitCode = m_exitCode;
    return true;
}

void ChildProcess::Kill()
{
    if (m_pid > 0 && !m_ended) {
        kill(m_pid, SIGKILL);
        // SIGKILL cannot be caught or ignored, so this waits without a limit; without the wait the
        // child would remain a zombie.
        Wait(INFINITE);
    }
}

void ChildProcess::Terminate(DWORD graceMs)
{
    if (m_pid <= 0 || m_ended)
        return;
    kill(m_pid, SIGTERM);
    if (!Wait(graceMs))
        Kill();
}

bool ChildProcess::SendCtrlEvent(DWORD ctrlType)
{
    const int sig = SignalOfCtrlEvent(ctrlType);
    // Signal 0 is ruled out because kill would only probe the process and report success with
    // nothing delivered.
    return sig != 0 && m_pid > 0 && !m_ended && kill(m_pid, sig) == 0;
}

std::wstring FindProgramInPath(const std::wstring& name)
{
    if (name.empty())
        return {};
    if (HasSeparator(name))
        return IsExecutableFile(ToSysPath(name)) ? name : std::wstring();
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    const std::string file = WideToUtf8(name);
    size_t from = 0;
    // With <= a trailing colon still yields its empty last entry: for "/bin:" from becomes 5,
    // equal to the size, and "." is tried.
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos)
            to = dirs.size();
        const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
        const std::string candidate = dir + "/" + file;
        if (IsExecutableFile(candidate)) {
            std::wstring out;
            if (FromSysPath(candidate, out))
                return out;
        }
        from = to + 1;
    }
    return {};
}

// A zombie still answers kill, so its state in /proc decides; when that file cannot be opened, the
// answer of kill stands. EPERM means that the process exists but may not be signalled.
bool ProcessAlive(int pid)
{
    // kill would take 0 and below for process groups.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM))
        return false;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::FILE* f = std::fopen(path, "re");
    if (!f)
        return true;
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // The program name stands in parentheses and may itself contain ')', so the last one is
    // sought; the state letter follows it after a blank.
    const char* close = std::strrchr(buffer, ')');
    return !(close && close[1] == ' ' && close[2] == 'Z');
}

int CurrentProcessId() { return int(getpid()); }

// The current pid counts as ended, so this must not be asked about things the running process
// itself has made.
bool LeftByEndedProcess(int pid) { return pid > 0 && (pid == CurrentProcessId() || !ProcessAlive(pid)); }
