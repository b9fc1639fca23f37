#include <gtest/gtest.h>

#include <string>

#include "platform/SysPath.h"
#include "platform/WinError.h"
#include "system/PathServices.h"
#include "system/ShellLink.h"
#include "tests/common/Scratch.h"

namespace {

std::string Fixture(const char* name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/shelllink/" + name);
}

bool Parse(const std::string& bytes, std::wstring& target)
{
    return ParseShellLink(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), L"\\links", target);
}

} // namespace

// A shortcut to a local file: LinkInfo's base path and common suffix, after
// an ID list skipped by its size.
TEST(ShellLinkTest, LocalBasePathAndSuffix)
{
    std::wstring target;
    ASSERT_TRUE(Parse(Fixture("local.lnk"), target));
    EXPECT_EQ(L"C:\\KAVO\\Data\\cube.obj", target);
}

// A shortcut with only a relative path names a file beside the shortcut.
TEST(ShellLinkTest, RelativePathFromTheShortcutsFolder)
{
    std::wstring target;
    ASSERT_TRUE(Parse(Fixture("relative.lnk"), target));
    EXPECT_EQ(L"\\links\\cube.obj", target);

    ScratchFolder scratch;
    WriteSysFile(scratch.Path() + "/cube.obj", "v 0 0 0\n");
    WriteSysFile(scratch.Path() + "/model.lnk", Fixture("relative.lnk"));
    EXPECT_EQ(scratch.WidePath("/cube.obj"), ResolveShortcutPath(nullptr, scratch.WidePath("/model.lnk")));
    wchar_t buffer[260];
    EXPECT_EQ(S_OK, ResolveShellLink(nullptr, scratch.WidePath("/model.lnk").c_str(), buffer, 260));
    EXPECT_EQ(scratch.WidePath("/cube.obj"), buffer);
}

// Every cut of a shortcut and every size that points past its end is
// refused, never read beyond the bytes.
TEST(ShellLinkTest, TruncatedAndOversizedAreRefused)
{
    const std::string local = Fixture("local.lnk");
    std::wstring target;
    // The LinkInfo ends at byte 76 + 10 + its size; every shorter cut fails.
    for (size_t n = 0; n < 76 + 10 + 0x1C; ++n)
        EXPECT_FALSE(Parse(local.substr(0, n), target)) << n;
    std::string bigIdList = local;
    bigIdList[76] = char(0xFF), bigIdList[77] = char(0xFF);
    EXPECT_FALSE(Parse(bigIdList, target));
    std::string bigInfo = local;
    bigInfo[86 + 3] = 0x7F; // LinkInfoSize near 2 GB
    EXPECT_FALSE(Parse(bigInfo, target));
    std::string badClsid = local;
    badClsid[4] ^= 1;
    EXPECT_FALSE(Parse(badClsid, target));
    const std::string relative = Fixture("relative.lnk");
    EXPECT_FALSE(Parse(relative.substr(0, relative.size() - 1), target)) << "string cut in its last character";
}

TEST(ShellLinkTest, MissingFileResolvesToNothing)
{
    ScratchFolder scratch;
    wchar_t buffer[260] = L"x";
    EXPECT_EQ(E_FAIL, ResolveShellLink(nullptr, scratch.WidePath("/none.lnk").c_str(), buffer, 260));
    EXPECT_EQ(L"", ResolveShortcutPath(nullptr, scratch.WidePath("/none.lnk")));
    WriteSysFile(scratch.Path() + "/text.lnk", "not a shortcut");
    EXPECT_EQ(L"", ResolveShortcutPath(nullptr, scratch.WidePath("/text.lnk")));
}

TEST(ShellLinkTest, CopyTextBounded)
{
    wchar_t buffer[4] = {L'a', L'b', L'c', L'd'};
    EXPECT_EQ(E_INVALIDARG, CopyTextBounded(buffer, 0, L"xy"));
    EXPECT_EQ(L'a', buffer[0]) << "a size of 0 leaves the buffer alone";
    EXPECT_EQ(S_OK, CopyTextBounded(buffer, 4, L"xyz"));
    EXPECT_EQ(std::wstring(L"xyz"), buffer);
    EXPECT_EQ(HRESULT(0x80070000u | ERROR_INSUFFICIENT_BUFFER), CopyTextBounded(buffer, 4, L"wxyz"));
    EXPECT_EQ(std::wstring(L"wxy"), buffer);
    EXPECT_EQ(S_OK, CopyTextBounded(buffer, 1, L""));
    EXPECT_EQ(L'\0', buffer[0]);
}
