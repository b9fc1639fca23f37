// GETs of the tests' loopback servers, whole answers in memory, and the
// script addresses a fetched page loads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

struct Fetched {
    long status = -1; // -1: no answer
    std::string body;
};

inline Fetched HttpFetch(const std::string& host, uint16_t port, const std::string& object)
{
    HttpRequest request;
    request.host = host;
    request.port = port;
    request.object = object;
    Fetched out;
    const HttpResult result = HttpGet(request, 16u << 20, [&out](const char* data, size_t size) {
        out.body.append(data, size);
        return true;
    });
    if (result.answered)
        out.status = result.status;
    return out;
}

// A GET of an address "http://HOST:PORT/path".
inline Fetched HttpFetch(const std::string& address)
{
    const std::string rest = address.substr(address.find("//") + 2);
    const size_t colon = rest.find(':'), slash = rest.find('/');
    return HttpFetch(rest.substr(0, colon), uint16_t(std::atoi(rest.substr(colon + 1, slash - colon - 1).c_str())),
                     rest.substr(slash));
}

// The values of every attribute src="..." of the page, in order.
inline std::vector<std::string> ScriptSources(const std::string& page)
{
    std::vector<std::string> sources;
    const std::string marker = "src=\"";
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
        at += marker.size();
        sources.push_back(page.substr(at, page.find('"', at) - at));
    }
    return sources;
}
