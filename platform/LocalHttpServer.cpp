/*
 * Serves one folder's pages over HTTP on the loopback address, in a single thread, until idle.
 * RunLocalServer checks the folder, opens the listener and reports the address; Serve then polls
 * the sockets and gives clients turns through Step. A Connection gathers its request head in
 * ReadSome, Prepare turns the head into an answer, with ResolveServedTarget choosing a listing, a
 * file or an error, and later turns send it through SendSome. The sockets do not block, so a slow
 * client does not hold up the loop, and a deadline ends one that stalls.
 */
#include "platform/LocalHttpServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/PercentCode.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsUpperWord(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Keeps empty parts, so "a//b" gives "a", "", "b" and a trailing slash gives a last "". The result
// has at least one part even for an empty path, which lets ResolveServedTarget call front()
// without a check.
std::vector<std::string> SplitSlash(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', start)) {
        parts.push_back(path.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// realpath allocates the result when given a null buffer, hence the free. It follows symbolic
// links and fails for a path that does not exist, which callers see as an empty string.
std::string Resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string HtmlText(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Changes ASCII letters alone, so the process locale has no effect. "A.HTML" gives "html"; a name
// without a dot, or ending in one, gives an empty string.
std::string LowerExt(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

// Prepare also uses this text as the body of its error answers. A status added elsewhere needs a
// case here, or it is sent as "Internal Server Error".
const char* ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Internal Server Error";
    }
}

// Connection: close matches how the server works: a connection carries one request and is closed
// after its answer.
std::string HeadText(int status, const char* type, unsigned long long length)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
}

// One client: the request head read so far, then the answer sent a piece
// at a time, the file body read a chunk at a time so that memory stays
// bounded whatever the file's size.
struct Connection {
    // Owned by the connection but not closed by a destructor. Moving a Connection between vectors
    // merely copies the descriptor numbers, so Close must be called once before the last copy is
    // dropped.
    int fd = -1;
    // A fixed end for the current phase, set on accept for reading and again in Prepare for
    // sending; progress does not extend it.
    Clock::time_point deadline;
    std::string bytes; // the request head so far
    bool answering = false;
    std::string out; // answer bytes not yet sent from `sent` on
    size_t sent = 0;
    int file = -1; // the body's file while bytes of it remain
    // File bytes still to be read. It stays 0 for text answers and HEAD requests, which is how
    // SendSome knows that out is the whole answer.
    unsigned long long left = 0;
};

constexpr size_t kChunk = 64 * 1024;
// An answer sends at most this much per turn, so a fast reader of a large
// file does not hold the others back.
constexpr size_t kTurnBytes = 4 * kChunk;

void Close(Connection& c)
{
    if (c.file >= 0)
        close(c.file);
    close(c.fd);
    c.file = c.fd = -1;
}

void SetText(Connection& c, int status, const char* type, const std::string& body, bool withBody)
{
    // The length counts the body even when it is not sent, so a HEAD request gets the same head as
    // a GET.
    c.out = HeadText(status, type, body.size());
    if (withBody)
        c.out += body;
}

// The head of a file's answer, its body left to SendSome; 404 for a file
// that went meanwhile.
int SetFile(Connection& c, const std::string& file, bool withBody)
{
    // Type and size are taken from the opened descriptor rather than the path, so they describe
    // the very file that Refill will read, even if the name is given to another file meanwhile.
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0)
            close(in);
        SetText(c, 404, "text/plain; charset=utf-8", "not found\n", withBody);
        return 404;
    }
    c.out = HeadText(200, ContentTypeOf(file), (unsigned long long)st.st_size);
    // The size announced in the head also limits what is sent: a file that grows later is cut off
    // at left. For HEAD or an empty file nothing is left to read, so the descriptor is closed at
    // once.
    if (withBody && st.st_size > 0) {
        c.file = in;
        c.left = (unsigned long long)st.st_size;
    } else {
        close(in);
    }
    return 200;
}

// Sets the answer to the head read on the connection; its status code.
int Prepare(Connection& c, HttpHeadStatus status, const HttpRequestHead& head, const LocalServerOptions& options,
            const std::string& token)
{
    c.answering = true;
    c.deadline = Clock::now() + std::chrono::milliseconds(options.sendTimeoutMs);
    // After a malformed or oversized head, method is still empty and so counts as wanting a body.
    const bool body = head.method != "HEAD";
    if (status != HttpHeadStatus::Ok) {
        const int code = status == HttpHeadStatus::TooLarge          ? 431
                         : status == HttpHeadStatus::MethodNotAllowed ? 405
                                                                      : 400;
        SetText(c, code, "text/plain; charset=utf-8", std::string(ReasonOf(code)) + "\n", true);
        return code;
    }
    const ServedTarget target = ResolveServedTarget(options.root, token, head.target);
    if (target.status != 200)
        SetText(c, target.status, "text/plain; charset=utf-8", std::string(ReasonOf(target.status)) + "\n", body);
    else if (target.listing)
        SetText(c, 200, "text/html; charset=utf-8", ServedListing(options.root, token), body);
    else
        return SetFile(c, target.file, body);
    return target.status;
}

