/*
 * Sends files to the configured server as multipart form POSTs and keeps the reason of a failure
 * as text for the user. UploadFiles fills in missing settings and runs UploadFile for each regular
 * file, with its retries; UploadFile checks the size and the server text, builds the whole body in
 * memory, settles the certificate rule and posts. A failing step returns through Failed, which
 * puts its reason into one mutex-guarded string shared by all threads. TakeUploadFailure reads and
 * empties that string, so a caller has to collect a reason before another failure overwrites it.
 */
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

#include "platform/FileApi.h"
#include "platform/HttpClient.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "web/UpFile.h"
#include "web/VersionTexts.h"

namespace {

std::string Utf8(const std::wstring& text) { return ToUtf8(text.c_str()); }

// The file name as the HTML form sends it: '"', CR and LF as references.
std::string FormFileName(const std::wstring& name)
{
    // The loop sees UTF-8 bytes. Those of a multi-byte character are all 0x80 or above, so none is
    // mistaken for a quote or a line end. Left raw, a quote would end the quoted file name early
    // and a line end would break the header line.
    std::string out;
    for (const char c : Utf8(name)) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// The size of a regular file, or -1.
long long RegularFileSize(const std::wstring& file)
{
    struct stat st {};
    // A folder fails here just like a missing path, while an empty file gives 0 and is accepted;
    // callers therefore test for a negative size, not for zero.
    if (stat(ToSysPath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

bool IsReadableFile(const std::wstring& path) { return RegularFileSize(path) >= 0 && _waccess(path.c_str(), 4) == 0; }

std::mutex g_failureLock;
std::wstring g_failure;

// Keeps why an upload failed for the user; false, for the caller's return.
bool Failed(const std::wstring& why)
{
    std::lock_guard<std::mutex> lock(g_failureLock);
    g_failure = why;
    return false;
}

// The certificate rule of a secure request: certificate_checks_off "1"
// turns the checks off; else a self_certificate names the one certificate
// trusted, with the checks on. False, with the failure kept, when that
// value names no readable file: a typo never turns the checks off.
bool ApplyCertificateSetting(HttpRequest& request)
{
    // Only the exact text "1" counts, so a value such as "true" keeps the checks on. This branch
    // comes first: when it applies, self_certificate is not read at all.
    if (GetCertificateChecksOff() == L"1") {
        request.skipChecks = true;
        WriteLogLine(L"UpFile: certificate checks off (certificate_checks_off)\t" +
                     std::wstring(request.host.begin(), request.host.end()));
        return true;
    }
    const std::wstring setting = GetSelfCertificate();
    if (setting.empty())
        return true;
    if (!IsReadableFile(setting)) {
        WriteLogLine(L"UpFile: no certificate file (self_certificate)\t" + setting);
        return Failed(L"self_certificate の証明書ファイルを読めません\n" + setting +
                      L"\n証明書の確認をやめるには certificate_checks_off=1 を設定します");
    }
    request.caFile = ToSysPath(setting);
    return true;
}

} // namespace

std::wstring TakeUploadFailure()
{
    std::lock_guard<std::mutex> lock(g_failureLock);
    return std::exchange(g_failure, std::wstring());
}

std::string RandomHex16()
{
    // Each thread seeds its own engine once, on its first call, so concurrent uploads need no lock
    // here. The 17 characters of the buffer are 16 hex digits and the closing NUL; smaller numbers
    // are padded with zeros.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(engine()));
    return text;
}

std::string MakeUploadBoundary(BoundaryRandom random)
{
    return "-----UpFile__" + Utf8(NowToText(L"%H%M%S")) + "_" + random();
}

UploadBody MakeUploadBody(const std::wstring& file, BoundaryRandom random)
{
    for (;;) {
        UploadBody made;
        made.boundary = MakeUploadBoundary(random);
        made.body = MakeMultipartBody(file, made.boundary);
        // The file's bytes lie between the part's head and the closing line.
        const size_t from = made.body.find("\r\n\r\n") + 4;
        // The closing line is "\r\n--", the boundary, then "--\r\n": 4 + 4 = 8 characters besides
        // the boundary. This number and the search for the first blank line depend on the layout
        // MakeMultipartBody writes, so the two must change together.
        const size_t tail = made.boundary.size() + 8;
        const std::string_view data = std::string_view(made.body).substr(from, made.body.size() - from - tail);
        if (data.find(made.boundary) == std::string_view::npos)
            return made;
    }
}

bool WriteBytesToDatedWorkFolder(const std::string& bytes, const std::wstring& name)
{
    const std::wstring path = AddLastSep(GetDatedWorkFolder(), L'\\') + name;
    return WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
}

std::string MakeMultipartBody(const std::wstring& file, const std::string& boundary)
{
    const ByteVec bytes = ReadFileBytes(file);
    const std::wstring name = GetFileName(file);
    const std::string head = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"file_img\"; filename=\"" +
                             FormFileName(name) + "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    // One allocation: the file and its body are held together once, no more.
    std::string body;
    body.reserve(head.size() + bytes.size() + tail.size());
    body += head;
    body.append(bytes.begin(), bytes.end());
    body += tail;
    // This runs for each body built, so a boundary drawn again writes the same file name again.
    // The result of the write is not looked at: a failed copy does not stop the upload.
    if (!GetUpFileSetting(L"Debug", L"").empty())
        WriteBytesToDatedWorkFolder(body, name + L".txt");
    return body;
}

bool UploadFile(const std::wstring& scheme, const std::wstring& server, const std::wstring& object,
                const std::wstring& file)
{
    const std::wstring how = scheme.empty() ? GetOpenHttp() : scheme;
    const long long size = RegularFileSize(file);
    if (size < 0)
        return Failed(L"ファイルがありません\n" + Utf8ToWide(ToSysPath(file)));
    // With the default "10M" the limit is 10 * 1048576 = 10485760 bytes; a file of exactly that
    // size still passes. The check stands before MakeUploadBody, so a file over the limit is never
    // read into memory.
    if (size > 0xFFFFFFFFLL || size > static_cast<long long>(GetUpMaxFileSize()))
        return Failed(L"ファイルが大きすぎます (up_max_file_size)\n" + Utf8ToWide(ToSysPath(file)));
    const UploadServer parts = SplitUploadServer(server);
    // The host is empty for an empty server text, but also for one such as ":80", where the split
    // finds its colon at the start.
    if (server.find(L'@') != std::wstring::npos || parts.host.empty())
        return Failed(L"アップロードサーバーの設定が使えません (server)");
    const UploadBody made = MakeUploadBody(file);

    HttpRequest request;
    request.host = Utf8(parts.host);
    request.port = parts.port;
    // Port 443 goes secure even when the scheme asks for "http". Any scheme other than exactly
    // "https" counts as plain on the other ports.
    const bool secure = how == L"https" || parts.port == 443;
    request.scheme = secure ? "https" : "http";
    request.object = Utf8(object);
    request.agent = Utf8(AgentText() + L" ");
    request.headers = {"Content-Type: multipart/form-data; boundary=" + made.boundary};
    if (secure && !ApplyCertificateSetting(request))
        return false;
    const HttpResult result = HttpPost(request, made.body);
    const std::string where = request.host + "\t" + std::to_string(request.port) + "\t";
    // No answer at all is told apart from a refusal: here the network's error is the reason,
    // further down the HTTP status is.
    if (!result.answered) {
        std::fprintf(stdout, "%s\n", where.c_str());
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return Failed(parts.host + L" " + Utf8ToWide(result.error));
    }
    std::fprintf(stdout, "%s%s\t%s\n", where.c_str(), request.object.c_str(), Utf8(GetFileName(file)).c_str());
    if (!result.Ok())
        return Failed(parts.host + L" HTTP " + std::to_wstring(result.status));
    return true;
}

bool UploadFiles(const std::vector<std::wstring>& files, const std::wstring& scheme, const std::wstring& server,
                 const std::wstring& object)
{
    const std::wstring target = server.empty() ? GetUploadServer() : server;
    const std::wstring script = object.empty() ? GetPhpFn() : object;
    // For "host:8080" this is "host"; sent as a server text of its own, it splits to port 0,
    // meaning that no port was given.
    const std::wstring hostOnly = SplitUploadServer(target).host;
    const bool secureFirst = (scheme.empty() ? GetOpenHttp() : scheme) == L"https";
    for (const std::wstring& file : files) {
        if (RegularFileSize(file) < 0)
            continue;
        if (UploadFile(scheme, target, script, file))
            continue;
        // A file asked to go secure is never sent again in clear.
        if (secureFirst)
            return false;
        // The first refusal tells the most: the last retry goes to another port.
        const std::wstring why = TakeUploadFailure();
        // The second call runs only if the first one fails. Each call builds its body anew, with a
        // new boundary.
        if (!UploadFile(L"http", target, script, file) && !UploadFile(L"http", hostOnly, script, file))
            return Failed(why);
    }
    // Reached also for an empty list or one whose entries were all skipped, so true does not prove
    // that something was sent. After a false, the files before the failing one have already been
    // uploaded.
    return true;
}
