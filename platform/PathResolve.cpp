#include "platform/PathResolve.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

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

// What tells one listing of a folder from another: adding, removing or
// renaming an entry moves the folder's modification and change times.
struct FolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FolderStamp& o) const
    {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
            ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::optional<FolderStamp> FolderStampOf(const char* folder)
{
    struct stat st {};
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderStamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

// Both times a second or more before now, so a change within the file
// system's time granularity cannot hide behind an equal stamp.
bool Settled(const FolderStamp& stamp)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return stamp.mtime.tv_sec + 1 < now.tv_sec && stamp.ctime.tv_sec + 1 < now.tv_sec;
}

// Answers of FindNoCase by folder and name, each with the stamp of the
// folder listed: while the stamp stays, one stat stands for the listing.
class NoCaseAnswers {
public:
    std::optional<std::string> Find(const std::string& key, const FolderStamp& now)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto it = m_answers.find(key);
        if (it == m_answers.end())
            return std::nullopt;
        if (it->second.stamp == now)
            return it->second.match;
        m_answers.erase(it);
        return std::nullopt;
    }
    void Keep(const std::string& key, const FolderStamp& stamp, const std::string& match)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_answers.size() >= kMaxAnswers)
            m_answers.clear();
        m_answers[key] = {stamp, match};
    }

private:
    struct Answer {
        FolderStamp stamp;
        std::string match;
    };
    static constexpr size_t kMaxAnswers = 256;
    std::mutex m_mutex;
    std::unordered_map<std::string, Answer> m_answers;
};

NoCaseAnswers& KeptAnswers()
{
    // Never destroyed: paths are resolved by destructors of other static objects too.
    static NoCaseAnswers& answers = *new NoCaseAnswers;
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
    const auto before = FolderStampOf(path);
    if (!before)
        return ListNoCase(path, name);
    const std::string key = Join(path, name);
    if (auto kept = KeptAnswers().Find(key, *before))
        return *kept;
    std::string match = ListNoCase(path, name);
    if (Settled(*before) && FolderStampOf(path) == before)
        KeptAnswers().Keep(key, *before, match);
    return match;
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
    if (part != "." && part != ".." && !Exists(cur)) {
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
