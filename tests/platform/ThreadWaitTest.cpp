/*
 * Runs SetSleepingThreadWait with OMP_WAIT_POLICY unset, set and empty, and reads the variable
 * back: only the unset one becomes passive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ThreadWait.h"
#include "tests/common/Scratch.h"

// Threads sleep when they wait unless the environment chose, even an empty
// choice.
TEST(ThreadWaitTest, SleepingUnlessTheEnvironmentChose)
{
    const struct {
        std::optional<std::string> before;
        const char* after;
    } cases[] = {{std::nullopt, "passive"}, {"active", "active"}, {"PASSIVE", "PASSIVE"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.value_or("(unset)"));
        const EnvOverride env("OMP_WAIT_POLICY", c.before);
        SetSleepingThreadWait();
        const char* now = std::getenv("OMP_WAIT_POLICY");
        // Stops here on a null pointer, so that unset is not mistaken for the empty value of the
        // last case.
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, c.after);
    }
}
