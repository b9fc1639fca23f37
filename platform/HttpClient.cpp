/*
 * Performs one blocking HTTP request per call through libcurl's easy interface. HttpPost and
 * HttpGet differ only in the body and the Sink they hand to Perform, which checks scheme and host,
 * sets up a fresh handle from the request and a copy of the settings, runs it and turns curl's
 * outcome into an HttpResult. curl passes the answer's bytes to WriteToSink, which counts them and
 * can end the transfer. The settings are shared between threads under a lock.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

std::mutex g_settingsLock;
HttpClientSettings g_settings;

void GlobalInitOnce()
{
    // Threads that arrive during the first call wait here until curl is initialised.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The shorter of two bounds, 0 meaning none.
long Shorter(long a, long b) { return a <= 0 ? b : b <= 0 ? a : std::min(a, b); }

// Read anew for each request; the variable only has to exist, its value does not matter.
bool LoopbackOnly() { return std::getenv("QUELT_NET_LOOPBACK_ONLY") != nullptr; }

bool IsLoopbackHost(const std::string& host)
{
    return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string UrlOf(const HttpRequest& r, const HttpClientSettings& s)
{
    const uint16_t port = r.port ? r.port : r.scheme == "https" ? s.secureHttpPort : s.plainHttpPort;
    std::string object = r.object.empty() || r.object[0] != '/' ? "/" + r.object : r.object;
    return r.scheme + "://" + r.host + ":" + std::to_string(port) + object;
}

HttpResult Refused(const std::string& why)
{
    HttpResult result;
    result.error = why;
    std::fprintf(stderr, "%s\n", why.c_str());
    return result;
}

struct Sink {
    const std::function<bool(const char*, size_t)>* sink = nullptr;
    size_t max = 0;
    size_t got = 0;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (!s->sink)
        return n; // a POST's answer is not kept
    // Counted before the check, so that Perform can tell an oversized answer from a sink that
    // stopped. With max 10 and two chunks of 6 bytes, the sink gets the first chunk; the second
    // makes got 12 and is not handed on.
    s->got += n;
    if (s->got > s->max || !(*s->sink)(data, n))
        return 0; // ends the transfer
    return n;
}

HttpResult Perform(const HttpRequest& r, const std::string* body, Sink& sink)
{
    if (r.scheme != "http" && r.scheme != "https")
        return Refused("HTTP: unknown scheme " + r.scheme);
    // These characters would move the end of the host within the URL: in "a@b" curl would take "a"
    // as a user name and connect to "b", not to the host checked below.
    if (r.host.empty() || r.host.find_first_of("/@?# \r\n") != std::string::npos)
        return Refused("HTTP: bad host " + r.host);
    const bool loopback = LoopbackOnly();
    if (loopback && !IsLoopbackHost(r.host))
        return Refused("HTTP: host refused (loopback only): " + r.host);
    GlobalInitOnce();
    // One copy for the whole request, so a change made meanwhile cannot mix old and new limits.
    const HttpClientSettings s = GetHttpClientSettings();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return Refused("HTTP: no handle");
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    const std::string url = UrlOf(r, s);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Keeps curl from using signals for its timeouts, which does not work with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (r.httpsRedirects > 0) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(r.httpsRedirects));
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    }
    // The sink then gets decoded bytes, so maxBytes bounds the decoded size and not what was
    // transferred.
    if (r.decodeCompressed)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // A request can only tighten the settings' bound: with the default 10 seconds, asking for 30
    // still gives 10 and asking for 5 gives 5.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, Shorter(r.connectSeconds, s.connectSeconds));
    const long total = Shorter(r.totalSeconds, s.totalSeconds);
    if (total > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, total);
    // Ends a stalled transfer even when there is no bound on the total time.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, s.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, s.lowSpeedSeconds);
    if (loopback)
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    if (!r.agent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent.c_str());
    if (!r.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, r.caFile.c_str());
        // Without this curl could also accept certificates from its default directory.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    if (r.skipChecks) {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // curl does not copy the list, so it has to live until the transfer is over. Each append
    // returns the list's head, which takes the place of the released pointer.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& h : r.headers)
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    // curl would add "Expect: 100-continue" to a large body and wait for it.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        // With the size given, curl does not look for a closing zero, so the body may contain zero
        // bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    HttpResult result;
    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    result.answered = status != 0;
    if (code != CURLE_OK) {
        result.error = error[0] ? error : curl_easy_strerror(code);
        if (code == CURLE_WRITE_ERROR && sink.got > sink.max)
            result.error = "answer larger than allowed";
        // A transfer that broke off after its status line keeps, say, status 200, but Ok() must
        // still be false.
        result.answered = false;
    }
    if (result.error.size() > 1024)
        result.error.resize(1024);
    return result;
}

} // namespace

HttpClientSettings GetHttpClientSettings()
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_settings;
}

void SetHttpClientSettings(const HttpClientSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = settings;
}

HttpResult HttpPost(const HttpRequest& request, const std::string& body)
{
    // Without a sink function WriteToSink drops the answer's bytes but reports them as taken, so
    // the transfer goes on to its end.
    Sink none;
    return Perform(request, &body, none);
}

HttpResult HttpGet(const HttpRequest& request, size_t maxBytes, const std::function<bool(const char*, size_t)>& sink)
{
    Sink s;
    s.sink = &sink;
    s.max = maxBytes;
    return Perform(request, nullptr, s);
}
