/*
 * Drives the daily update check against a loopback https server and tests the text helpers around
 * it. A test puts a page in the server's root, moves the clock by whole days and runs the check,
 * then looks at the request log, the saved copy and the counter. The check remembers its last day
 * and last page, so the steps inside a test depend on their order. Address, path and counter live
 * in the KAVO profile, which outlasts a test, so the fixture clears them at the end.
 */
#include <gtest/gtest.h>

#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "tests/common/FakePrograms.h"
#include "tests/web/UploadServerFixture.h"
#include "web/UpdateCheck.h"

using namespace upload_server;

namespace {

// The clock function takes no argument, so the shift lives outside the fixture. A value of 2 moves
// the time 172800 seconds ahead.
int64_t g_days = 0;
int64_t ShiftedClock() { return int64_t(std::time(nullptr)) + g_days * 86400; }

// The update page on the loopback server, checked over injected days.
class UpdateCheckTest : public UploadServerTest {
protected:
    // The base class has started the server by now, so its TLS port is known. The fake xdg-open
    // records its arguments in place of opening a browser.
    UpdateCheckTest()
    {
        m_fakes.Add("xdg-open");
        Server(Secure());
        // The certificate is made for the run and no system store knows its issuer, so it has to
        // be named here for the https fetches to succeed.
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"self_certificate", FromSysPath(CertFile()).c_str());
        SetWallClockSource(ShiftedClock);
    }
    // Puts back the day and the profile keys, so the next test starts with no remembered check.
    // The base destructor, which runs after this one, resets the clock source.
    ~UpdateCheckTest() override
    {
        g_days = 0;
        for (const wchar_t* key : {L"server_name", L"path_name", L"update count", L"last check", L"self_certificate"})
            EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", key, nullptr);
    }
    static void Server(const std::wstring& server)
    {
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"server_name", server.c_str());
    }
    // The folder is made on each call because the base constructor removes the root. The temporary
    // stream closes at the end of its statement, so the page is complete on disk before a check
    // asks for it.
    void Page(const std::string& text, const std::string& name = "update")
    {
        const std::string folder = s_dir->Path() + "/root/KAVO";
        RunSh("mkdir -p \"$0\"", {folder});
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    static void Day(int64_t day) { g_days = day; }
    FakePrograms m_fakes;
};

size_t Gets(const std::vector<std::string>& log)
{
    size_t n = 0;
    for (const std::string& line : log)
        n += line.find("\"method\": \"GET\"") != std::string::npos;
    return n;
}

// Counts the GETs that came over TLS; when this equals Gets, none went in clear.
size_t SecureGets(const std::vector<std::string>& log)
{
    size_t n = 0;
    for (const std::string& line : log)
        n += line.find("\"method\": \"GET\"") != std::string::npos && line.find("\"secure\": true") != std::string::npos;
    return n;
}

} // namespace

TEST_F(UpdateCheckTest, CountsChangesOverTheDays)
{
    Page("<div>a</div><div>b</div>");
    // No path_name is set here, so the address shows the default path.
    const std::wstring address = GetUpdateUrl();
    EXPECT_EQ(L"//127.0.0.1:" + std::to_wstring(s_https) + L"/KAVO/update", address);
    EXPECT_FALSE(CheckUpdateDaily()) << "a first page counts nothing";
    EXPECT_EQ(1u, Gets(Log()));
    EXPECT_EQ(1u, SecureGets(Log()));
    EXPECT_EQ(10, GetUpdateCount());

    // With the log removed, an empty one afterwards proves that the second call sent nothing.
    std::remove((s_dir->Path() + "/log.jsonl").c_str());
    EXPECT_FALSE(CheckUpdateDaily()) << "the same day";
    EXPECT_TRUE(Log().empty());

    Day(1);
    Page("<div>a</div>\r\n\r\n<div>b</div>");
    EXPECT_FALSE(CheckUpdateDaily()) << "line breaks between tags only";
    EXPECT_EQ(10, GetUpdateCount());

    Day(2);
    Page("<div>a</div><div>c</div>");
    EXPECT_TRUE(CheckUpdateDaily());
    EXPECT_EQ(11, GetUpdateCount());

    // Storing 50 saves playing through dozens of days: the next change opens the page and sets the
    // counter back to 0.
    SetUpdateCount(50);
    Day(3);
    Page("<div>a</div><div>d</div>");
    EXPECT_TRUE(CheckUpdateDaily());
    EXPECT_EQ(0, GetUpdateCount());
    EXPECT_EQ("https:" + std::string(address.begin(), address.end()) + "\n", m_fakes.Args("xdg-open", 3));
}

