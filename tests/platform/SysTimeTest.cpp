/*
 * Checks the tick counter with a fake source and then the real one, and the breakdown of 64-bit
 * times in UTC and in a set time zone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/CrtTime.h"
#include "platform/SysTime.h"
#include "tests/common/Scratch.h"

namespace {

// A global, so that the plain function below can hand out whatever the test sets.
DWORD g_fakeTicks = 0;
DWORD FakeTicks() { return g_fakeTicks; }

} // namespace

TEST(SysTime, TickSourceIsInjectableAndDifferencesSurviveTheWrap)
{
    SetTickSource(FakeTicks);
    g_fakeTicks = 0xFFFFFF00u;
    const DWORD start = GetTickCount();
    g_fakeTicks = 0x00000100u;
    // Unsigned subtraction wraps: 0x100 less 0xFFFFFF00 is 0x200.
    EXPECT_EQ(0x200u, GetTickCount() - start);
    // Goes back to real ticks, without which the measurement below would stand still.
    SetTickSource(nullptr);

    const DWORD before = GetTickCount();
    Sleep(20);
    const DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 10000u);
}

TEST(SysTime, SixtyFourBitTimesBreakDown)
{
    std::tm tm{};
    // 2100-01-01 00:00:00 UTC, past the 32-bit limit; a Friday.
    ASSERT_TRUE(GmTime64(4102444800LL, tm));
    EXPECT_EQ(200, tm.tm_year);
    EXPECT_EQ(0, tm.tm_mon);
    EXPECT_EQ(1, tm.tm_mday);
    EXPECT_EQ(5, tm.tm_wday);

    // POSIX counts the offset westwards, so JST-9 is nine hours ahead of UTC. The C library takes
    // up the change at tzset.
    EnvOverride tz("TZ", "JST-9");
    tzset();
    ASSERT_TRUE(LocalTime64(0, tm));
    EXPECT_EQ(70, tm.tm_year);
    EXPECT_EQ(9, tm.tm_hour);
    // The year would not fit tm_year; the failure also clears the 70 left from before.
    EXPECT_FALSE(GmTime64(INT64_MAX, tm));
    EXPECT_EQ(0, tm.tm_year);

    SYSTEMTIME local{}, utc{};
    // The clocks are read one after the other, so a pair split by a change of minute is read
    // again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        GetSystemTime(&utc);
        GetLocalTime(&local);
        if (utc.wMinute == local.wMinute)
            break;
    }
    EXPECT_EQ((utc.wHour + 9) % 24, local.wHour);
    EXPECT_GE(utc.wYear, 2024);
    EXPECT_GE(utc.wMonth, 1);
    EXPECT_LE(utc.wMonth, 12);
    EXPECT_LT(utc.wMilliseconds, 1000);
}
