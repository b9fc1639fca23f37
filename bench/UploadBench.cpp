// The upload of one 32 MiB file to the tests' loopback server: time and
// peak heap against the file's size, with the curl program sending the same
// form in the same run; and the worst case of an upload list against a
// server that never answers, with the real time-outs (seconds).
//
// bench_UploadBench [--silent]   (--silent adds the worst cases: the upload
// list and the start-up's update check against a silent server, with the
// real time-outs)
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/HeapCounter.h"
#include "platform/HttpClient.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "web/UpFile.h"
#include "web/UpdateCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int PortOf(const std::string& json, const char* key)
{
    const size_t at = json.find(std::string("\"") + key + "\":");
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + std::strlen(key) + 3);
}

} // namespace

int main(int argc, char** argv)
{
    const bool silent = argc > 1 && std::string(argv[1]) == "--silent";
    char tmpl[] = "/tmp/quelt-upload-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // The settings this run writes stay in a home of its own.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(name, (dir + "/home").c_str(), 1);
    unsetenv("QUELT_COMMON_DOCUMENTS");
    std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + dir + "/key.pem -out " + dir +
                 "/cert.pem -days 1 -subj /CN=127.0.0.1 >/dev/null 2>&1")
                    .c_str());
    const std::string script = std::string(QUELT_SOURCE_DIR) + "/tests/web/upload_server.py";
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("python3", "python3", script.c_str(), "--root", (dir + "/root").c_str(), "--ports",
               (dir + "/ports.json").c_str(), "--log", "/dev/null", "--cert", (dir + "/cert.pem").c_str(), "--key",
               (dir + "/key.pem").c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 200 && Read(dir + "/ports.json").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int port = PortOf(Read(dir + "/ports.json"), "http");
    const std::string file = dir + "/big.bin";
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 2654435761u >> 13);
        for (int i = 0; i < 32; ++i)
            out << block;
    }
    // The upload's own limit is 32 MiB at most: the settings say so.
    const std::wstring ini = GetUpFileIniPath();
    CreateFolders(ini.substr(0, ini.rfind(L'\\')));
    std::ofstream(ToSysPath(ini)) << "[Preference_202206]\r\nup_max_file_size=32\r\n";

    const std::wstring server = L"127.0.0.1:" + std::to_wstring(port);
    const std::wstring object = L"/Wrenkit/upload/share/upload.php";
    double ours = 1e9;
    double peak = 0;
    for (int run = 0; run < 3; ++run) {
        PeakScope scope;
        const auto t = Clock::now();
        const bool ok = UploadFile(L"http", server, object, FromSysPath(file));
        ours = std::min(ours, Seconds(t));
        peak = scope.Mb();
        if (!ok)
            std::printf("upload failed\n");
    }
    double theirs = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        std::system(("curl -s -o /dev/null -H 'Expect:' -F file_img=@" + file + " http://127.0.0.1:" +
                     std::to_string(port) + "/Wrenkit/upload/share/upload.php")
                        .c_str());
        theirs = std::min(theirs, Seconds(t));
    }
    std::printf("32 MiB upload: ours %.3f s, curl program %.3f s, ours/curl %.2f; peak heap %.1f MB = %.2fx the file\n",
                ours, theirs, ours / theirs, peak, peak / 32.0);

    if (silent) {
        SetHttpClientSettings(HttpClientSettings());
        const auto t = Clock::now();
        const bool ok = UploadFiles({FromSysPath(file)}, L"http", server, L"/x/hang");
        std::printf("never-answering server, real time-outs: %s after %.1f s\n", ok ? "sent" : "false", Seconds(t));
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"server_name", server.c_str());
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"path_name", L"x/hang");
        const auto u = Clock::now();
        CheckUpdateDaily();
        std::printf("start-up update check against it: %.1f s\n", Seconds(u));
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"server_name", nullptr);
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"path_name", nullptr);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
