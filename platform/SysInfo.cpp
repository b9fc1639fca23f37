/*
 * Answers questions about the user, the host, the kernel and the mounted file systems. The drive
 * functions share one path: StatRoot reads the mount table afresh, finds the entry whose folder
 * equals the given root and calls statvfs on it, and each function then translates the result into
 * its own form. No mount data is kept between calls, so answers follow mounts and unmounts. User
 * and host names can be pinned by overrides, which are consulted before the system.
 */
#include "platform/SysInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mntent.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "platform/SysPath.h"
#include "platform/Utf8.h"

namespace {

// Owns copies of the strings, because those getmntent_r returns lie in a buffer that the next read
// overwrites.
struct MountEntry {
    std::string dir;
    std::string source;
    std::string type;
    bool readOnly = false;
};

std::vector<MountEntry> ReadMountTable()
{
    std::vector<MountEntry> out;
    FILE* f = setmntent("/proc/self/mounts", "r");
    if (!f)
        return out;
    struct mntent entry {};
    char buf[4096];
    while (getmntent_r(f, &entry, buf, sizeof buf))
        out.push_back({entry.mnt_dir, entry.mnt_fsname, entry.mnt_type, hasmntopt(&entry, "ro") != nullptr});
    endmntent(f);
    return out;
}

// A later mount on the same folder hides the earlier one.
const MountEntry* FindMount(const std::vector<MountEntry>& table, const std::string& dir)
{
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->dir == dir)
            return &*it;
    return nullptr;
}

// The mount folder of a root in program form ("\home\" -> "/home").
std::string MountDirOfRoot(const std::wstring& root)
{
    std::string sys = ToSysPath(root);
    // The table lists folders without a trailing slash, so the slash must go for the comparison to
    // match; the size test keeps "/" itself whole.
    while (sys.size() > 1 && sys.back() == '/')
        sys.pop_back();
    return sys;
}

// Succeeds only when root is itself a mount folder, not merely a folder inside one. *mount points
// into table, so the caller must keep table alive and unchanged while using it.
bool StatRoot(const std::wstring& root, const MountEntry** mount, std::vector<MountEntry>& table,
              struct statvfs& st)
{
    table = ReadMountTable();
    const std::string dir = MountDirOfRoot(root);
    *mount = FindMount(table, dir);
    return *mount && statvfs(dir.c_str(), &st) == 0;
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

DWORD Cap32(unsigned long long v)
{
    // Saturates instead of wrapping: 0x100000000 gives 0xFFFFFFFF, not 0.
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v);
}

std::wstring RootOfDir(const std::string& dir)
{
    std::wstring root;
    if (!FromSysPath(dir, root))
        return {};
    // "/home" gives "\home\", while "/" has already become "\" and gets no second separator.
    return root.empty() || root.back() != L'\\' ? root + L'\\' : root;
}

} // namespace

namespace {

// A pinned name; unset until a test sets one.
struct NameOverride {
    std::mutex lock;
    // Kept apart from the text so that an empty name can be pinned too.
    bool set = false;
    std::wstring name;

    void Set(const wchar_t* value)
    {
        std::lock_guard<std::mutex> guard(lock);
        set = value != nullptr;
        name = value ? value : L"";
    }
    bool Get(std::wstring& out)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (set)
            out = name;
        return set;
    }
};

NameOverride& UserNameOverride()
{
    static NameOverride o;
    return o;
}

NameOverride& ComputerNameOverride()
{
    static NameOverride o;
    return o;
}

} // namespace

void SetUserNameOverride(const wchar_t* name) { UserNameOverride().Set(name); }
void SetComputerNameOverride(const wchar_t* name) { ComputerNameOverride().Set(name); }

std::wstring GetUserNameW()
{
    if (std::wstring pinned; UserNameOverride().Get(pinned))
        return pinned;
    // Holds the strings that pw points to, so it must live until the name is converted.
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so the return value
    // alone does not prove success.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    std::wstring name = Utf8ToWide(found->pw_name);
    // A name that is too long is given up, not cut, since a cut name could be another user's.
    return name.size() > 256 ? std::wstring() : name;
}

unsigned GetEffectiveUserId()
{
    return static_cast<unsigned>(geteuid());
}

std::wstring GetComputerNameW()
{
    if (std::wstring pinned; ComputerNameOverride().Get(pinned))
        return pinned;
    // The array starts zeroed and its last byte is withheld from gethostname, so the text ends in
    // a null even when the name fills the rest.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    std::wstring name = Utf8ToWide(host);
    // "workstation-room-12" becomes "WORKSTATION-ROO".
    if (name.size() > 15)
        name.resize(15);
    for (auto& c : name)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return name;
}

