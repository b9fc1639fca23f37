// Starting outside programs: an argument vector through posix_spawnp, never
// a shell.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    // A child that was not waited for keeps running.
    ~ChildProcess() = default;

    // Starts program (a program path, or a bare name searched in PATH) with
    // the arguments that follow argv[0]. Arguments pass unchanged (a path
    // as SysPathArgument gives it, its bytes by WideToSysBytes). extraEnv
    // holds "NAME=value" entries added to the inherited environment (an
    // entry replaces an inherited variable of that name). False, with errno
    // set, when the program cannot be started or this object still has a
    // running child (EBUSY).
    bool Start(const std::wstring& program, const std::vector<std::wstring>& args,
               const std::vector<std::wstring>& extraEnv = {});

    // Waits up to timeoutMs (INFINITE: no limit). True when the child has
    // ended; then *exitCode holds its exit status (128 + signal when killed).
    bool Wait(DWORD timeoutMs, int* exitCode = nullptr);

    // Ends the child at once and reaps it.
    void Kill();

    // Asks the child to end (SIGTERM), waits up to graceMs for it, then ends
    // it at once; the child is reaped. No-op without a running child.
    void Terminate(DWORD graceMs);

    // Sends the console event's signal (see ConsoleCtrl.h) to the running
    // child; false without one or for an event without a signal.
    bool SendCtrlEvent(DWORD ctrlType);

    // The folder the next Start runs the child in (program path form; empty:
    // the current folder).
    void SetFolder(const std::wstring& folder) { m_folder = folder; }

    bool IsStarted() const { return m_pid > 0; }

private:
    int m_pid = -1;
    int m_exitCode = -1;
    bool m_ended = false;
    std::wstring m_folder;
};

// The full program path of a name found in PATH (program path form), or an
// empty text. A name with a separator is returned when it names an
// executable file. Folders never match.
std::wstring FindProgramInPath(const std::wstring& name);

// Whether a process of that id (above 0) runs, also one of another user; a
// process that has ended but was not yet reaped (a zombie) is gone.
bool ProcessAlive(int pid);
// This process's id.
int CurrentProcessId();