// The next chunk of the file into the empty out; false when the file gives
// no more bytes.
bool Refill(Connection& c)
{
    // Asks for no more than left, so a 150000-byte file comes as 65536, 65536 and 18928 bytes if
    // each read is full. A short read is fine, since left drops by what really arrived.
    c.out.resize(size_t(std::min<unsigned long long>(c.left, kChunk)));
    const ssize_t n = read(c.file, c.out.data(), c.out.size());
    // A file that shrank after the head was sent ends up here. The announced length can no longer
    // be met, so SendSome gives up and the connection is closed early.
    if (n <= 0)
        return false;
    c.out.resize(size_t(n));
    c.sent = 0;
    c.left -= (unsigned long long)n;
    if (c.left == 0) {
        close(c.file);
        c.file = -1;
    }
    return true;
}

// Sends what the socket takes now, up to one turn's worth; false once the
// answer is complete or the client has gone.
bool SendSome(Connection& c)
{
    for (size_t turn = 0; turn < kTurnBytes;) {
        if (c.sent == c.out.size()) {
            if (c.left == 0 || !Refill(c))
                return false;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would by default end the whole process.
        const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full socket buffer is not a failure: sent remembers the position, and the next POLLOUT
        // continues from there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if (n <= 0)
            return false;
        c.sent += size_t(n);
        turn += size_t(n);
    }
    return true;
}

// Reads what the client sent; the answer is set once the head is complete.
// False when the client has gone. served is set on a 200 answer.
bool ReadSome(Connection& c, const LocalServerOptions& options, const std::string& token,
              const std::function<void(const std::string&)>& log, bool* served)
{
    char buffer[4096];
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    // The head may arrive in pieces cut at any byte, so the whole text gathered so far is parsed
    // again after each read.
    c.bytes.append(buffer, size_t(n));
    HttpRequestHead head;
    const HttpHeadStatus status = ParseHttpRequestHead(c.bytes, options.maxHead, &head);
    if (status == HttpHeadStatus::Incomplete)
        return true;
    // Whatever the client sent beyond the head is dropped here, as the connection gives one answer
    // and is not read again.
    c.bytes.clear();
    const int code = Prepare(c, status, head, options, token);
    *served = code == 200;
    if (log)
        log((head.method.empty() ? std::string("-") : head.method) + " " +
            (head.target.empty() ? std::string("-") : head.target) + " " + std::to_string(code));
    return true;
}

// Never negative, because poll takes a negative timeout as waiting without end. A past time gives
// 0, and a remainder below one millisecond also rounds to 0, so the loop may spin briefly until
// the time is reached.
int MsUntil(Clock::time_point t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return int(std::clamp<long long>(ms, 0, INT_MAX));
}

} // namespace

HttpHeadStatus ParseHttpRequestHead(std::string_view bytes, size_t maxHead, HttpRequestHead* head)
{
    // Accepts a blank line written with CR LF or with bare LF, whichever comes first; npos is the
    // largest value, so min picks the one that was found. "GET / HTTP/1.1\r\n\r\n" gives end = 14.
    size_t end = bytes.find("\r\n\r\n");
    end = std::min(end, bytes.find("\n\n"));
    if (end == std::string_view::npos)
        return bytes.size() >= maxHead ? HttpHeadStatus::TooLarge : HttpHeadStatus::Incomplete;
    if (end > maxHead)
        return HttpHeadStatus::TooLarge;
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const size_t a = line.find(' ');
    // The request line must hold exactly two spaces: b is npos with fewer, and the search after b
    // finds a third.
    const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return HttpHeadStatus::BadRequest;
    const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                           version = line.substr(b + 1);
    if (!IsUpperWord(method) || target.empty() || target.front() != '/' || version.substr(0, 7) != "HTTP/1.")
        return HttpHeadStatus::BadRequest;
    // The cast matters where char is signed: a byte such as 0xE3 would be negative there and
    // wrongly count as a control character. Refusing line breaks also keeps a logged target on one
    // line.
    for (const char c : target)
        if ((unsigned char)c <= 0x20 || c == 0x7F)
            return HttpHeadStatus::BadRequest;
    // Filled in before the method is judged, so a 405 answer is logged with its method and target,
    // while a malformed head leaves both empty and is logged as "-".
    if (head)
        *head = {std::string(method), std::string(target)};
    if (method != "GET" && method != "HEAD")
        return HttpHeadStatus::MethodNotAllowed;
    return HttpHeadStatus::Ok;
}

