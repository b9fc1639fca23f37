/*
 * Carries window requests between processes of one user over Unix datagram sockets, and builds
 * window lookup, placement and activation on top. On the receiving side a socket notifier wakes a
 * drain loop that checks each datagram's sender, parses it and acts on the widget. On the sending
 * side a request is formatted into bytes and sent to the peer's socket file. The open channels sit
 * in one map guarded by a mutex, which is held just for the map access. The window functions at
 * the end act directly on this process's windows and send a request for a peer's.
 */
#include "platform/WindowChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "platform/PeerWindowTable.h"
#include "platform/PeerWindows.h"
#include "platform/QtWnd.h"
#include "platform/Utf8.h"

namespace {

constexpr char kMagic[4] = {'Q', 'W', 'C', '1'};

// Writes byte by byte, lowest first, so the format does not depend on the machine's byte order:
// 0x0111 in four bytes is 11 01 00 00.
void PutLE(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i) & 0xFF));
}

// The caller must have checked that the bytes exist. The uint8_t cast below keeps a negative char
// from spreading its sign bits over the value.
uint64_t GetLE(const char* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | uint8_t(p[i]);
    return value;
}

// A socket address for the file. A path too long for sun_path is reached
// through the folder's descriptor (/proc/self/fd/N/name), which dirFd holds
// open until the caller closes it.
bool AddressOf(const std::string& file, sockaddr_un& address, int& dirFd)
{
    dirFd = -1;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::string path = file;
    // Equal length is too long as well, because the terminating NUL must fit.
    if (path.size() >= sizeof address.sun_path) {
        const size_t cut = file.rfind('/');
        if (cut == std::string::npos)
            return false;
        dirFd = open(file.substr(0, cut).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return false;
        // The tail from cut on still begins with its slash, so it joins directly to the descriptor
        // number.
        path = "/proc/self/fd/" + std::to_string(dirFd) + file.substr(cut);
        if (path.size() >= sizeof address.sun_path) {
            close(dirFd);
            dirFd = -1;
            return false;
        }
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// One open socket. The channel owns fd and the file on disk; the notifier belongs to its parent
// widget and may be gone before this record is.
struct Channel {
    int fd = -1;
    std::string file;
    QSocketNotifier* notifier = nullptr;
};

std::mutex g_mutex;
std::map<HWND, Channel>& Channels()
{
    // Allocated and not freed, so the map still exists for windows closed while static objects are
    // being destroyed.
    static auto* channels = new std::map<HWND, Channel>;
    return *channels;
}

// A request for a window that no longer has a widget is dropped. A queued drop has the widget as
// its context object, so Qt discards it if the widget is destroyed first.
void Deliver(HWND hwnd, const ChannelRequest& request)
{
    QWidget* w = WidgetFromHandle(hwnd);
    if (!w)
        return;
    switch (request.kind) {
    case ChannelKind::Message: PostMessage(hwnd, request.message, request.wParam, request.lParam); break;
    case ChannelKind::Restore:
        // Tested first because showNormal would also undo a maximized state.
        if (w->window()->isMinimized())
            w->window()->showNormal();
        break;
    case ChannelKind::Activate:
        w->window()->raise();
        w->window()->activateWindow();
        break;
    case ChannelKind::Drop:
        // Queued, not run inside the read of the channel: the channel is
        // read again while the drop runs, so a request sent meanwhile (a
        // close) reaches the window at the drop's progress draws. Posted
        // events keep their order.
        QMetaObject::invokeMethod(
            w, [hwnd, files = request.files] { DropFilesOnWindow(hwnd, files); }, Qt::QueuedConnection);
        break;
    }
}

// One datagram when one is waiting: true with the request when it came
// whole from a process of this user and parses.
bool ReceiveOne(int fd, std::vector<char>& data, bool& more, ChannelRequest& request)
{
    // Room for exactly one credentials record, aligned as the CMSG macros need.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{data.data(), data.size()};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    // Tells that a datagram was taken from the queue, not that it was good, so a refused one does
    // not end the batch in Drain.
    more = n >= 0;
    // A datagram or control data that was cut short is refused whole.
    if (n < 0 || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
        return false;
    // Stays false when no credentials came along, so such a datagram is refused.
    bool sameUser = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred cred;
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            sameUser = cred.uid == getuid();
        }
    return sameUser && ParseChannelDatagram(data.data(), size_t(n), request);
}

// The notifier is off while a batch of requests is delivered; a drop is
// only queued there, so that requests sent while it runs are read.
void Drain(HWND hwnd, int fd, QSocketNotifier* notifier)
{
    // Becomes null once the notifier is deleted. Delivering a request can close the window, after
    // which neither notifier nor fd may be touched.
    const QPointer<QSocketNotifier> alive(notifier);
    notifier->setEnabled(false);
    // One byte more than the largest request, so a longer one shows as cut.
    std::vector<char> data(kMaxDropDatagram + 1);
    // At most a bounded batch per wake-up, so a flood cannot hold the thread.
    for (int i = 0; i < 64; ++i) {
        bool more = false;
        ChannelRequest request;
        if (ReceiveOne(fd, data, more, request))
            Deliver(hwnd, request);
        // The window (and with it the channel) may have gone meanwhile.
        if (!alive)
            return;
        if (!more)
            break;
    }
    // Datagrams left after a full batch keep the socket readable, so the notifier fires again and
    // the event loop gets a turn in between.
    notifier->setEnabled(true);
}

// Used by both the formatter and the parser, so a sender refuses the same paths as the receiver.
bool IsDropPath(std::string_view path)
{
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string_view::npos && IsValidUtf8(path);
}

// The rest of a drop datagram after its kind: the count, then each path.
bool ParseDrop(const char* data, size_t size, ChannelRequest& out)
{
    // 12 bytes are the magic, the kind and the count, four each.
    if (size < 12 || size > kMaxDropDatagram)
        return false;
    const uint64_t count = GetLE(data + 8, 4);
    std::vector<std::string> files;
    size_t at = 12;
    // The count comes from the sender and sizes no allocation. Each round needs at least four more
    // bytes, so a huge count ends at the first missing length.
    for (uint64_t i = 0; i < count; ++i) {
        if (size - at < 4)
            return false;
        const uint64_t length = GetLE(data + at, 4);
        at += 4;
        // Compared with the bytes that remain, since adding length to at first could run past the
        // end. at stays at or below size throughout, so the subtraction cannot wrap.
        if (length > size - at || !IsDropPath(std::string_view(data + at, size_t(length))))
            return false;
        files.emplace_back(data + at, size_t(length));
        at += size_t(length);
    }
    // A datagram with the single path "/a" is 12 + 4 + 2 = 18 bytes, and at must end at exactly
    // 18. out is written after this check, so a refused drop leaves it unchanged.
    if (files.empty() || at != size)
        return false;
    out = ChannelRequest{ChannelKind::Drop};
    out.files = std::move(files);
    return true;
}

std::string FormatDrop(const std::vector<std::string>& files)
{
    std::string out(kMagic, sizeof kMagic);
    PutLE(out, uint32_t(ChannelKind::Drop), 4);
    PutLE(out, files.size(), 4);
    for (const std::string& file : files) {
        // One bad or oversized path refuses the whole drop; no shortened list is sent.
        if (!IsDropPath(file) || out.size() + 4 + file.size() > kMaxDropDatagram)
            return {};
        PutLE(out, file.size(), 4);
        out += file;
    }
    return files.empty() ? std::string() : out;
}

int OpenBoundSocket(const std::string& file)
{
    sockaddr_un address;
    int dirFd = -1;
    if (!AddressOf(file, address, dirFd))
        return -1;
    // bind fails if the name exists, so a socket file left by an earlier run must go first.
    unlink(file.c_str());
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    // Credentials are switched on before bind gives the socket its name, so no datagram can reach
    // it without them.
    if (fd >= 0 && (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
                    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
        close(fd);
        fd = -1;
    }
    // The folder descriptor is needed just for bind to resolve the path; the bound socket does not
    // depend on it.
    if (dirFd >= 0)
        close(dirFd);
    if (fd >= 0)
        chmod(file.c_str(), 0600);
    return fd;
}

bool WindowMatches(HWND hwnd, const wchar_t* className, const wchar_t* title)
{
    wchar_t buffer[1024];
    if (className && (GetClassNameW(hwnd, buffer, 1024) < 0 || std::wcscmp(buffer, className) != 0))
        return false;
    if (title) {
        // If the title cannot be read, the comparison sees an empty string, not leftovers of the
        // class name.
        buffer[0] = L'\0';
        GetWindowTextW(hwnd, buffer, 1024);
        if (std::wcscmp(buffer, title) != 0)
            return false;
    }
    return true;
}

} // namespace

std::string FormatChannelDatagram(const ChannelRequest& request)
{
    if (request.kind == ChannelKind::Drop)
        return FormatDrop(request.files);
    // Message, Restore and Activate share one layout of 4 + 4 + 4 + 8 + 8 = 28 bytes; the last two
    // are sent with zero fields. A negative lParam travels as its two's complement bits and is
    // cast back by the parser.
    std::string out(kMagic, sizeof kMagic);
    PutLE(out, uint32_t(request.kind), 4);
    PutLE(out, request.message, 4);
    PutLE(out, uint64_t(request.wParam), 8);
    PutLE(out, uint64_t(request.lParam), 8);
    return out;
}

bool IsChannelMessage(UINT message)
{
    return message == WM_COMMAND || message == WM_CLOSE || message == WM_SYSCOMMAND;
}

bool ParseChannelDatagram(const char* data, size_t size, ChannelRequest& out)
{
    // Eight bytes cover the magic and the kind, so the kind can be read before the exact size is
    // checked.
    if (!data || size < 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    const uint32_t kind = uint32_t(GetLE(data + 4, 4));
    if (kind == uint32_t(ChannelKind::Drop))
        return ParseDrop(data, size, out);
    if (kind < 1 || kind > 3 || size != kChannelDatagramSize)
        return false;
    ChannelRequest request;
    request.kind = ChannelKind(kind);
    request.message = UINT(GetLE(data + 8, 4));
    request.wParam = WPARAM(GetLE(data + 12, 8));
    request.lParam = LPARAM(GetLE(data + 20, 8));
    // The list of accepted messages is applied here, on the receiving side; SendToPeerWindow does
    // not check it.
    if (request.kind == ChannelKind::Message && !IsChannelMessage(request.message))
        return false;
    out = request;
    return true;
}

bool OpenWindowChannel(HWND hwnd)
{
    QWidget* w = WidgetFromHandle(hwnd);
    const std::string file = OwnChannelFile(hwnd);
    if (!w || !QCoreApplication::instance() || file.empty())
        return false;
    // Must come before the new socket is bound: closing later would unlink the new file by its
    // name, and replacing the map entry without closing would lose the old descriptor.
    CloseWindowChannel(hwnd);
    const int fd = OpenBoundSocket(file);
    if (fd < 0)
        return false;
    // Parented to the widget: it goes with the window.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, w);
    // The notifier is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [hwnd, fd, notifier] { Drain(hwnd, fd, notifier); });
    std::lock_guard lock(g_mutex);
    Channels()[hwnd] = Channel{fd, file, notifier};
    return true;
}

bool CloseWindowChannel(HWND hwnd)
{
    Channel channel;
    {
        std::lock_guard lock(g_mutex);
        const auto it = Channels().find(hwnd);
        if (it == Channels().end())
            return false;
        // Copied out and erased under the lock; the notifier, descriptor and file are then
        // released without holding it.
        channel = it->second;
        Channels().erase(it);
    }
    // The notifier went already when its widget was destroyed.
    if (WidgetFromHandle(hwnd))
        delete channel.notifier;
    // Closed after the notifier is gone, so that it does not watch a closed descriptor or a reused
    // number.
    close(channel.fd);
    unlink(channel.file.c_str());
    return true;
}

bool SendToPeerWindow(HWND hwnd, const ChannelRequest& request)
{
    const std::string file = PeerChannelFile(hwnd);
    struct stat st{};
    // lstat does not follow a symbolic link, so the name itself must be a socket owned by this
    // user.
    if (file.empty() || lstat(file.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid())
        return false;
    sockaddr_un address;
    int dirFd = -1;
    if (!AddressOf(file, address, dirFd))
        return false;
    const std::string bytes = FormatChannelDatagram(request);
    if (bytes.empty())
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // MSG_DONTWAIT makes a full receiver queue return false instead of blocking the caller. True
    // means the kernel took the datagram, not that the peer accepted the request.
    const bool sent = fd >= 0 && sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&address), sizeof address) == ssize_t(bytes.size());
    if (fd >= 0)
        close(fd);
    if (dirFd >= 0)
        close(dirFd);
    return sent;
}

bool SendDropToPeerWindow(HWND hwnd, const std::vector<std::string>& files)
{
    ChannelRequest request{ChannelKind::Drop};
    request.files = files;
    return SendToPeerWindow(hwnd, request);
}

HWND FindWindowW(const wchar_t* className, const wchar_t* title)
{
    struct Search {
        const wchar_t* className;
        const wchar_t* title;
        HWND found;
    } search{className, title, nullptr};
    // The callback cannot capture, so the search record travels through the LPARAM. Returning
    // FALSE stops at the first match; with none, found stays null.
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (!WindowMatches(hwnd, s->className, s->title))
                return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindWindow(const wchar_t* className, const wchar_t* title) { return FindWindowW(className, title); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (!placement || !IsWindow(hwnd))
        return FALSE;
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
        return wnd->GetWindowPlacement(placement);
    *placement = WINDOWPLACEMENT{};
    const QWidget* w = WidgetFromHandle(hwnd);
    // A peer window has no widget here, so it is reported as normal even if it is minimized in its
    // own process.
    placement->showCmd = w && w->window()->isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement)
        return FALSE;
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
        return wnd->SetWindowPlacement(placement);
    // An own widget without a CWnd ends here with FALSE, so a restore request goes to peers alone.
    if (WidgetFromHandle(hwnd) || placement->showCmd != SW_RESTORE)
        return FALSE;
    return SendToPeerWindow(hwnd, ChannelRequest{ChannelKind::Restore, 0, 0, 0}) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (QWidget* w = WidgetFromHandle(hwnd)) {
        w->window()->raise();
        w->window()->activateWindow();
        return TRUE;
    }
    // For a peer, TRUE means that the request was sent, not that the window came to the front.
    return SendToPeerWindow(hwnd, ChannelRequest{ChannelKind::Activate, 0, 0, 0}) ? TRUE : FALSE;
}
