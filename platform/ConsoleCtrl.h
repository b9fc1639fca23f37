// Console control events from signals: SIGINT is CTRL_C_EVENT, SIGHUP
// CTRL_CLOSE_EVENT and SIGTERM CTRL_SHUTDOWN_EVENT. The signal handler only
// wakes a watcher thread, which calls the registered handlers (the last
// registered first) as Windows calls them, on a thread of their own. When no
// handler answers TRUE the signal's default action runs (the process ends);
// a handled event lets the process go on.
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_BREAK_EVENT = 1;
constexpr DWORD CTRL_CLOSE_EVENT = 2;
constexpr DWORD CTRL_LOGOFF_EVENT = 5;
constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;

using PHANDLER_ROUTINE = BOOL (*)(DWORD ctrlType);

// Adds (add TRUE) or removes the handler; the first addition installs the
// signal handlers and starts the watcher. FALSE with the last error set when
// the signals could not be caught.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

// Raises the event's signal in this process (CTRL_C_EVENT, CTRL_CLOSE_EVENT
// or CTRL_SHUTDOWN_EVENT); FALSE for another event.
BOOL RaiseConsoleCtrlEvent(DWORD ctrlType);

// The signal of an event, 0 for an event without one.
int SignalOfCtrlEvent(DWORD ctrlType);

// A tone of the console; sounds nothing here. TRUE.
BOOL Beep(DWORD frequency, DWORD durationMs);
