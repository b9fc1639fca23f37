// A private home and temp folder for one benchmark run, so that runs side by
// side neither share settings nor read each other's files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes /tmp/quelt-bench-XXXXXX with home/.config, home/.local/share and tmp,
// points HOME, the XDG folders and TMPDIR there and returns the root ("" when
// it cannot be made).
inline std::string UsePrivateFolders()
{
    char pattern[] = "/tmp/quelt-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return {};
    const std::string root = pattern;
    std::error_code error;
    for (const char* sub : {"/home/.config", "/home/.local/share", "/tmp"})
        std::filesystem::create_directories(root + sub, error);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    unsetenv("TMP");
    unsetenv("TEMP");
    return root;
}

// Removes what UsePrivateFolders made.
inline void RemovePrivateFolders(const std::string& root)
{
    std::error_code error;
    if (!root.empty())
        std::filesystem::remove_all(root, error);
}
