// HTTP requests over libcurl: a POST of given bytes and a GET into a byte
// sink, each one whole request on its own handle. Only this layer speaks to
// curl.
//
// Certificates and host names are checked against the system's CA store;
// a request may instead trust exactly one certificate file, or (a setting
// that says so, logged by the caller) skip the checks. Proxies come
// from the environment. With QUELT_NET_LOOPBACK_ONLY set (every test sets
// it) proxies are ignored and any host but 127.0.0.1, ::1 and localhost is
// refused with a loud error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HttpRequest {
    std::string scheme = "http"; // "http" or "https"
    std::string host;            // a name, an IPv4 address or "[v6]"
    uint16_t port = 0;           // 0: the scheme's default port
    std::string object = "/";    // path and query
    std::vector<std::string> headers; // "Name: value" lines
    std::string agent;
    std::string caFile;          // not empty: trust exactly this certificate
    bool skipChecks = false;     // no peer or host check
    long connectSeconds = 0;     // a bound of its own (the settings' bound holds
    long totalSeconds = 0;       //   when shorter); 0: the settings' alone
    int httpsRedirects = 0;      // redirects followed, each only to https
    bool decodeCompressed = false; // ask for and decode compressed answers
};

struct HttpResult {
    bool answered = false; // a status line came back
    long status = 0;
    std::string error;     // at most 1024 characters
    bool Ok() const { return answered && status >= 200 && status < 300; }
};

// Limits of every request; tests shorten them.
struct HttpClientSettings {
    long connectSeconds = 10;
    long lowSpeedBytes = 1024;   // a transfer slower than this ...
    long lowSpeedSeconds = 30;   // ... for this long is ended
    long totalSeconds = 0;       // a whole request at most (0: no bound)
    uint16_t plainHttpPort = 80; // the default port of "http"
    uint16_t secureHttpPort = 443;
};
HttpClientSettings GetHttpClientSettings();
void SetHttpClientSettings(const HttpClientSettings& settings);

// Sends the body as it stands; follows no redirect.
HttpResult HttpPost(const HttpRequest& request, const std::string& body);
// Hands the answer's body to the sink (false stops); more than maxBytes
// ends the request with an error.
HttpResult HttpGet(const HttpRequest& request, size_t maxBytes,
                   const std::function<bool(const char*, size_t)>& sink);
