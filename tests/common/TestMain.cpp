#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/GuiApp.h"
#include "platform/Locale.h"
#include "tests/common/LeakSuppressions.h"
#include "tests/common/Scratch.h"
#include "tests/common/Widgets.h"

namespace {

// Every test process, and the children it starts, works in a private home
// below the build tree, so no run reads or writes the real user's settings,
// documents or logs. A child inherits its parent's home.
std::string MakePrivateHome()
{
    if (std::getenv("QUELT_TEST_HOME"))
        return {};
    std::random_device rd;
    const std::string home = std::string(QUELT_TEST_BIN_DIR) + "/test-home/" + std::to_string(rd()) + std::to_string(rd());
    for (const char* folder : {"/.config", "/.local/share", "/.cache", "/tmp"})
        MakeFolders(home + folder);
    setenv("QUELT_TEST_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    // The temporary and work folders too: test programs run side by side.
    setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    unsetenv("TMP");
    unsetenv("TEMP");
    unsetenv("QUELT_COMMON_DOCUMENTS");
    return home;
}

std::string& PrivateHome()
{
    static std::string* home = new std::string;
    return *home;
}

// Registered before any process-wide list is built, so it runs after their
// exit-time work, which may still write settings.
void RemovePrivateHome()
{
    if (!PrivateHome().empty())
        RemoveTree(PrivateHome());
}

} // namespace

// The leaks of the system's libraries (tests/common/LeakSuppressions.h).
extern "C" const char* __lsan_default_suppressions()
{
    return LeakSuppressionsOfThisProcess();
}

// The address checker's options that every test process needs (see
// CMakeLists.txt); ASAN_OPTIONS adds to them.
extern "C" const char* __asan_default_options()
{
    return QUELT_SANITIZER_OPTIONS;
}

namespace {

std::set<std::string>& WidgetFiles()
{
    static std::set<std::string>* files = new std::set<std::string>;
    return *files;
}

// Makes the application object before the first test when a test to run
// (the filter applied) comes from a widget test file, and ends it after the
// last.
class WidgetEnvironment : public testing::Environment {
public:
    WidgetEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void SetUp() override
    {
        if (!AnyWidgetTestRuns())
            return;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_app = std::make_unique<GuiApplication>(m_argc, m_argv, L"Quelt");
    }
    void TearDown() override { m_app.reset(); }

private:
    static bool AnyWidgetTestRuns()
    {
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& test = *suite.GetTestInfo(j);
                if (test.should_run() && WidgetFiles().count(test.file()))
                    return true;
            }
        }
        return false;
    }

    int& m_argc;
    char** m_argv;
    std::unique_ptr<GuiApplication> m_app;
};

} // namespace

bool MarkWidgetTestFile(const char* file)
{
    WidgetFiles().insert(file);
    return true;
}

int main(int argc, char** argv)
{
    InitProcessLocale();
    PrivateHome() = MakePrivateHome();
    // No test reaches beyond this machine.
    setenv("QUELT_NET_LOOPBACK_ONLY", "1", 1);
    std::atexit(RemovePrivateHome);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WidgetEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