ServedTarget ResolveServedTarget(const std::string& root, const std::string& token, std::string_view target)
{
    ServedTarget out;
    // The query is cut off before decoding, so an encoded question mark stays part of the file
    // name. Decoding in turn comes before the split, so the checks on the parts see the decoded
    // text.
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    if (target.empty() || target.front() != '/' || !PercentDecode(target.substr(1), path) ||
        path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        out.status = 403;
        return out;
    }
    std::vector<std::string> parts = SplitSlash(path);
    if (token.empty() || parts.front() != token)
        return out; // 404: nothing shows that the folder exists
    parts.erase(parts.begin());
    // "/token" leaves no parts and "/token/" leaves one empty part; both ask for the listing.
    if (parts.empty() || (parts.size() == 1 && parts.front().empty())) {
        out.status = 200;
        out.listing = true;
        return out;
    }
    std::string joined = root;
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") {
            out.status = 403;
            return out;
        }
        joined += "/" + part;
    }
    // The check on the parts cannot see symbolic links, so the real path is found first and then
    // compared with root. This needs root itself to be resolved already, as RunLocalServer does.
    const std::string real = Resolved(joined);
    if (real.empty())
        return out;
    // The added slash makes the match end at a folder boundary: with root "/srv/a", the path
    // "/srv/ab/x.html" does not pass.
    if (real.compare(0, root.size() + 1, root + "/") != 0) {
        out.status = 403;
        return out;
    }
    struct stat st {};
    // The kind of file is judged by the requested path without token and slash, not by the
    // resolved one. At least one part follows the token here, so the substr start lies within
    // path.
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !IsPageSetFile(path.substr(token.size() + 1)))
        return out;
    out.status = 200;
    out.file = real;
    return out;
}

// Two rules by place: files directly in the folder, and files at any depth below "_lib/" with
// their own list of extensions. "a.html" passes, "sub/a.html" and "_lib/a.html" do not,
// "_lib/x/y.js" does.
bool IsPageSetFile(std::string_view relative)
{
    static const char* const kInFolder[] = {"html", "htm", "eqa", "png", "jpg", "jpeg", "gif", "bmp"};
    static const char* const kInLibrary[] = {"js", "css", "png", "jpg", "jpeg", "gif"};
    constexpr std::string_view kLibrary = "_lib/";
    const std::string ext = LowerExt(std::string(relative));
    auto listed = [&ext](const auto& exts) {
        return std::any_of(std::begin(exts), std::end(exts), [&ext](const char* e) { return ext == e; });
    };
    if (relative.substr(0, kLibrary.size()) == kLibrary)
        return listed(kInLibrary);
    return relative.find('/') == std::string_view::npos && listed(kInFolder);
}

// The answers carry nosniff, so browsers do not guess a type: an extension missing here is sent as
// plain bytes and a page would not be shown as one.
const char* ContentTypeOf(const std::string& name)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"eqa", "text/plain; charset=utf-8"},
        {"obj", "text/plain; charset=utf-8"},
        {"mtl", "text/plain; charset=utf-8"},
    };
    const std::string ext = LowerExt(name);
    for (const auto& [e, type] : kTypes)
        if (ext == e)
            return type;
    return "application/octet-stream";
}

