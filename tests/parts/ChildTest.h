// Settings read once per process are tested in a second run of this
// folder's test program: the child test returns at once unless its
// variable is set.
#pragma once

#include <string>

#include "platform/Process.h"
#include "platform/Utf8.h"

// The exit code of the test program run for the filter with variable=1 set;
// -1 when it did not start or did not end within a minute.
inline int RunChildTest(const std::wstring& filter, const std::wstring& variable)
{
    ChildProcess child;
    const std::wstring self = Utf8ToWide(QUELT_TEST_BIN_DIR "/test_parts");
    if (!child.Start(self, {L"--gtest_filter=" + filter}, {variable + L"=1"}))
        return -1;
    int code = -1;
    if (!child.Wait(60000, &code))
        return -1;
    return code;
}
