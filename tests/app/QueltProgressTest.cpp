// The built program on a virtual X display, reading a large model dropped
// through its channel: the progress shows in its window's title and moves
// while the read runs, and a close request posted meanwhile is answered at
// once by stopping the read (the program stays; a second request ends it).
// The titles are read from the display's window tree. Runs only under the
// ctest entry that starts the display (xvfb-run); elsewhere it returns at
// once. The update interval and the answer time are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>

#include "tests/app/ProgramFixture.h"
#include "tests/common/SheetStl.h"

namespace {

using Clock = std::chrono::steady_clock;

// The progress part of the program's window title (its 25-mark bar and what
// comes before it), empty when the title shows no progress or the window is
// not on the display.
std::string ProgressInTitle()
{
    // xwininfo writes a window's UTF-8 name in the caller's locale, and in a
    // bare environment's (POSIX) it writes a conversion failure instead of
    // any title that is not ASCII, as the program's is.
    std::istringstream tree(
        RunShOutput("LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null | grep -i '(\"quelt\" \"quelt\")'"));
    static const std::regex bar(R"(\"[^\"]*[*.]{25}[^\"]*\")");
    for (std::string line; std::getline(tree, line);) {
        std::smatch m;
        if (std::regex_search(line, m, bar))
            return m.str();
    }
    return {};
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class QueltProgressChild : public ProgramFixture {};

TEST_F(QueltProgressChild, ProgressMovesAndAPostedCloseStopsTheRead)
{
    if (!std::getenv("QUELT_XVFB_PROGRESS") || !std::getenv("DISPLAY"))
        return;
    // Some seconds of reading in the instrumented build even on a fast
    // machine (600,000 facets were done within eight titles there); the
    // close request ends the read early.
    const std::string model = m_env.Sys() + "/sheet.stl";
    WriteSysFile(model, SheetStlBytes(2000000));
    StartProgram(L"xcb");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";

    ASSERT_TRUE(SendDropToPeerWindow(dialog, {model}));
    // Each new progress title and when it was seen.
    std::vector<std::pair<Clock::time_point, std::string>> seen;
    const bool moving = WaitUntil(
        [&] {
            const std::string now = ProgressInTitle();
            if (!now.empty() && (seen.empty() || seen.back().second != now))
                seen.emplace_back(Clock::now(), now);
            return seen.size() >= 8;
        },
        kStepMs);
    ASSERT_TRUE(moving) << "progress titles seen: " << seen.size();
    double longest = 0;
    for (size_t i = 1; i < seen.size(); ++i)
        longest = std::max(longest, Seconds(seen[i].first - seen[i - 1].first));

    const auto posted = Clock::now();
    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitUntil([] { return ProgressInTitle().empty(); }, kStepMs)) << "the read did not stop";
    const double answer = Seconds(Clock::now() - posted);
    // Taken as a cancel of the read, not as the end of the program: it came
    // while the read ran.
    EXPECT_FALSE(m_program.Wait(500)) << "the close request ended the program instead of the read";
    std::cout << "progress titles: " << seen.size() << ", longest interval " << longest
              << " s; close request answered in " << answer << " s" << std::endl;

    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    int code = -1;
    ASSERT_TRUE(m_program.Wait(kStepMs, &code)) << "the program did not end at the second WM_CLOSE";
    EXPECT_EQ(code, 0);
}

} // namespace