// A failed fetch keeps the saved copy and counts nothing; the next day
// tries again.
TEST_F(UpdateCheckTest, FailedFetchesChangeNothing)
{
    Page("<p>one</p>");
    ASSERT_FALSE(CheckUpdateDaily());
    const std::wstring saved = GetSavedCopyPath(GetUpdateUrl());
    const std::wstring kept = LoadText(saved);
    ASSERT_FALSE(kept.empty());

    // This is 5242880 bytes in one page. Had it been stored, the comparison with the kept text
    // would fail.
    Page(std::string(5u << 20, 'x'));
    Day(1);
    EXPECT_FALSE(CheckUpdateDaily()) << "over the cap";
    EXPECT_EQ(kept, LoadText(saved));

    Page("");
    Day(2);
    EXPECT_FALSE(CheckUpdateDaily()) << "an empty answer";
    EXPECT_EQ(kept, LoadText(saved));
    EXPECT_TRUE(FileExistsW(ChangeExt(saved, L"txt"))) << "the note file";

    Server(L"127.0.0.1:" + std::to_wstring(s_closed));
    // The port is part of the local name, so this address has its own copy path, where nothing may
    // appear.
    const std::wstring downSaved = GetSavedCopyPath(GetUpdateUrl());
    EXPECT_FALSE(CheckUpdateDaily()) << "server down";
    EXPECT_FALSE(FileExistsW(downSaved));
    EXPECT_EQ(10, GetUpdateCount());

    Server(Secure());
    const struct {
        const wchar_t* path;
        const char* what;
    } failures[] = {{L"KAVO/500", "an error status"}, {L"KAVO/hang", "a server that never answers"}};
    // Day 2 is used up, and a failed try uses up its day too, so each failure needs a fresh day or
    // its request would not be sent.
    int day = 3;
    for (const auto& f : failures) {
        Day(day++);
        EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"path_name", f.path);
        EXPECT_FALSE(CheckUpdateDaily()) << f.what;
    }
    EXPECT_EQ(10, GetUpdateCount());
}

// A try that fails is a try of the day: the next start of the same day asks
// nothing (a server that does not answer would hold up every start).
TEST_F(UpdateCheckTest, AFailedTryWaitsForTheNextDay)
{
    EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"path_name", L"KAVO/hang");
    EXPECT_FALSE(CheckUpdateDaily());
    // The server logs the request even though it never answers, so a silent server still shows one
    // GET.
    EXPECT_EQ(1u, Gets(Log()));
    EXPECT_FALSE(IsUpdateCheckDue(GetUpdateUrl()));
    std::remove((s_dir->Path() + "/log.jsonl").c_str());
    EXPECT_FALSE(CheckUpdateDaily()) << "a later start of the day";
    EXPECT_EQ(0u, Gets(Log()));
    Day(1);
    EXPECT_TRUE(IsUpdateCheckDue(GetUpdateUrl()));
}

// The page asked for over https is never fetched in clear, even from a
// server that speaks only plain http.
TEST_F(UpdateCheckTest, NeverFetchedInClear)
{
    Page("<p>one</p>");
    // The check speaks TLS to a port that expects plain http, so the connection fails before a
    // request can be logged.
    Server(Plain());
    EXPECT_FALSE(CheckUpdateDaily());
    EXPECT_EQ(0u, Gets(Log()));
    EXPECT_FALSE(FileExistsW(GetSavedCopyPath(GetUpdateUrl())));
}

// The page opens in the browser as an address; a program named like the
// address's last segment never starts.
TEST_F(UpdateCheckTest, OpeningThePageRunsNoProgram)
{
    ScratchFolder system;
    const std::string marker = system.Path() + "/marker";
    // Both system folders point at the scratch folder, where a program named "plant" waits under
    // the same name as the address's last segment.
    EnvOverride windows("QUELT_WINDOWS_FOLDER", system.Path());
    EnvOverride systemFolder("QUELT_SYSTEM_FOLDER", system.Path());
    WriteSysFile(system.Path() + "/plant", "#!/bin/sh\ntouch \"" + marker + "\"\n");
    // Without the execute bit the program could not start, and a missing marker would prove
    // nothing.
    ASSERT_EQ(0, RunSh("chmod 755 \"$0\"", {system.Path() + "/plant"}));
    EnvKAVO(KAVO_ProfileName()).WriteString(L"M_update", L"path_name", L"KAVO/plant");
    Page("<p>one</p>", "plant");
    ASSERT_FALSE(CheckUpdateDaily());
    SetUpdateCount(50);
    Day(1);
    Page("<p>two</p>", "plant");
    EXPECT_TRUE(CheckUpdateDaily());
    const std::wstring address = GetUpdateUrl();
    // The browser call is checked before the marker, so the marker is looked for only after the
    // page has been opened.
    EXPECT_EQ("https:" + std::string(address.begin(), address.end()) + "\n", m_fakes.Args("xdg-open", 10));
    EXPECT_FALSE(SysFileExists(marker));
}

