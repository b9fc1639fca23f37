// Freed heap memory handed back to the system.
#pragma once

// Returns the heap's free pages to the system, which the C library keeps
// for reuse after a free (in every thread's arena): for the place where a
// large model was just let go. True when some memory was returned.
bool ReturnFreeHeap();
