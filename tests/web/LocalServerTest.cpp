// The local web server spoken to over a loopback socket, and the road that
// finds and starts it once per run.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "platform/LocalHttpServer.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/SmallUtils.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "system/ToolPreferences.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"
#include "web/LocalServer.h"
#include "tests/web/HubProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
        text.append(chunk, size_t(n));
    return text;
}

// The whole answer to the raw request.
std::string Ask(int port, const std::string& request)
{
    const int fd = Connect(port);
    if (fd < 0)
        return "<no connection>";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer = ReadAll(fd);
    close(fd);
    return answer;
}

int StatusOf(const std::string& answer)
{
    return answer.size() > 12 && answer.compare(0, 9, "HTTP/1.1 ") == 0 ? std::stoi(answer.substr(9, 3)) : -1;
}

std::string Body(const std::string& answer)
{
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

class LocalServerTest : public testing::Test {
protected:
    LocalServerTest()
    {
        m_dir = m_scratch.Path() + "/pages";
        RunSh("mkdir -p \"$0\" && printf old > \"$0/old.html\" && touch -d 2020-01-01 \"$0/old.html\" && "
              "printf '<p>a</p>' > \"$0/a.html\" && printf v > \"$0/m.eqa\" && printf s > \"$1/secret.txt\" && "
              "ln -s ../secret.txt \"$0/out.txt\" && mkdir -p \"$0/sub\" \"$0/_lib/js\" && printf j > \"$0/sub/x.js\" && "
              "printf j > \"$0/_lib/js/x.js\" && printf w > \"$0/m.tvk\"",
              {m_dir, m_scratch.Path()});
    }
    ScratchFolder m_scratch;
    std::string m_dir;
};

} // namespace

