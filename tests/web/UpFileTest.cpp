/*
 * Checks how settings in UpFile.ini become the upload server, the size limit and the link
 * addresses, and how a server text splits into host and port. The fixture points an environment
 * variable at a scratch folder before the test body runs, so the getters read a file the test
 * wrote, or find none. A getter called after a rewrite gives the new values, which lets one test
 * walk a whole table of files. The host and port test uses no file and passes its texts straight
 * in.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "web/UpFile.h"

namespace {

// A private common-documents folder whose UpFile.ini holds the lines given.
class UpFileSettings : public testing::Test {
protected:
    UpFileSettings() { setenv("QUELT_COMMON_DOCUMENTS", m_docs.Path().c_str(), 1); }
    // A destructor's body runs before its members go, so the variable is unset while the scratch
    // folder still exists.
    ~UpFileSettings() override { unsetenv("QUELT_COMMON_DOCUMENTS"); }

    // Callers pass only key=value lines, since the section line is added here. A failed
    // ASSERT_TRUE leaves this helper alone; the calling test goes on.
    void Write(const std::wstring& lines, mode_t mode = 0600)
    {
        CreateFolders(GetFolder(GetUpFileIniPath()));
        ASSERT_TRUE(SaveTextUTF8(GetUpFileIniPath(), L"[Preference_202206]\r\n" + lines, false));
        // The mode is set by chmod after saving because the umask could strip bits such as group
        // write from a new file, and the refusal test depends on them.
        chmod(ToSysPath(GetUpFileIniPath()).c_str(), mode);
    }

    ScratchFolder m_docs;
};

} // namespace

TEST_F(UpFileSettings, DefaultsWithoutAFile)
{
    EXPECT_TRUE(GetUpFileIniPath().ends_with(L"\\Temp\\Wrenkit\\_Setting\\UpFile.ini")) << GetUpFileIniPath();
    EXPECT_EQ(L"1", GetNameTo7Bit());
    EXPECT_EQ(L"https", GetOpenHttp());
    EXPECT_EQ(L"", GetUploadServer());
    EXPECT_EQ(L"/Wrenkit/upload/share/upload.php", GetPhpFn());
    EXPECT_EQ(10485760u, GetUpMaxFileSize());
    // Three slashes come from "//", an empty server and a folder that starts with "/".
    EXPECT_EQ(L"///Wrenkit/upload/share/data/", GetLinkFolder());
    EXPECT_EQ(L"https:///Wrenkit/upload/share/data/", GetLinkBase());
    EXPECT_EQ(L"page.htm", GetIndexPageName(L"page.htm"));
    EXPECT_EQ(GetUserName7Bit() + L"_index.htm", GetIndexPageName(L""));
}

TEST_F(UpFileSettings, SizeLimitTable)
{
    // Values count in units of 1 << 20 bytes and end up between 1 and 32: "abc" reads as 0 and is
    // raised to 1, 100 drops to 32, and "5M" stops at the letter. 65537 gives 1, as it does when
    // cut to 16 bits (65537 - 65536). A missing key and an empty value both mean 10.
    const struct {
        const wchar_t* line;
        uint32_t bytes;
    } cases[] = {
        {L"", 10u << 20},
        {L"up_max_file_size=0", 1u << 20},
        {L"up_max_file_size=abc", 1u << 20},
        {L"up_max_file_size=32", 32u << 20},
        {L"up_max_file_size=100", 32u << 20},
        {L"up_max_file_size=65537", 1u << 20},
        {L"up_max_file_size=5M", 5u << 20},
        {L"up_max_file_size=", 10u << 20},
    };
    for (const auto& c : cases) {
        Write(std::wstring(c.line) + L"\r\n");
        EXPECT_EQ(c.bytes, GetUpMaxFileSize()) << c.line;
    }
}

TEST_F(UpFileSettings, LinkFolderAndBase)
{
    // The folder is the server, the script's folder and the name after "User=", or "data" without
    // one. An empty php_fn falls back to the default script, while a quoted empty open_http drops
    // the scheme.
    const struct {
        const wchar_t* lines;
        const wchar_t* folder;
        const wchar_t* base;
    } cases[] = {
        {L"server=up.example\r\nphp_fn=/Wrenkit/upload/share/upload.php?User=abc\r\n", L"//up.example/Wrenkit/upload/share/abc/",
         L"https://up.example/Wrenkit/upload/share/abc/"},
        {L"server=up.example\r\nphp_fn=/Wrenkit/upload/share/upload.php?user=abc\r\n", L"//up.example/Wrenkit/upload/share/abc/",
         L"https://up.example/Wrenkit/upload/share/abc/"},
        {L"server=up.example:8080\r\n", L"//up.example:8080/Wrenkit/upload/share/data/",
         L"https://up.example:8080/Wrenkit/upload/share/data/"},
        {L"server=up.example\r\nopen_http=\"\"\r\n", L"//up.example/Wrenkit/upload/share/data/",
         L"//up.example/Wrenkit/upload/share/data/"},
        {L"server=up.example\r\nopen_http=http\r\nphp_fn=\r\n", L"//up.example/Wrenkit/upload/share/data/",
         L"http://up.example/Wrenkit/upload/share/data/"},
        // A script name without a folder: the link stays protocol-relative.
        {L"server=up.example\r\nphp_fn=upload.php\r\n", L"//up.exampleupload.php/data/",
         L"https://up.exampleupload.php/data/"},
    };
    for (const auto& c : cases) {
        Write(c.lines);
        EXPECT_EQ(c.folder, GetLinkFolder()) << c.lines;
        EXPECT_EQ(c.base, GetLinkBase()) << c.lines;
    }
}

// The server names where files go: never with credentials, and never from a
// shared file another user could have written.
TEST_F(UpFileSettings, UntrustedServersAreRefused)
{
    Write(L"server=name:secret@up.example\r\n");
    EXPECT_EQ(L"", GetUploadServer());
    EXPECT_EQ(std::wstring::npos, GetLinkFolder().find(L"secret"));

    // The server line stays the same in these three writes, so the mode alone decides; 0644 passes
    // because others may read but not write.
    Write(L"server=up.example\r\n", 0620);
    EXPECT_EQ(L"", GetUploadServer()) << "group-writable";
    Write(L"server=up.example\r\n", 0602);
    EXPECT_EQ(L"", GetUploadServer()) << "writable by others";
    Write(L"server=up.example\r\n", 0644);
    EXPECT_EQ(L"up.example", GetUploadServer());
}

TEST(UpFileServer, SplitsHostAndPort)
{
    // The port is the leading digits of portText in 16 bits, so "80x" gives 80 and 65537 gives 1;
    // 0 stands for no port. Colons inside brackets belong to the host, and a second colon outside
    // them ends the port text.
    const struct {
        const wchar_t* server;
        const wchar_t* host;
        const wchar_t* portText;
        uint16_t port;
    } cases[] = {
        {L"up.example", L"up.example", L"", 0},
        {L"up.example:8443", L"up.example", L"8443", 8443},
        {L"up.example:80x", L"up.example", L"80x", 80},
        {L"up.example:65537", L"up.example", L"65537", 1},
        {L"[::1]:8080", L"[::1]", L"8080", 8080},
        {L"[::1]", L"[::1]", L"", 0},
        {L"a:1:2", L"a", L"1", 1},
        {L"", L"", L"", 0},
    };
    for (const auto& c : cases) {
        const UploadServer parts = SplitUploadServer(c.server);
        EXPECT_EQ(c.host, parts.host) << c.server;
        EXPECT_EQ(c.portText, parts.portText) << c.server;
        EXPECT_EQ(c.port, parts.port) << c.server;
    }
}