std::string GetKernelRelease()
{
    utsname names{};
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

UINT GetDriveTypeW(const std::wstring& root)
{
    std::vector<MountEntry> table;
    const MountEntry* mount = nullptr;
    struct statvfs st {};
    if (!StatRoot(root, &mount, table, st))
        return DRIVE_NO_ROOT_DIR;
    const std::string& t = mount->type;
    if (IsOneOf(t, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph", "glusterfs"}))
        return DRIVE_REMOTE;
    if (IsOneOf(t, {"iso9660", "udf"}))
        return DRIVE_CDROM;
    if (IsOneOf(t, {"tmpfs", "ramfs"}))
        return DRIVE_RAMDISK;
    // Reached by types not matched above: those without blocks, such as proc, are unknown, and the
    // rest count as fixed, removable media included.
    return st.f_blocks == 0 ? DRIVE_UNKNOWN : DRIVE_FIXED;
}

BOOL GetVolumeInformationW(const std::wstring& root, std::wstring* volumeName, DWORD* serial,
                           DWORD* maxComponent, DWORD* flags, std::wstring* fileSystem)
{
    std::vector<MountEntry> table;
    const MountEntry* mount = nullptr;
    struct statvfs st {};
    if (!StatRoot(root, &mount, table, st))
        return FALSE;
    // Each result is optional here; a null pointer skips it.
    if (volumeName)
        *volumeName = Utf8ToWide(mount->source);
    if (serial)
        *serial = static_cast<DWORD>(st.f_fsid & 0xFFFFFFFFu);
    if (maxComponent)
        *maxComponent = Cap32(st.f_namemax);
    // Either sign of a read-only mount is enough, the statvfs flag or the "ro" option in the
    // table.
    if (flags)
        *flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES |
                 ((st.f_flag & ST_RDONLY) || mount->readOnly ? FILE_READ_ONLY_VOLUME : 0);
    if (fileSystem)
        *fileSystem = Utf8ToWide(mount->type);
    return TRUE;
}

// Unlike in GetDiskFreeSpaceExW, all four result pointers must be valid.
BOOL GetDiskFreeSpaceW(const std::wstring& root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* freeClusters, DWORD* totalClusters)
{
    std::vector<MountEntry> table;
    const MountEntry* mount = nullptr;
    struct statvfs st {};
    if (!StatRoot(root, &mount, table, st))
        return FALSE;
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is zero. A unit of
    // 4096 bytes is reported as 8 sectors of 512, and one below 512 as a single sector of its own
    // size.
    const unsigned long long block = st.f_frsize ? st.f_frsize : st.f_bsize;
    *sectorsPerCluster = Cap32(std::max(1ull, block / 512));
    *bytesPerSector = block < 512 ? Cap32(block) : 512;
    *freeClusters = Cap32(st.f_bavail);
    *totalClusters = Cap32(st.f_blocks);
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(const std::wstring& root, ULONGLONG* freeToCaller, ULONGLONG* total,
                         ULONGLONG* totalFree)
{
    std::vector<MountEntry> table;
    const MountEntry* mount = nullptr;
    struct statvfs st {};
    if (!StatRoot(root, &mount, table, st))
        return FALSE;
    const ULONGLONG block = st.f_frsize ? st.f_frsize : st.f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users, which f_bfree below includes.
    if (freeToCaller)
        *freeToCaller = block * st.f_bavail;
    if (total)
        *total = block * st.f_blocks;
    if (totalFree)
        *totalFree = block * st.f_bfree;
    return TRUE;
}

std::vector<std::wstring> ListMountRoots()
{
    std::vector<std::wstring> out;
    std::set<std::wstring> seen;
    for (const auto& m : ReadMountTable()) {
        struct statvfs st {};
        if (statvfs(m.dir.c_str(), &st) != 0 || st.f_blocks == 0)
            continue;
        std::wstring root = RootOfDir(m.dir);
        // A folder mounted over appears more than once in the table, and insert reports the
        // repeats. The root is empty when the folder's name holds a backslash.
        if (!root.empty() && seen.insert(root).second)
            out.push_back(std::move(root));
    }
    return out;
}

std::wstring MountRootOf(const std::wstring& path)
{
    const auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.empty() || !isSep(path[0]) || (path.size() > 1 && isSep(path[1])))
        return {};
    const std::string sys = ToSysPath(path);
    std::string best;
    for (const auto& m : ReadMountTable()) {
        const std::string& d = m.dir;
        // The prefix must end at a separator or at the end of the path, so "/home" does not claim
        // "/homework". "/" is handled apart because its own slash is that separator.
        const bool inside = d == "/" || (sys.compare(0, d.size(), d) == 0 &&
                                         (sys.size() == d.size() || sys[d.size()] == '/'));
        if (inside && d.size() >= best.size())
            best = d;
    }
    return best.empty() ? std::wstring() : RootOfDir(best);
}

void WriteErrorLine(const std::wstring& text)
{
    std::string bytes = WideToUtf8(text);
    bytes += '\n';
    size_t done = 0;
    // write may take only part of the bytes, so each round resumes after those taken; an error or
    // a zero result drops the rest silently.
    while (done < bytes.size()) {
        const ssize_t n = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}
