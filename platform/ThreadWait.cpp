/*
 * Sets one environment variable; the last argument, 0, leaves an existing value alone.
 */
#include "platform/ThreadWait.h"

#include <cstdlib>

void SetSleepingThreadWait() { setenv("OMP_WAIT_POLICY", "passive", 0); }
