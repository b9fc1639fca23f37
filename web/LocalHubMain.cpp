// q_hub_6: serves one folder read-only on 127.0.0.1 and opens its page
// list in the browser, or, given a page, serves the page's folder and opens
// the page. Usage:
//   q_hub_6 [--read-timeout-ms N] [--idle-ms N] [--no-browser] FOLDER|PAGE
// The first output line is the address of the folder; then one line per
// request.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/FileApi.h"
#include "platform/LocalHttpServer.h"
#include "platform/PercentCode.h"
#include "platform/ShellExecute.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"

namespace {

void PrintLine(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool ReadMs(const char* text, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 24L * 3600 * 1000)
        return false;
    *out = int(value);
    return true;
}

// The folder served and the page opened (empty: the folder's page list).
struct Served {
    std::string root, page;
};
Served ServedOf(const std::string& given)
{
    const DWORD attributes = GetFileAttributesW(FromSysPath(given).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {given, {}};
    const size_t slash = given.rfind('/');
    if (slash == std::string::npos)
        return {".", given};
    return {slash == 0 ? "/" : given.substr(0, slash), given.substr(slash + 1)};
}

} // namespace

int main(int argc, char** argv)
{
    LocalServerOptions options;
    bool browser = true;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-browser") {
            browser = false;
        } else if (arg == "--read-timeout-ms" && i + 1 < argc) {
            if (!ReadMs(argv[++i], &options.readTimeoutMs))
                return 2;
        } else if (arg == "--idle-ms" && i + 1 < argc) {
            if (!ReadMs(argv[++i], &options.idleEndMs))
                return 2;
        } else if (folder.empty()) {
            folder = arg;
        } else {
            return 2;
        }
    }
    if (folder.empty()) {
        std::fputs("usage: q_hub_6 [--read-timeout-ms N] [--idle-ms N] [--no-browser] FOLDER|PAGE\n", stderr);
        return 2;
    }
    // The path comes in the program's path form or the system's.
    const Served target = ServedOf(ToSysPath(Utf8ToWide(folder)));
    options.root = target.root;
    const std::string token = NewServerToken();
    const bool served = RunLocalServer(
        options, token,
        [browser, &target](const std::string& address) {
            PrintLine(address);
            if (browser)
                ShellStart(nullptr, Utf8ToWide(address + PercentEncode(target.page)), {}, L"");
        },
        PrintLine);
    return served ? 0 : 1;
}