std::string ServedListing(const std::string& root, const std::string& token)
{
    std::vector<std::pair<long long, std::string>> pages;
    // A folder that cannot be opened gives a valid page with an empty list.
    if (DIR* dir = opendir(root.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string ext = LowerExt(name);
            struct stat st {};
            if ((ext == "html" || ext == "htm") && stat((root + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                pages.emplace_back((long long)st.st_mtime, name);
        }
        closedir(dir);
    }
    // Newest first; equal times fall back to the name, because readdir promises no order and the
    // list could otherwise change between requests.
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string html = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"UTF-8\"><title>Pages</title></head>\n<body>\n<ul>\n";
    // The name is written twice with different escaping: percent-encoded as part of the address,
    // and as HTML text for display.
    for (const auto& page : pages)
        html += "<li><a href=\"/" + token + "/" + PercentEncode(page.second) + "\">" + HtmlText(page.second) + "</a></li>\n";
    return html + "</ul>\n</body>\n</html>\n";
}

// Gives 32 hex digits from 16 random bytes, the high half of a byte first (0xA7 becomes "a7"). On
// failure it returns an empty string, which RunLocalServer refuses.
std::string NewServerToken()
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

namespace {

// Ends this process with the one that started it: its end sends SIGTERM.
// False when it has ended already (this process was handed to another).
bool EndWithParent()
{
    // The parent is read before and after prctl because one that ends in between would send no
    // signal; the changed parent id reveals it.
    const pid_t parent = getppid();
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent;
}

// The listening socket on 127.0.0.1, a free port; -1 on failure.
int Listen(int* port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return -1;
    // The port stays 0, which lets the system pick a free one; getsockname then reads back the
    // port it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

// One turn of a connection after poll; false when it is done (and closed).
bool Step(Connection& c, short revents, const LocalServerOptions& options, const std::string& token,
          const std::function<void(const std::string&)>& log, bool* served)
{
    bool open = true;
    // Error and hang-up bits also make revents non-zero, so the next recv or send finds out that
    // the client has gone. With no event, only the deadline is checked.
    if (revents != 0)
        open = c.answering ? SendSome(c) : ReadSome(c, options, token, log, served);
    // A client that is silent, or reads too slowly, is dropped at its deadline.
    if (open && Clock::now() >= c.deadline)
        open = false;
    if (!open) {
        shutdown(c.fd, SHUT_WR);
        Close(c);
    }
    return open;
}

void AcceptWaiting(int listener, const LocalServerOptions& options, std::vector<Connection>& open)
{
    // Takes waiting clients until accept4 fails or the cap is reached. The listener must be
    // non-blocking, or the call after the last waiting client would stop the whole loop.
    while (open.size() < options.maxConnections) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Connection c;
        c.fd = fd;
        c.deadline = Clock::now() + std::chrono::milliseconds(options.readTimeoutMs);
        open.push_back(std::move(c));
    }
}

// Serves until idle: the clients' sockets and the listener (while below the
// cap) polled together, each client taking its own turns.
void Serve(int listener, const LocalServerOptions& options, const std::string& token,
           const std::function<void(const std::string&)>& log)
{
    std::vector<Connection> open;
    Clock::time_point lastServed = Clock::now();
    const auto idle = std::chrono::milliseconds(options.idleEndMs);
    for (;;) {
        // Checked only with no client open, so an answer under way is not cut off by the idle end.
        if (open.empty() && Clock::now() - lastServed >= idle)
            break;
        Clock::time_point wake = Clock::time_point::max();
        // Entry i belongs to open[i], and the listener, if polled, comes last. The loop below
        // relies on this order, so open must not change until its turns are done.
        std::vector<pollfd> fds;
        for (const Connection& c : open) {
            wake = std::min(wake, c.deadline);
            fds.push_back({c.fd, short(c.answering ? POLLOUT : POLLIN), 0});
        }
        if (open.empty())
            wake = lastServed + idle;
        // At the cap the listener is left out: its pending clients would make poll return at once,
        // over and over. They wait in the system's queue until a place is free.
        const bool accepting = open.size() < options.maxConnections;
        if (accepting)
            fds.push_back({listener, POLLIN, 0});
        // The result can be ignored: revents start at 0, so a poll cut short by a signal looks
        // like a turn without events, and the times are worked out anew.
        poll(fds.data(), fds.size(), MsUntil(wake));

        std::vector<Connection> still;
        for (size_t i = 0; i < open.size(); ++i) {
            bool served = false;
            if (Step(open[i], fds[i].revents, options, token, log, &served))
                still.push_back(std::move(open[i]));
            // Only a 200 answer puts off the idle end; requests answered with an error do not keep
            // the server running.
            if (served)
                lastServed = Clock::now();
        }
        open = std::move(still);
        if (accepting && (fds.back().revents & POLLIN))
            AcceptWaiting(listener, options, open);
    }
    for (Connection& c : open)
        Close(c);
}

} // namespace

bool RunLocalServer(const LocalServerOptions& given, const std::string& token,
                    const std::function<void(const std::string&)>& ready,
                    const std::function<void(const std::string&)>& log)
{
    LocalServerOptions options = given;
    // Resolved once here, since ResolveServedTarget compares real paths with this prefix; a root
    // reached through a link would match none of its own files.
    options.root = Resolved(given.root);
    struct stat st {};
    if (options.root.empty() || token.empty() || stat(options.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!EndWithParent())
        return false;
    int port = 0;
    const int listener = Listen(&port);
    if (listener < 0)
        return false;
    // Called after listen has succeeded, so a browser started from ready can connect at once and
    // waits in the queue until Serve begins.
    if (ready)
        ready("http://127.0.0.1:" + std::to_string(port) + "/" + token + "/");
    // Blocks until the idle end, so a true result means that the server has run and finished.
    Serve(listener, options, token, log);
    close(listener);
    return true;
}
