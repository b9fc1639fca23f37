// The leak list of the test processes (tests/common/leaks.supp): a leak
// inside the font libraries passes whether the address checker's unwinder
// stops at their first frame (the default fast one: they have no frame
// pointers) or unwinds in full, and with full stacks an object of theirs
// that the program loses still shows.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "tests/common/LeakSuppressions.h"
#include "tests/common/Scratch.h"

namespace {

constexpr const char* kPlantVar = "QUELT_LEAK_PLANT";

struct ChildRun {
    int code = -1;
    std::string output;
};

// This program's child case with the plant, unwinding allocations in full
// or fast; no list but the built-in one (LSAN_OPTIONS empty).
ChildRun RunPlant(const std::string& plant, bool fullStacks)
{
    ScratchFolder dir;
    const std::string out = dir.Path() + "/out";
    ChildProcess sh;
    ChildRun run;
    const std::wstring script = L"exec \"$0\" --gtest_filter=LeakListChild.LosesWhatItIsToldTo >\"$1\" 2>&1";
    if (!sh.Start(L"sh", {L"-c", script, Utf8ToWide(ToSysPath(GetModuleFileNameW())), Utf8ToWide(out)},
                  {Utf8ToWide(std::string(kPlantVar) + "=" + plant),
                   fullStacks ? L"ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0"
                              : L"ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=1",
                   L"LSAN_OPTIONS="}) ||
        !sh.Wait(INFINITE, &run.code))
        return run;
    run.output = ReadSysFile(out);
    return run;
}

} // namespace

// Loses what QUELT_LEAK_PLANT names, on a thread of its own, so that no
// copy of a pointer stays on a stack the leak check reads.
TEST(LeakListChild, LosesWhatItIsToldTo)
{
    const char* plant = std::getenv(kPlantVar);
    if (!plant)
        return;
    const std::string what = plant;
    std::thread([&what] {
        if (what == "configuration") {
            // Loaded as the font list loads its own; every block of it is
            // fontconfig's, as in a leak of fontconfig's own.
            EXPECT_NE(nullptr, FcInitLoadConfigAndFonts());
        } else if (what == "pattern") {
            EXPECT_NE(nullptr, FcPatternCreate());
        } else if (what == "freetype") {
            FT_Library library = nullptr;
            EXPECT_EQ(0, FT_Init_FreeType(&library));
        }
    }).join();
}

TEST(LeakList, MatchesTheFontLibrariesLeaksWhateverTheUnwinderSees)
{
    const struct {
        const char* plant;
        bool fullStacks;
        const char* reported; // the function a report names; null: no report
    } cases[] = {
        // fontconfig's own blocks: the fast unwinder stops inside fontconfig,
        // the full one reaches the configuration's loading.
        {"configuration", false, nullptr},
        {"configuration", true, nullptr},
        // Objects the program made and lost.
        {"pattern", true, "FcPatternCreate"},
        {"freetype", true, "FT_Init_FreeType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plant) + (c.fullStacks ? ", full stacks" : ", fast unwinder"));
        const ChildRun run = RunPlant(c.plant, c.fullStacks);
        if (c.reported) {
            EXPECT_NE(0, run.code);
            EXPECT_NE(std::string::npos, run.output.find(c.reported)) << run.output;
        } else {
            EXPECT_EQ(0, run.code) << run.output;
        }
        EXPECT_EQ(c.reported != nullptr, run.output.find("LeakSanitizer") != std::string::npos) << run.output;
    }
}

TEST(LeakList, FullStacksAreTheLastFastUnwindOnMallocOfTheOptions)
{
    const struct {
        const char* options;
        bool full;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"fast_unwind_on_malloc=0", true},
        {"detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0", true},
        {"detect_leaks=1 fast_unwind_on_malloc=false", true},
        {"fast_unwind_on_malloc=no,detect_leaks=1", true},
        {"fast_unwind_on_malloc=1", false},
        {"fast_unwind_on_malloc=0:fast_unwind_on_malloc=1", false},
        {"fast_unwind_on_malloc=1:fast_unwind_on_malloc=0", true},
        {"my_fast_unwind_on_malloc=0", false},
        {"fast_unwind_on_fatal=0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options ? c.options : "(unset)");
        EnvOverride options("ASAN_OPTIONS", c.options ? std::optional<std::string>(c.options) : std::nullopt);
        EXPECT_EQ(c.full, UnwindsAllocationsInFull());
        EXPECT_STREQ(c.full ? kLeakSuppressionsFullStacks : kLeakSuppressions, LeakSuppressionsOfThisProcess());
    }
}

TEST(LeakList, FullStacksLeaveOutTheModuleLinesOfTheFontLibraries)
{
    const std::string all = kLeakSuppressions, full = kLeakSuppressionsFullStacks;
    for (const char* line : {"leak:libfontconfig.so\n", "leak:libfreetype.so\n"}) {
        EXPECT_NE(std::string::npos, all.find(line)) << line;
        EXPECT_EQ(std::string::npos, full.find(line)) << line;
    }
    // The rest is the same list, in order.
    EXPECT_EQ(0, all.compare(0, full.size(), full));
    EXPECT_NE(std::string::npos, full.find("leak:FcConfigParseAndLoad\n"));
}
