/*
 * Starts real programs through ChildProcess and checks how they receive arguments and environment,
 * how waiting and killing end them, and how program names are looked up in PATH. Exit codes carry
 * most results back: the shell's test command ends with 0 when the child saw what was expected.
 */
#include <gtest/gtest.h>

#include "platform/Process.h"
#include "tests/common/Scratch.h"

TEST(Process, RunsArgumentVectorWithoutShell)
{
    ChildProcess child;
    // A shell would expand the star and the semicolon; an argument vector does not.
    ASSERT_TRUE(child.Start(L"sh", {L"-c", L"test \"$0\" = '*;x'", L"*;x"}));
    int code = -1;
    ASSERT_TRUE(child.Wait(10000, &code));
    EXPECT_EQ(0, code);
}

TEST(Process, WaitTimesOutAndKillEnds)
{
    ChildProcess child;
    ASSERT_TRUE(child.Start(L"sleep", {L"5"}));
    EXPECT_FALSE(child.Wait(50));
    child.Kill();
    int code = 0;
    // A zero timeout leaves no time to wait, so the child must already count as ended when Kill
    // returns. Signal 9 is reported the shell's way, as 128 + 9 = 137.
    ASSERT_TRUE(child.Wait(0, &code));
    EXPECT_EQ(128 + 9, code);
}

TEST(Process, MissingProgramFailsAndPathSearch)
{
    ChildProcess child;
    EXPECT_FALSE(child.Start(L"no-such-program-quelt", {}));
    const std::wstring sh = FindProgramInPath(L"sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(L'\\', sh[0]);
    EXPECT_TRUE(FindProgramInPath(L"no-such-program-quelt").empty());
}

TEST(Process, ExtraEnvironmentReplacesInheritedValue)
{
    EnvOverride inherited("QUELT_PROCESS_TEST", "old");
    ChildProcess child;
    ASSERT_TRUE(child.Start(L"sh", {L"-c", L"test \"$QUELT_PROCESS_TEST\" = new"}, {L"QUELT_PROCESS_TEST=new"}));
    EXPECT_FALSE(child.Start(L"true", {})); // still running one
    int code = -1;
    ASSERT_TRUE(child.Wait(10000, &code));
    EXPECT_EQ(0, code);
}

TEST(Process, PathSearchSkipsFolders)
{
    ScratchFolder scratch;
    // The first PATH folder holds a directory called prog, the second an executable file.
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/a/prog\" \"$0/b\" && printf '#!/bin/sh\\n' > \"$0/b/prog\" && chmod +x \"$0/b/prog\"",
                       {scratch.Path()}));
    EnvOverride path("PATH", scratch.Path() + "/a:" + scratch.Path() + "/b");
    EXPECT_EQ(scratch.WidePath() + L"\\b\\prog", FindProgramInPath(L"prog"));
    EXPECT_EQ(L"", FindProgramInPath(scratch.WidePath() + L"\\a\\prog"));
}
