/*
 * Trims the C library's heap, keeping no padding at its top.
 */
#include "platform/FreeHeap.h"

#include <malloc.h>

bool ReturnFreeHeap() { return malloc_trim(0) == 1; }
