#pragma once
// The program's OpenMP wait (threads sleep as soon as they wait), set as the
// program sets it: before the libraries' initialisers, the OpenMP runtime's
// among them. Include it only in the file that holds a bench's main.
#include "platform/ThreadWait.h"

namespace program_thread_wait {

inline void BeforeLibraries(int, char**, char**) { SetSleepingThreadWait(); }

[[gnu::section(".preinit_array"), gnu::used]] static void (*g_beforeLibraries)(int, char**, char**) = BeforeLibraries;

} // namespace program_thread_wait
