#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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
#include "tests/web/UploadServerFixture.h"
#include "web/UpFile.h"
#include "web/UploadFolder.h"
#include "web/VersionTexts.h"

using namespace upload_server;

namespace {

const wchar_t kScript[] = L"/Wrenkit/upload/share/upload.php";

} // namespace

// Header, agent and body byte for byte, with the clock fixed and the
// boundary's random part as sent; the server stores the part as sent.
TEST_F(UploadServerTest, RequestBytesForAFileAndAnEmptyFile)
{
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockSource(FixedClock);
    const std::string head = "[\"Content-Type\", \"multipart/form-data; boundary=";
    const std::string fixedPart = "-----UpFile__221320_";
    for (const std::string& bytes : {std::string("abc"), std::string()}) {
        std::remove((s_dir->Path() + "/log.jsonl").c_str());
        const std::wstring file = File("m.obj", bytes);
        ASSERT_TRUE(UploadFile(L"http", Plain(), kScript, file));
        const std::vector<std::string> log = Log();
        ASSERT_EQ(1u, log.size());
        const size_t at = log[0].find(head);
        ASSERT_NE(std::string::npos, at) << log[0];
        const std::string boundary = log[0].substr(at + head.size(), fixedPart.size() + 16);
        ASSERT_EQ(fixedPart, boundary.substr(0, fixedPart.size())) << log[0];
        EXPECT_EQ(std::string::npos, boundary.find_first_not_of("0123456789abcdef", fixedPart.size())) << boundary;
        const std::string body = "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"file_img\"; filename=\"m.obj\"\r\n" +
                                 "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary +
                                 "--\r\n";
        EXPECT_EQ(Hex(body), JsonText(log[0], "body"));
        EXPECT_NE(std::string::npos, log[0].find(head + boundary + "\"]"));
        const std::wstring agent = AgentText() + L" ";
        EXPECT_NE(std::string::npos, log[0].find("[\"User-Agent\", \"" + std::string(agent.begin(), agent.end()) + "\"]"))
            << log[0];
        EXPECT_EQ(bytes, ReadAll(s_dir->Path() + "/root/Wrenkit/upload/share/data/m.obj"));
    }
    unsetenv("TZ");
    tzset();
}

// A boundary whose random part occurs in the file is drawn again; the
// file's name cannot break the part's head.
TEST_F(UploadServerTest, BodyKeepsBoundaryAndHeadApart)
{
    SetWallClockSource(FixedClock);
    // The first draw is the same each time drawn is reset, the next ones differ.
    static int drawn = 0;
    const BoundaryRandom random = [] {
        return drawn++ ? "000000000000000" + std::to_string(drawn) : std::string("0123456789abcdef");
    };
    const std::string taken = MakeUploadBoundary(random);
    const std::wstring file = File("q\"a\r\nb.bin", "x" + taken + "y");
    drawn = 0;
    const UploadBody made = MakeUploadBody(file, random);
    EXPECT_EQ(2, drawn) << "drawn again once";
    EXPECT_NE(taken, made.boundary);
    size_t count = 0;
    for (size_t at = made.body.find(made.boundary); at != std::string::npos;
         at = made.body.find(made.boundary, at + 1))
        ++count;
    EXPECT_EQ(2u, count) << "the opening and the closing line only";
    EXPECT_NE(std::string::npos, made.body.find("filename=\"q%22a%0D%0Ab.bin\"\r\n"));
}

TEST_F(UploadServerTest, SizeLimitRefusesWithoutAConnection)
{
    const std::wstring exact = File("ten.bin", std::string(10u << 20, 'a'));
    const std::wstring over = File("over.bin", std::string((10u << 20) + 1, 'a'));
    EXPECT_FALSE(UploadFile(L"http", Plain(), kScript, over));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(UploadFile(L"http", Plain(), kScript, exact));
    EXPECT_EQ(1u, Log().size());
    EXPECT_FALSE(UploadFile(L"http", Plain(), kScript, FromSysPath(m_files.Path()))) << "a folder";
    EXPECT_EQ(1u, Log().size());
}

// Only a 2xx answer counts; a server that never answers gives up within the
// test's time-outs.
TEST_F(UploadServerTest, AnswersOtherThan2xxAndSilenceFail)
{
    const std::wstring file = File("a.txt", "a");
    EXPECT_FALSE(UploadFile(L"http", Plain(), L"/x/500", file));
    EXPECT_FALSE(UploadFile(L"http", Plain(), L"/x/redirect", file));
    EXPECT_FALSE(UploadFile(L"http", Plain(), L"/x/hang", file));
    EXPECT_EQ(3u, Log().size());
    EXPECT_FALSE(UploadFile(L"http", L"name:secret@127.0.0.1:" + std::to_wstring(s_http), kScript, file));
    EXPECT_EQ(3u, Log().size()) << "credentials never go out";
}

