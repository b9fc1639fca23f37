/*
 * Checks how long paths are shortened for display and how a root or leading separator is split
 * off, using literal inputs and results.
 */
#include <gtest/gtest.h>

#include <string>

#include "system/PathServices.h"

TEST(PathServicesTest, AbbreviatePathTable)
{
    const std::wstring p = L"C:\\Users\\me\\Documents\\Projects\\model.obj";
    ASSERT_EQ(40u, p.size());
    // A shortened path is the head, five characters of gap and as many trailing folders as fit.
    // For p, 8 + 5 + 18 = 31 keeps Projects, so a limit of 30 drops to 8 + 5 + 9 = 22. Below that
    // only the file name remains, and it is not cut even when longer than the limit.
    struct Case {
        std::wstring path;
        unsigned max;
        std::wstring expected;
    };
    const Case cases[] = {
        {p, 40, p},
        {p, 99, p},
        {p, 36, L"C:\\Users\\...\\Projects\\model.obj"},
        {p, 31, L"C:\\Users\\...\\Projects\\model.obj"},
        {p, 30, L"C:\\Users\\...\\model.obj"},
        {p, 22, L"C:\\Users\\...\\model.obj"},
        {p, 21, L"model.obj"},
        {p, 15, L"model.obj"},
        {p, 5, L"model.obj"},
        // Head and name do not fit beside the five characters between them.
        {L"\\\\server\\share\\a\\b\\c\\file.txt", 25, L"file.txt"},
        {L"\\\\server\\share\\a\\b\\c\\file.txt", 27, L"\\\\server\\share\\...\\file.txt"},
        {L"\\\\server\\share\\a\\b\\c\\file.txt", 28, L"\\\\server\\share\\...\\file.txt"},
        {L"\\\\server\\share\\aaaa\\c\\file.txt", 29, L"\\\\server\\share\\...\\c\\file.txt"},
        // A relative path: its head is its first folder.
        {L"top\\mid\\low\\name.txt", 18, L"top\\...\\name.txt"},
        // Slash paths shorten at slashes.
        {L"/home/user/models/deep/cube.obj", 24, L"/home\\...\\deep/cube.obj"},
        {L"/home/user/models/deep/cube.obj", 22, L"/home\\...\\cube.obj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AbbreviatePath(c.path, c.max)) << c.path << " " << c.max;
}

TEST(PathServicesTest, PathRootAndLeadingSlash)
{
    EXPECT_EQ(L"C:", GetPathRoot(L"C:\\a\\b"));
    EXPECT_EQ(L"C:", GetPathRoot(L"C:"));
    EXPECT_EQ(L"\\\\server", GetPathRoot(L"\\\\server\\share\\x"));
    EXPECT_EQ(L"//server", GetPathRoot(L"//server/share"));
    // A server name counts as a root only when another separator follows it.
    EXPECT_EQ(L"", GetPathRoot(L"\\\\server"));
    EXPECT_EQ(L"", GetPathRoot(L"a\\b"));
    EXPECT_EQ(L"", GetPathRoot(L"\\"));
    EXPECT_EQ(L"", GetPathRoot(L""));
    EXPECT_EQ(L"a\\b", StripLeadingSlash(L"\\a\\b"));
    // At most one separator is removed, so the second one stays.
    EXPECT_EQ(L"\\a", StripLeadingSlash(L"/\\a"));
    EXPECT_EQ(L"a", StripLeadingSlash(L"a"));
    EXPECT_EQ(L"", StripLeadingSlash(L""));
}
