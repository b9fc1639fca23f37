#include "platform/LocalHttpServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::string LowerExt(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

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

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string HeadText(int status, const char* type, unsigned long long length)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
}

void SendText(int fd, int status, const char* type, const std::string& body, bool withBody)
{
    const std::string head = HeadText(status, type, body.size());
    if (SendAll(fd, head.data(), head.size()) && withBody)
        SendAll(fd, body.data(), body.size());
}

void SendFile(int fd, const std::string& file, bool withBody)
{
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0)
            close(in);
        SendText(fd, 404, "text/plain; charset=utf-8", "not found\n", withBody);
        return;
    }
    const std::string head = HeadText(200, ContentTypeOf(file), (unsigned long long)st.st_size);
    bool ok = SendAll(fd, head.data(), head.size());
    char buffer[65536];
    for (off_t left = st.st_size; ok && withBody && left > 0;) {
        const ssize_t n = read(in, buffer, size_t(std::min<off_t>(left, sizeof buffer)));
        if (n <= 0)
            break;
        ok = SendAll(fd, buffer, size_t(n));
        left -= n;
    }
    close(in);
}

// One client connection: its bytes so far and when it must have sent its head.
struct Connection {
    int fd;
    std::string bytes;
    Clock::time_point deadline;
};

// Answers the head read on the connection; the connection is then closed.
void Answer(int fd, HttpHeadStatus status, const HttpRequestHead& head, const LocalServerOptions& options,
            const std::string& token, const std::function<void(const std::string&)>& log)
{
    // A slow reader of the answer holds the server no longer than a slow writer of the request.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval tv{options.readTimeoutMs / 1000, (options.readTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int code = 200;
    const bool body = head.method != "HEAD";
    if (status != HttpHeadStatus::Ok) {
        code = status == HttpHeadStatus::TooLarge ? 431 : status == HttpHeadStatus::MethodNotAllowed ? 405 : 400;
        SendText(fd, code, "text/plain; charset=utf-8", std::string(ReasonOf(code)) + "\n", true);
    } else {
        const ServedTarget target = ResolveServedTarget(options.root, token, head.target);
        code = target.status;
        if (code != 200)
            SendText(fd, code, "text/plain; charset=utf-8", std::string(ReasonOf(code)) + "\n", body);
        else if (target.listing)
            SendText(fd, 200, "text/html; charset=utf-8", ServedListing(options.root, token), body);
        else
            SendFile(fd, target.file, body);
    }
    if (log)
        log((head.method.empty() ? std::string("-") : head.method) + " " +
            (head.target.empty() ? std::string("-") : head.target) + " " + std::to_string(code));
}

int MsUntil(Clock::time_point t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return int(std::clamp<long long>(ms, 0, INT_MAX));
}

} // namespace

HttpHeadStatus ParseHttpRequestHead(std::string_view bytes, size_t maxHead, HttpRequestHead* head)
{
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
    const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return HttpHeadStatus::BadRequest;
    const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                           version = line.substr(b + 1);
    if (!IsUpperWord(method) || target.empty() || target.front() != '/' || version.substr(0, 7) != "HTTP/1.")
        return HttpHeadStatus::BadRequest;
    for (const char c : target)
        if ((unsigned char)c <= 0x20 || c == 0x7F)
            return HttpHeadStatus::BadRequest;
    if (head)
        *head = {std::string(method), std::string(target)};
    if (method != "GET" && method != "HEAD")
        return HttpHeadStatus::MethodNotAllowed;
    return HttpHeadStatus::Ok;
}

ServedTarget ResolveServedTarget(const std::string& root, const std::string& token, std::string_view target)
{
    ServedTarget out;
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
    const std::string real = Resolved(joined);
    if (real.empty())
        return out;
    if (real.compare(0, root.size() + 1, root + "/") != 0) {
        out.status = 403;
        return out;
    }
    struct stat st {};
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return out;
    out.status = 200;
    out.file = real;
    return out;
}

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
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string html = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"UTF-8\"><title>Pages</title></head>\n<body>\n<ul>\n";
    for (const auto& page : pages)
        html += "<li><a href=\"/" + token + "/" + PercentEncode(page.second) + "\">" + HtmlText(page.second) + "</a></li>\n";
    return html + "</ul>\n</body>\n</html>\n";
}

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

bool RunLocalServer(const LocalServerOptions& given, const std::string& token,
                    const std::function<void(const std::string&)>& ready,
                    const std::function<void(const std::string&)>& log)
{
    LocalServerOptions options = given;
    options.root = Resolved(given.root);
    struct stat st {};
    if (options.root.empty() || token.empty() || stat(options.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return false;
    }
    if (ready)
        ready("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/" + token + "/");

    std::vector<Connection> open;
    Clock::time_point lastRequest = Clock::now();
    const auto idle = std::chrono::milliseconds(options.idleEndMs);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (open.empty() && now - lastRequest >= idle)
            break;
        Clock::time_point wake = lastRequest + idle;
        for (const Connection& c : open)
            wake = std::min(wake, c.deadline);
        std::vector<pollfd> fds = {{listener, POLLIN, 0}};
        for (const Connection& c : open)
            fds.push_back({c.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), MsUntil(wake));

        std::vector<Connection> still;
        for (size_t i = 0; i < open.size(); ++i) {
            Connection& c = open[i];
            bool done = false;
            if (fds[i + 1].revents != 0) {
                char buffer[4096];
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    done = true;
                } else {
                    c.bytes.append(buffer, size_t(n));
                    HttpRequestHead head;
                    const HttpHeadStatus status = ParseHttpRequestHead(c.bytes, options.maxHead, &head);
                    if (status != HttpHeadStatus::Incomplete) {
                        Answer(c.fd, status, head, options, token, log);
                        lastRequest = Clock::now();
                        done = true;
                    }
                }
            }
            // A silent client is dropped at its deadline: it holds nothing longer.
            if (!done && Clock::now() >= c.deadline)
                done = true;
            if (done)
                close(c.fd);
            else
                still.push_back(std::move(c));
        }
        open = std::move(still);
        if (fds[0].revents & POLLIN) {
            for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
                open.push_back({fd, {}, Clock::now() + std::chrono::milliseconds(options.readTimeoutMs)});
        }
    }
    for (const Connection& c : open)
        close(c.fd);
    close(listener);
    return true;
}