// The certificate checks fail closed: only the named certificate file, or
// the setting that says so, lets a server the system does not trust be
// reached; a value naming no readable file sends nothing and says why.
TEST_F(UploadServerTest, CertificatesAreChecked)
{
    const std::wstring file = File("a.txt", "a");
    const std::wstring cert = FromSysPath(CertFile());
    const std::wstring other = FromSysPath(s_dir->Path() + "/other.pem");
    struct Case {
        std::wstring settings;
        bool sent;
        bool requested;
        const wchar_t* why; // part of the failure's text, when not null
    } const cases[] = {
        {L"", false, false, L"127.0.0.1 "}, // the system's store does not know the issuer
        {L"self_certificate=" + cert, true, true, nullptr},
        {L"self_certificate=" + other, false, false, L"127.0.0.1 "},
        {L"self_certificate=1", false, false, L"self_certificate"},
        {L"self_certificate=" + cert + L"x", false, false, L"certificate_checks_off=1"},
        {L"self_certificate=" + FromSysPath(s_dir->Path()), false, false, L"self_certificate"},
        {L"certificate_checks_off=1", true, true, nullptr},
        {L"certificate_checks_off=1\r\nself_certificate=1", true, true, nullptr},
        {L"certificate_checks_off=yes", false, false, L"127.0.0.1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToSysPath(c.settings));
        std::remove((s_dir->Path() + "/log.jsonl").c_str());
        Settings(c.settings + L"\r\n");
        TakeUploadFailure();
        EXPECT_EQ(c.sent, UploadFile(L"https", Secure(), kScript, file));
        const std::vector<std::string> log = Log();
        ASSERT_EQ(c.requested ? 1u : 0u, log.size()) << "a request only over a checked or consented connection";
        if (c.requested) {
            EXPECT_NE(std::string::npos, log[0].find("\"secure\": true"));
        }
        const std::wstring why = TakeUploadFailure();
        if (c.why) {
            EXPECT_NE(std::wstring::npos, why.find(c.why)) << ToSysPath(why);
        } else {
            EXPECT_EQ(L"", why);
        }
    }
}

// A secure upload that fails is never repeated in clear; a plain one is
// sent again, then to the host alone on the default port (here closed).
TEST_F(UploadServerTest, RetriesNeverDowngrade)
{
    const std::wstring file = File("a.txt", "a");
    EXPECT_FALSE(UploadFiles({file}, L"https", Plain(), kScript));
    EXPECT_TRUE(Log().empty()) << "no plain retry after https";

    EXPECT_FALSE(UploadFiles({file}, L"http", Plain(), L"/x/500"));
    EXPECT_EQ(2u, Log().size()) << "the same request once more, then the closed port";

    const std::wstring missing = FromSysPath(m_files.Path() + "/missing.txt");
    EXPECT_TRUE(UploadFiles({missing, FromSysPath(m_files.Path()), file}, L"http", Plain(), kScript));
    EXPECT_EQ(3u, Log().size()) << "missing files and folders are skipped";
    EXPECT_TRUE(UploadFiles({}, L"", L"", L""));
}

TEST_F(UploadServerTest, HostsBeyondLoopbackAreRefusedInTests)
{
    HttpRequest request;
    request.host = "192.0.2.1";
    const HttpResult result = HttpPost(request, "x");
    EXPECT_FALSE(result.answered);
    EXPECT_NE(std::string::npos, result.error.find("loopback only"));
}

// Five files go up as one folder with its index page; names become 7-bit,
// and two names that meet in 7 bits stay two files.
TEST_F(UploadServerTest, FolderWithItsIndexPage)
{
    Settings(L"server=" + Plain() + L"\r\nopen_http=http\r\n");
    const std::vector<std::wstring> files = {File("a.png", "p"), File("b.txt", "b"), File("m.eqa", "e"),
                                             File("\xc3\xa9.txt", "1"), File("\xc3\xa8.txt", "2")};
    ASSERT_TRUE(UploadWithIndex(files, L"", L"", L"", L""));
    const std::vector<std::wstring> stored =
        ListFolder(FromSysPath(s_dir->Path() + "/root/Wrenkit/upload/share/data/"), true);
    EXPECT_EQ(6u, Log().size());
    std::vector<std::wstring> storedNames;
    for (const std::wstring& path : stored)
        storedNames.push_back(GetFileName(path));
    std::sort(storedNames.begin(), storedNames.end());
    EXPECT_NE(storedNames.end(), std::find(storedNames.begin(), storedNames.end(), GetIndexPageName(L"")));
    for (const std::wstring& name : storedNames)
        for (wchar_t c : name)
            EXPECT_LT(unsigned(c), 128u) << "7-bit names";
    const size_t txt = std::count_if(storedNames.begin(), storedNames.end(),
                                     [](const std::wstring& n) { return n.ends_with(L".txt"); });
    EXPECT_EQ(3u, txt) << "b.txt and the two accented names";
}
