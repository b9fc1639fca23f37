/*
 * Delivers SIGINT, SIGHUP and SIGTERM to registered functions as console control events. OnSignal
 * writes the signal number into a pipe, and the detached WatchSignals thread reads it and calls
 * the handlers outside signal context. The pipe, the handler list and its mutex live in one shared
 * Watcher, which SetConsoleCtrlHandler sets up on its first successful call.
 */
#include "platform/ConsoleCtrl.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/LastError.h"

namespace {

struct Watcher {
    std::mutex lock;
    std::vector<PHANDLER_ROUTINE> handlers;
    int pipe[2] = {-1, -1};
    bool started = false;
};

Watcher& TheWatcher()
{
    // Never destroyed: the watcher thread may run while the process exits.
    static Watcher* watcher = new Watcher;
    return *watcher;
}

DWORD EventOfSignal(int sig)
{
    switch (sig) {
    case SIGINT: return CTRL_C_EVENT;
    case SIGHUP: return CTRL_CLOSE_EVENT;
    default: return CTRL_SHUTDOWN_EVENT;
    }
}

void OnSignal(int sig)
{
    // The signal may interrupt code that is about to read errno, and write can change it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe drops the event; a write in a signal handler must not block.
    [[maybe_unused]] ssize_t n = write(TheWatcher().pipe[1], &byte, 1);
    errno = saved;
}

bool CallHandlers(DWORD event)
{
    // The handlers run on a copy with the lock released, so one of them may call
    // SetConsoleCtrlHandler without deadlocking on the mutex.
    std::vector<PHANDLER_ROUTINE> handlers;
    {
        std::lock_guard<std::mutex> guard(TheWatcher().lock);
        handlers = TheWatcher().handlers;
    }
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)(event))
            return true;
    return false;
}

void WatchSignals()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(TheWatcher().pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        const int sig = byte;
        if (CallHandlers(EventOfSignal(sig)))
            continue;
        // Unhandled: the default action ends the process, as Windows' own
        // handler does.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

// Runs with w.lock held. The pipe must exist before sigaction, because OnSignal may write to it at
// once.
bool StartWatcher(Watcher& w)
{
    if (w.started)
        return true;
    if (pipe2(w.pipe, O_CLOEXEC) != 0)
        return false;
    fcntl(w.pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGHUP, SIGTERM})
        if (sigaction(sig, &action, nullptr) != 0)
            return false;
    std::thread(WatchSignals).detach();
    w.started = true;
    return true;
}

} // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add)
{
    Watcher& w = TheWatcher();
    std::lock_guard<std::mutex> guard(w.lock);
    if (!StartWatcher(w)) {
        SetLastError(static_cast<DWORD>(errno));
        return FALSE;
    }
    if (!handler)
        return TRUE;
    if (add) {
        w.handlers.push_back(handler);
        return TRUE;
    }
    const auto it = std::find(w.handlers.rbegin(), w.handlers.rend(), handler);
    if (it == w.handlers.rend())
        return FALSE;
    // A reverse iterator's base is one element further on, hence the next. With {A, B, A},
    // removing A erases the last entry and leaves {A, B}.
    w.handlers.erase(std::next(it).base());
    return TRUE;
}

int SignalOfCtrlEvent(DWORD ctrlType)
{
    switch (ctrlType) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_CLOSE_EVENT: return SIGHUP;
    case CTRL_SHUTDOWN_EVENT: return SIGTERM;
    default: return 0;
    }
}

BOOL RaiseConsoleCtrlEvent(DWORD ctrlType)
{
    const int sig = SignalOfCtrlEvent(ctrlType);
    // Zero is tested first because raise(0) would succeed without sending a signal.
    return sig != 0 && std::raise(sig) == 0;
}

BOOL Beep(DWORD, DWORD)
{
    return TRUE;
}
