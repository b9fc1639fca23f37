/*
 * Publishes this process's windows as small record files in a per-user folder and turns the
 * records of other processes into handles. Registering opens the channel, writes a temporary file
 * and renames it to its .win name; listing reads those files, checks each one and hands out a key
 * of the shared map, which g_mutex guards. Lookups by handle read the file again and check the
 * process, so a handle dies with its record although its map entry stays. A peer must therefore be
 * listed before its handle means anything here.
 */
#include "platform/PeerWindows.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/PeerWindowTable.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/WindowChannel.h"
#include "platform/Wnd.h"

namespace {

// The first line of a record has to equal this text exactly, so changing it cuts off programs that
// still use the old text.
constexpr char kMagic[] = "QueltWindow 1";
// Peer handles live far above the widget handles.
constexpr uintptr_t kPeerBase = uintptr_t(1) << 48;

struct PeerEntry {
    std::string file;
    PeerWindow window;
};

// Guards Peers() and g_nextPeer. It is not recursive: a function that holds it must not call one
// that locks it, such as ListPeerWindows.
std::mutex g_mutex;
std::map<uintptr_t, PeerEntry>& Peers()
{
    // Allocated once and not freed, so the map stays usable while static objects are destroyed at
    // exit.
    static auto* peers = new std::map<uintptr_t, PeerEntry>;
    return *peers;
}
uintptr_t g_nextPeer = kPeerBase;

// Takes the text up to the next LF and moves p past it. An empty line is valid, as for a window
// without a title; text without a closing LF is refused.
bool NextLine(const char*& p, const char* end, std::string& line)
{
    const char* lf = static_cast<const char*>(memchr(p, '\n', end - p));
    if (!lf)
        return false;
    line.assign(p, lf);
    p = lf + 1;
    return true;
}

bool ParsePid(const std::string& text, int& pid)
{
    // Nine digits make at most 999999999, which fits an int, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pid = value;
    return value > 0;
}

// The record of the file when it is a plain file of this user, not reached
// through a symbolic link, and a whole record.
bool ReadRecord(const std::string& file, PeerWindow& out)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then refuses. The
    // tests use the descriptor, so they concern the very file that is read.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    char buffer[kMaxPeerRecord];
    ssize_t n = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && st.st_size <= off_t(kMaxPeerRecord))
        n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 && ParsePeerRecord(buffer, size_t(n), out);
}

// Only the process id is compared with the stored record: a changed title keeps the handle alive,
// while a file now written by another process ends it.
bool Verified(const PeerEntry& entry)
{
    PeerWindow now;
    return ReadRecord(entry.file, now) && now.pid == entry.window.pid && ProcessAlive(now.pid);
}

// Process 1234 with handle 0x5a0 gives "1234_5a0.win". PeerWindowOfRecordHandle searches for the
// part from the underscore on, so both formats must change together.
std::string RecordFile(HWND hwnd)
{
    const std::string folder = ToSysPath(PeerWindowFolder());
    char name[64];
    std::snprintf(name, sizeof name, "%d_%llx.win", int(getpid()),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    return folder.empty() ? std::string() : folder + name;
}

// The caller holds g_mutex. The same file and process id keep their earlier handle and get the
// fresh texts; otherwise a new key is made, 4 above the last one.
HWND HandleFor(const std::string& file, const PeerWindow& window)
{
    for (auto& [key, entry] : Peers())
        if (entry.file == file && entry.window.pid == window.pid) {
            entry.window = window;
            return reinterpret_cast<HWND>(key);
        }
    const uintptr_t key = g_nextPeer;
    g_nextPeer += 4;
    Peers()[key] = PeerEntry{file, window};
    return reinterpret_cast<HWND>(key);
}

} // namespace

namespace {

// One line of the record: a line feed inside the text would end the line
// early and spoil the record, so it becomes a blank.
std::string RecordLine(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return WideToUtf8(text) + "\n";
}

} // namespace

std::string FormatPeerRecord(const PeerWindow& window)
{
    return std::string(kMagic) + "\n" + std::to_string(window.pid) + "\n" + RecordLine(window.className) +
           RecordLine(window.title);
}

bool ParsePeerRecord(const char* data, size_t size, PeerWindow& out)
{
    if (!data || size > kMaxPeerRecord)
        return false;
    const char* p = data;
    const char* end = data + size;
    std::string magic, pid, className, title;
    // The test p != end refuses bytes after the fourth line. For process 42, "42", "Edit" and
    // "Notes" after the first line give the id, class name and title; out is written only once
    // everything has passed.
    if (!NextLine(p, end, magic) || magic != kMagic || !NextLine(p, end, pid) || !NextLine(p, end, className) ||
        !NextLine(p, end, title) || p != end)
        return false;
    PeerWindow window;
    // A malformed byte would come back as three bytes of U+FFFD: the record
    // would no longer be the one written, nor need it fit the bound.
    if (!ParsePid(pid, window.pid) || !IsValidUtf8(className) || !IsValidUtf8(title))
        return false;
    window.className = Utf8ToWide(className);
    window.title = Utf8ToWide(title);
    out = window;
    return true;
}

