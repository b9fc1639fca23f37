// The wall clock behind Time64Now ten seconds ahead while one lives: a file
// just written counts as settled at once, without waiting for its times to
// age.
#pragma once

#include <ctime>

#include "platform/SysTime.h"

inline int64_t TenSecondsAhead() { return int64_t(time(nullptr)) + 10; }

struct ClockAhead {
    ClockAhead() { SetWallClockSource(TenSecondsAhead); }
    ~ClockAhead() { SetWallClockSource(nullptr); }
    ClockAhead(const ClockAhead&) = delete;
    ClockAhead& operator=(const ClockAhead&) = delete;
};
