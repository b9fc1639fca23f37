// Test helpers: shell commands for fixtures, a scratch folder below the
// build tree, environment variables set for one scope, and file bytes read
// and written past the code under test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"

// Runs sh -c script with the arguments ($0, $1...), both UTF-8; the exit
// code, -1 when it could not run.
inline int RunSh(const std::string& script, const std::vector<std::string>& args = {})
{
    std::vector<std::wstring> argv{L"-c", Utf8ToWide(script)};
    for (const auto& a : args)
        argv.push_back(Utf8ToWide(a));
    ChildProcess sh;
    int code = -1;
    if (!sh.Start(L"sh", argv) || !sh.Wait(30000, &code))
        return -1;
    return code;
}

// Makes the folder path and the folders above it. In the process, not by a
// shell: every test process makes its home, and a child costs more than the test.
inline void MakeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

// Removes path and everything below it, folders a test made read-only too;
// links are removed, not followed.
inline void RemoveTree(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        for (const auto& entry : entries)
            RemoveTree(entry);
    }
    fs::remove(path, ec);
}

// What sh -c script writes to its standard output (args as in RunSh).
std::string RunShOutput(const std::string& script, std::vector<std::string> args = {});

// A fresh folder (system path, ASCII) removed with everything below it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device rd;
        m_path = std::string(QUELT_TEST_BIN_DIR) + "/scratch-" + std::to_string(rd()) + std::to_string(rd());
        MakeFolders(m_path);
    }
    ~ScratchFolder() { RemoveTree(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // In program form, the folder or the system path rel ("/a/b") below it.
    std::wstring WidePath(const std::string& rel = {}) const { return FromSysPath(m_path + rel); }

private:
    std::string m_path;
};

// A scratch folder held in program form.
class TempFolder {
public:
    // The path of a name inside the folder.
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }
    const std::wstring& Path() const { return m_path; }

private:
    ScratchFolder m_scratch;
    std::wstring m_path = m_scratch.WidePath();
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

// Raw file access by system path: whether the file opens for reading, its
// bytes (empty when it does not open), and replacing it with bytes.
inline bool SysFileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

inline std::string ReadSysFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteSysFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string RunShOutput(const std::string& script, std::vector<std::string> args)
{
    ScratchFolder out;
    const std::string file = out.Path() + "/out";
    const std::string slot = std::to_string(args.size());
    args.push_back(file);
    RunSh("{ " + script + "\n} > \"${" + slot + "}\"", args);
    return ReadSysFile(file);
}
