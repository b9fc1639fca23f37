/*
 * Converts paths between the program's form and the system's. ToSysPath first replaces a drive
 * prefix by a folder from the environment and then swaps the separators of the rest; FromSysPath
 * only swaps separators, so a drive letter does not come back.
 */
#include "platform/SysPath.h"

#include <cstdlib>

#include "platform/Utf8.h"

namespace {

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The folder of QUELT_DRIVE_X, either case of the letter; empty when unset.
std::string DriveFolder(wchar_t letter)
{
    // Bit 0x20 alone separates the cases of an ASCII letter. The upper-case variable wins, and an
    // empty one counts as unset.
    const char upper = char(letter & ~0x20), lower = char(letter | 0x20);
    for (char c : {upper, lower}) {
        const std::string name = std::string("QUELT_DRIVE_") + c;
        if (const char* value = std::getenv(name.c_str()); value && *value)
            return value;
    }
    return {};
}

std::string SlashForm(std::wstring_view path)
{
    std::string out = WideToUtf8(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

}  // namespace

std::string ToSysPath(std::wstring_view path)
{
    if (path.size() >= 2 && path[1] == L':' && IsDriveLetter(path[0])) {
        // Never resolved against the current folder: a mapped drive or nothing.
        std::string folder = DriveFolder(path[0]);
        if (folder.empty())
            return {};
        std::wstring_view rest = path.substr(2);
        while (!rest.empty() && (rest.front() == L'\\' || rest.front() == L'/'))
            rest.remove_prefix(1);
        // Together with the loop above this leaves exactly one slash at the joint: with "/srv/x/"
        // as the folder, "X:\a" and "X:a" both give "/srv/x/a".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (rest.empty())
            return folder;
        return (folder == "/" ? folder : folder + '/') + SlashForm(rest);
    }
    return SlashForm(path);
}

bool FromSysPath(std::string_view sysPath, std::wstring& out)
{
    out.clear();
    // Let through, a file named "a\b" would return from ToSysPath as "a/b".
    if (sysPath.find('\\') != std::string_view::npos)
        return false;
    out = Utf8ToWide(sysPath);
    for (wchar_t& c : out)
        if (c == L'/')
            c = L'\\';
    return true;
}

std::wstring FromSysPath(std::string_view sysPath)
{
    std::wstring out;
    FromSysPath(sysPath, out);
    return out;
}