std::wstring PeerWindowFolder()
{
    const std::wstring temp = GetTempPathW();
    if (temp.empty())
        return {};
    const std::wstring folder = temp + L"Windows\\";
    const std::string sys = ToSysPath(folder);
    // The result is ignored because the folder usually exists already. The lstat below decides: it
    // does not follow a link, so a link or another user's folder yields an empty path.
    mkdir(sys.c_str(), 0700);
    struct stat st{};
    if (lstat(sys.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 0777) != 0700)
        chmod(sys.c_str(), 0700);
    return folder;
}

bool RegisterPeerWindow(HWND hwnd)
{
    // Two texts of 999 characters at up to 4 bytes each take 7992 bytes; with the first line, the
    // id and the line ends the record stays below the 8192 that readers accept.
    wchar_t className[1000];
    wchar_t title[1000];
    if (!IsWindow(hwnd) || GetClassNameW(hwnd, className, 1000) < 0)
        return false;
    GetWindowTextW(hwnd, title, 1000);
    const std::string file = RecordFile(hwnd);
    if (file.empty())
        return false;
    const std::string bytes = FormatPeerRecord(PeerWindow{int(getpid()), className, title});
    // Other programs post to the window through its channel, which is open
    // before the record shows, so a program that sees the record reaches it.
    const bool channel = OpenWindowChannel(hwnd);
    const std::string temp = file + ".tmp";
    // A temporary file left from an earlier attempt would make O_EXCL fail. Its .tmp ending keeps
    // it out of ListPeerWindows.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    const bool closed = fd >= 0 && close(fd) == 0;
    // The rename makes the record appear whole to a reader.
    if (!written || !closed || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        if (channel)
            CloseWindowChannel(hwnd);
        return false;
    }
    return true;
}

bool UnregisterPeerWindow(HWND hwnd)
{
    CloseWindowChannel(hwnd);
    const std::string file = RecordFile(hwnd);
    return !file.empty() && unlink(file.c_str()) == 0;
}

std::vector<HWND> ListPeerWindows()
{
    std::vector<HWND> result;
    const std::string folder = ToSysPath(PeerWindowFolder());
    if (folder.empty())
        return result;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return result;
    std::vector<std::string> files;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.ends_with(".win"))
            files.push_back(folder + name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the result follow the file names.
    std::sort(files.begin(), files.end());
    std::lock_guard lock(g_mutex);
    for (const std::string& file : files) {
        PeerWindow window;
        if (ReadRecord(file, window) && window.pid != int(getpid()) && ProcessAlive(window.pid))
            result.push_back(HandleFor(file, window));
    }
    return result;
}

bool IsPeerWindowAlive(HWND hwnd)
{
    PeerWindow unused;
    return PeerWindowOfHandle(hwnd, unused);
}

bool PeerWindowOfHandle(HWND hwnd, PeerWindow& out)
{
    std::lock_guard lock(g_mutex);
    const auto it = Peers().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == Peers().end() || !Verified(it->second))
        return false;
    // The texts are those of the last listing, not the ones Verified has just read.
    out = it->second.window;
    return true;
}

std::string ChannelFileOfRecord(const std::string& recordFile)
{
    return recordFile.ends_with(".win") ? recordFile.substr(0, recordFile.size() - 4) + ".sock" : std::string();
}

std::string PeerChannelFile(HWND hwnd)
{
    std::lock_guard lock(g_mutex);
    const auto it = Peers().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == Peers().end() || !Verified(it->second))
        return {};
    return ChannelFileOfRecord(it->second.file);
}

std::string OwnChannelFile(HWND hwnd)
{
    // Without a folder RecordFile is empty, lacks the .win ending and so gives an empty result
    // here too.
    return ChannelFileOfRecord(RecordFile(hwnd));
}

int64_t RecordHandleOf(HWND ownWindow)
{
    return int64_t(reinterpret_cast<uintptr_t>(ownWindow));
}

HWND PeerWindowOfRecordHandle(int64_t handle)
{
    if (handle == 0)
        return nullptr;
    char suffix[32];
    // The underscore anchors the number: "_5a0.win" does not match a record of handle 0x15a0.
    std::snprintf(suffix, sizeof suffix, "_%llx.win", static_cast<unsigned long long>(handle));
    // The listing locks and releases g_mutex itself, so the lock is taken only inside the loop.
    for (HWND peer : ListPeerWindows()) {
        std::lock_guard lock(g_mutex);
        const auto it = Peers().find(reinterpret_cast<uintptr_t>(peer));
        if (it != Peers().end() && it->second.file.ends_with(suffix))
            return peer;
    }
    return nullptr;
}

bool IsPeerWindow(HWND hwnd)
{
    return IsPeerWindowAlive(hwnd);
}
