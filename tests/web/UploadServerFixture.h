// The tests' loopback upload server (tests/web/upload_server.py) with a
// certificate made for the run: a plain port, a TLS port and a closed port.
// Each test starts with an empty request log and short client time-outs.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/HttpClient.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "web/UpFile.h"

namespace upload_server {

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number in "key": n of a one-line JSON object.
inline int JsonInt(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size() + 3);
}

// The string of "key": "..." in one log line (hex and plain values only).
inline std::string JsonText(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\": \"";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t from = at + marker.size();
    return line.substr(from, line.find('"', from) - from);
}

inline int64_t FixedClock() { return 1700000000; } // 2023-11-14 22:13:20 UTC

// The loopback server of tests/web/upload_server.py with a certificate made
// for the run: a plain port, a TLS port and a closed port.
class UploadServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new ScratchFolder;
        const std::string d = s_dir->Path();
        ASSERT_EQ(0, RunSh("openssl req -x509 -newkey rsa:2048 -nodes -keyout \"$0/key.pem\" -out \"$0/cert.pem\" "
                           "-days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1 && "
                           "openssl req -x509 -newkey rsa:2048 -nodes -keyout \"$0/other.key\" -out \"$0/other.pem\" "
                           "-days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1",
                           {d}));
        const std::string pid = RunShOutput(
            "python3 \"$1\" --root \"$0/root\" --ports \"$0/ports.json\" --log \"$0/log.jsonl\" "
            "--cert \"$0/cert.pem\" --key \"$0/key.pem\" >/dev/null 2>&1 & echo $!",
            {d, std::string(QUELT_TEST_DATA) + "/../web/upload_server.py"});
        s_pid = std::atoi(pid.c_str());
        for (int i = 0; i < 200 && !FileExistsW(FromSysPath(d + "/ports.json")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string ports = ReadAll(d + "/ports.json");
        s_http = JsonInt(ports, "http");
        s_https = JsonInt(ports, "https");
        s_closed = JsonInt(ports, "closed");
        ASSERT_GT(s_http, 0) << "the upload server did not start";
    }
    static void TearDownTestSuite()
    {
        if (s_pid > 0) {
            kill(s_pid, SIGTERM);
            waitpid(s_pid, nullptr, 0);
        }
        delete s_dir;
        s_dir = nullptr;
    }

    UploadServerTest()
    {
        HttpClientSettings quick;
        quick.connectSeconds = 2;
        quick.lowSpeedSeconds = 1;
        quick.plainHttpPort = uint16_t(s_closed);
        SetHttpClientSettings(quick);
        // Each case starts from an empty log and no stored files, whichever
        // cases of the suite ran before it in this process.
        std::remove((s_dir->Path() + "/log.jsonl").c_str());
        RemoveTree(s_dir->Path() + "/root");
    }
    ~UploadServerTest() override
    {
        SetHttpClientSettings(HttpClientSettings());
        SetWallClockSource(nullptr);
        DeleteFileW(GetUpFileIniPath().c_str());
    }

    static void Settings(const std::wstring& lines)
    {
        CreateFolders(GetFolder(GetUpFileIniPath()));
        ASSERT_TRUE(SaveTextUTF8(GetUpFileIniPath(), L"[Preference_202206]\r\n" + lines, false));
    }
    std::wstring File(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_files.Path() + "/" + name, std::ios::binary) << bytes;
        return FromSysPath(m_files.Path() + "/" + name);
    }
    static std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(s_dir->Path() + "/log.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::wstring Plain() { return L"127.0.0.1:" + std::to_wstring(s_http); }
    static std::wstring Secure() { return L"127.0.0.1:" + std::to_wstring(s_https); }
    static std::string CertFile() { return s_dir->Path() + "/cert.pem"; }

    ScratchFolder m_files;
    static inline ScratchFolder* s_dir = nullptr;
    static inline int s_pid = 0, s_http = 0, s_https = 0, s_closed = 0;
};

} // namespace upload_server

using upload_server::UploadServerTest;
