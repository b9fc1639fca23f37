// A read-only HTTP server of one folder on 127.0.0.1 for the local page
// road: a random token as the first path segment, GET and HEAD only, only
// the files a model page is made of, nothing outside the folder (no "..",
// no absolute path, no symbolic link that leaves it), requests read and
// answers sent within a size and a time bound, clients served side by side
// up to a cap, fixed content types, the folder's pages listed newest first
// at the token's root. Paths here are the system's (slashes, UTF-8).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What the request head said.
struct HttpRequestHead {
    std::string method; // "GET" or "HEAD" when parsed
    std::string target; // the request target as sent
};

// The outcome of reading a request head.
enum class HttpHeadStatus {
    Incomplete, // no blank line yet and within the bound
    Ok,
    BadRequest,       // 400: no request line of three parts, or bytes no head holds
    TooLarge,         // 431: no blank line within the bound
    MethodNotAllowed, // 405: a method other than GET and HEAD
};

// Reads the head from the bytes received so far: the request line and the
// headers up to the first blank line (CR LF CR LF, or LF LF), at most
// maxHead bytes.
HttpHeadStatus ParseHttpRequestHead(std::string_view bytes, size_t maxHead, HttpRequestHead* head);

// Where a request target leads.
struct ServedTarget {
    int status = 404; // 200 file, 200 with listing, 403, 404
    bool listing = false;
    std::string file; // the file, resolved, for a 200 without listing
};
// The target resolved below the root (a resolved, existing folder): the
// path (query and fragment cut) percent-decoded; its first segment must be
// the token (else 404); an empty rest or "/" is the listing; a segment "..",
// ".", an empty one inside, a NUL or backslash, or a file that resolves
// outside the root (through a link) gives 403; a missing or non-regular one,
// or one that is no page file (IsPageSetFile), 404.
ServedTarget ResolveServedTarget(const std::string& root, const std::string& token, std::string_view target);

// True for the files a model page is made of, by the path below the token:
// in the folder itself a page (.html, .htm), its model (.eqa) and the
// model's textures (.png, .jpg, .jpeg, .gif, .bmp); below "_lib/" the
// page library's scripts, styles and pictures. Every other file of the
// folder (work files, notes, dumps) is no page file.
bool IsPageSetFile(std::string_view relative);

// The fixed content type of a file name's extension ("application/octet-stream"
// for others).
const char* ContentTypeOf(const std::string& name);
// The listing page of the root: its .html and .htm files, newest first, as
// links below the token.
std::string ServedListing(const std::string& root, const std::string& token);

// How a server runs.
struct LocalServerOptions {
    std::string root;            // the folder served
    int readTimeoutMs = 10000;    // per connection, for its request head
    int sendTimeoutMs = 120000;   // per answer, from its first byte to its last
    int idleEndMs = 30 * 60000;   // the server ends after this long without a served file
    size_t maxHead = 16 * 1024;   // request line and headers
    size_t maxConnections = 32;   // clients served at once; more wait to be accepted
};

// A random 128-bit token as 32 lower-case hex digits; empty when the
// system's random source fails.
std::string NewServerToken();

// Serves until idle (no 200 answer for idleEndMs) or until the process that
// started this one ends (the parent's end sends SIGTERM; the thread that
// started the process counts as the parent): binds 127.0.0.1 on a free
// port, calls ready with the address "http://127.0.0.1:PORT/TOKEN/" once
// listening, and log with one line per answered request ("GET /token/a.html
// 200"). A client that reads slowly holds only its own answer, up to
// sendTimeoutMs. False when the root is no folder, the socket cannot be
// made or the parent has already gone.
bool RunLocalServer(const LocalServerOptions& options, const std::string& token,
                    const std::function<void(const std::string&)>& ready,
                    const std::function<void(const std::string&)>& log);
