// Faulting in the pages of a fresh buffer ahead of a parallel fill.
#pragma once

#include <cstddef>

// Faults in the whole pages of [data, data + bytes) for writing on the
// calling thread, their contents unchanged, so that the threads that fill a
// new large array share the clearing of its pages. Does nothing where the
// system cannot.
void PrefaultForWrite(void* data, size_t bytes);
