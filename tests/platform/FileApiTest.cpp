#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/LastError.h"
#include "platform/RegularFile.h"
#include "tests/common/Scratch.h"

namespace {

void WriteText(const std::wstring& path, const std::string& bytes)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

CTime MTime(const std::wstring& path)
{
    CFileStatus st;
    EXPECT_TRUE(CFile::GetStatus(path.c_str(), st));
    return st.m_mtime;
}

} // namespace

TEST(FileApi, CopyKeepsModificationTimeAndMoveRefusesExistingTarget)
{
    TempFolder dir;
    const std::wstring src = dir / L"src.txt", dst = dir / L"dst.txt", moved = dir / L"moved.txt";
    WriteText(src, "payload");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(src.c_str(), st));
    st.m_mtime = CTime(978307200); // 2001-01-01
    st.m_atime = CTime(0);
    CFile::SetStatus(src.c_str(), st);

    ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(978307200, MTime(dst).GetTime());
    CFileStatus copied;
    ASSERT_TRUE(CFile::GetStatus(dst.c_str(), copied));
    EXPECT_EQ(7u, copied.m_size);

    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
    ASSERT_TRUE(SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(DeleteFileW(dst.c_str()));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ(-1, _waccess(dst.c_str(), 2));
    EXPECT_EQ(0, _waccess(dst.c_str(), 4));

    EXPECT_FALSE(MoveFileW(src.c_str(), dst.c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    ASSERT_TRUE(MoveFileW(src.c_str(), moved.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(src.c_str()));
    EXPECT_EQ(978307200, MTime(moved).GetTime());
}

TEST(FileApi, AttributesRoundTrip)
{
    TempFolder dir;
    const std::wstring file = dir / L"a.txt";
    WriteText(file, "x");
    const DWORD table[] = {
        FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_NORMAL,
    };
    for (DWORD a : table) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), a));
        EXPECT_EQ(a, GetFileAttributesW(file.c_str()));
        CFileStatus st;
        ASSERT_TRUE(CFile::GetStatus(file.c_str(), st));
        EXPECT_EQ(a & 0x7F, st.m_attribute);
    }
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(dir.Path().c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir / L"none").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(CreateDirectoryW(dir.Path().c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_FALSE(RemoveDirectoryW(dir.Path().c_str()));
    EXPECT_EQ(ERROR_DIR_NOT_EMPTY, GetLastError());
}

TEST(FileFind, WildcardsDotsAndEntryFacts)
{
    TempFolder dir;
    for (const wchar_t* name : {L"a.txt", L"B.TXT", L"c.dat", L"noext", L"long.txt"})
        WriteText(dir / name, "12345");
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub").c_str()));

    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"*.*", {L".", L"..", L"a.txt", L"B.TXT", L"c.dat", L"long.txt", L"noext", L"Sub"}},
        {L"*", {L".", L"..", L"a.txt", L"B.TXT", L"c.dat", L"long.txt", L"noext", L"Sub"}},
        {L"*.txt", {L"a.txt", L"B.TXT", L"long.txt"}},
        {L"?.TXT", {L"a.txt", L"B.TXT"}},
        // Windows lets ? before a dot match nothing, so shorter titles match too.
        {L"????.txt", {L"a.txt", L"B.TXT", L"long.txt"}},
        {L"noext.*", {L"noext"}},
        {L"s?b", {L"Sub"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.pattern).size() << " " << c.names.size());
        CFileFind find;
        std::vector<std::wstring> got;
        BOOL more = find.FindFile((dir / c.pattern).c_str());
        while (more) {
            more = find.FindNextFile();
            got.push_back(find.GetFileName().Std());
        }
        EXPECT_EQ(c.names, got);
    }
    CFileFind find;
    EXPECT_FALSE(find.FindFile((dir / L"*.none").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    ASSERT_TRUE(find.FindFile((dir / L"*").c_str()));
    std::vector<std::wstring> dots, folders;
    BOOL more = TRUE;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots())
            dots.push_back(find.GetFileName().Std());
        else if (find.IsDirectory())
            folders.push_back(find.GetFilePath().Std());
        else
            EXPECT_EQ(5u, find.GetLength());
    }
    EXPECT_EQ((std::vector<std::wstring>{L".", L".."}), dots);
    EXPECT_EQ((std::vector<std::wstring>{dir / L"Sub"}), folders);
    EXPECT_EQ(dir.Path() + L"\\", find.GetRoot().Std());
}

// The exact path is tried first and the name resolved only when that fails:
// every road ends as the look-up alone ended, in its answer, its size and
// its last error.
TEST(FileApi, StreamsAndStatusFindTheEntryOrTellWhyNot)
{
    TempFolder dir;
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub").c_str()));
    WriteText(dir / L"Sub\\Data.bin", "hello");
    ASSERT_EQ(0, RunSh("ln -s nowhere \"$0\"", {ToSysPath(dir / L"dangling")}));
    struct Case {
        const wchar_t* name;
        errno_t open;    // _wfopen_s "rb"
        DWORD openError; // its last error when it fails
        bool found;      // _wstat64 and _waccess
        int64_t size;    // _wstat64's and the open stream's, when a file
        DWORD attributes;
    } cases[] = {
        {L"Sub\\Data.bin", 0, 0, true, 5, FILE_ATTRIBUTE_NORMAL},
        {L"sub\\DATA.BIN", 0, 0, true, 5, FILE_ATTRIBUTE_NORMAL},
        {L"Sub\\none.bin", ENOENT, ERROR_FILE_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"none\\Data.bin", ENOENT, ERROR_PATH_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"dangling", ENOENT, ERROR_FILE_NOT_FOUND, false, 0, INVALID_FILE_ATTRIBUTES},
        {L"SUB", EACCES, ERROR_ACCESS_DENIED, true, -1, FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)));
        const std::wstring path = dir / c.name;
        FILE* stream = nullptr;
        EXPECT_EQ(c.open, _wfopen_s(&stream, path.c_str(), L"rb"));
        if (stream) {
            EXPECT_EQ(uint64_t(c.size), StreamFileSize(stream));
            std::fclose(stream);
        } else {
            EXPECT_EQ(c.openError, GetLastError());
        }
        struct _stat64 st;
        EXPECT_EQ(c.found ? 0 : -1, _wstat64(path.c_str(), &st));
        if (c.size >= 0) {
            EXPECT_EQ(c.size, st.st_size);
        }
        EXPECT_EQ(c.attributes, GetFileAttributesW(path.c_str()));
        EXPECT_EQ(c.found ? 0 : -1, _waccess(path.c_str(), 0));
    }
    EXPECT_EQ(0u, StreamFileSize(nullptr));
}