TEST(UpdateCheck, NoServerNoRequest)
{
    EXPECT_FALSE(CheckUpdateDaily());
}

TEST(UpdateCheck, AddressesAndLocalNames)
{
    EnvKAVO env(KAVO_ProfileName());
    env.WriteString(L"M_update", L"server_name", L"host.example");
    // A missing leading slash is added and a trailing one dropped, so the three spellings give one
    // address and share one saved copy.
    for (const wchar_t* path : {L"/KAVO/update/", L"KAVO/update/", L"KAVO/update"}) {
        env.WriteString(L"M_update", L"path_name", path);
        EXPECT_EQ(L"//host.example/KAVO/update", GetUpdateUrl()) << path;
    }
    env.WriteString(L"M_update", L"server_name", nullptr);
    env.WriteString(L"M_update", L"path_name", nullptr);

    // Each part of the address becomes a folder, with the port, the script and each query pair as
    // folders of their own; dots and "=" in them turn into "_". A last part such as page.html
    // stays the file name, while others get "_.htm" inside.
    const struct {
        const wchar_t* address;
        const wchar_t* local;
    } cases[] = {
        {L"//host/KAVO/update", L"_\\host\\KAVO\\update\\_.htm"},
        {L"https://host/a/page.html", L"_\\host\\a\\page.html"},
        {L"//127.0.0.1:8080/KAVO/update", L"_\\127_0_0_1\\8080\\KAVO\\update\\_.htm"},
        {L"//host/p.php?x=1&y=2", L"_\\host\\p_php\\x_1\\y_2\\_.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.local, UrlToLocalName(c.address)) << c.address;
    EXPECT_EQ(L"//host/a", UrlWithoutScheme(L"https://host/a"));
    EXPECT_EQ(L"//host/a", UrlWithoutScheme(L"host/a"));
    // However the address reads, its copy stays below I_Read.
    for (const wchar_t* hostile : {L"//../../../etc/passwd", L"//h/%2e%2e/%2e%2e/x", L"//h/..\\..\\..\\x"}) {
        const std::wstring saved = GetSavedCopyPath(hostile);
        EXPECT_TRUE(saved.empty() || saved.starts_with(GetToolTempSub(L"I_Read") + L"\\")) << saved;
    }
}

TEST(UpdateCheck, PageComparisons)
{
    EXPECT_TRUE(IsPageEquivalent(L"a\r\n\r\nhttps://x\r\n", L"a\r\nhttp://x"));
    EXPECT_FALSE(IsPageEquivalent(L"a\r\nb", L"a\r\nc"));
    // Breaks go between touching tags and after the semicolon, but not between a tag and its text,
    // so "<b>f();" stays whole.
    EXPECT_EQ(L"<div>a</div>\r\n<div>\r\n<img/>\r\n<b>f();\r\n", BreakHtmlLines(L"<div>a</div><div><img/><b>f();"));
    EXPECT_EQ(L"a\r\nb", DropEmptyLines(L"\r\na\r\n\r\nb\r\n"));
    EXPECT_TRUE(ComparePagesByFc(L"<div>a</div><div>b</div>", L"<div>a</div>\r\n<div>b</div>"));
    EXPECT_FALSE(ComparePagesByFc(L"<div>a</div>", L"<div>b</div>"));
}

TEST(UpdateCheck, LineDiffIsAShortestEdit)
{
    // "<" marks a line only in the first text and ">" one only in the second, removals first. An
    // empty text has no lines at all, so the fifth case is a single addition.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* diff;
    } cases[] = {
        {L"a\r\nb\r\nc", L"a\r\nb\r\nc", L""},
        {L"a\r\nb\r\nc", L"a\r\nc", L"< b\r\n"},
        {L"a\r\nc", L"a\r\nb\r\nc", L"> b\r\n"},
        {L"a\r\nb", L"c\r\nd", L"< a\r\n< b\r\n> c\r\n> d\r\n"},
        {L"", L"x", L"> x\r\n"},
        {L"a\r\nb\r\nc\r\na\r\nb\r\nb\r\na", L"c\r\nb\r\na\r\nb\r\na\r\nc", L""},
    };
    for (const auto& c : cases) {
        const std::wstring diff = LineDiff(c.a, c.b);
        if (*c.diff) {
            EXPECT_EQ(c.diff, diff) << c.a << " | " << c.b;
        }
    }
    // Myers' classic pair: a shortest edit has five lines.
    const std::wstring classic = LineDiff(L"a\r\nb\r\nc\r\na\r\nb\r\nb\r\na", L"c\r\nb\r\na\r\nb\r\na\r\nc");
    // The texts have 7 and 6 lines and share at most 4 in order, so 7 + 6 - 2 * 4 = 5 edits
    // remain, each ending in one line feed.
    EXPECT_EQ(5, std::count(classic.begin(), classic.end(), L'\n')) << classic;
}
