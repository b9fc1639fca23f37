// The C library's heap settings for a process that builds and drops large
// models: set once at start by the program and the benchmarks.
#pragma once

#include <cstddef>

// Freed memory stays with the process for the next large array instead of
// going back to the system and being faulted in afresh: large blocks come
// from the heap rather than from mappings of their own, the heap grows in
// large steps and is not trimmed after each free. With argv (main's, ending
// in a null), a process whose environment does not yet ask the C library
// for transparent huge pages adds that to GLIBC_TUNABLES and starts its own
// program again with the same arguments (the library reads it only at
// start); when that start fails it goes on as it is. Does nothing under a
// sanitizer (which brings its own allocator) or when the environment
// variable QUELT_PLAIN_HEAP is set (to compare against the defaults).
// true when the settings were applied.
bool TuneProcessHeap(char** argv = nullptr);

// Faults in the whole pages of [data, data + bytes) for writing on the
// calling thread, their contents unchanged, so that the threads that fill a
// new large array share the clearing of its pages. Does nothing where the
// system cannot.
void PrefaultForWrite(void* data, size_t bytes);
