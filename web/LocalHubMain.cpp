// q_hub_6: serves one folder read-only on 127.0.0.1 and opens its page
// list in the browser. Usage:
//   q_hub_6 [--read-timeout-ms N] [--idle-ms N] [--no-browser] FOLDER
// The first output line is the address; then one line per request.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/LocalHttpServer.h"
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
        std::fputs("usage: q_hub_6 [--read-timeout-ms N] [--idle-ms N] [--no-browser] FOLDER\n", stderr);
        return 2;
    }
    // The folder comes in the program's path form or the system's.
    options.root = ToSysPath(Utf8ToWide(folder));
    const std::string token = NewServerToken();
    const bool served = RunLocalServer(
        options, token,
        [browser](const std::string& address) {
            PrintLine(address);
            if (browser)
                ShellStart(nullptr, Utf8ToWide(address), {}, L"");
        },
        PrintLine);
    return served ? 0 : 1;
}
