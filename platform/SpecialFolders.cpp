#include "platform/SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/SysInfo.h"
#include "platform/SysPath.h"

namespace {

std::string EnvValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// ${XDG_DATA_HOME:-~/.local/share}; a relative XDG value is ignored, as the
// XDG rules ask.
std::string DataHome()
{
    const std::string xdg = EnvValue("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string UnderHome(const char* sub)
{
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + sub;
}

std::string UnderDataHome(const char* sub)
{
    const std::string base = DataHome();
    return base.empty() ? std::string() : base + sub;
}

std::string ReadSelfExe()
{
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}

std::string ParentOf(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return {};
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

std::string InstallPrefix()
{
    return ParentOf(ParentOf(ReadSelfExe()));
}

std::string DefaultLocation(int csidl)
{
    switch (csidl) {
    case CSIDL_COMMON_DOCUMENTS: return UnderDataHome("/KAVO/Public");
    case CSIDL_COMMON_APPDATA: return DataHome();
    case CSIDL_PERSONAL: return UnderHome("/Documents");
    case CSIDL_PROGRAM_FILES: return InstallPrefix();
    case CSIDL_WINDOWS: return "/usr";
    case CSIDL_SYSTEM: return "/usr/bin";
    default: return {};
    }
}

const char* OverrideName(int csidl)
{
    switch (csidl) {
    case CSIDL_COMMON_DOCUMENTS: return "QUELT_COMMON_DOCUMENTS";
    case CSIDL_COMMON_APPDATA: return "QUELT_COMMON_APPDATA";
    case CSIDL_PERSONAL: return "QUELT_PERSONAL";
    case CSIDL_PROGRAM_FILES: return "QUELT_PROGRAM_FILES";
    case CSIDL_WINDOWS: return "QUELT_WINDOWS_FOLDER";
    case CSIDL_SYSTEM: return "QUELT_SYSTEM_FOLDER";
    default: return nullptr;
    }
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Relative to the current folder when not absolute.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size()))
        return path;
    return std::string(buf.data()) + "/" + path;
}

std::string TempBase()
{
    for (const char* name : {"TMP", "TMPDIR", "TEMP"}) {
        const std::string v = EnvValue(name);
        if (!v.empty())
            return WithoutTrailingSlashes(Absolute(v));
    }
    return "/tmp";
}

// Opens the folder without following a final symbolic link and checks that
// it is a folder of this user; mode 0700 is restored when it was widened.
bool IsPrivateFolder(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (ok && st.st_uid != geteuid()) {
        errno = EPERM;
        ok = false;
    }
    if (ok && (st.st_mode & 07777) != 0700)
        ok = fchmod(fd, 0700) == 0;
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

// Whether the folder is already as IsPrivateFolder leaves it (a folder, not
// a link, of the user uid with mode 0700), from one status read.
bool IsPrivateAsIs(const std::string& dir, uid_t uid)
{
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

} // namespace

std::wstring GetSpecialFolderPath(int csidl)
{
    csidl &= ~CSIDL_FLAG_MASK;
    const char* overrideName = OverrideName(csidl);
    if (!overrideName)
        return {};
    std::string path = EnvValue(overrideName);
    if (path.empty())
        path = DefaultLocation(csidl);
    if (path.empty())
        return {};
    return FromSysPath(WithoutTrailingSlashes(Absolute(path)));
}

std::wstring GetTempPathW()
{
    const std::string base = TempBase();
    const uid_t uid = GetEffectiveUserId();
    const std::string dir = (base == "/" ? std::string() : base) + "/quelt-" + std::to_string(uid);
    // The folder is asked for on every temporary path: made and checked
    // fully only when one look shows it is not yet as it must be.
    if (!IsPrivateAsIs(dir, uid)) {
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        if (!IsPrivateFolder(dir))
            return {};
    }
    std::wstring out;
    if (!FromSysPath(dir, out)) {
        errno = EINVAL;
        return {};
    }
    return out + L'\\';
}

std::wstring GetModuleFileNameW()
{
    // Read once: every settings read names its file after the program,
    // and the program's path stays while it runs.
    static const std::wstring path = FromSysPath(ReadSelfExe());
    return path;
}

std::wstring GetCurrentDirectoryW()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() >= (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
    return FromSysPath(buf.data());
}

bool SetCurrentDirectoryW(const std::wstring& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    return chdir(ToSysPath(path).c_str()) == 0;
}

std::wstring GetLongPathNameW(const std::wstring& path)
{
    return path;
}
