#include "fuzz/common/FuzzEnv.h"

#include <cstdlib>
#include <random>

#include "platform/FileApi.h"
#include "platform/Locale.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "tests/common/LeakSuppressions.h"

namespace {

std::string& HomeSysPath()
{
    // Never destroyed: the exit handler reads it after static destructors may have run.
    static std::string* path = new std::string;
    return *path;
}

void RemoveHome()
{
    // rm never follows a link out of the tree; the path is plain ASCII.
    const std::string& sys = HomeSysPath();
    ChildProcess rm;
    if (rm.Start(L"rm", {L"-rf", L"--", std::wstring(sys.begin(), sys.end())}))
        rm.Wait(INFINITE);
}

std::wstring MakeHome()
{
    InitProcessLocale();
    const char* tmp = std::getenv("TMPDIR");
    std::random_device rd;
    const std::string sys = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quelt-fuzz-" +
                            std::to_string(rd()) + std::to_string(rd());
    const std::wstring home = FromSysPath(sys);
    for (const wchar_t* sub : {L"", L"\\.config", L"\\.local", L"\\.local\\share", L"\\.cache"})
        CreateDirectoryW((home + sub).c_str());
    setenv("HOME", sys.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sys + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (sys + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (sys + "/.cache").c_str(), 1);
    unsetenv("QUELT_COMMON_DOCUMENTS");
    setenv("QUELT_NET_LOOPBACK_ONLY", "1", 1);
    // Code page 932 is the ANSI code page the targets expect.
    unsetenv("QUELT_ACP");
    HomeSysPath() = sys;
    std::atexit(RemoveHome);
    return home;
}

} // namespace

// A smaller quarantine than ASan's 256 MB lets freed memory be reused while
// it is still mapped, so a run no longer faults in fresh pages for every
// buffer; a use after free is still caught while less than 16 MB was freed
// after it. ASAN_OPTIONS may set it otherwise.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

// The leaks of the system's libraries, the list the tests use, so that a
// leak of theirs does not stop a campaign.
extern "C" const char* __lsan_default_suppressions()
{
    return LeakSuppressionsOfThisProcess();
}

const std::wstring& FuzzHome()
{
    static const std::wstring home = MakeHome();
    return home;
}

std::wstring FuzzPath(const std::wstring& name)
{
    return FuzzHome() + L"\\" + name;
}

std::wstring FuzzInputPath(const std::wstring& name)
{
    static const std::wstring folder = [] {
        const std::wstring path = FuzzPath(L"in");
        CreateDirectoryW(path.c_str());
        return path;
    }();
    return folder + L"\\" + name;
}

void FuzzCheck(bool ok)
{
    if (!ok)
        std::abort();
}