// Only the token's tree is served, read-only, and nothing outside the
// folder; the root lists the pages newest first.
TEST_F(LocalServerTest, ServesOnlyTheFolderBelowTheToken)
{
    Hub hub(m_dir, {});
    ASSERT_EQ(0u, hub.Address().rfind("http://127.0.0.1:", 0)) << hub.Address();
    ASSERT_EQ(32u, hub.Token().size());
    const std::string t = "/" + hub.Token();
    struct Case {
        std::string request;
        int status;
        std::string body; // part of the body, when not empty
    } const cases[] = {
        {"GET " + t + "/a.html HTTP/1.1\r\nHost: x\r\n\r\n", 200, "<p>a</p>"},
        {"GET " + t + "/_lib/js/x.js?v=1 HTTP/1.0\r\n\r\n", 200, "j"},
        // Files of the folder that no page is made of.
        {"GET " + t + "/sub/x.js HTTP/1.1\r\n\r\n", 404, ""},
        {"GET " + t + "/m.tvk HTTP/1.1\r\n\r\n", 404, ""},
        {"GET " + t + "/m.eqa HTTP/1.1\r\n\r\n", 200, "v"},
        {"GET / HTTP/1.1\r\n\r\n", 404, ""},
        {"GET /a.html HTTP/1.1\r\n\r\n", 404, ""},
        {"GET /0123456789abcdef0123456789abcdef/a.html HTTP/1.1\r\n\r\n", 404, ""},
        {"GET " + t + "/../secret.txt HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/%2e%2e/secret.txt HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/sub/%2E%2E/%2E%2E/secret.txt HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "//etc/passwd HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/%2Fetc%2Fpasswd HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/out.txt HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/sub%5C..%5Csecret.txt HTTP/1.1\r\n\r\n", 403, ""},
        {"GET " + t + "/missing.html HTTP/1.1\r\n\r\n", 404, ""},
        {"GET " + t + "/sub HTTP/1.1\r\n\r\n", 404, ""},
        {"POST " + t + "/a.html HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, ""},
        {"PUT " + t + "/a.html HTTP/1.1\r\n\r\n", 405, ""},
        {"GET\r\n\r\n", 400, ""},
    };
    for (const Case& c : cases) {
        const std::string answer = Ask(hub.Port(), c.request);
        EXPECT_EQ(c.status, StatusOf(answer)) << c.request;
        if (!c.body.empty()) {
            EXPECT_EQ(c.body, Body(answer)) << c.request;
        }
    }

    const std::string head = Ask(hub.Port(), "HEAD " + t + "/a.html HTTP/1.1\r\n\r\n");
    EXPECT_EQ(200, StatusOf(head));
    EXPECT_NE(std::string::npos, head.find("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_NE(std::string::npos, head.find("Content-Length: 8\r\n"));
    EXPECT_EQ("", Body(head));
    EXPECT_NE(std::string::npos, Ask(hub.Port(), "GET " + t + "/m.eqa HTTP/1.1\r\n\r\n").find("text/plain"));

    const std::string list = Body(Ask(hub.Port(), "GET " + t + "/ HTTP/1.1\r\n\r\n"));
    const size_t a = list.find("href=\"" + t + "/a.html\""), old = list.find("href=\"" + t + "/old.html\"");
    EXPECT_NE(std::string::npos, a) << list;
    EXPECT_LT(a, old) << list;
    EXPECT_EQ(std::string::npos, list.find("m.eqa"));
    // The log names what was served.
    EXPECT_EQ("GET " + t + "/a.html 200", hub.Line(2000));
}

// A head over 16 KiB gets 431; a client that sends nothing is dropped at
// the read time-out; without requests the server ends.
TEST_F(LocalServerTest, BoundsAndIdleEnd)
{
    Hub hub(m_dir, {"--read-timeout-ms", "300", "--idle-ms", "2500"});
    const std::string big = "GET /" + hub.Token() + "/a.html HTTP/1.1\r\nX: " + std::string(17000, 'a') + "\r\n\r\n";
    EXPECT_EQ(431, StatusOf(Ask(hub.Port(), big)));

    const int silent = Connect(hub.Port());
    ASSERT_GE(silent, 0);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ("", ReadAll(silent)); // closed by the server, not by the 10 s receive limit
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    close(silent);
    // Meanwhile it still answered others.
    EXPECT_EQ(200, StatusOf(Ask(hub.Port(), "GET /" + hub.Token() + "/a.html HTTP/1.1\r\n\r\n")));
    EXPECT_TRUE(hub.EndsWithin(10000));
}

// A client that sends a request for a large file and reads nothing holds
// only its own answer: a second client is answered meanwhile, and the
// first still gets its whole answer when it reads at last.
TEST_F(LocalServerTest, SlowReaderHoldsOnlyItsOwnAnswer)
{
    const size_t size = 16 << 20; // more than the socket buffers on both ends hold
    RunSh("head -c $1 /dev/zero > \"$0/big.eqa\"", {m_dir, std::to_string(size)});
    // A head limit longer than the fast client's 10 s receive limit.
    Hub hub(m_dir, {"--read-timeout-ms", "60000"});
    const std::string t = "/" + hub.Token();

    const int slow = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(hub.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(slow, reinterpret_cast<sockaddr*>(&a), sizeof a));
    const std::string request = "GET " + t + "/big.eqa HTTP/1.1\r\n\r\n";
    send(slow, request.data(), request.size(), MSG_NOSIGNAL);
    // Its answer has begun: the server now has more to send than it takes.
    pollfd p{slow, POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 10000));

    const std::string fast = Ask(hub.Port(), "GET " + t + "/a.html HTTP/1.1\r\n\r\n");
    EXPECT_EQ(200, StatusOf(fast));
    EXPECT_EQ("<p>a</p>", Body(fast));

    timeval tv{10, 0};
    setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const std::string answer = ReadAll(slow);
    close(slow);
    EXPECT_EQ(200, StatusOf(answer));
    EXPECT_EQ(size, Body(answer).size());
}

// Only a served file keeps the server: answers of 404 and 403, coming
// faster than the idle time, do not.
TEST_F(LocalServerTest, RefusedRequestsDoNotKeepItRunning)
{
    Hub hub(m_dir, {"--idle-ms", "1500"});
    const std::string t = "/" + hub.Token();
    const std::string refused[] = {"GET " + t + "/missing.html HTTP/1.1\r\n\r\n",
                                   "GET " + t + "/m.tvk HTTP/1.1\r\n\r\n",
                                   "GET " + t + "/../secret.txt HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\n\r\n"};
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    bool ended = false;
    for (size_t i = 0; !ended && Clock::now() < end; ++i) {
        Ask(hub.Port(), refused[i % std::size(refused)]);
        ended = hub.EndsWithin(100);
    }
    EXPECT_TRUE(ended);
}

namespace {

// q_hub_6 started by a shell that then waits for a line on its input; the
// server's output comes through its own pipe, which closes when the server
// ends.
class HubUnderShell {
public:
    explicit HubUnderShell(const std::string& folder)
    {
        int out[2], pidOut[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(pidOut, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = {"/bin/sh", "-c",
                                         "\"$0\" --no-browser \"$1\" >&3 3>&- & echo $!; exec 3>&-; read line",
                                         std::string(QUELT_TEST_BIN_DIR) + "/q_hub_6", folder};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, pidOut[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 3);
        if (posix_spawn(&m_shell, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_shell = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(pidOut[1]);
        close(out[1]);
        m_input = in[1];
        m_out = out[0];
        m_server = std::atoi(LineOf(pidOut[0]).c_str());
        close(pidOut[0]);
        m_address = LineOf(m_out);
    }
    ~HubUnderShell()
    {
        if (m_server > 0 && !m_ended)
            kill(m_server, SIGTERM);
        EndShell(SIGKILL);
        close(m_out);
    }
    // Ends the shell: by a line on its input (0) or by the signal.
    void EndShell(int signal)
    {
        if (m_input >= 0 && signal == 0)
            (void)!write(m_input, "\n", 1);
        if (m_shell > 0 && signal != 0)
            kill(m_shell, signal);
        if (m_shell > 0)
            waitpid(m_shell, nullptr, 0);
        if (m_input >= 0)
            close(m_input);
        m_shell = m_input = -1;
    }
    // True when the server's output closed, that is it ended, within ms.
    bool EndsWithin(int ms)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        char chunk[4096];
        for (pollfd p{m_out, POLLIN, 0}; poll(&p, 1, MsLeft(end)) > 0;)
            if (read(m_out, chunk, sizeof chunk) <= 0)
                return m_ended = true;
        return false;
    }
    int Port() const { return std::atoi(m_address.c_str() + 17); }
    const std::string& Address() const { return m_address; }

private:
    static int MsLeft(Clock::time_point end)
    {
        return int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    }
    // One line read a byte at a time, waiting up to 10 s in all.
    static std::string LineOf(int fd)
    {
        std::string line;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        char c = 0;
        for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, MsLeft(end)) > 0 && read(fd, &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }
    pid_t m_shell = -1, m_server = -1;
    int m_input = -1, m_out = -1;
    bool m_ended = false;
    std::string m_address;
};

} // namespace

// The server ends with the program that started it, whether that program
// exits or is killed.
TEST_F(LocalServerTest, EndsWithTheProgramThatStartedIt)
{
    for (const int signal : {0, SIGKILL}) {
        HubUnderShell hub(m_dir);
        ASSERT_EQ(0u, hub.Address().rfind("http://127.0.0.1:", 0)) << hub.Address();
        const std::string token = hub.Address().substr(hub.Address().find('/', 17) + 1);
        EXPECT_EQ(200, StatusOf(Ask(hub.Port(), "GET /" + token + "a.html HTTP/1.1\r\n\r\n"))) << signal;
        hub.EndShell(signal);
        EXPECT_TRUE(hub.EndsWithin(10000)) << signal;
    }
}

// The parser and resolver alone: tables of heads and targets.
TEST(LocalServerParts, HeadsAndTargets)
{
    struct Head {
        std::string bytes;
        HttpHeadStatus status;
    } const heads[] = {
        {"GET /a HTTP/1.1\r\n", HttpHeadStatus::Incomplete},
        {"GET /a HTTP/1.1\r\n\r\n", HttpHeadStatus::Ok},
        {"HEAD /a HTTP/1.0\n\n", HttpHeadStatus::Ok},
        {"GET  /a HTTP/1.1\r\n\r\n", HttpHeadStatus::BadRequest},
        {"GET a HTTP/1.1\r\n\r\n", HttpHeadStatus::BadRequest},
        {"GET /a\x01 HTTP/1.1\r\n\r\n", HttpHeadStatus::BadRequest},
        {"GET /a FTP/1.1\r\n\r\n", HttpHeadStatus::BadRequest},
        {"DELETE /a HTTP/1.1\r\n\r\n", HttpHeadStatus::MethodNotAllowed},
        {std::string(64, 'x'), HttpHeadStatus::TooLarge},
    };
    for (const Head& h : heads)
        EXPECT_EQ(h.status, ParseHttpRequestHead(h.bytes, 64, nullptr)) << h.bytes;
    EXPECT_EQ(HttpHeadStatus::TooLarge, ParseHttpRequestHead(std::string(70, 'x') + "\r\n\r\n", 64, nullptr));
    EXPECT_EQ(403, ResolveServedTarget("/nonexistent-root", "t", "/t/%zz").status);
    EXPECT_EQ(403, ResolveServedTarget("/nonexistent-root", "t", "/t/a%00b").status);
    EXPECT_EQ(404, ResolveServedTarget("/nonexistent-root", "", "/").status);
    EXPECT_TRUE(ResolveServedTarget("/nonexistent-root", "t", "/t").listing);
    struct Kind {
        const char* relative;
        bool served;
    } const kinds[] = {
        {"a.html", true},        {"A.HTM", true},     {"m.eqa", true},         {"wood.png", true},
        {"_lib/js/x.js", true},  {"_lib/a.css", true}, {"x.js", false},        {"sub/a.html", false},
        {"sub/_lib/x.js", false}, {"m.tvk", false},    {"_lib/x.txt", false},  {"notes", false},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(k.served, IsPageSetFile(k.relative)) << k.relative;
    EXPECT_STREQ("image/png", ContentTypeOf("A.PNG"));
    EXPECT_STREQ("application/octet-stream", ContentTypeOf("x.exe"));
}

namespace {

// A stand-in server program in path_system: a script that notes its
// argument; the program folder holds none.
class LocalRoadTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetPreferenceReadMode();
        m_system = m_env.Wide("/sys");
        m_note = m_env.Sys() + "/started.txt";
        RunSh("mkdir -p \"$0/sys\" \"$0/pages\" \"$0/my pages \\\"q\\\"\"", {m_env.Sys()});
        Stand("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_note + "'\n", 0755);
        ASSERT_TRUE(CreateFolders(GetPrefFolder()));
        ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\npath_system=" + m_system + L"\r\n"));
        ResetPreferenceReadMode();
    }
    void TearDown() override
    {
        ResetPreferenceReadMode();
        SettingsFixture::TearDown();
    }
    // The stand-in program with the text and mode.
    void Stand(const std::string& text, mode_t mode)
    {
        const std::string path = m_env.Sys() + "/sys/q_hub_6";
        WriteSysFile(path, text);
        chmod(path.c_str(), mode);
    }
    // The lines the stand-ins noted, sorted, once there are that many (or
    // the time ran out).
    std::string Noted(size_t lines)
    {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            text = SysFileExists(m_note) ? RunShOutput("sort \"$0\"", {m_note}) : "";
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }
    std::wstring m_system;
    std::string m_note;
};

} // namespace

// Found through path_system; started for every page (or folder) with it as
// one argument in the system's form (a trailing separator dropped, blanks
// and quotes as they stand): a second page gets a server of its own.
TEST_F(LocalRoadTest, StartsOneServerPerPage)
{
    EXPECT_EQ(m_system + L"\\q_hub_6", FindLocalServerExe());
    RunSh("printf p > \"$0/pages/b.htm\"", {m_env.Sys()});
    const std::wstring pages = m_env.Wide("/my pages \"q\"");
    EXPECT_TRUE(OpenWithLocalServer(pages + L"\\"));
    EXPECT_EQ(m_env.Sys() + "/my pages \"q\"\n", Noted(1));
    EXPECT_TRUE(OpenWithLocalServer(m_env.Wide("/pages/b.htm")));
    EXPECT_EQ(m_env.Sys() + "/my pages \"q\"\n" + m_env.Sys() + "/pages/b.htm\n", Noted(2));
    EXPECT_FALSE(OpenWithLocalServer(m_env.Wide("/missing")));
}

// With path_system unset the server is the one beside the running program,
// where the build puts it as the installation does.
TEST_F(LocalRoadTest, UnsetSystemFolderMeansBesideTheProgram)
{
    ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\n"));
    ResetPreferenceReadMode();
    EXPECT_EQ(FromSysPath(std::string(QUELT_TEST_BIN_DIR) + "/q_hub_6"), FindLocalServerExe());
}

// A program others may write, or not executable, is refused; a failed
// start is reported and leaves the next call its chance; a missing program
// is named on the error stream at every call.
TEST_F(LocalRoadTest, RefusedAndFailedStarts)
{
    const std::wstring pages = m_env.Wide("/pages");
    const std::string script = ReadSysFile(m_env.Sys() + "/sys/q_hub_6");
    Stand(script, 0775);
    EXPECT_EQ(L"", FindLocalServerExe());
    EXPECT_FALSE(OpenWithLocalServer(pages));
    Stand(script, 0644);
    EXPECT_FALSE(OpenWithLocalServer(pages));

    // Not a program the system can start: reported, and not counted as started.
    Stand("no program\n", 0755);
    EXPECT_FALSE(OpenWithLocalServer(pages));
    Stand(script, 0755);
    EXPECT_TRUE(OpenWithLocalServer(pages));
    EXPECT_EQ(m_env.Sys() + "/pages\n", Noted(1));

    ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\npath_system=" + m_env.Wide("/none") + L"\r\n"));
    ResetPreferenceReadMode();
    testing::internal::CaptureStderr();
    EXPECT_EQ(L"", FindLocalServerExe());
    EXPECT_EQ(L"", FindLocalServerExe());
    EXPECT_EQ("not found ... q_hub_6.exe\nnot found ... q_hub_6.exe\n", testing::internal::GetCapturedStderr());
}
