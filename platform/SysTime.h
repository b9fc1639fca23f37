// Clock services: the 32-bit millisecond tick count, sleeping, the current
// time broken down, and local and UTC conversion of 64-bit time values.
// Formatting stays with the C library's wcsftime (the locale is pinned).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/WinTypes.h"

// Milliseconds since an arbitrary start, 32-bit: it wraps after about 49.7
// days, and callers measure differences in unsigned arithmetic.
DWORD GetTickCount();

// Replaces the clock behind GetTickCount (tests); nullptr restores the
// monotonic clock.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

// Suspends the calling thread for ms milliseconds (0 only yields).
void Sleep(DWORD ms);

// Replaces Sleep (tests): the waiter is called with the milliseconds
// instead; nullptr restores sleeping.
using SleepWaiter = void (*)(DWORD ms);
void SetSleepWaiter(SleepWaiter waiter);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The current time in local time / in UTC.
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);

// Seconds since 1970-01-01 00:00 UTC.
int64_t Time64Now();

// Replaces the wall clock behind Time64Now, GetLocalTime and GetSystemTime
// (tests pin saved time stamps with it): the source gives seconds since
// 1970-01-01 00:00 UTC; nullptr restores the system clock.
using WallClockSource = int64_t (*)();
void SetWallClockSource(WallClockSource source);

// Breaking a time value down: LocalTime64 and GmTime64 in platform/CrtTime.h.
