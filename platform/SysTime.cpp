/*
 * Serves ticks, sleeping and the current time, each through a function pointer that can replace
 * the system's service. The pointers are atomics, and each call loads its pointer once into a
 * local, so a reset on another thread cannot make it null between the test and the call.
 * GetLocalTime and GetSystemTime share FillSystemTime and differ only in the C library conversion
 * they pass.
 */
#include "platform/SysTime.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::atomic<TickSource> g_tickSource{nullptr};
std::atomic<WallClockSource> g_wallClock{nullptr};
std::atomic<SleepWaiter> g_sleepWaiter{nullptr};

// Milliseconds since 1970 from the pinned clock or the system's.
int64_t WallClockMs()
{
    // A pinned clock has whole seconds, so wMilliseconds comes out as 0.
    if (const WallClockSource source = g_wallClock.load(std::memory_order_acquire))
        return source() * 1000;
    const auto now = std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

DWORD MonotonicTicks()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, which makes the count wrap: 4294967297 ms gives 1.
    return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
}

using Breaker = std::tm* (*)(const std::time_t*, std::tm*);

bool BreakDown(int64_t t, std::tm* out, Breaker breaker)
{
    static_assert(sizeof(std::time_t) >= 8, "64-bit time_t required");
    const std::time_t value = static_cast<std::time_t>(t);
    if (!breaker(&value, out)) {
        std::memset(out, 0, sizeof(*out));
        return false;
    }
    return true;
}

void FillSystemTime(SYSTEMTIME* out, Breaker breaker)
{
    const int64_t ms = WallClockMs();
    // Rounds down, not toward zero: -1 ms is second -1 with 999 ms over, where plain division
    // would give second 0 and a remainder of -1.
    const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    std::tm tm{};
    BreakDown(seconds, &tm, breaker);
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms - seconds * 1000);
}

} // namespace

DWORD GetTickCount()
{
    const TickSource source = g_tickSource.load(std::memory_order_acquire);
    return source ? source() : MonotonicTicks();
}

void SetTickSource(TickSource source)
{
    g_tickSource.store(source, std::memory_order_release);
}

void SetSleepWaiter(SleepWaiter waiter)
{
    g_sleepWaiter.store(waiter, std::memory_order_release);
}

void Sleep(DWORD ms)
{
    // An installed waiter receives each call, zero included.
    if (const SleepWaiter waiter = g_sleepWaiter.load(std::memory_order_acquire))
        waiter(ms);
    else if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GetLocalTime(SYSTEMTIME* out)
{
    FillSystemTime(out, localtime_r);
}

void GetSystemTime(SYSTEMTIME* out)
{
    FillSystemTime(out, gmtime_r);
}

int64_t Time64Now()
{
    if (const WallClockSource source = g_wallClock.load(std::memory_order_acquire))
        return source();
    return static_cast<int64_t>(std::time(nullptr));
}

void SetWallClockSource(WallClockSource source)
{
    g_wallClock.store(source, std::memory_order_release);
}
