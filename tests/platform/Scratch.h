// Test helpers: a scratch folder below the build tree, shell commands for
// fixtures, and environment variables set for one scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Process.h"

// Runs sh -c script with the arguments ($0, $1...); the exit code, -1 when
// it could not run.
inline int RunSh(const std::string& script, const std::vector<std::string>& args = {})
{
    std::vector<std::wstring> argv{L"-c", std::wstring(script.begin(), script.end())};
    for (const auto& a : args)
        argv.emplace_back(a.begin(), a.end());
    ChildProcess sh;
    int code = -1;
    if (!sh.Start(L"sh", argv) || !sh.Wait(30000, &code))
        return -1;
    return code;
}

// A fresh folder (system path, ASCII) removed with everything below it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device rd;
        m_path = std::string(QUELT_TEST_BIN_DIR) + "/scratch-" + std::to_string(rd()) + std::to_string(rd());
        RunSh("mkdir -p \"$0\"", {m_path});
    }
    ~ScratchFolder() { RunSh("chmod -R u+rwx \"$0\" 2>/dev/null; rm -rf \"$0\"", {m_path}); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The same path in program form.
    std::wstring WidePath() const
    {
        std::wstring w(m_path.begin(), m_path.end());
        for (auto& c : w)
            if (c == L'/')
                c = L'\\';
        return w;
    }

private:
    std::string m_path;
};

// Sets (or, with nullopt, removes) an environment variable until the scope ends.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Apply(value);
    }
    ~EnvOverride() { Apply(m_old); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    std::string m_name;
    std::optional<std::string> m_old;
};
