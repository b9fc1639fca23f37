#include "platform/PathResolve.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <vector>

#include "platform/FileStamp.h"
#include "platform/SysBytes.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/WinError.h"

namespace {

locale_t FoldLocale()
{
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(0));
    }();
    return loc;
}

bool Exists(const std::string& sysPath)
{
    struct stat st;
    return lstat(sysPath.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Answers of FindNoCase by folder and name, each with the stamp of the
// folder listed: while the stamp stays, one stat stands for the listing.
StampedCache<std::string, std::string>& KeptAnswers()
{
    // Never destroyed: paths are resolved by destructors of other static objects too.
    static auto& answers = *new StampedCache<std::string, std::string>(256);
    return answers;
}

// The entry of the folder whose name equals name ignoring case, by listing
// the folder; empty when none.
std::string ListNoCase(const char* folder, const std::string& name)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return {};
    const std::wstring want = FoldCase(Utf8ToWide(name));
    std::string best;
    while (const dirent* e = readdir(dir)) {
        const std::string entry = e->d_name;
        if ((best.empty() || entry < best) && FoldCase(Utf8ToWide(entry)) == want)
            best = entry;
    }
    closedir(dir);
    return best;
}

// The entry of folder whose name equals name ignoring case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    const char* path = folder.empty() ? "." : folder.c_str();
    const auto before = SysStampOf(path);
    if (!before || !before->IsFolder())
        return ListNoCase(path, name);
    const std::string key = Join(path, name);
    if (auto kept = KeptAnswers().Find(key, *before))
        return *kept;
    std::string match = ListNoCase(path, name);
    if (IsSettled(*before) && SysStampOf(path) == before)
        KeptAnswers().Keep(key, *before, match);
    return match;
}

// Whether another name can equal this one ignoring case: only a letter has
// other forms (no character folds to an ASCII digit or sign).
bool MayMatchOtherCase(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 || unsigned((b | 0x20) - 'a') < 26u;
    });
}

// The existing path that names sys with each missing component matched
// ignoring case. The folder is resolved first, so only the components past
// the longest existing prefix cost a folder listing.
bool ResolveSys(const std::string& sys, std::string& out)
{
    if (sys.empty())
        return false;
    if (Exists(sys)) {
        out = sys;
        return true;
    }
    std::string trimmed = sys;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    std::string folder;
    if (slash != std::string::npos && !ResolveSys(slash == 0 ? std::string("/") : trimmed.substr(0, slash), folder))
        return false;
    const std::string part = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    std::string cur = Join(folder, part);
    // The folder as given and the name as given: the path missing above.
    if (part != "." && part != ".." && (cur == sys || !Exists(cur))) {
        if (!MayMatchOtherCase(part))
            return false;
        const std::string match = FindNoCase(folder, part);
        if (match.empty())
            return false;
        cur = Join(folder, match);
    }
    if (sys.back() == '/' && cur.back() != '/')
        cur += '/';
    out = std::move(cur);
    return true;
}

} // namespace

std::wstring FoldCase(std::wstring_view name)
{
    std::wstring out(name);
    const locale_t loc = FoldLocale();
    for (wchar_t& c : out)
        c = loc ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), loc))
                : ((c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c);
    return out;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

bool ResolveExistingPath(std::wstring_view path, std::string& sysPath)
{
    const std::string sys = ToSysPath(path);
    if (ResolveSys(sys, sysPath))
        return true;
    sysPath = sys;
    return false;
}

bool IsExistingFolder(std::wstring_view path)
{
    const std::string sys = ToSysPath(path);
    struct stat st;
    std::string matched;
    if (sys.empty() ||
        (stat(sys.c_str(), &st) != 0 && (!ResolveSys(sys, matched) || stat(matched.c_str(), &st) != 0)))
        return false;
    return S_ISDIR(st.st_mode);
}

std::string ResolvePathForCreate(std::wstring_view path)
{
    std::string sys;
    if (ResolveExistingPath(path, sys))
        return sys;
    std::string trimmed = sys;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return sys;
    std::string folder;
    if (!ResolveSys(trimmed.substr(0, slash), folder))
        return sys;
    return Join(folder, sys.substr(slash + 1));
}

unsigned MissingPathError(const std::string& sysPath)
{
    std::string trimmed = sysPath;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return ERROR_FILE_NOT_FOUND;
    std::string folder;
    struct stat st;
    if (!ResolveSys(trimmed.substr(0, slash), folder) || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

std::wstring SysPathArgument(std::wstring_view path)
{
    std::string sysPath;
    ResolveExistingPath(path, sysPath);
    return SysBytesToWide(sysPath);
}
